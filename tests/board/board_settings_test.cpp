// Reading the board's settings and applying a record to board RAM, through the link.
#include "board/board_settings.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "board/board_fixture.h"
#include "board/devices.h"
#include "board/settings_encoding.h"

namespace pelvano {
namespace {

using namespace board;
using test::BoardLinkTest;

class BoardSettingsTest : public BoardLinkTest {
protected:
    void Configure(vboard::BoardConfig& config) override { config.robotName = ToAnsi(u"ロボ太"); }

    bool Read(RomSettings& s, std::u16string* name = nullptr) {
        LinkGuard guard;
        EXPECT_TRUE(guard.TryTake(board()));
        return ReadBoardSettings(board(), s, name);
    }
};

RomSettings Sample() {
    RomSettings s;
    s.masterClock = 12000;
    s.batteryAlarm = 6100;
    s.batteryShutdown = 5400;
    s.voiceVariable = 40;
    s.voiceOutput = 1;
    s.amplifier = 0x81;
    for (int k = 0; k < kInterpolationAxes; ++k) s.interpolation[k] = static_cast<uint8_t>(k % 5);
    for (int k = 0; k < kServoOutputCount; ++k) {
        ServoOutput& o = s.servoOutputs[k];
        o.name = u"S" + Ascii(std::to_string(k));
        o.powerOnDelay = static_cast<uint8_t>(k + 2);
        o.v0 = static_cast<uint8_t>(k);
        o.v1 = static_cast<uint8_t>(64 + k);
        o.base = static_cast<uint16_t>(20000 + k);
        o.pwmCoefficient = static_cast<int16_t>(-100 * k);
        o.xCoefficient = 256;
        o.lowerLimit = static_cast<int16_t>(-1000 - k);
        o.upperLimit = static_cast<int16_t>(1000 + k);
    }
    s.devices[0] = DefaultDevice(kDeviceGyro);
    s.devices[1] = DefaultDevice(kDeviceLedDriver);
    LedDriverParameters led = GetLedDriver(s.devices[1]);
    led.formula = true;
    SetLedDriver(s.devices[1], led);
    s.devices[2] = DefaultDevice(kDeviceDigitalIo);
    s.devices[3] = DefaultDevice(kDeviceAnalogIn);
    return s;
}

TEST_F(BoardSettingsTest, AppliedSettingsReadBackUnchanged) {
    RomSettings s = Sample();
    ASSERT_TRUE(ApplySettingsToRam(program, s));
    EXPECT_FALSE(board().linkBusy.test());

    RomSettings back;
    for (int k = 0; k < kServoOutputCount; ++k) back.servoOutputs[k].name = s.servoOutputs[k].name;
    std::u16string name;
    ASSERT_TRUE(Read(back, &name));
    EXPECT_EQ(name, u"ロボ太");
    // Firmware data and the boot timer come from the board and its ROM, not from RAM.
    EXPECT_EQ(back.firmwareVersion, 0x0100);
    EXPECT_EQ(back.firmwareBuild, 1u);
    EXPECT_EQ(back.bootTimer, static_cast<int16_t>(PeekU16(kRomBootTimer)));
    s.firmwareVersion = back.firmwareVersion;
    s.firmwareBuild = back.firmwareBuild;
    s.bootTimer = back.bootTimer;
    EXPECT_EQ(back, s);
    // A gyro record is 46 bytes on the board.
    EXPECT_EQ(PeekU16(kDeviceBuffer1), 46);
    // Servo record bytes 14-15 are left to the board.
    EXPECT_EQ(Peek(ServoRecordAddress(3) + 14, 2), (std::vector<uint8_t>{0, 0}));
}

TEST_F(BoardSettingsTest, DeviceTableAlternatesBetweenTheTwoBuffers) {
    RomSettings s = Sample();
    std::vector<uint8_t> table = EncodeDeviceTableRam(s).bytes;
    std::vector<uint32_t> pointers;
    for (int k = 0; k < 3; ++k) {
        s.devices[0].statusVariable = static_cast<uint8_t>(150 + k);
        ASSERT_TRUE(ApplySettingsToRam(program, s));
        pointers.push_back(PeekU32(kDeviceTablePointer));
        table = EncodeDeviceTableRam(s).bytes;
        EXPECT_EQ(Peek(pointers.back(), static_cast<uint32_t>(table.size())), table);
    }
    EXPECT_EQ(pointers, (std::vector<uint32_t>{kDeviceBuffer1, kDeviceBuffer0, kDeviceBuffer1}));

    // After a reset the board is back on the first buffer; reading its settings notes that,
    // so the next table goes to the other one rather than under the board's feet.
    vb->Reset();
    ASSERT_TRUE(OpenLink(board()));
    RomSettings read;
    ASSERT_TRUE(Read(read));
    EXPECT_EQ(board().deviceBuffer, kDeviceBuffer0);
    ASSERT_TRUE(ApplySettingsToRam(program, s));
    EXPECT_EQ(PeekU32(kDeviceTablePointer), kDeviceBuffer1);
}

DeviceEntry Sized(int size) {
    DeviceEntry d = DefaultDevice(kDeviceAnalogIn);
    d.size = static_cast<uint16_t>(size);
    for (int k = 40; k + 6 < size; ++k) d.parameters[k] = static_cast<uint8_t>(k);
    return d;
}

// A table filling its 512-byte buffer exactly goes to the board whole; one byte more and the
// last device is left out with message 228, never silently.
TEST_F(BoardSettingsTest, TableOf512BytesFitsAndOneMoreByteIsReported) {
    RomSettings s;
    s.devices[0] = Sized(264);
    s.devices[1] = Sized(246);  // 510 bytes of records and the closing word
    ASSERT_TRUE(ApplySettingsToRam(program, s));
    EXPECT_EQ(Peek(kDeviceBuffer1, 512), EncodeDeviceTableRam(s).bytes);
    EXPECT_TRUE(host.messageIds().empty());
    RomSettings back;
    ASSERT_TRUE(Read(back));
    EXPECT_EQ(PresentDeviceCount(back), 2);
    EXPECT_EQ(back.devices[1], s.devices[1]);

    s.devices[1] = Sized(247);
    ASSERT_TRUE(ApplySettingsToRam(program, s));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgTooManyDevices});
    EXPECT_EQ(PeekU16(kDeviceBuffer0 + 264), 0);
    ASSERT_TRUE(Read(back));
    EXPECT_EQ(PresentDeviceCount(back), 1);
}

