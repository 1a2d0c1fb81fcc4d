// Byte streams under the link protocol: the in-memory stream to an in-process virtual board,
// and Unix-domain or loopback TCP sockets to a running pelvano-vboard.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vboard/board.h"
#include "vboard/link_server.h"

namespace tq {

using Deadline = std::chrono::steady_clock::time_point;

class Transport {
public:
    virtual ~Transport() = default;
    // Opens the stream; false when the other end cannot be reached.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    // Sends all bytes; false when the stream broke.
    virtual bool Send(std::span<const std::uint8_t> bytes) = 0;
    // Appends what arrives until the deadline (at least one byte, or none on time-out);
    // false when the stream broke.
    virtual bool Receive(std::vector<std::uint8_t>& out, Deadline deadline) = 0;
    // Drops whatever has arrived and not been read (stale replies before a new frame).
    virtual void Drain() = 0;
    // The time deadlines are measured in.
    virtual Deadline Now() { return std::chrono::steady_clock::now(); }
};

// The in-process stream: frames go straight to the board's link server; its replies wait in
// a queue until their (fault-injected) delay has passed. On the board's time its waits pass
// on the board's clock: a manual clock is moved on instead of sleeping.
class EmbeddedTransport final : public Transport {
public:
    EmbeddedTransport(std::shared_ptr<vboard::Board> board, bool boardTime)
        : board_(std::move(board)), server_(*board_), boardTime_(boardTime) {}
    bool Connect() override;
    void Disconnect() override;
    bool Send(std::span<const std::uint8_t> bytes) override;
    bool Receive(std::vector<std::uint8_t>& out, Deadline deadline) override;
    void Drain() override { pending_.clear(); }
    Deadline Now() override;

private:
    struct Pending {
        std::vector<std::uint8_t> bytes;
        Deadline readyAt;
    };
    void WaitUntil(Deadline time);

    std::shared_ptr<vboard::Board> board_;
    vboard::LinkServer server_;
    std::deque<Pending> pending_;
    bool connected_ = false;
    bool boardTime_ = false;
};

// "unix:PATH" or "tcp:127.0.0.1:PORT" (only loopback addresses are accepted).
std::unique_ptr<Transport> MakeSocketTransport(const std::string& where,
                                               std::chrono::milliseconds connectTimeout);

}  // namespace tq
