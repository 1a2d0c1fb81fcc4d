// The board's reading of read-request blocks (the parser alone, and a block written into a
// request area and registered through the pointer, then answered) and of firmware images.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "tqlib/link_frame.h"
#include "vboard/board.h"
#include "vboard/firmware_image.h"
#include "vboard/memory_map.h"
#include "vboard/request_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    std::uint32_t offset = 0;
    (void)vboard::ParseRequestBlock(input, &offset);
    // A staged firmware image is outside input too.
    (void)vboard::CheckFirmwareImage(input);

    vboard::Board& board = fuzz::TheBoard();
    board.Reset();
    fuzz::GreetBoard(board);
    const std::uint32_t area =
        size && (data[0] & 1) ? vboard::kFlashRequestArea : vboard::kRequestArea;
    std::vector<std::uint8_t> pointer;
    tq::PutU32(pointer, area);
    const std::size_t blockSize = std::min<std::size_t>(size, 0x100);
    const vboard::BatchItem items[] = {
        {area, static_cast<std::uint32_t>(blockSize), input.first(blockSize)},
        {vboard::kRequestPointer, 4, pointer},
    };
    if (board.ApplyBatch(items) == vboard::Refusal::kNone) {
        for (int tag = 0; tag < 256; tag += 51)
            (void)board.AnswerRequest(static_cast<std::uint8_t>(tag));
        if (size > 1) (void)board.AnswerRequest(data[1]);
    }
    return 0;
}
