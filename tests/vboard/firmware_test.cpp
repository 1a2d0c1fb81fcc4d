// Firmware update: an image staged at 0x10000 and the start words make the board restart;
// it is away for a while and comes back with the image's firmware, or its old one.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "rom_builder.h"

namespace vboard::testing {
namespace {

// Drives a firmware update from the staged image to the restarted board and checks which version
// it then reports. Update does the host's part: it fills the flash, opens a session and writes the
// start words, which set off the restart at once. Each test then moves the board's clock through
// the 1500 ms restart. The restart closes the session, so a test must call Greet again before it
// reads board memory.
class Firmware : public BoardFixture {
protected:
    void SetUp() override {
        BoardConfig config;
        config.restartTime = std::chrono::milliseconds(1500);
        config.firmwareVersion = 0x0100;
        config.firmwareBuild = 10;
        Make(config);
    }
    // The length is passed apart from the image so that a test can announce a wrong one. It
    // follows the address in the same 8-byte write.
    void Update(const Bytes& image, std::uint32_t length) {
        RomBuilder rom;
        rom.Put(0x10000, image);
        board->LoadFlash(rom.bytes());
        Greet();
        Bytes start = U32Bytes(0x10000);
        const Bytes len = U32Bytes(length);
        start.insert(start.end(), len.begin(), len.end());
        ASSERT_EQ(Write(kFirmwareImageAddress, start), Refusal::kNone);
    }
};

TEST_F(Firmware, BoardIsAwayThenComesBackWithTheNewVersion) {
    const Bytes code(3000, 0x42);
    const Bytes image = MakeFirmwareImage(0x0230, 4711, code);
    Update(image, static_cast<std::uint32_t>(image.size()));
    EXPECT_FALSE(board->Present());
    EXPECT_FALSE(board->SessionOpen());
    board->Advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(board->Present());
    // 1000 + 600 ms passes the 1500 ms restart time, while the first 1000 ms alone did not.
    board->Advance(std::chrono::milliseconds(600));
    EXPECT_TRUE(board->Present());
    Greet();
    EXPECT_EQ(U16(kFirmwareVersion), 0x0230);
    EXPECT_EQ(U32(kFirmwareBuild), 4711u);
}

TEST_F(Firmware, DamagedImageKeepsTheOldFirmware) {
    const Bytes good = MakeFirmwareImage(0x0230, 4711, Bytes(100, 1));
    struct Case {
        const char* what;
        Bytes image;
        std::uint32_t length;
    };
    // Each bad image differs from the good one in a single respect, so a case fails for its own
    // reason.
    Bytes flipped = good;
    flipped[60] ^= 1;
    Bytes foreign = good;
    foreign[0] = 'X';
    const Case cases[] = {
        {"a damaged byte", flipped, static_cast<std::uint32_t>(good.size())},
        {"not our format", foreign, static_cast<std::uint32_t>(good.size())},
        {"length short of the image", good, 50},
    };
    for (const Case& c : cases) {
        Update(c.image, c.length);
        EXPECT_FALSE(board->Present()) << c.what << ": it restarts all the same";
        board->Advance(std::chrono::milliseconds(1500));
        EXPECT_TRUE(board->Present()) << c.what;
        EXPECT_EQ(board->Firmware().version, 0x0100) << c.what;
        EXPECT_EQ(board->Firmware().build, 10u) << c.what;
    }
}

}  // namespace
}  // namespace vboard::testing
