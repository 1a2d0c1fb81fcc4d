// The board's side of the link protocol (tqlib/PROTOCOL.md): decodes the host's frames,
// carries them out on a Board and produces the replies, with the board's fault injection
// applied. One LinkServer serves one byte stream (one connection).
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "tqlib/link_frame.h"
#include "vboard/board.h"

namespace vboard {

class LinkServer {
public:
    explicit LinkServer(Board& board) : board_(board) {}

    struct Reply {
        std::vector<std::uint8_t> bytes;
        std::chrono::milliseconds delay{0};  // hold the reply back this long before sending
    };
    // Feeds bytes received from the host; gives the replies to send, in order.
    std::vector<Reply> Receive(std::span<const std::uint8_t> bytes);
    // Forgets a half-received frame and the reply cache (a new connection).
    void Restart();

    // The reply payload to one frame (exposed for the fuzz harness): type and payload.
    std::pair<std::uint8_t, std::vector<std::uint8_t>> Handle(const tq::Frame& frame);

private:
    Board& board_;
    tq::FrameDecoder decoder_;
    bool haveLast_ = false;
    std::uint8_t lastSequence_ = 0;
    std::uint32_t lastCrc_ = 0;
    std::vector<std::uint8_t> lastReply_;
};

// The write payload as the board reads it: nullopt when malformed or beyond the limits.
struct ParsedWrite {
    std::vector<BatchItem> items;
};
std::optional<ParsedWrite> ParseWritePayload(std::span<const std::uint8_t> payload,
                                             Refusal& refusal);

}  // namespace vboard
