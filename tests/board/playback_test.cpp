// Playing the edited motion on the virtual board: the play pointer followed pose by pose, the
// predicted end pose, stopping, the servo command while playing, and motions that are not
// played.
#include "board/playback.h"

#include <gtest/gtest.h>

#include "base/message_ids.h"
#include "board/motion_encoding.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/motion_analysis.h"
#include "online_fixture.h"

namespace pelvano::test {
namespace {

using namespace board;

class PlaybackTest : public ManualClockOnlineTest {
protected:
    void SetUp() override {
        ManualClockOnlineTest::SetUp();
        host.OnUi([&] {
            host.onMotionRedraw = [&] {
                const int index = program.editing.motion.currentIndex;
                if (program.playback.playActive.load() &&
                    (selected.empty() || selected.back() != index)) {
                    selected.push_back(index);
                }
            };
        });
    }

    // Online with the poses of the moment of connecting carried out: the board idle.
    void GoOnlineIdle() {
        GoOnline();
        ASSERT_TRUE(WaitFor([&] { return PeekU16(kLiveTime) == 1; }));
        AdvancePeriods(1);
        ASSERT_TRUE(WaitFor([&] { return PeekU16(kLiveTime) == 18; }));
        AdvancePeriods(18);
        ASSERT_TRUE(WaitFor(
            [&] { return program.board.connection.State() == ConnectionState::OnlineIdle; }));
    }

    void Play(int loops) {
        host.OnUi([&] { PlayMotion(program, loops); });
    }
    bool PlayerAt(int pose) {
        return WaitFor([&] { return vb->Running().poseIndex == pose; });
    }
    bool Selected(int pose) {
        return WaitFor([&] { return program.editing.motion.currentIndex == pose; });
    }
    bool PlaybackEnded() {
        return WaitFor([&] {
            return !program.playback.playActive.load() &&
                   program.board.playState.load() == kPlayIdle;
        });
    }
    std::vector<int> Played() {
        std::vector<int> out;
        host.OnUi([&] { out = selected; });
        return out;
    }

