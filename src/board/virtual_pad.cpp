/*
 * Queues control lines for the virtual board and sends them in order from one thread. Callers only
 * append under mutex_; Run pops a line, lets go of the mutex and has SendLine take the link, so a
 * slow board doesn't block a caller that queues. The answer is stored before sent_ goes up, so a
 * nonzero count means there is an answer to read.
 */
#include "board/virtual_pad.h"

#include <chrono>
#include <cstdio>

#include "board/board_state.h"
#include "tqlib/tqlib.h"

namespace pelvano {

using namespace std::chrono_literals;

namespace {

// How long a line waits for the link (held by a write or the connection) before it is
// dropped; the pad is sent again on its next change anyway.
constexpr auto kLinkWait = 2s;

}  // namespace

std::string PadControlLine(const VirtualPadState& pad) {
    char line[128];
    std::snprintf(line, sizeof line, "pad type=%u buttons=0x%04x lx=%u ly=%u rx=%u ry=%u",
                  unsigned{pad.type}, unsigned{pad.buttons}, unsigned{pad.lx}, unsigned{pad.ly},
                  unsigned{pad.rx}, unsigned{pad.ry});
    return line;
}

std::string ModeSwitchControlLine(int modeSwitch) {
    // 5 gives "mode 5", while 12 and -4 both give "mode -1".
    return "mode " + std::to_string(modeSwitch < 0 || modeSwitch > 9 ? -1 : modeSwitch);
}

VirtualPadLink::VirtualPadLink(BoardState& board) : board_(board) {
    thread_ = std::thread([this] { Run(); });
}

VirtualPadLink::~VirtualPadLink() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Run leaves its loop only on an empty queue, so the join waits for the lines still queued.
    thread_.join();
}

void VirtualPadLink::SetPad(const VirtualPadState& pad) { Queue(PadControlLine(pad), true); }

void VirtualPadLink::ResetInto(int modeSwitch) {
    Queue(ModeSwitchControlLine(modeSwitch), false);
    Queue(kResetControlLine, false);
}

void VirtualPadLink::Queue(std::string line, bool replacesPad) {
    {
        std::lock_guard lock(mutex_);
        // With pad A, mode 3 and reset waiting, pad B is appended; a further pad C then overwrites
        // B and leaves A alone.
        if (replacesPad && !lines_.empty() && lines_.back().second) {
            lines_.back().first = std::move(line);
        } else {
            lines_.emplace_back(std::move(line), replacesPad);
        }
    }
    wake_.notify_all();
}

std::string VirtualPadLink::lastAnswer() const {
    std::lock_guard lock(mutex_);
    return lastAnswer_;
}

void VirtualPadLink::Flush() {
    std::unique_lock lock(mutex_);
    // The line being sent has left lines_ already, so sending_ has to be checked too.
    idle_.wait(lock, [this] { return lines_.empty() && !sending_; });
}

bool VirtualPadLink::SendLine(const std::string& line) {
    LinkGuard guard;
    const auto end = std::chrono::steady_clock::now() + kLinkWait;
    while (!guard.TryTake(board_)) {
        // A line given up here is not counted and leaves the last answer as it was.
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(1ms);
    }
    std::string answer = board_.Link().Control(line);
    std::lock_guard lock(mutex_);
    lastAnswer_ = std::move(answer);
    return true;
}

void VirtualPadLink::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !lines_.empty(); });
        if (lines_.empty()) break;  // stopping with nothing left to send
        std::string line = std::move(lines_.front().first);
        lines_.pop_front();
        sending_ = true;
        lock.unlock();
        if (SendLine(line)) ++sent_;
        lock.lock();
        sending_ = false;
        idle_.notify_all();
    }
    idle_.notify_all();
}

}  // namespace pelvano
