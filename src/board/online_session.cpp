#include "board/online_session.h"

#include "base/message_ids.h"
#include "base/messages.h"
#include "board/board_context.h"
#include "board/board_memory.h"
#include "board/board_settings.h"
#include "board/playback.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/motion.h"

namespace pelvano {

using namespace std::chrono_literals;
using namespace board;

namespace {

// Send times of the pose of the moment of connecting: once quickly, then at editing speed.
constexpr int kFirstSendTime = 1;
constexpr int kSecondSendTime = 18;

void OnUi(BoardContext& program, const std::function<void()>& work) {
    program.host().RunOnUiThread(work);
}

void RefreshChecks(BoardContext& program) { program.host().RefreshMenuState(); }

// The live pose goes to the board as its 64 values and its time in one batch.
bool SendLivePose(BoardState& board, const Pose& pose) {
    for (int k = 0; k < AXIS_COUNT; ++k) {
        StageU16(board, kLivePose + 2 * k, static_cast<uint16_t>(pose.values[k]));
    }
    StageU16(board, kLiveTime, pose.time);
    StageBatch(board, {{kLivePose, 2 * AXIS_COUNT + 2}});
    return ExecWrite(board) == 1;
}

// The reconnect prompt after a failed cycle (message 12), while the thread holds the link.
// Yes reopens the link (asking again while that fails); No ends the connection. After a
// reopening the link is released for the name check.
void OfferReconnect(BoardContext& program, LinkGuard& guard) {
    BoardState& board = program.board;
    while (board.onlineWanted.load()) {
        const MsgAnswer answer = ShowMessage(program, kMsgCommFailed, MsgIcon::Error,
                                             MsgButtons::YesNo, {}, MsgOwner::MainWindow);
        if (answer != MsgAnswer::Yes) {
            board.onlineWanted.store(false);
            return;
        }
        CloseLink(board);
        board.Pause(100ms);
        if (!OpenLink(board)) continue;
        // Unknown before the failure is cleared: Disconnect waits for both.
        program.online.servoPowerUnknown.store(true);
        board.commError.store(false);
        board.Pause(100ms);
        // The last pose goes to the board again once it is ready.
        board.connection.MoveFromOnline(ConnectionState::OnlineBusy);
        program.editing.outbox.MarkPending();
        guard.Release();
        if (!CheckRobotName(program)) board.onlineWanted.store(false);
        return;
    }
}

// One polling cycle under the link: the servo power when it is not known, the pending pose,
// the error words, the status words. A failure asks the user whether to reconnect.
void PollCycle(BoardContext& program, LinkGuard& guard, int& countdown, bool& servoLearned) {
    BoardState& board = program.board;
    bool error = false;
    if (program.online.servoPowerUnknown.exchange(false)) {
        switch (ReadRanges(board, {{kServoPower, 2}})) {
            case ReadResult::Answered:
                SetStateFlags(program, kStateServoOn, ImageU16(board, kServoPower) != 0);
                servoLearned = true;
                break;
            case ReadResult::Refused:
                error = true;
                break;
            case ReadResult::TimedOut:
                program.online.servoPowerUnknown.store(true);  // asked again next cycle
                break;
        }
    }
    Pose pose;
    if (board.connection.State() == ConnectionState::OnlineIdle &&
        program.editing.outbox.Take(pose)) {
        // The first pose of a connection meets a robot whose place is not known yet.
        if (countdown == 2 && PollStatus(board) == -1) error = true;
        std::array<int16_t, AXIS_COUNT> held;
        for (int a = 0; a < AXIS_COUNT; ++a) held[a] = board.liveValues[a].load();
        pose.time = SafeTransitionTime(program.online.safeLink, program.sliders, pose, held,
                                       pose.time, program.rom.masterClock);
        if (countdown > 0) --countdown;
        if (!SendLivePose(board, pose)) error = true;
        board.Pause(48ms);
    }
    uint32_t address = 0;
    // The two reads of every cycle are its round trips on the link.
    const auto started = LinkHealth::Clock::now();
    if (ReadBoardError(board, address) == -1) error = true;
    const int word = PollStatus(board);
    if (word == -1) {
        error = true;
    } else if (word >= 1 && word <= 5) {
        board.connection.MoveFromOnline(ConnectionState::OnlineIdle);
    } else if (word >= 6) {
        board.connection.MoveFromOnline(ConnectionState::OnlineBusy);
    }
    const auto ended = LinkHealth::Clock::now();
    program.online.health.CycleDone(
        std::chrono::duration_cast<std::chrono::microseconds>(ended - started),
        error || board.commError.load(), ended);
    // A refused read inside the poll also counts: it is a refused batch like any other.
    if (error || board.commError.load()) {
        board.commError.store(true);
        OfferReconnect(program, guard);
    }
}

// Waits (serving the connection thread) until the connection has no failure left to report
// and knows the board's servo power: the thread reports a failure with the reconnect prompt
// and reads the servo power on the link it brings back. False when the connection ended.
bool WaitUntilSettled(BoardContext& program) {
    BoardState& board = program.board;
    const auto ended = [&] {
        return !board.onlineWanted.load() || !program.online.worker().running();
    };
    const auto settled = [&] {
        return ended() || (!board.commError.load() && !program.online.servoPowerUnknown.load());
    };
    while (!program.host().WaitWhileServing(settled, 1000ms)) {
    }
    return !ended();
}

// A connection that ended before it came up. A board that never gave its settings leaves the
// state to Connect, which waits out its time before it says so.
void EndWithoutConnection(BoardContext& program) {
    RefreshChecks(program);
    program.board.connection.Move(ConnectionState::CheckingName, ConnectionState::Offline);
    program.board.onlineWanted.store(false);
}

void CloseWithoutConnection(BoardContext& program) {
    EndWithoutConnection(program);
    LinkGuard guard;
    while (!guard.TryTake(program.board)) std::this_thread::yield();
    CloseLink(program.board);
}

void ConnectionThread(BoardContext& program) {
    BoardState& board = program.board;
    {
        // A refusal left from before (a writer's) belongs to no connection; the board's servo
        // power is read in the first cycle.
        board.commError.store(false);
        program.online.servoPowerUnknown.store(true);
        LinkGuard guard;
        if (WaitForLink(board, guard) != 1 || !OpenLink(board)) {
            EndWithoutConnection(program);
            return;
        }
    }
    // Connect may have given up waiting meanwhile: then the connection is not made.
    if (!CheckRobotName(program) ||
        !board.connection.Move(ConnectionState::CheckingName, ConnectionState::OnlineBusy)) {
        CloseWithoutConnection(program);
        return;
    }

    program.online.health.Reset();
    OnUi(program, [&] {
        RefreshChecks(program);
        RequestPoseAreaLayout(program);
        RedrawPoseArea(program);
    });
    if ((GetStateFlags(program) & kStateShowStatusWindow) != 0) OpenStatusWindow(program);

    int countdown = 2;
    do {
        if (countdown > 0) {
            // The pose shown now (not a copy from before: the user may have edited or
            // selected another pose meanwhile) is sent once quickly, then at editing speed.
            const int time = countdown == 2 ? kFirstSendTime : kSecondSendTime;
            OnUi(program, [&] { StoreCurrentPose(program, GetCurrentPose(program), time); });
        }
        bool polled = false;
        bool servoLearned = false;
        {
            LinkGuard guard;
            if (guard.TryTake(board)) {
                PollCycle(program, guard, countdown, servoLearned);
                polled = true;
            }
        }
        // The pose area shows the live values; repainted once the link is free again.
        if (polled) program.host().RedrawPoseArea(false);
        if (servoLearned) OnUi(program, [&] { RefreshChecks(program); });
        board.Pause(32ms);
        // The connection cannot end while a motion is buffered or played.
        if (board.playState.load() != kPlayIdle) board.onlineWanted.store(true);
    } while (board.onlineWanted.load());

    {
        LinkGuard guard;
        while (!guard.TryTake(board)) std::this_thread::yield();
        CloseLink(board);
    }
    board.connection.MoveFromOnline(ConnectionState::Disconnecting);
    OnUi(program, [&] {
        SetStateFlags(program, kStateServoOn, false);
        RefreshChecks(program);
        RequestPoseAreaLayout(program);
        RedrawPoseArea(program);
    });
    board.commError.store(false);
    board.connection.Move(ConnectionState::Disconnecting, ConnectionState::Offline);
}

}  // namespace

void StopBoardThreads(BoardContext& program) {
    StopPlaybackAndWait(program);
    program.board.onlineWanted.store(false);
    program.online.worker().Join(program.host());
}

bool Connect(BoardContext& program) {
    BoardState& board = program.board;
    OnlineSession& session = program.online;
    Connection& connection = board.connection;
    if (board.onlineWanted.load() || connection.State() != ConnectionState::Offline) {
        return false;
    }
    // A connection that ended by itself (No to message 12, a refused name) is joined first.
    session.worker().Join(program.host());
    // Set before the thread starts, so that the wait below never sees a state not yet set.
    if (!connection.Move(ConnectionState::Offline, ConnectionState::Connecting)) return false;
    board.onlineWanted.store(true);
    session.worker().Start(program.host(), [&program] { ConnectionThread(program); });
    if (program.host().WaitWhileServing(
            [&] { return connection.State() != ConnectionState::Connecting; },
            session.timing.connectWait)) {
        // The settings were read; a name question may still be open. Once this returns the
        // connection is up or has ended by the user's answer.
        while (!program.host().WaitWhileServing(
            [&] { return connection.Online() || !session.worker().running(); }, 1000ms)) {
        }
        return true;
    }
    RefreshChecks(program);
    // A thread still reading the settings finds the state gone and makes no connection.
    connection.Move(ConnectionState::Connecting, ConnectionState::Offline);
    board.onlineWanted.store(false);
    return false;
}

bool Disconnect(BoardContext& program) {
    BoardState& board = program.board;
    if (!board.onlineWanted.load()) return false;
    // A motion being played keeps the connection: it is stopped first.
    StopPlaybackAndWait(program);
    // The servos go off before the connection ends, as the board has them: a failure not yet
    // reported is reported first (message 12), and a switch that fails is tried again on the
    // link the reconnection brings back, unless the user disconnects there.
    while (WaitUntilSettled(program) && (GetStateFlags(program) & kStateServoOn) != 0 &&
           !SetServoPower(program, false)) {
    }
    board.onlineWanted.store(false);
    board.Pause(100ms);
    program.online.worker().Join(program.host());
    return true;
}

bool CheckRobotName(BoardContext& program) {
    BoardState& board = program.board;
    RomSettings settings;
    std::u16string projectName;
    OnUi(program, [&] {
        settings = program.rom;
        projectName = program.project.robotName;
    });
    std::u16string boardName;
    {
        LinkGuard guard;
        if (WaitForLink(board, guard) != 1) return false;
        if (!ReadBoardSettings(board, settings, &boardName)) {
            // The program keeps its settings; the connection is not made, and says so.
            guard.Release();
            ShowMessage(program, kMsgConnectFailed, MsgIcon::Error, MsgButtons::Ok, {},
                        MsgOwner::MainWindow);
            return false;
        }
    }
    // While connected the board's settings replace those of the project.
    OnUi(program, [&] { program.rom = settings; });
    // Tells a waiting Connect that the board answered (a reconnect is online already).
    board.connection.Move(ConnectionState::Connecting, ConnectionState::CheckingName);
    if (boardName == projectName) return true;
    switch (ShowMessage(program, kMsgNameMismatch, MsgIcon::Warning, MsgButtons::YesNoCancel, {},
                        MsgOwner::MainWindow)) {
        case MsgAnswer::Yes:
            program.host().PostProjectChoice(boardName);
            return false;
        case MsgAnswer::No:
            return true;
        default:
            return false;
    }
}

bool ToggleServoPower(BoardContext& program) {
    if (!program.board.connection.Online()) return false;
    // The play thread holds the link for the whole playback; it switches the power itself.
    if (program.board.playState.load() == kPlayPlaying) {
        program.playback.servoToggleRequest.store(true);
        return true;
    }
    const bool on = (GetStateFlags(program) & kStateServoOn) != 0;
    if (!SetServoPower(program, !on)) return false;
    SetStateFlags(program, kStateServoOn, !on);
    return true;
}

bool EmergencyServoOff(BoardContext& program) {
    if (!program.board.connection.Online()) return false;
    if ((GetStateFlags(program) & kStateServoOn) == 0) return false;
    return ToggleServoPower(program);
}

}  // namespace pelvano
