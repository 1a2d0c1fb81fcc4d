// What the board computes every period: servo outputs by their formula, the supply voltage,
// the controller words.
#include <gtest/gtest.h>

#include "board_fixture.h"

namespace vboard::testing {
namespace {

using Outputs = BoardFixture;

// Checks the words and pulses the board works out for itself against values computed by hand.
// Encode lays out a servo record as the board stores it, and the tests write it together with the
// variables it names. Once the servo power is on, they let periods pass and read the pulse back.
// The supply voltage and the controller words are set through the board object and read from its
// memory.
struct Record {
    std::uint8_t delay, v0, v1, v2;
    std::uint16_t base;
    std::int16_t pwm, kx, lower, upper;
};

Bytes Encode(const Record& r) {
    Bytes out = {r.delay, r.v0, r.v1, r.v2};
    tq::PutU16(out, r.base);
    for (std::int16_t v : {r.pwm, r.kx, r.lower, r.upper})
        tq::PutU16(out, static_cast<std::uint16_t>(v));
    return out;
}

TEST_F(Outputs, ServoOutputFollowsTheFormula) {
    // x = v0 + kx * v1 / 256 * v2 / 256, limited, then base + pwm * x / 32768 (truncating).
    struct Case {
        const char* what;
        Record record;
        std::int16_t a, b, c;  // variables 100, 101, 102
        int pulse;
    };
    // In the mixing case x = 100 + 512 * 300 / 256 * 256 / 256 = 700, and 32767 * 700 / 32768 is
    // just under 700, cut to 699. At the upper limit x is held to 500, which adds 16384 * 500 /
    // 32768 = 250.
    const Case cases[] = {
        {"plain", {1, 100, 101, 102, 22500, 18000, 0, -16384, 16384}, 1000, 0, 0, 22500 + 549},
        {"negative truncates toward zero",
         {1, 100, 101, 102, 22500, 18000, 0, -16384, 16384},
         -1000,
         0,
         0,
         22500 - 549},
        {"mixing term",
         {1, 100, 101, 102, 20000, 32767, 512, -30000, 30000},
         100,
         300,
         256,
         20000 + 699},
        {"upper limit", {1, 100, 101, 102, 20000, 16384, 0, -500, 500}, 4000, 0, 0, 20250},
        {"lower limit", {1, 100, 101, 102, 20000, 16384, 0, -500, 500}, -4000, 0, 0, 19750},
        {"never powered", {0, 100, 101, 102, 20000, 16384, 0, -500, 500}, 100, 0, 0, 0},
    };
    ASSERT_EQ(WriteU16(kServoPower, 1), Refusal::kNone);
    for (const Case& c : cases) {
        // Records lie 16 bytes apart though Encode fills only 14, so this writes servo 7 and
        // leaves the last two bytes alone.
        ASSERT_EQ(Write(kServoRecords + 16 * 7, Encode(c.record)), Refusal::kNone);
        Bytes vars;
        for (std::int16_t v : {c.a, c.b, c.c}) tq::PutU16(vars, static_cast<std::uint16_t>(v));
        // Variables are two bytes wide, so byte offset 200 is variable 100.
        ASSERT_EQ(Write(kVariables + 200, vars), Refusal::kNone);
        Periods(2);
        EXPECT_EQ(board->ServoPulse(7), c.pulse) << c.what;
    }
    ASSERT_EQ(WriteU16(kServoPower, 0), Refusal::kNone);
    Periods(1);
    EXPECT_EQ(board->ServoPulse(7), 0) << "no output with the servo power off";
}

TEST_F(Outputs, PowerOnDelayCountsPeriodsFromPowerOn) {
    // With a pwm of 0 the pulse is the base exactly, which leaves the delay of 5 periods as the
    // only thing measured.
    ASSERT_EQ(Write(kServoRecords, Encode({5, 100, 101, 102, 22500, 0, 0, -1, 1})), Refusal::kNone);
    ASSERT_EQ(WriteU16(kServoPower, 1), Refusal::kNone);
    EXPECT_EQ(U16(kMotionStatus), kStatusIdlePowered);
    Periods(4);
    EXPECT_EQ(board->ServoPulse(0), 0);
    Periods(1);
    EXPECT_EQ(board->ServoPulse(0), 22500);
}

TEST_F(Outputs, BatteryDrainsSlowlyWithALittleNoise) {
    board->SetBattery(7400);
    Periods(1);
    EXPECT_NEAR(U16(kSupplyVoltage), 7400, 3);
    board->Advance(std::chrono::minutes(1));
    const int after = U16(kSupplyVoltage);
    EXPECT_LT(after, 7400 - 40);
    EXPECT_GT(after, 7400 - 90);
    // A write over a board-owned word does not stick.
    ASSERT_EQ(WriteU16(kSupplyVoltage, 1), Refusal::kNone);
    EXPECT_GT(U16(kSupplyVoltage), 7000);
}

TEST_F(Outputs, ControllerWordsShowThePad) {
    ControllerState pad;
    pad.type = 2;
    pad.buttons = 0x8001;
    pad.vibration = 0x33;
    pad.rx = 1;
    pad.ry = 2;
    pad.lx = 3;
    pad.ly = 4;
    pad.mapMode[3] = 9;
    board->SetController(pad);
    const Bytes words = board->Peek(kControllerStatus, 24);
    const std::uint16_t expected[12] = {2, 0x8001, 0, 0x33, 1, 2, 3, 4, 0, 0, 0, 9};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(tq::LoadU16(words.data() + 2 * i), expected[i]) << i;
}

}  // namespace
}  // namespace vboard::testing
