// The servo position correction: new bases computed as the board computes its outputs, and the
// command end to end on the virtual board.
#include "board/servo_correction.h"

#include <gtest/gtest.h>

#include "base/message_ids.h"
#include "board/board_memory.h"
#include "editing/edit_state.h"
#include "online_fixture.h"

namespace pelvano::test {
namespace {

using namespace board;

ServoOutput Output(int16_t pwm, int16_t kx, int16_t lower, int16_t upper, uint16_t base) {
    ServoOutput o;
    o.pwmCoefficient = pwm;
    o.xCoefficient = kx;
    o.lowerLimit = lower;
    o.upperLimit = upper;
    o.base = base;
    return o;
}

TEST(CorrectedBase, MovesTheBaseByTheOutputDifference) {
    struct Case {
        const char* name;
        ServoOutput output;
        int16_t live[3];
        int16_t reference[3];
        uint16_t expected;
    };
    const Case cases[] = {
        // 1000 x 18000 / 32768 = 549.3
        {"plain", Output(18000, 0, -16384, 16384, 22500), {1000, 0, 0}, {0, 0, 0}, 23049},
        {"backward", Output(18000, 0, -16384, 16384, 22500), {0, 0, 0}, {1000, 0, 0}, 21951},
        // Each quotient truncates toward zero: -549 - 0.
        {"negative live", Output(18000, 0, -16384, 16384, 22500), {-1000, 0, 0}, {0, 0, 0}, 21951},
        // x = 100 + ((512 x 200) / 256 x 300) / 256 = 100 + 468 = 568
        {"mixed term", Output(32767, 512, -16384, 16384, 1000), {100, 200, 300}, {0, 0, 0}, 1567},
        // Both x clamped to the limits: no change.
        {"beyond the limits", Output(18000, 0, -100, 100, 500), {5000, 0, 0}, {300, 0, 0}, 500},
        // 16-bit wrap-around of the base.
        {"wraps", Output(32767, 0, -32768, 32767, 65500), {100, 0, 0}, {0, 0, 0}, 63},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CorrectedBase(c.output, c.live, c.reference), c.expected) << c.name;
    }
}

class ServoCorrectionTest : public OnlineTest {
protected:
    // Reference pose 0 holds 0 on every axis; the robot is online at `value` on every axis.
    void OnlineAt(int16_t value) {
        ReferencePose& ref = program.referencePoses.entries[0];
        ref.inUse = true;
        ref.name = u"zero";
        ref.axisEnabled.fill(true);
        program.referencePoses.current = 0;
        GoOnline();
        host.OnUi([&] {
            Pose pose = GetCurrentPose(program);
            pose.values.fill(value);
            StoreCurrentPose(program, pose, 5);
        });
        ASSERT_TRUE(WaitFor([&] {
            return program.board.liveValues[0].load() == value &&
                   program.board.liveValues[29].load() == value;
        }));
    }
};

TEST_F(ServoCorrectionTest, PresentPostureBecomesTheReferencePose) {
    OnlineAt(1000);
    ASSERT_TRUE(ToggleServoPower(program));
    host.Answer(MsgAnswer::Yes);
    host.OnUi([&] { CorrectServoPositions(program); });
    EXPECT_EQ(
        host.messageIds(),
        (std::vector<MessageId>{kMsgConfirmCorrection, kMsgServosOffForSafety, kMsgAppliedToRam}));
    // The board's default outputs: variable k, base 22,500, PWM coefficient 18,000.
    for (int k = 0; k < 30; ++k) EXPECT_EQ(program.rom.servoOutputs[k].base, 23049) << k;
    auto record = vb->Peek(ServoRecordAddress(7), 16);
    EXPECT_EQ(record[4] | (record[5] << 8), 23049);
    // The pose area shows the reference pose and the servos are on again.
    host.OnUi([&] { EXPECT_EQ(GetCurrentPose(program).values[0], 0); });
    EXPECT_NE(GetStateFlags(program) & kStateServoOn, 0);
    EXPECT_EQ(PeekU16(kServoPower), 1);
}

TEST_F(ServoCorrectionTest, RefusesOfflineWithoutReferencePoseOrWhenDeclined) {
    host.OnUi([&] { CorrectServoPositions(program); });
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNotOnline});

    OnlineAt(500);
    program.referencePoses.entries[0].inUse = false;
    host.ClearMessages();
    host.OnUi([&] { CorrectServoPositions(program); });
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNoReferencePose});

    program.referencePoses.entries[0].inUse = true;
    host.ClearMessages();
    const RomSettings before = program.rom;
    host.Answer(MsgAnswer::No);
    host.OnUi([&] { CorrectServoPositions(program); });
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgConfirmCorrection});
    EXPECT_EQ(program.rom, before);
}

}  // namespace
}  // namespace pelvano::test
