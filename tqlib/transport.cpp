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

bool EmbeddedTransport::Send(std::span<const std::uint8_t> bytes) {
    if (!connected_) return false;
    const auto now = std::chrono::steady_clock::now();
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
        std::this_thread::sleep_until(deadline);
        return true;
    }
    const Deadline ready = pending_.front().readyAt;
    if (ready > deadline) {
        std::this_thread::sleep_until(deadline);
        return true;
    }
    std::this_thread::sleep_until(ready);
    const auto& bytes = pending_.front().bytes;
    out.insert(out.end(), bytes.begin(), bytes.end());
    pending_.pop_front();
    return true;
}

}  // namespace tq