    std::vector<int> selected;  // poses selected while playing, repeats left out
};

TEST_F(PlaybackTest, FollowsThePlayPointerPoseByPose) {
    MakeMotion({{1, -1}, {2, -1}, {-1, -1}}, 10);
    GoOnlineIdle();
    Play(0);
    ASSERT_TRUE(PlayerAt(0));
    EXPECT_TRUE(host.playbackLocked);
    for (int pose = 1; pose < 3; ++pose) {
        ASSERT_TRUE(Selected(pose - 1));
        AdvancePeriods(10);
        ASSERT_TRUE(PlayerAt(pose));
        ASSERT_TRUE(Selected(pose));
    }
    AdvancePeriods(10);
    ASSERT_TRUE(PlaybackEnded());
    EXPECT_EQ(Played(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(host.playbackLocked);
    EXPECT_EQ(vb->Running().motionsStarted, std::vector<uint32_t>{kMotionBuffer});
    EXPECT_EQ(PeekU16(VariableAddress(0)), 300);  // the robot is at the last pose
    // The connection goes on: the pose selected at the end goes out, then the robot follows
    // the pose area again.
    EXPECT_TRUE(program.board.connection.Online());
    ASSERT_TRUE(WaitFor([&] { return LiveValue(0) == 300; }));
    host.OnUi([&] { SelectPose(program, 0, SelectHow::Number, SendMode::OwnTime); });
    AdvancePeriods(20);
    EXPECT_TRUE(WaitFor([&] { return LiveValue(0) == 100; }));
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(PlaybackTest, MotionFinishedUnseenEndsAtThePredictedPose) {
    // 0 -> 1 -> 2 -> 0 ..., pose 1 breaks out to 3; one loop: 0 1 2 0 1 3.
    MakeMotion({{1, -1}, {2, 3}, {0, -1}, {-1, -1}}, 5);
    host.OnUi([&] { ASSERT_EQ(PredictEndPose(program.editing.motion, 1), 3); });
    GoOnlineIdle();
    Play(1);
    ASSERT_TRUE(PlayerAt(0));
    ASSERT_TRUE(Selected(0));
    // The whole motion passes between two polls: the board reports only that it finished.
    AdvancePeriods(100);
    ASSERT_TRUE(PlaybackEnded());
    EXPECT_EQ(Played(), (std::vector<int>{0, 3}));
    EXPECT_EQ(PeekU16(VariableAddress(0)), 400);
}

TEST_F(PlaybackTest, StopClearsThePointerAndKeepsThePosePlayed) {
    MakeMotion({{1, -1}, {2, -1}, {-1, -1}}, 10);
    GoOnlineIdle();
    Play(0);
    ASSERT_TRUE(PlayerAt(0));
    AdvancePeriods(15);  // halfway into pose 1
    ASSERT_TRUE(Selected(1));
    host.OnUi([&] { StopPlayback(program); });
    ASSERT_TRUE(PlaybackEnded());
    EXPECT_EQ(PeekU32(kPlayPointer), 0u);
    EXPECT_FALSE(vb->Running().playing);
    EXPECT_EQ(vb->Running().poseIndex, -1);
    // The pose being played stays selected; the motion's end is not claimed.
    EXPECT_EQ(Played(), (std::vector<int>{0, 1}));
    host.OnUi([&] { EXPECT_EQ(program.editing.motion.currentIndex, 1); });
}

TEST_F(PlaybackTest, ServoCommandWhilePlayingIsCarriedOutByThePlayThread) {
    MakeMotion({{1, -1}, {-1, -1}}, 50);
    GoOnlineIdle();
    Play(0);
    ASSERT_TRUE(PlayerAt(0));
    EXPECT_TRUE(ToggleServoPower(program));
    EXPECT_TRUE(WaitFor([&] { return PeekU16(kServoPower) == 1; }));
    EXPECT_NE(GetStateFlags(program) & kStateServoOn, 0);
    host.OnUi([&] { StopPlayback(program); });
    ASSERT_TRUE(PlaybackEnded());
}

TEST_F(PlaybackTest, MotionThatMayLoopForeverAsksFirst) {
    MakeMotion({{1, -1}, {0, -1}}, 10);
    GoOnlineIdle();
    host.Answer(MsgAnswer::No);
    Play(3);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgMayLoopForever});
    EXPECT_FALSE(program.playback.playActive.load());
    EXPECT_FALSE(program.playback.worker().running());

    host.Answer(MsgAnswer::Yes);
    Play(3);
    ASSERT_TRUE(PlayerAt(0));
    AdvancePeriods(15);
    ASSERT_TRUE(PlayerAt(1));
    host.OnUi([&] { StopPlayback(program); });
    ASSERT_TRUE(PlaybackEnded());
}

TEST_F(PlaybackTest, MotionsThatCannotBePlayedStartNothing) {
    MakeMotion({{-1, -1}}, 10);
    Play(0);  // offline
    EXPECT_FALSE(program.playback.playActive.load());

    // Entries of sequential poses take 4 bytes: a jump from pose 0 over 8,198 of them does not
    // fit 16 bits.
    std::vector<std::pair<int, int>> links;
    for (int i = 0; i < 8200; ++i) links.push_back({i + 1 < 8200 ? i + 1 : -1, -1});
    links[0].first = 8199;
    MakeMotion(links, 10);
    host.OnUi([&] {
        for (int i = 1; i < AXIS_COUNT; ++i) program.sliders.defs[i].flagsB |= kSliderDisabled;
    });
    GoOnlineIdle();
    Play(0);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgJumpTooFar});
    EXPECT_FALSE(program.playback.playActive.load());
    EXPECT_FALSE(host.playbackLocked);
    EXPECT_TRUE(vb->Running().motionsStarted.empty());
}

TEST(PlayedAxisCount, IsOneBeyondTheHighestEnabledSlider) {
    ScriptedHost host;
    TempDir dir;
    Program program(host, dir.path());
    EXPECT_EQ(PlayedAxisCount(program), 64);
    for (int i = 10; i < AXIS_COUNT; ++i) program.sliders.defs[i].flagsB |= kSliderDisabled;
    program.sliders.defs[3].flagsB |= kSliderDisabled;
    EXPECT_EQ(PlayedAxisCount(program), 10);
    for (SliderDef& def : program.sliders.defs) def.flagsB |= kSliderDisabled;
    EXPECT_EQ(PlayedAxisCount(program), 0);
}

}  // namespace
}  // namespace pelvano::test