TEST_F(BoardSettingsTest, RefusedApplyKeepsTheBoardOnItsTable) {
    ASSERT_TRUE(ApplySettingsToRam(program, Sample()));
    ASSERT_EQ(PeekU32(kDeviceTablePointer), kDeviceBuffer1);
    vboard::FaultConfig faults;
    faults.dropChance = 1.0;
    vb->SetFaults(faults);
    EXPECT_FALSE(ApplySettingsToRam(program, RomSettings{}));
    EXPECT_TRUE(board().commError);
    EXPECT_FALSE(board().linkBusy.test());
    RomSettings s;
    EXPECT_FALSE(Read(s));

    vb->SetFaults({});
    board().commError = false;
    EXPECT_EQ(PeekU32(kDeviceTablePointer), kDeviceBuffer1);
    ASSERT_TRUE(ApplySettingsToRam(program, RomSettings{}));
    EXPECT_EQ(PeekU32(kDeviceTablePointer), kDeviceBuffer0);
    EXPECT_EQ(PeekU16(kDeviceBuffer0), 0);
}

// A read is all or nothing: a lost answer anywhere leaves the record (and the name) exactly
// as it was, never part board, part file.
TEST_F(BoardSettingsTest, AReadWithALostAnswerChangesNothing) {
    const RomSettings onBoard = Sample();
    ASSERT_TRUE(ApplySettingsToRam(program, onBoard));
    RomSettings before;
    before.masterClock = 777;
    before.servoOutputs[29].base = 4242;

    vboard::FaultConfig faults;
    faults.dropChance = 1.0;
    vb->SetFaults(faults);
    RomSettings s = before;
    std::u16string name = u"kept";
    ReadResult why = ReadResult::Answered;
    {
        LinkGuard guard;
        ASSERT_TRUE(guard.TryTake(board()));
        EXPECT_FALSE(ReadBoardSettings(board(), s, &name, &why));
    }
    EXPECT_EQ(why, ReadResult::TimedOut);
    EXPECT_EQ(s, before);
    EXPECT_EQ(name, u"kept");

    // Losses at random points of the read: each read either gives the board's values or
    // changes nothing.
    faults.dropChance = 0.1;
    vb->SetFaults(faults);
    int failed = 0;
    for (int run = 0; run < 12; ++run) {
        s = before;
        if (Read(s)) {
            EXPECT_EQ(s.masterClock, onBoard.masterClock) << run;
            EXPECT_EQ(s.servoOutputs[29].base, onBoard.servoOutputs[29].base) << run;
        } else {
            ++failed;
            EXPECT_EQ(s, before) << run;
        }
    }
    EXPECT_GT(failed, 0);
    vb->SetFaults({});
}

TEST_F(BoardSettingsTest, ApplyNeedsTheLink) {
    LinkGuard held;
    ASSERT_TRUE(held.TryTake(board()));
    board().onlineWanted = false;
    EXPECT_FALSE(ApplySettingsToRam(program, Sample()));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgLinkTimeout});
    held.Release();
    host.ClearMessages();
    EXPECT_FALSE(ApplySettingsToRam(program, Sample()));  // offline: nothing is sent
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(PeekU32(kBasicSettings + 8), 10000u);
}

TEST_F(BoardSettingsTest, PointersOutsideTheMapLeaveNameAndDevicesAlone) {
    StageU32(board(), kDeviceTablePointer, 0xFFFFFF00u);
    StageU32(board(), kNamePointer, 0x3FFFF8u);
    StageBatch(board(), {{kDeviceTablePointer, 4}, {kNamePointer, 4}});
    ASSERT_TRUE(SendBatch(board()));
    RomSettings s = Sample();
    std::u16string name = u"keep";
    ASSERT_TRUE(Read(s, &name));
    EXPECT_EQ(name, u"keep");
    EXPECT_EQ(PresentDeviceCount(s), 4);
    EXPECT_EQ(s.masterClock, 10000u);  // the rest was read
}

}  // namespace
}  // namespace pelvano
