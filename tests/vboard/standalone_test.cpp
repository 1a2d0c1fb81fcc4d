// Running on its own after a reset: the selected mode switch's auto-demo script or operation
// map from ROM, and voices reported from the voice area.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "motion_builder.h"
#include "rom_builder.h"

namespace vboard::testing {
namespace {

// Shares one ROM layout between the tests: motions are packed upwards from 0x1000 by AddMotion,
// and scripts or maps sit at 0x3000, so a test's motions must stay below that address together.
class Standalone : public BoardFixture {
protected:
    // Puts a one-pose motion into ROM and gives its address.
    std::uint32_t AddMotion(RomBuilder& rom, std::int16_t value, int time = 2) {
        // The address is passed to the encoder as well as to Put, so a motion has to be stored
        // exactly where it was encoded for. Advancing next_ by the encoded size keeps the next
        // motion from overlapping this one.
        const std::uint32_t at = next_;
        const Bytes motion = EncodeTestMotion(at, {{time, {value}}});
        rom.Put(at, motion);
        next_ += static_cast<std::uint32_t>(motion.size());
        return at;
    }
    // Selects the switch first, so that it already stands at mode when the ROM image arrives; the
    // tests run periods straight afterwards without calling Reset.
    void Boot(const RomBuilder& rom, int mode) {
        board->SelectModeSwitch(mode);
        board->LoadFlash(rom.bytes());
    }
    std::uint32_t next_ = 0x1000;
};

// One script entry of five bytes, with the motion address in 24 bits, low byte first: Entry(0,
// 0x1000) gives FB 00 00 10 00. Address bits above the 24th are dropped.
Bytes Entry(std::uint8_t loops, std::uint32_t motion) {
    return {0xFB, loops, static_cast<std::uint8_t>(motion), static_cast<std::uint8_t>(motion >> 8),
            static_cast<std::uint8_t>(motion >> 16)};
}

TEST_F(Standalone, AutoDemoPlaysTheStartUpMotionThenRepeatsTheList) {
    RomBuilder rom;
    const std::uint32_t startup = AddMotion(rom, 10);
    const std::uint32_t a = AddMotion(rom, 20);
    const std::uint32_t b = AddMotion(rom, 30);
    Bytes script = Entry(0, startup);
    // 0xFD separates the part played once from the part that repeats up to 0xFC, hence the
    // expected order startup, a, b, a, b.
    script.push_back(0xFD);
    for (const Bytes& e : {Entry(0, a), Entry(0, b)})
        script.insert(script.end(), e.begin(), e.end());
    script.insert(script.end(), {0xFC, 0xFF});
    rom.Put(0x3000, script).ModeSwitch(2, 2, 0x3000);
    Boot(rom, 2);
    Periods(30);
    const RunningInfo info = board->Running();
    EXPECT_EQ(info.modeSwitch, 2);
    // Must be an ASSERT: the comparison below forms begin() + 5, which is invalid on a shorter
    // list.
    ASSERT_GE(info.motionsStarted.size(), 5u);
    EXPECT_EQ(
        std::vector<std::uint32_t>(info.motionsStarted.begin(), info.motionsStarted.begin() + 5),
        (std::vector<std::uint32_t>{startup, a, b, a, b}));
    EXPECT_EQ(U16(kServoPower), 1) << "a board running stand-alone powers its servos";

    // Another mode switch holds nothing: after a reset nothing plays.
    board->SelectModeSwitch(3);
    // The empty list below also shows that a reset forgets the motions started under switch 2.
    board->Reset();
    Periods(10);
    EXPECT_TRUE(board->Running().motionsStarted.empty());
}

TEST_F(Standalone, BrokenScriptIsAnErrorNotAStart) {
    RomBuilder rom;
    // The first five bytes equal Entry(0, 0x1000), followed directly by the 0xFC 0xFF ending.
    rom.Put(0x3000, {0xFB, 0, 0x00, 0x10, 0x00, 0xFC, 0xFF}).ModeSwitch(0, 2, 0x3000);  // no 0xFD
    Boot(rom, 0);
    Periods(5);
    EXPECT_EQ(board->Running().errorCode, kErrorScript);
    EXPECT_TRUE(board->Running().motionsStarted.empty());
}

TEST_F(Standalone, OperationMapPlaysTheRowOfTheButtonAndIdlesOtherwise) {
    RomBuilder rom;
    const std::uint32_t idle = AddMotion(rom, 1, 3);
    const std::uint32_t square = AddMotion(rom, 2, 3);
    const std::uint32_t analog = AddMotion(rom, 3, 3);
    Bytes maps(4 * 128, 0);
    maps[0] = 1;  // map 0 enabled
    // Row r starts at byte 4 + 4 * r, so row 10 fills bytes 44 to 47: a zero, then the motion
    // address, low byte first.
    auto row = [&](int r, std::uint32_t motion) {
        maps[4 + 4 * r] = 0;
        maps[5 + 4 * r] = static_cast<std::uint8_t>(motion);
        maps[6 + 4 * r] = static_cast<std::uint8_t>(motion >> 8);
        maps[7 + 4 * r] = static_cast<std::uint8_t>(motion >> 16);
    };
    row(0, idle);
    row(10, square);  // "□": digital input bit 9
    row(23, analog);  // analog condition 0: variable 120 at or above 500
    // Condition 0 lies at bytes 112 to 115, behind the rows: a 1, the variable number, and the
    // 16-bit threshold.
    maps[4 + 108] = 1;
    maps[4 + 109] = 120;
    tq::StoreU16(maps.data() + 4 + 110, 500);
    rom.Put(0x3000, maps).ModeSwitch(5, 1, 0x3000);
    Boot(rom, 5);
    Greet();
    Periods(4);
    ControllerState pad;
    pad.buttons = 1u << 9;
    board->SetController(pad);
    Periods(8);
    // The button is released before the variable is raised, so the square row no longer applies
    // when the analog one is tested.
    board->SetController({});
    // Variables are two bytes wide, so variable 120 is at offset 240; 600 is above the threshold
    // of 500.
    ASSERT_EQ(WriteU16(kVariables + 240, 600), Refusal::kNone);
    Periods(8);
    const auto started = board->Running().motionsStarted;
    ASSERT_GE(started.size(), 3u);
    EXPECT_EQ(started[0], idle);
    EXPECT_EQ(std::count(started.begin(), started.end(), square), 2) << "held for two runs";
    EXPECT_EQ(started.back(), analog);
}

TEST_F(Standalone, VoiceOfAPoseIsReportedFromTheVoiceArea) {
    RomBuilder rom;
    rom.U16(kRomBasicSettings + 4, 5);                                // voice variable: axis 5
    rom.U32(kRomBasicSettings + 8, 10000);                            // control period
    rom.U32(kRomVoiceArea, 256).U32(kRomVoiceArea + 4 * 2, 0x10404);  // voice 2 has data
    board->LoadFlash(rom.bytes());
    Greet();
    // Two bytes per axis plus one trailing 16-bit value. Axis 5, the voice variable, is therefore
    // at byte 10.
    Bytes pose(2 * kAxisCount + 2, 0);
    tq::StoreU16(pose.data() + 10, 2);
    tq::StoreU16(pose.data() + 2 * kAxisCount, 5);
    ASSERT_EQ(Write(kLivePose, pose), Refusal::kNone);
    tq::StoreU16(pose.data() + 10, 3);  // voice 3 has no data
    // A voice without data does not make the write fail; it is only left out of the report, and
    // the current voice stays 2.
    ASSERT_EQ(Write(kLivePose, pose), Refusal::kNone);
    const RunningInfo info = board->Running();
    EXPECT_EQ(info.voicesPlayed, std::vector<int>{2});
    EXPECT_EQ(info.voice, 2);
}

}  // namespace
}  // namespace vboard::testing
