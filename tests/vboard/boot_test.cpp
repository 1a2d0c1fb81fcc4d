// Boot from ROM: the settings area goes into RAM and the pointers; a blank ROM gives the
// board's defaults.
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "rom_builder.h"

namespace vboard::testing {
namespace {

using Boot = BoardFixture;

TEST_F(Boot, BlankRomGivesTheDefaults) {
    BoardConfig config;
    config.robotName = "Fresh";
    config.firmwareVersion = 0x0234;
    config.firmwareBuild = 77;
    Make(config);
    struct Word {
        const char* what;
        std::uint32_t address;
        std::uint16_t value;
    };
    // Each value is read as a little-endian word, so a row on byte fields checks two at once. The
    // word at kInterpolation + 62 covers entries 62 and 63, both 1. Servo records are 16 bytes
    // apart, so + 80 is servo 5: its first byte is 1 and its second is 5, the servo's own number.
    const Word words[] = {
        {"battery alarm", kBasicSettings + 0, 6000},
        {"battery shutdown", kBasicSettings + 2, 5500},
        {"voice variable", kBasicSettings + 4, 255},
        {"boot timer", kBasicSettings + 6, 0},
        {"control period", kBasicSettings + 8, 10000},
        {"interpolation 63", kInterpolation + 62, 0x0101},
        {"servo 0 delay, v0", kServoRecords + 0, 0x0001},
        {"servo 5 delay, v0", kServoRecords + 80, 0x0501},
        {"servo base", kServoRecords + 4, 22500},
        {"servo upper", kServoRecords + 12, 16384},
        {"firmware version", kFirmwareVersion, 0x0234},
        {"status idle", kMotionStatus, kStatusIdle},
    };
    for (const Word& w : words) EXPECT_EQ(U16(w.address), w.value) << w.what;
    EXPECT_EQ(U32(kFirmwareBuild), 77u);
    EXPECT_EQ(U32(kNamePointer), kRobotName);
    EXPECT_EQ(U32(kDeviceTablePointer), kDeviceBuffer0);
    EXPECT_EQ(U16(kDeviceBuffer0), 0) << "an empty device table";
    // Reads past the five letters to check that the rest of the 16 bytes is zero.
    EXPECT_EQ(board->Peek(U32(kNamePointer), 16),
              (Bytes{'F', 'r', 'e', 's', 'h', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Boot, WrittenRomIsCopiedIntoRam) {
    RomBuilder rom;
    // As little-endian words this starts 6000, 5500, 40, 3, 20000: alarm, shutdown, voice
    // variable, boot timer and control period in microseconds.
    const Bytes basic = {0x70, 0x17, 0x7C, 0x15, 40, 0, 3, 0, 0x20, 0x4E, 0, 0, 1, 0x82};
    rom.Put(kRomBasicSettings, basic);
    // The repeating 0 to 4 differs from the blank board's entries and would show a copy shifted by
    // one.
    for (int axis = 0; axis < kAxisCount; ++axis) rom.U8(kRomInterpolation + axis, axis % 5);
    rom.Put(kRomServoRecords + 16 * 29, {9, 1, 2, 3, 0x10, 0x27, 0, 0x40, 0, 1, 0, 0xC0, 0, 0x40});
    // Two devices of 8 and 7 bytes, then the end of the table, then the name.
    rom.Put(kRomDeviceTable,
            {8, 0, 0x01, 0x00, 0x50, 100, 1, 2, 7, 0, 0x02, 0x00, 0x52, 101, 9, 0, 0});
    // 8 + 7 bytes of records and the 2-byte zero length that ends them put the name at offset 17.
    rom.Name(kRomDeviceTable + 17, "Robo");
    board->LoadFlash(rom.bytes());
    Greet();

    EXPECT_EQ(board->Peek(kBasicSettings, 14), basic);
    EXPECT_EQ(board->Peek(kInterpolation, 6), (Bytes{0, 1, 2, 3, 4, 0}));
    EXPECT_EQ(board->Peek(kServoRecords + 16 * 29, 14),
              (Bytes{9, 1, 2, 3, 0x10, 0x27, 0, 0x40, 0, 1, 0, 0xC0, 0, 0x40}));
    EXPECT_EQ(board->Peek(U32(kDeviceTablePointer), 17),
              (Bytes{8, 0, 0x01, 0x00, 0x50, 100, 1, 2, 7, 0, 0x02, 0x00, 0x52, 101, 9, 0, 0}));
    EXPECT_EQ(board->Peek(U32(kNamePointer), 5), (Bytes{'R', 'o', 'b', 'o', 0}));

    // The boot timer (3 periods here) keeps the status word at 0; the period is 20 ms.
    EXPECT_EQ(U16(kMotionStatus), kStatusBooting);
    // 40 ms is two periods of 20 ms, so the timer still has one to go. At the default 10 ms, three
    // periods would already have passed, so this also shows that the ROM's period is in use.
    board->Advance(std::chrono::milliseconds(40));
    EXPECT_EQ(U16(kMotionStatus), kStatusBooting);
    board->Advance(std::chrono::milliseconds(20));
    EXPECT_EQ(U16(kMotionStatus), kStatusIdle);
}

TEST_F(Boot, DeviceTableIsCutWhereItWouldLeaveItsBuffer) {
    RomBuilder rom;
    Bytes table;
    for (int i = 0; i < 3; ++i) {
        // The length word counts itself: 2 + 198 bytes make a record of 200, so the three start at
        // 0, 200 and 400.
        tq::PutU16(table, 200);
        table.resize(table.size() + 198, static_cast<std::uint8_t>(i + 1));
    }
    tq::PutU16(table, 0);
    rom.Put(kRomDeviceTable, table);
    board->LoadFlash(rom.bytes());
    const Bytes ram = board->Peek(kDeviceBuffer0, 512);
    EXPECT_EQ(tq::LoadU16(ram.data() + 200), 200);
    // The third record would end at 600. A zero length stands in its place, so the table in RAM
    // still has its end mark after the two whole records.
    EXPECT_EQ(tq::LoadU16(ram.data() + 400), 0) << "the third record would pass 512 bytes";
}

}  // namespace
}  // namespace vboard::testing
