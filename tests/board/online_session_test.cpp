// Going online with the virtual board through the real link protocol: connecting and
// disconnecting, the robot-name check, the pose of the moment of connecting, live poses held
// back while the board is busy, and the reconnect prompt after a link failure.
#include "board/online_session.h"

#include <gtest/gtest.h>

#include "base/message_ids.h"
#include "board/board_memory.h"
#include "board/safe_link.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "online_fixture.h"

namespace pelvano::test {
namespace {

using namespace board;

TEST_F(OnlineTest, ConnectsFollowsTheBoardAndDisconnects) {
    program.rom.batteryAlarm = 1234;
    SetStateFlags(program, kStateShowStatusWindow, true);
    GoOnline();
    EXPECT_TRUE(program.board.connection.Online());
    // The board's settings replace the project's while connected.
    EXPECT_EQ(program.rom.batteryAlarm, 6000);
    EXPECT_TRUE(WaitFor([&] { return host.statusWindowsShown == 1; }));
    EXPECT_FALSE(Connect(program));  // already online

    // Servo power follows the command and goes off again when the connection ends.
    ASSERT_TRUE(ToggleServoPower(program));
    EXPECT_NE(GetStateFlags(program) & kStateServoOn, 0);
    EXPECT_EQ(PeekU16(kServoPower), 1);
    // The polling cycles are measured for the status bar.
    EXPECT_TRUE(
        WaitFor([&] { return program.online.health.Read(LinkHealth::Clock::now()).measured; }));
    EXPECT_EQ(program.online.health.Read(LinkHealth::Clock::now()).errorsLastMinute, 0);
    // The emergency key only ever switches them off.
    EXPECT_TRUE(EmergencyServoOff(program));
    EXPECT_EQ(PeekU16(kServoPower), 0);
    EXPECT_FALSE(EmergencyServoOff(program));
    EXPECT_EQ(PeekU16(kServoPower), 0);
    ASSERT_TRUE(ToggleServoPower(program));
    EXPECT_EQ(PeekU16(kServoPower), 1);

    // The robot follows the pose area.
    host.OnUi([&] {
        Pose pose = GetCurrentPose(program);
        pose.values.fill(-432);
        StoreCurrentPose(program, pose, 18);
    });
    EXPECT_TRUE(WaitFor([&] { return LiveValue(63) == -432; }));

    EXPECT_TRUE(Disconnect(program));
    EXPECT_FALSE(program.board.connection.Online());
    EXPECT_EQ(program.board.connection.State(), ConnectionState::Offline);
    EXPECT_FALSE(program.online.worker().running());
    EXPECT_EQ(GetStateFlags(program) & kStateServoOn, 0);
    EXPECT_EQ(PeekU16(kServoPower), 0);
    EXPECT_FALSE(program.board.Link().IsOpen());
    EXPECT_FALSE(Disconnect(program));
    EXPECT_TRUE(host.messages().empty());

    // And the session comes up again.
    GoOnline();
}

TEST_F(OnlineTest, AbsentBoardFailsAfterTheWaitAndLeavesNothingRunning) {
    program.online.timing.connectWait = 300ms;
    vb->SetPlugged(false);
    EXPECT_FALSE(Connect(program));
    EXPECT_FALSE(program.board.onlineWanted.load());
    EXPECT_FALSE(program.board.connection.Online());
    EXPECT_EQ(program.board.connection.State(), ConnectionState::Offline);
    EXPECT_FALSE(Disconnect(program));
    EXPECT_TRUE(WaitFor([&] { return !program.online.worker().running(); }));

    vb->SetPlugged(true);
    program.online.timing.connectWait = 5s;
    GoOnline();
}

// A board that greets and then falls silent gives no half-read settings: the program keeps
// its own, no connection is made and the user is told.
TEST_F(OnlineTest, ABoardSilentAfterTheGreetingFailsTheConnection) {
    program.rom.batteryAlarm = 1234;
    vboard::FaultConfig faults;
    faults.dropChance = 1.0;
    faults.passFirst = 1;
    vb->SetFaults(faults);
    Connect(program);
    EXPECT_TRUE(WaitFor([&] { return !program.online.worker().running(); }));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgConnectFailed});
    EXPECT_FALSE(program.board.connection.Online());
    EXPECT_EQ(program.rom.batteryAlarm, 1234);
    vb->SetFaults({});
    host.ClearMessages();
    GoOnline();
}

