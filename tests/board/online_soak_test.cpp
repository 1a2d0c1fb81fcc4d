// Eight hours of the board's time online over a link that drops or damages about one frame in
// ten: live poses, polling, playback, the servos, and going offline and online again, with
// the user answering every question so that the session goes on. Every pause of the session
// and every time-out of the link passes on the board's manual clock, so the hours take
// seconds. At the end the flash is as it was, the session still works, every frame the board
// spoiled was either sent again or ended in a failure the user was told about, and no thread
// is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

#include "base/command_ids.h"
#include "base/message_ids.h"
#include "board/board_memory.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "online_fixture.h"
#include "shell/commands.h"

namespace pelvano::test {
namespace {

using namespace board;

int ThreadCount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

std::int64_t Micros(std::chrono::microseconds time) { return time.count(); }

// A failure message as the user saw it, with what the link had counted by then.
struct Shown {
    MessageId id;
    std::int64_t at;  // board time
    tq::LinkCounts counts;
};

class OnlineSoakTest : public OnlineTest {
protected:
    void Configure(vboard::BoardConfig& config) override {
        config.clock = std::make_shared<vboard::ManualClock>();
        config.seed = 20261219;
    }
    // The link as shipped (300 ms, two tries), its time-outs on the board's clock.
    void ConfigureLink(tq::TqOptions& options) override {
        options.replyTimeout = tq::TqOptions().replyTimeout;
        options.sendAttempts = tq::TqOptions().sendAttempts;
        options.onBoardClock = true;
    }

    void SetUp() override {
        OnlineTest::SetUp();
        program.board.pause = [board = vb](std::chrono::milliseconds time) {
            board->Advance(time);
        };
        // The user-interface thread's waits pass on the board's clock too: while a worker
        // runs it moves the clock itself; when none does (the connection thread gave up), the
        // wait is what passes.
        host.wait = [this](const std::function<bool()>& done, std::chrono::milliseconds limit) {
            const std::int64_t end = Now() + Micros(limit);
            while (!done()) {
                if (Now() >= end) return false;
                if (program.online.worker().running() || program.playback.worker().running()) {
                    std::this_thread::sleep_for(20us);
                } else {
                    vb->Advance(1ms);
                }
            }
            return true;
        };
        program.online.timing.connectWait = OnlineTiming().connectWait;
        // Reconnect, every time.
        host.defaultAnswer = MsgAnswer::Yes;
        host.OnUi([&] {
            host.onMessage = [this](MessageId id) {
                std::lock_guard lock(shownMutex);
                shown.push_back({id, vb->NowMicros(), program.board.Link().Counts()});
            };
        });
    }

    void TearDown() override {
        host.OnUi([&] { host.onMessage = nullptr; });
        OnlineTest::TearDown();
    }

    std::int64_t Now() { return vb->NowMicros(); }

    // Waits (in real time) for `condition`, pressing the online command whenever the session
    // has ended by itself (unless told not to); false when it did not come within a minute
    // (a hang).
    bool Await(const std::function<bool()>& condition, bool reconnect = true) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            if (reconnect) KeepOnline();
            std::this_thread::sleep_for(50us);
        }
        return true;
    }

    // The user presses the online command when the session is offline (and its thread has
    // wound down: a thread still closing would refuse the new connection).
    void KeepOnline() {
        if (BoardOnline(program) || MotionPlaying(program)) return;
        if (program.online.worker().running()) return;
        HandleCommand(program, kCmdOnline);
        ++connects;
    }

    // The board's RAM holds what the editor shows: the live pose of the pose area, and the
    // servo power.
    bool BoardFollowsEditor() {
        Pose pose;
        bool servosOn = false;
        host.OnUi([&] {
            pose = GetCurrentPose(program);
            servosOn = (GetStateFlags(program) & kStateServoOn) != 0;
        });
        const auto bytes = vb->Peek(kLivePose, 2 * AXIS_COUNT);
        for (int k = 0; k < AXIS_COUNT; ++k) {
            const auto value = static_cast<int16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
            if (value != pose.values[k]) return false;
        }
        return PeekU16(kServoPower) == (servosOn ? 1 : 0);
    }

    // Waits until the board follows the editor (the session reconnecting meanwhile as the
    // user would).
    bool Settle() {
        return Await([&] { return BoardOnline(program) && BoardFollowsEditor(); });
    }

    void LivePose(std::mt19937& dice) {
        std::uniform_int_distribution<int> value(-1500, 1500);
        host.OnUi([&] {
            Pose pose = GetCurrentPose(program);
            for (int k = 0; k < 24; ++k) pose.values[k] = static_cast<int16_t>(value(dice));
            StoreCurrentPose(program, pose, 18);
        });
    }

    std::vector<Shown> Messages() {
        std::lock_guard lock(shownMutex);
        return shown;
    }

    std::mutex shownMutex;
    std::vector<Shown> shown;
    int connects = 0;
};

