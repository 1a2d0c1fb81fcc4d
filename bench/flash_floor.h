// The virtual flash's own time for a sequence of erases and programs: the same blocks and
// pages applied to a board directly, each as soon as the previous one has finished. This is
// the floor of any flash write over the link; the benchmarks measure it in their own run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "board/memory_map.h"
#include "vboard/board.h"

namespace pelvano::bench {

struct FlashArea {
    uint32_t start;
    uint32_t length;
};

// Seconds the board itself takes to erase and then program each area in turn.
inline double VirtualFlashOnce(std::span<const FlashArea> areas) {
    vboard::Board board;
    const std::int32_t open[4] = {6498, 4096, 256, 511};
    board.Greet(open);
    std::vector<uint8_t> page(board::kProgramPageSize, 0);
    bool ok = true;
    auto run = [&](uint32_t address, bool erase) {
        vboard::BatchItem item{address, erase ? 0u : board::kProgramPageSize,
                               erase ? std::span<const uint8_t>{} : std::span<const uint8_t>(page)};
        if (board.ApplyBatch(std::span(&item, 1)) != vboard::Refusal::kNone) ok = false;
        while (ok && board.Running().flashState != board::kFlashStateDone &&
               board.Running().flashState != board::kFlashStateFailed) {
            std::this_thread::yield();
        }
    };
    const auto begin = std::chrono::steady_clock::now();
    for (const FlashArea& area : areas) {
        const uint32_t end = area.start + area.length;
        for (uint32_t at = area.start; ok && at < end; at += board::kEraseBlockSize) run(at, true);
        for (uint32_t at = area.start; ok && at < end; at += board::kProgramPageSize) {
            run(at, false);
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    return ok ? took.count() : 0.0;
}

// The least of three runs: the floor is what the flash needs, anything more is noise.
inline double VirtualFlashSeconds(std::span<const FlashArea> areas) {
    double least = VirtualFlashOnce(areas);
    for (int run = 0; run < 2; ++run) least = std::min(least, VirtualFlashOnce(areas));
    return least;
}

}  // namespace pelvano::bench