TEST_F(OnlineTest, NameMismatchAsksAndFollowsTheAnswer) {
    struct Case {
        MsgAnswer answer;
        bool staysOnline;
        bool projectChoice;
    };
    const Case cases[] = {
        {MsgAnswer::Yes, false, true},
        {MsgAnswer::No, true, false},
        {MsgAnswer::Cancel, false, false},
    };
    program.project.robotName = u"ANOTHER";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        host.ClearMessages();
        host.OnUi([&] { host.projectChoices.clear(); });
        program.rom.batteryShutdown = 1;
        host.Answer(c.answer);
        // The settings were read before the question, so Connect reports the board found.
        ASSERT_TRUE(Connect(program));
        EXPECT_TRUE(WaitFor([&] {
            return !host.messages().empty() && (c.staysOnline ? program.board.connection.Online()
                                                              : !program.online.worker().running());
        }));
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNameMismatch});
        EXPECT_EQ(program.board.connection.Online(), c.staysOnline);
        EXPECT_EQ(program.rom.batteryShutdown, 5500);  // the board's settings, whatever the answer
        host.OnUi([&] {
            EXPECT_EQ(host.projectChoices, c.projectChoice
                                               ? std::vector<std::u16string>{u"KB-TQ220"}
                                               : std::vector<std::u16string>{});
        });
        EXPECT_EQ(Disconnect(program), c.staysOnline);
        EXPECT_FALSE(program.board.Link().IsOpen());
    }
}

TEST_F(ManualClockOnlineTest, PoseOfTheMomentOfConnectingGoesTwiceFirstQuickly) {
    host.OnUi([&] {
        Pose pose = GetCurrentPose(program);
        pose.values.fill(321);
        StoreCurrentPose(program, pose, 50);
    });
    GoOnline();
    // The board's clock stands still: the quick move lasts until the test moves it on.
    ASSERT_TRUE(WaitFor([&] { return PeekU16(kLiveTime) == 1; }));
    EXPECT_EQ(LiveValue(0), 321);
    ASSERT_TRUE(
        WaitFor([&] { return program.board.connection.State() == ConnectionState::OnlineBusy; }));
    EXPECT_EQ(PeekU16(kLiveTime), 1);
    AdvancePeriods(1);
    ASSERT_TRUE(WaitFor([&] { return PeekU16(kLiveTime) == 18; }));
    EXPECT_EQ(LiveValue(0), 321);
    host.OnUi([&] { EXPECT_EQ(program.edit.sendTime, 18); });
}

// A robot at rest (all axes 0) and a pose 60 degrees away: instead of the quick first move
// the pose goes at the safe speed (90 degrees a second: 0.67 s, 67 periods of 10 ms), and so
// does the second send while the robot is still away; with easing off the quick move stays.
TEST_F(ManualClockOnlineTest, FarPoseOfTheMomentOfConnectingIsEasedIn) {
    struct Round {
        bool eased;
        int16_t value;
        uint16_t firstTime;
    };
    // Out to 60 degrees eased, then back to 0 with easing off.
    for (const Round& r : {Round{true, 6000, 67}, Round{false, 0, 1}}) {
        program.online.safeLink.enabled = r.eased;
        host.OnUi([&] {
            Pose pose = GetCurrentPose(program);
            pose.values.fill(0);
            pose.values[2] = r.value;
            StoreCurrentPose(program, pose, 50);
        });
        GoOnline();
        ASSERT_TRUE(WaitFor([&] { return PeekU16(kLiveTime) == r.firstTime; }))
            << PeekU16(kLiveTime);
        EXPECT_EQ(LiveValue(2), r.value);
        // The board finishes the move before the connection ends.
        AdvancePeriods(200);
        ASSERT_TRUE(Disconnect(program));
    }
}

TEST(SafeLink, TransitionTimeFollowsTheLargestStep) {
    SliderSet sliders;
    sliders.defs[1].displayFormat = kFormatAngle;
    sliders.defs[1].unitsPerDegree = 10;  // 10 units a degree
    sliders.defs[2].displayFormat = kFormatVoice;
    sliders.defs[3].flagsB |= kSliderDisabled;
    const SafeLinkSettings on;  // 20 degrees, 90 degrees a second
    SafeLinkSettings off;
    off.enabled = false;
    std::array<int16_t, AXIS_COUNT> held{};
    struct Case {
        int axis;
        int value;
        const SafeLinkSettings& settings;
        uint16_t time;
        uint16_t expected;
    };
    const Case cases[] = {
        {0, 2000, on, 18, 18},    // 20 degrees: not above the threshold
        {0, 9000, on, 18, 100},   // 90 degrees take a second: 100 periods of 10 ms
        {0, 9000, on, 500, 500},  // a slower time of its own stays
        {0, -9000, off, 18, 18},  // easing off
        {1, 900, on, 1, 100},     // 90 degrees on an angle slider of 10 units a degree
        {2, 255, on, 18, 18},     // the voice axis is no joint
        {3, 30000, on, 18, 18},   // nor is a disabled slider
    };
    for (const Case& c : cases) {
        Pose pose;
        pose.values[c.axis] = static_cast<int16_t>(c.value);
        EXPECT_EQ(SafeTransitionTime(c.settings, sliders, pose, held, c.time, 10000), c.expected)
            << c.axis << " " << c.value;
    }
}