TEST_F(OnlineSoakTest, EightHoursOnAFaultyLink) {
    MakeMotion({{1, -1}, {2, -1}, {-1, -1}}, 20);
    const std::vector<uint8_t> flashBefore = vb->Flash();
    const int threadsBefore = ThreadCount();

    vboard::FaultConfig faults;
    faults.dropChance = 0.05;
    faults.corruptChance = 0.05;
    vb->SetFaults(faults);

    std::mt19937 dice(7);
    auto after = [&](std::chrono::milliseconds low, std::chrono::milliseconds high) {
        return Now() +
               1000 * std::uniform_int_distribution<std::int64_t>(low.count(), high.count())(dice);
    };
    const std::int64_t end = Micros(8h);
    std::int64_t nextPose = 0;
    std::int64_t nextServo = after(10s, 60s);
    std::int64_t nextPlay = after(60s, 600s);
    std::int64_t nextOffline = after(300s, 1200s);
    int plays = 0, servoSwitches = 0, offlines = 0, poses = 0;
    while (Now() < end) {
        // The board's clock moves while online: a session that stands still has hung.
        const std::int64_t now = Now();
        ASSERT_TRUE(Await([&] { return Now() > now; })) << "stuck at " << now / 1000000 << " s";
        if (Now() >= nextPose) {
            LivePose(dice);
            ++poses;
            nextPose = after(200ms, 3000ms);
        }
        if (Now() >= nextServo) {
            HandleCommand(program, kCmdServo);
            ++servoSwitches;
            nextServo = after(10s, 60s);
        }
        if (Now() >= nextPlay) {
            // Whatever happened before, the robot holds the pose the editor shows.
            ASSERT_TRUE(Settle()) << "at " << Now() / 1000000 << " s";
            host.OnUi([&] { PlayMotion(program, 0); });
            ASSERT_TRUE(Await([&] { return !MotionPlaying(program); }));
            ++plays;
            nextPlay = after(60s, 600s);
        }
        if (Now() >= nextOffline && Disconnect(program)) {
            ASSERT_TRUE(Await([&] { return !program.online.worker().running(); }, false));
            // Offline, the board's servos are off (the program says so too).
            EXPECT_EQ(GetStateFlags(program) & kStateServoOn, 0);
            EXPECT_EQ(PeekU16(kServoPower), 0) << "at " << Now() / 1000000 << " s";
            ++offlines;
            nextOffline = after(300s, 1200s);
        }
    }

    // The link heals: the session comes back and the robot follows the editor again.
    vb->SetFaults({});
    ASSERT_TRUE(Settle());
    host.OnUi([&] {
        Pose pose = GetCurrentPose(program);
        pose.values.fill(-321);
        StoreCurrentPose(program, pose, 18);
    });
    ASSERT_TRUE(Settle());
    const tq::LinkCounts counts = program.board.Link().Counts();
    const vboard::FaultTally spoiled = vb->InjectedFaults();
    EXPECT_TRUE(Disconnect(program));
    StopBoardThreads(program);

    EXPECT_EQ(vb->Flash(), flashBefore);
    EXPECT_EQ(ThreadCount(), threadsBefore);

    // Every frame the board spoiled went without a reply the link took for good: it was sent
    // again or its call failed.
    EXPECT_EQ(static_cast<std::uint64_t>(spoiled.dropped + spoiled.corrupted),
              counts.resent + counts.Unanswered());

    // The user saw only the link's failure messages ("not online" answers a servo command
    // pressed just as the session had dropped), and was told of the failed writes and
    // greetings as they came: a cycle's three writes or a playback's last ones go unanswered
    // before their message, a settings read tries each part up to three times, but nothing
    // piles up untold.
    const std::vector<Shown> messages = Messages();
    std::map<MessageId, int> byId;
    std::uint64_t told = 0, longestUntold = 0;
    for (const Shown& m : messages) {
        EXPECT_TRUE(m.id == kMsgCommFailed || m.id == kMsgConnectFailed ||
                    m.id == kMsgMotionWriteFailed || m.id == kMsgLinkTimeout ||
                    m.id == kMsgNotOnline)
            << static_cast<int>(m.id) << " at " << m.at / 1000000 << " s";
        ++byId[m.id];
        const std::uint64_t failed = m.counts.unansweredWrites + m.counts.unansweredOpens;
        longestUntold = std::max(longestUntold, failed - told);
        told = failed;
    }
    const std::uint64_t untoldAtTheEnd = counts.unansweredWrites + counts.unansweredOpens - told;
    EXPECT_LE(longestUntold, 8u);
    EXPECT_LE(untoldAtTheEnd, 8u);
    // Unanswered reads are asked again: the next cycle polls afresh, a settings read tries
    // again, a playback that loses its pointer read ends (the session polls on).

    std::cout << "board time " << Now() / 1000000 << " s, " << counts.exchanges << " exchanges, "
              << spoiled.dropped << " dropped, " << spoiled.corrupted << " corrupted, "
              << counts.resent << " resent, unanswered: " << counts.unansweredOpens
              << " greetings, " << counts.unansweredWrites << " writes, " << counts.unansweredReads
              << " reads, " << counts.unansweredOther << " others (at most " << longestUntold
              << " untold at a time); messages:";
    for (const auto& [id, count] : byId) {
        std::cout << " " << count << " x " << static_cast<int>(id);
    }
    std::cout << "; " << connects << " connects, " << poses << " poses, " << plays << " plays, "
              << servoSwitches << " servo switches, " << offlines << " times offline\n";
}

}  // namespace
}  // namespace pelvano::test
