// What the CPU settings do on the board: the expansion devices of the device table served on
// the bus (status variables, readings into variables, outputs), the battery thresholds, and
// the voice and amplifier settings reported.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board_fixture.h"

namespace vboard::testing {
namespace {

using Expansion = BoardFixture;

// A device record: size, type, bus address, status variable, then the parameters.
Bytes Record(std::uint16_t type, std::uint8_t bus, std::uint8_t status, const Bytes& parameters) {
    Bytes out;
    tq::PutU16(out, static_cast<std::uint16_t>(6 + parameters.size()));
    tq::PutU16(out, type);
    out.push_back(bus);
    out.push_back(status);
    out.insert(out.end(), parameters.begin(), parameters.end());
    return out;
}

// Eight channels: variables, offsets, gains.
Bytes Channels(const std::array<std::uint8_t, 8>& variables, std::int16_t offset,
               std::int16_t gain) {
    Bytes out(variables.begin(), variables.end());
    for (int c = 0; c < 8; ++c) tq::PutU16(out, static_cast<std::uint16_t>(offset));
    for (int c = 0; c < 8; ++c) tq::PutU16(out, static_cast<std::uint16_t>(gain));
    return out;
}

class ExpansionTable : public Expansion {
protected:
    void Install(const std::vector<Bytes>& records) {
        Bytes table;
        for (const Bytes& r : records) table.insert(table.end(), r.begin(), r.end());
        table.insert(table.end(), {0, 0});
        ASSERT_EQ(Write(kDeviceBuffer1, table), Refusal::kNone);
        ASSERT_EQ(WriteU32(kDeviceTablePointer, kDeviceBuffer1), Refusal::kNone);
        Periods(1);
    }
    std::int16_t Var(int n) { return I16(kVariables + 2 * n); }
    void MoveAllAxes(std::int16_t value, int periods) {
        Bytes pose;
        for (int a = 0; a < 64; ++a) tq::PutU16(pose, static_cast<std::uint16_t>(value));
        tq::PutU16(pose, static_cast<std::uint16_t>(periods));
        ASSERT_EQ(Write(kLivePose, pose), Refusal::kNone);
    }
};

TEST_F(ExpansionTable, GyroReadingsFollowTheRobot) {
    Install({Record(0x0100, 0x90, 128, Channels({129, 130, 131, 0, 132, 133, 0, 0}, 0, 256))});
    Periods(5);
    // At rest: the middle of the range, 1 g on Z, the gyro's zero-rate output (±1 of noise).
    EXPECT_NEAR(Var(129), 2048, 1);
    EXPECT_NEAR(Var(131), 2048 + 410, 1);
    EXPECT_NEAR(Var(132), 1655, 1);
    EXPECT_EQ(Var(128), 0) << "the board answers: status 0";

    // Leaning: acceleration X follows the posture, the gyro sees the motion while it lasts.
    MoveAllAxes(3200, 50);
    Periods(25);
    EXPECT_GT(Var(132), 1655 + 5);
    EXPECT_GT(Var(129), 2048 + 50);
    Periods(40);
    EXPECT_NEAR(Var(129), 2048 + 200, 1);
    EXPECT_NEAR(Var(132), 1655, 1);

    // Offset and gain: (raw - offset) * gain / 256.
    Install({Record(0x0100, 0x90, 128, Channels({129, 130, 131, 0, 132, 133, 0, 0}, 2048, 512))});
    EXPECT_NEAR(Var(129), 400, 2);
}

TEST_F(ExpansionTable, BoardsThatAreNotThereReportNg) {
    Install({Record(0x0100, 0x96, 140, Channels({150, 0, 0, 0, 0, 0, 0, 0}, 0, 256)),
             Record(0x0900, 0x10, 141, {})});
    EXPECT_EQ(Var(140), 1);
    EXPECT_EQ(Var(141), 1);
    EXPECT_EQ(Var(150), 0) << "no readings from a board that does not answer";
    const RunningInfo info = board->Running();
    ASSERT_EQ(info.devices.size(), 2u);
    EXPECT_FALSE(info.devices[0].answering);
    EXPECT_EQ(info.devices[1].type, 0x0900);
}

TEST_F(ExpansionTable, DigitalInputsAndOutputs) {
    // Bank 0: channels 0-3 inputs, 4-7 outputs, channel 1 and 5 inverted; bank 1 all inputs.
    Install({Record(0x0700, 0x40, 135, {136, 137, 200, 201, 0x22, 0x00, 0x0F, 0xFF})});
    board->SetDigitalInputs(0x40, 0xA50F);
    ASSERT_EQ(WriteU16(kVariables + 2 * 200, 0x30), Refusal::kNone);
    Periods(1);
    EXPECT_EQ(Var(136), 0x0D);  // 0x0F ^ 0x22 on the inputs 0-3
    EXPECT_EQ(Var(137), 0xA5);
    const DeviceReport d = board->Running().devices.at(0);
    ASSERT_EQ(d.values.size(), 2u);
    EXPECT_EQ(d.values[1], 0x10) << "0x30 ^ 0x22 on the outputs 4-7";
    EXPECT_EQ(board->Command("digital 0x40 0x0001"), "ok");
    Periods(1);
    EXPECT_EQ(Var(136), 0x03);
}

TEST_F(ExpansionTable, AnalogInputsAndLedDriver) {
    Bytes led = {210, 211, 212, 213, 0, 0};
    for (auto [base, k, lower, upper] :
         {std::array<int, 4>{10, 8192, 0, 100}, std::array<int, 4>{0, 4096, 0, 0}}) {
        tq::PutU16(led, static_cast<std::uint16_t>(base));
        tq::PutU16(led, static_cast<std::uint16_t>(k));
        led.push_back(static_cast<std::uint8_t>(lower));
        led.push_back(static_cast<std::uint8_t>(upper));
    }
    Install({Record(0x0800, 0x92, 138, Channels({139, 140, 141, 142, 143, 144, 145, 146}, 0, 256)),
             Record(0x0400, 0xC0, 134, led)});
    // The analog channels wander slowly through the range; a test can set one.
    const std::int16_t first = Var(139);
    Periods(50);
    EXPECT_NE(Var(139), first);
    EXPECT_GE(Var(139), 0);
    EXPECT_LE(Var(139), 4095);
    board->SetAnalogInput(0x92, 2, 1000);
    Periods(1);
    EXPECT_EQ(Var(141), 1000);

    ASSERT_EQ(WriteU16(kVariables + 2 * 210, 200), Refusal::kNone);
    ASSERT_EQ(WriteU16(kVariables + 2 * 212, 300), Refusal::kNone);
    ASSERT_EQ(WriteU16(kVariables + 2 * 211, 77), Refusal::kNone);
    Periods(1);
    const DeviceReport d = board->Running().devices.at(1);
    ASSERT_TRUE(d.answering);
    ASSERT_EQ(d.values.size(), 6u);
    EXPECT_EQ(d.values[0], 200) << "PSC0 = limit(200 + 10 to 0..100) * 8192 / 4096";
    EXPECT_EQ(d.values[1], 77);
    EXPECT_EQ(d.values[2], 300) << "an upper limit of 0 leaves it unlimited";
}

TEST_F(Expansion, BatteryThresholdsGiveAlarmAndShutdown) {
    board->SetBattery(6100);
    Periods(1);
    RunningInfo info = board->Running();
    EXPECT_FALSE(info.batteryAlarm);  // defaults: alarm 6000, shutdown 5500
    board->SetBattery(5800);
    ASSERT_EQ(WriteU16(kServoPower, 1), Refusal::kNone);
    Periods(1);
    info = board->Running();
    EXPECT_TRUE(info.batteryAlarm);
    EXPECT_FALSE(info.batteryShutdown);
    EXPECT_EQ(U16(kMotionStatus), kStatusIdlePowered);

    // A raised shutdown threshold switches the servos off and stops moves.
    ASSERT_EQ(WriteU16(kBasicSettings + 2, 5900), Refusal::kNone);
    Periods(1);
    info = board->Running();
    EXPECT_TRUE(info.batteryShutdown);
    EXPECT_EQ(U16(kServoPower), 0);
    EXPECT_EQ(U16(kMotionStatus), kStatusIdle);
    EXPECT_NE(board->Command("running").find("battery=shutdown"), std::string::npos);

    // Thresholds of 0 are off.
    ASSERT_EQ(Write(kBasicSettings, {0, 0, 0, 0}), Refusal::kNone);
    Periods(1);
    EXPECT_FALSE(board->Running().batteryAlarm);
    EXPECT_FALSE(board->Running().batteryShutdown);
}

TEST_F(Expansion, VoiceAndAmplifierSettingsAreReported) {
    ASSERT_EQ(Write(kBasicSettings + 12, {1, 0x82}), Refusal::kNone);
    Periods(1);
    const RunningInfo info = board->Running();
    EXPECT_TRUE(info.voiceOutput);
    EXPECT_TRUE(info.internalAmplifier);
    EXPECT_EQ(info.amplifierGain, 2);
    EXPECT_NE(board->Command("running").find("voiceout=1 amp=1 gain=2"), std::string::npos);
}

}  // namespace
}  // namespace vboard::testing
