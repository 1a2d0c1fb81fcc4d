/*
 * Prepares the board link for a ROM job and runs the job on a worker thread while the
 * user-interface thread waits and serves it. Control passes from going offline, through the
 * progress loop, to the worker, which takes the guard before it opens the link. A cancel reaches
 * the worker's opening loops only through the WorkerStage they poll.
 */
#include "board/rom_work.h"

#include <chrono>
#include <thread>

#include "base/message_ids.h"
#include "base/messages.h"
#include "board/board_context.h"
#include "board/board_memory.h"
#include "board/online_session.h"
#include "board/worker_thread.h"
#include "editing/edit_state.h"
#include "tqlib/tqlib.h"

namespace pelvano {

using namespace std::chrono_literals;

LinkCloser::~LinkCloser() { CloseLink(board_); }

void GoOfflineForRomWork(BoardContext& program) {
    if (!program.board.onlineWanted.load()) return;
    // The flag is cleared only when the power-off succeeded; the connection ends either way.
    if ((GetStateFlags(program) & kStateServoOn) != 0 && SetServoPower(program, false)) {
        SetStateFlags(program, kStateServoOn, false);
    }
    Disconnect(program);
}

bool OpenBoardForRomWork(BoardContext& program, LinkGuard& guard, const WorkerStage& stage) {
    BoardState& board = program.board;
    // Offline nobody else holds the link for long (a variable read of a dialog at most).
    while (!guard.TryTake(board)) {
        if (stage.cancelled()) return false;
        std::this_thread::sleep_for(1ms);
    }
    while (!OpenLink(board)) {
        if (stage.cancelled()) break;
        const MsgAnswer answer = ShowMessage(program, kMsgBoardNotFound, MsgIcon::Warning,
                                             MsgButtons::YesNo, {}, MsgOwner::Current);
        // The stage is checked again because the cancel can arrive while the question is open.
        if (answer != MsgAnswer::Yes || stage.cancelled()) break;
    }
    // A cancel after a successful open also lands here, so link and guard are given back before
    // returning false.
    if (board.Link().IsOpen() && !stage.cancelled()) return true;
    CloseLink(board);
    guard.Release();
    return false;
}

void RunBehindProgress(BoardContext& program, WorkerThread& worker, std::function<void()> job,
                       const std::function<void()>& cancel) {
    Host& host = program.host();
    host.ProgressOpen();
    host.ProgressCancelEnabled(true);
    worker.Start(host, std::move(job));
    bool cancelled = false;
    // A cancel only passes the request on; the wait lasts until the worker has stopped running.
    const auto ended = [&] {
        if (!cancelled && host.ProgressCancelled()) {
            cancelled = true;
            cancel();
        }
        return !worker.running();
    };
    while (!host.WaitWhileServing(ended, 1000ms)) {
    }
    worker.Join(host);
    host.ProgressClose();
}

}  // namespace pelvano
