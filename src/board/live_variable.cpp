/*
 * Polls one board variable on its own thread and hands the latest result over through an atomic,
 * so value() takes no lock. The mutex guards stop_ alone and is released during the board read.
 */
#include "board/live_variable.h"

#include "board/board_memory.h"
#include "board/board_state.h"

namespace pelvano {

namespace {

// Outside the 16-bit range: no value.
constexpr int32_t kNoValue = INT32_MIN;

}  // namespace

LiveVariable::LiveVariable(BoardState& board, int variable, std::chrono::milliseconds period)
    : board_(board), variable_(variable), period_(period), value_(kNoValue) {
    thread_ = std::thread([this] { Run(); });
}

LiveVariable::~LiveVariable() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::optional<int16_t> LiveVariable::value() const {
    const int32_t v = value_.load();
    if (v == kNoValue) return std::nullopt;
    return static_cast<int16_t>(v);
}

void LiveVariable::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        lock.unlock();
        if (board_.connection.Online()) {
            value_ = ReadVariable(board_, variable_);
        } else {
            value_ = kNoValue;
        }
        ++reads_;
        lock.lock();
        // The predicate is tested before sleeping, so a stop set during the read ends the loop
        // without waiting out the period.
        wake_.wait_for(lock, period_, [this] { return stop_; });
    }
}

}  // namespace pelvano
