// The board's reading of the device table the host writes into RAM: any bytes in a device
// buffer, the table pointer anywhere (near the end of RAM too), then a few control periods
// serving whatever the table says.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "tqlib/link_frame.h"
#include "vboard/board.h"
#include "vboard/memory_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vboard::Board& board = fuzz::TheBoard();
    board.Reset();
    fuzz::GreetBoard(board);
    // The first byte picks where the table lies: a device buffer or the last bytes of RAM.
    const std::uint32_t at = size && (data[0] & 1) ? vboard::kRamBase + vboard::kRamSize - 0x300
                                                   : vboard::kDeviceBuffer1;
    const std::size_t length = std::min<std::size_t>(size, 0x300);
    std::vector<std::uint8_t> pointer;
    tq::PutU32(pointer, at);
    const vboard::BatchItem items[] = {
        {at, static_cast<std::uint32_t>(length), std::span<const std::uint8_t>(data, length)},
        {vboard::kDeviceTablePointer, 4, pointer},
    };
    if (board.ApplyBatch(items) == vboard::Refusal::kNone) {
        if (size > 2) board.SetDigitalInputs(data[1], static_cast<std::uint16_t>(data[2] << 8));
        board.Advance(std::chrono::milliseconds(50));
        (void)board.Running();
    }
    return 0;
}
