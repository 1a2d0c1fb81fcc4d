// The board encodings of the CPU settings, byte for byte.
#include "board/settings_encoding.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "board/devices.h"

namespace pelvano {
namespace {

// Pins the bytes the encoders produce against literal arrays, then feeds such bytes to the
// decoders and compares the structs that come back. Device builds entries of a chosen size, which
// lets the table tests place their records exactly on and just over a size limit. Decoding tests
// first mark every device entry present, so an entry the decoder fails to clear shows up as a
// mismatch.
TEST(SettingsEncoding, BasicBlockLayout) {
    RomSettings s;
    s.batteryAlarm = 0x1770;
    s.batteryShutdown = 0x157C;
    s.voiceVariable = 0x0102;
    s.bootTimer = -2;
    s.masterClock = 0x12345678;
    s.voiceOutput = 1;
    s.amplifier = 0x83;
    std::array<uint8_t, 14> block{};
    EncodeBasicBlock(s, block);
    // Words are stored low byte first: 0x1770 becomes 70 17 and the boot timer's -2 becomes FE FF.
    // The clock takes four bytes from offset 8, and two single bytes close the block.
    EXPECT_EQ(block, (std::array<uint8_t, 14>{0x70, 0x17, 0x7C, 0x15, 0x02, 0x01, 0xFE, 0xFF, 0x78,
                                              0x56, 0x34, 0x12, 0x01, 0x83}));
    RomSettings back;
    DecodeBasicBlock(block, back);
    EXPECT_EQ(back, s);
}

TEST(SettingsEncoding, ServoRecordLeavesItsLastTwoBytes) {
    // Each value differs, so swapped fields would show. The record's order is not the struct's: 30
    // goes first, and the last three words run -256, -32768, -1.
    ServoOutput o{u"ignored", 5, 6, 7, 30, 0xBEEF, -1, -32768, 0x1234, -256};
    std::array<uint8_t, 16> record;
    // A filler that the encoder never writes here, so offsets 14 and 15 prove untouched.
    record.fill(0xAA);
    EncodeServoRecord(o, record);
    EXPECT_EQ(record, (std::array<uint8_t, 16>{30, 5, 6, 7, 0xEF, 0xBE, 0x34, 0x12, 0x00, 0xFF,
                                               0x00, 0x80, 0xFF, 0xFF, 0xAA, 0xAA}));
    ServoOutput back;
    DecodeServoRecord(record, back);
    // The name has no place in the record, so a decoded output can only match with an empty one.
    o.name.clear();
    EXPECT_EQ(back, o);
}

// The size includes a six-byte header, so Device(7, 9) gets one parameter, 9, and a size of 6 or
// less gets none. Sizes above 264 would write past what an entry carries.
DeviceEntry Device(int size, uint8_t fill) {
    DeviceEntry d;
    d.present = 1;
    d.size = static_cast<uint16_t>(size);
    d.type = 0x0800;
    d.busAddress = 0x92;
    d.statusVariable = 138;
    for (int k = 0; k + 6 < size; ++k) d.parameters[k] = static_cast<uint8_t>(fill + k);
    return d;
}

TEST(SettingsEncoding, DeviceTableRecordsThenZeroWord) {
    RomSettings s;
    s.devices[0] = DefaultDevice(kDeviceDigitalIo);
    s.devices[1] = Device(7, 9);
    s.devices[3] = Device(8, 1);  // after an absent entry
    DeviceTableImage t = EncodeDeviceTableRam(s);
    // Records are packed without padding: 14 bytes, then 7, so the zero word starts at odd offset
    // 21. Entry 3 is missing because the table ends at the absent entry 2.
    EXPECT_EQ(t.bytes,
              (std::vector<uint8_t>{14,   0,    0x00, 0x07, 0x40, 135,  136,  137, 39, 40, 0, 0,
                                    0xFF, 0xFF, 7,    0,    0x00, 0x08, 0x92, 138, 9,  0,  0}));
    EXPECT_EQ(t.devices, 2);
    EXPECT_FALSE(t.truncated);
    EXPECT_EQ(EncodeDeviceTableRom(s).bytes, t.bytes);
}

// Records and the closing word fill the 512-byte buffer at most; a device that would not
// fit is left out and the table says so.
TEST(SettingsEncoding, RamTableFillsItsBufferAtMost) {
    struct Case {
        int second;  // the size of the second record after one of 264 bytes
        size_t bytes;
        int devices;
    };
    // The closing word counts here: 264 + 246 + 2 is exactly 512, while 247 would make 513,
    // leaving 264 + 2 = 266 bytes.
    const Case cases[] = {{245, 511, 2}, {246, 512, 2}, {247, 266, 1}};
    for (const Case& c : cases) {
        RomSettings s;
        s.devices[0] = Device(264, 0);
        s.devices[1] = Device(c.second, 0);
        const DeviceTableImage t = EncodeDeviceTableRam(s);
        EXPECT_EQ(t.bytes.size(), c.bytes) << c.second;
        EXPECT_EQ(t.devices, c.devices) << c.second;
        EXPECT_EQ(t.truncated, c.devices == 1) << c.second;
    }
}

TEST(SettingsEncoding, RomTableHoldsUpTo1023BytesOfRecords) {
    RomSettings s;
    for (int j = 0; j < 3; ++j) s.devices[j] = Device(264, 0);
    // Three records of 264 plus 231 make 1023; the closing word comes on top, giving 1025.
    s.devices[3] = Device(231, 0);
    DeviceTableImage t = EncodeDeviceTableRom(s);
    EXPECT_EQ(t.bytes.size(), 1025u);
    EXPECT_EQ(t.devices, 4);
    s.devices[3] = Device(232, 0);
    // Six bytes would still fit after the 792 already taken, so a count of 3 shows that encoding
    // stops at the first refusal.
    s.devices[4] = Device(6, 0);  // records after a refused one are left out too
    t = EncodeDeviceTableRom(s);
    EXPECT_EQ(t.devices, 3);
    EXPECT_TRUE(t.truncated);
}

TEST(SettingsEncoding, RecordLengthIsHeldToWhatAnEntryCarries) {
    // A size below the header still yields the six header bytes.
    EXPECT_EQ(DeviceRecordLength(Device(0, 0)), 6);
    EXPECT_EQ(DeviceRecordLength(Device(46, 0)), 46);
    DeviceEntry huge = Device(264, 0);
    // Raised only after building, since Device would otherwise fill 894 parameters.
    huge.size = 900;
    EXPECT_EQ(DeviceRecordLength(huge), 264);
}

std::vector<uint8_t> Table(const RomSettings& s) { return EncodeDeviceTableRom(s).bytes; }

TEST(SettingsEncoding, DecodedTableGivesTheEncodedDevices) {
    RomSettings s;
    s.devices[0] = DefaultDevice(kDeviceGyro);
    s.devices[1] = DefaultDevice(kDeviceLedDriver);
    s.devices[2] = Device(7, 200);
    std::vector<uint8_t> memory = Table(s);
    // Noise behind the closing word, which the decoder must not take for records.
    memory.resize(1024, 0xEE);
    RomSettings back;
    for (DeviceEntry& d : back.devices) d.present = 1;  // stale entries
    DecodeDeviceTable(memory, back);
    EXPECT_EQ(back.devices, s.devices);
}

TEST(SettingsEncoding, DecodeEndsAtRecordsTheTableCannotHold) {
    struct Case {
        const char* what;
        std::vector<uint16_t> sizes;
        size_t memory;
        int present;
    };
    // The limit cases add up to 1024 and 1023 bytes. With 60 bytes of memory the second record
    // would end at 92; with 47, only half of its size word is there.
    const Case cases[] = {
        {"zero size ends", {46, 0, 46}, 1024, 1},
        {"reaching 1024 bytes", {264, 264, 264, 232}, 2048, 3},
        {"just below 1024 bytes", {264, 264, 264, 231}, 2048, 4},
        {"shorter than its header", {12, 5, 12}, 1024, 1},
        {"longer than an entry", {265}, 1024, 0},
        {"past the end of memory", {46, 46}, 60, 1},
        {"size word past the end", {46}, 47, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> memory(c.memory, 0);
        size_t at = 0;
        for (uint16_t size : c.sizes) {
            if (at + 2 > memory.size()) break;
            memory[at] = static_cast<uint8_t>(size);
            memory[at + 1] = static_cast<uint8_t>(size >> 8);
            // A zero size occupies just its word, so a valid record follows it and must stay
            // unread.
            at += size == 0 ? 2 : size;
        }
        RomSettings s;
        for (DeviceEntry& d : s.devices) d.present = 1;
        DecodeDeviceTable(memory, s);
        EXPECT_EQ(PresentDeviceCount(s), c.present);
        for (int j = c.present; j < kDeviceCount; ++j) EXPECT_EQ(s.devices[j].present, 0);
    }
}

}  // namespace
}  // namespace pelvano
