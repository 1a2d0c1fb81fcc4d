// The link's frame decoding on both sides: the decoder on arbitrary bytes in arbitrary
// fragments, the host's reading of an answer, and the board's link server on the same bytes
// as a stream and as one frame's payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "tqlib/link_frame.h"
#include "vboard/board.h"
#include "vboard/link_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);

    // Host side: frames found in the stream, fed in fragments sized by the data itself.
    tq::FrameDecoder decoder;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t piece = 1 + data[at] % 64;
        decoder.Feed(input.subspan(at, std::min(piece, size - at)));
        at += piece;
        while (auto frame = decoder.Next()) {
            const std::pair<std::uint32_t, std::uint32_t> ranges[] = {{0x200182, 2},
                                                                      {0x200800, 128}};
            (void)tq::AnswerData(frame->payload, 9, ranges);
        }
    }
    (void)tq::AnswerData(input, size ? data[0] : 0,
                         std::span<const std::pair<std::uint32_t, std::uint32_t>>());

    // Board side: the same bytes as a stream, then as the payload of each frame type.
    vboard::Board& board = fuzz::TheBoard();
    board.Reset();
    vboard::LinkServer server(board);
    (void)server.Receive(input);
    for (std::uint8_t type : {tq::kHello, tq::kWrite, tq::kPoll, tq::kEcho, tq::kControl}) {
        fuzz::GreetBoard(board);
        tq::Frame frame;
        frame.type = type;
        frame.payload.assign(data, data + std::min<std::size_t>(size, tq::kMaxPayload));
        (void)server.Handle(frame);
        const auto bytes = tq::EncodeFrame(type, 1, frame.payload);
        (void)server.Receive(bytes);
    }
    return 0;
}