TEST_F(ManualClockOnlineTest, BusyBoardGetsOnlyTheNewestPoseOnceItIsReady) {
    GoOnline();
    ASSERT_TRUE(WaitFor([&] { return PeekU16(kLiveTime) == 1; }));
    AdvancePeriods(1);
    ASSERT_TRUE(WaitFor([&] { return PeekU16(kLiveTime) == 18; }));
    // The board moves for 18 periods; poses queued meanwhile wait.
    Pose first;
    first.values.fill(500);
    host.OnUi([&] { QueuePoseForBoard(program, first, 30); });
    int cycles = 0;
    host.OnUi([&] { cycles = host.poseRedraws; });
    ASSERT_TRUE(WaitFor([&] { return host.poseRedraws >= cycles + 3; }));
    EXPECT_NE(LiveValue(0), 500);
    EXPECT_TRUE(program.editing.outbox.pending());

    Pose second = first;
    second.values.fill(600);
    host.OnUi([&] { QueuePoseForBoard(program, second, 40); });
    AdvancePeriods(18);
    ASSERT_TRUE(WaitFor([&] { return LiveValue(0) == 600; }));
    EXPECT_EQ(PeekU16(kLiveTime), 40);
}

TEST_F(OnlineTest, LinkFailureOffersToReconnect) {
    struct Case {
        const char* name;
        std::vector<MsgAnswer> answers;
        int plugBackAtPrompt;  // 0: never
        bool staysOnline;
    };
    const Case cases[] = {
        {"reconnect", {MsgAnswer::Yes}, 1, true},
        {"the board still absent: asked again", {MsgAnswer::Yes, MsgAnswer::Yes}, 2, true},
        {"disconnect", {MsgAnswer::No}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoOnline();
        host.ClearMessages();
        for (MsgAnswer a : c.answers) host.Answer(a);
        std::atomic<int> prompts{0};
        host.OnUi([&] {
            host.onMessage = [&](MessageId id) {
                if (id == kMsgCommFailed && ++prompts == c.plugBackAtPrompt) vb->SetPlugged(true);
            };
        });
        vb->SetPlugged(false);
        ASSERT_TRUE(WaitFor([&] {
            return prompts.load() == static_cast<int>(c.answers.size()) &&
                   (c.staysOnline ? !program.board.commError.load()
                                  : !program.online.worker().running());
        }));
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>(c.answers.size(), kMsgCommFailed));
        EXPECT_EQ(program.board.connection.Online(), c.staysOnline);
        if (c.staysOnline) {
            // The robot follows the pose area again.
            host.OnUi([&] {
                Pose pose = GetCurrentPose(program);
                pose.values.fill(777);
                StoreCurrentPose(program, pose, 18);
            });
            EXPECT_TRUE(WaitFor([&] { return LiveValue(0) == 777; }));
        }
        EXPECT_EQ(Disconnect(program), c.staysOnline);
        host.OnUi([&] { host.onMessage = nullptr; });
        vb->SetPlugged(true);
    }
}

// A servo switch whose reply is lost may have reached the board or not. The reconnection the
// user chooses brings the servo check back to what the board does, and going offline
// switches the servos off as the board has them, also when that very switch is lost.
TEST_F(OnlineTest, ServoPowerFollowsTheBoardAcrossALostSwitch) {
    struct Case {
        const char* what;
        bool onBefore;
        bool replyLost;  // else the switch itself is lost
        bool goOffline;
    };
    const Case cases[] = {
        {"switched on, the reply lost", false, true, false},
        {"switched on, the reply lost, then offline", false, true, true},
        {"switching off to go offline lost", true, false, true},
    };
    // The connection thread waits between cycles while a fault is armed for the next frame,
    // so that the fault meets the switch.
    std::atomic<bool> hold{false}, parked{false};
    program.board.pause = [&](std::chrono::milliseconds time) {
        if (time == 32ms) {
            while (hold.load()) {
                parked.store(true);
                const vboard::FaultConfig f = vb->Faults();
                if (f.dropNext == 0 && f.corruptNext == 0) hold.store(false);
                std::this_thread::sleep_for(1ms);
            }
            parked.store(false);
        }
        std::this_thread::sleep_for(time / 4);
    };
    auto armFault = [&](const Case& c) {
        vboard::FaultConfig faults;
        (c.replyLost ? faults.corruptNext : faults.dropNext) = 1;
        faults.passFirst = 1000000;  // frames pass until the thread waits
        vb->SetFaults(faults);
        hold.store(true);
        ASSERT_TRUE(WaitFor([&] { return parked.load(); }));
        faults.passFirst = 0;
        vb->SetFaults(faults);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoOnline();
        if (c.onBefore) {
            ASSERT_TRUE(ToggleServoPower(program));
        }
        host.ClearMessages();
        armFault(c);
        if (c.goOffline && c.onBefore) {
            EXPECT_TRUE(Disconnect(program));
        } else {
            EXPECT_FALSE(ToggleServoPower(program));
            EXPECT_EQ(PeekU16(kServoPower), c.replyLost ? 1 : 0);
            if (c.goOffline) {
                EXPECT_TRUE(Disconnect(program));
            } else {
                EXPECT_TRUE(WaitFor([&] { return (GetStateFlags(program) & kStateServoOn) != 0; }));
                EXPECT_TRUE(Disconnect(program));
            }
        }
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgCommFailed});
        EXPECT_EQ(PeekU16(kServoPower), 0);
        EXPECT_EQ(GetStateFlags(program) & kStateServoOn, 0);
    }
}

}  // namespace
}  // namespace pelvano::test
