#include "tqlib/transport.h"

#include <thread>

namespace tq {

bool EmbeddedTransport::Connect() {
    server_.Restart();
    pending_.clear();
    connected_ = true;
    return true;
}

void EmbeddedTransport::Disconnect() {
    connected_ = false;
    pending_.clear();
}

Deadline EmbeddedTransport::Now() {
    if (!boardTime_) return std::chrono::steady_clock::now();
    return Deadline(std::chrono::microseconds(board_->NowMicros()));
}

void EmbeddedTransport::WaitUntil(Deadline time) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(time - Now());
    if (left <= left.zero()) return;
    // A board in real time has its clock moving by itself: then this is a sleep.
    if (!boardTime_ || !board_->Advance(left)) std::this_thread::sleep_for(left);
}

bool EmbeddedTransport::Send(std::span<const std::uint8_t> bytes) {
    if (!connected_) return false;
    const auto now = Now();
    for (auto& reply : server_.Receive(bytes)) {
        pending_.push_back({std::move(reply.bytes), now + reply.delay});
    }
    return true;
}

bool EmbeddedTransport::Receive(std::vector<std::uint8_t>& out, Deadline deadline) {
    if (!connected_) return false;
    if (pending_.empty()) {
        // Nothing will come: an absent board or a dropped frame. Wait out the time-out as a
        // real link would, so callers see the same timing everywhere.
        WaitUntil(deadline);
        return true;
    }
    const Deadline ready = pending_.front().readyAt;
    if (ready > deadline) {
        WaitUntil(deadline);
        return true;
    }
    WaitUntil(ready);
    const auto& bytes = pending_.front().bytes;
    out.insert(out.end(), bytes.begin(), bytes.end());
    pending_.pop_front();
    return true;
}

}  // namespace tq
