// What the ROM writer and the firmware update share: the link is theirs alone (the online
// connection ends first), the board is opened with message 274 after each failure, and the
// worker runs behind the progress dialog, whose "中止" the user-interface thread passes on.
#pragma once

#include <atomic>
#include <functional>

#include "base/message_ids.h"
#include "board/board_state.h"

namespace pelvano {

class BoardContext;
class WorkerThread;


// Where a worker is: opening the link and reading the board (a cancel then ends the run at
// once), writing, or cancelled before it wrote anything.
class WorkerStage {
public:
    // The worker: from starting to running, false when the run was cancelled first.
    bool BeginWriting() {
        int expected = kStarting;
        return stage_.compare_exchange_strong(expected, kRunning);
    }
    // The dialog: true when the cancel came while starting (the run then ends unwritten).
    bool CancelStart() {
        int expected = kStarting;
        return stage_.compare_exchange_strong(expected, kCancelled);
    }
    bool cancelled() const { return stage_.load() == kCancelled; }
    bool starting() const { return stage_.load() == kStarting; }

private:
    static constexpr int kStarting = 0;
    static constexpr int kRunning = 1;
    static constexpr int kCancelled = 2;
    std::atomic<int> stage_{kStarting};
};

// Closes the link when a run ends, before its guard releases linkBusy.
class LinkCloser {
public:
    explicit LinkCloser(BoardState& board) : board_(board) {}
    ~LinkCloser();
    LinkCloser(const LinkCloser&) = delete;
    LinkCloser& operator=(const LinkCloser&) = delete;

private:
    BoardState& board_;
};

// User-interface thread: when online, the servos go off and the connection ends.
void GoOfflineForRomWork(BoardContext& program);

// Worker: takes linkBusy into `guard` and opens the link, asking message 274 (warning,
// Yes/No) after each failure. False when the user answered No or the start was cancelled;
// the link is then released.
bool OpenBoardForRomWork(BoardContext& program, LinkGuard& guard, const WorkerStage& stage);

// User-interface thread: opens the progress dialog, runs `job` on `worker` and waits for it
// to end while serving its requests; "中止" calls `cancel` here (once). Closes the dialog.
void RunBehindProgress(BoardContext& program, WorkerThread& worker, std::function<void()> job,
                       const std::function<void()>& cancel);

}  // namespace pelvano
