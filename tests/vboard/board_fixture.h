// A virtual board on a manual clock, greeted, with small helpers to write batches and read
// words the way the link server hands them to the board.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "tqlib/link_frame.h"
#include "vboard/board.h"
#include "vboard/memory_map.h"

namespace vboard::testing {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, so 6000 (0x1770) becomes 0x70, 0x17.
inline Bytes U16Bytes(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}
inline Bytes U32Bytes(std::uint32_t v) {
    Bytes out;
    tq::PutU32(out, v);
    return out;
}

class BoardFixture : public ::testing::Test {
protected:
    // The default control period of a blank board.
    static constexpr std::chrono::microseconds kPeriod{10000};

    void SetUp() override { Make({}); }

    // Replaces the current board with a greeted one, so a test can call it again for another
    // configuration. The fixture's clock overrides any in config, and it keeps its time from one
    // board to the next.
    void Make(BoardConfig config) {
        config.clock = clock;
        board = std::make_unique<Board>(config);
        Greet();
    }
    // ASSERT_TRUE returns from this helper only; a test body that called it runs on after a
    // failure.
    void Greet() {
        const std::int32_t values[4] = {6498, 4096, 256, 511};
        ASSERT_TRUE(board->Greet(values));
    }

    struct Item {
        std::uint32_t address;
        Bytes bytes;  // empty: an erase
    };
    Refusal Batch(const std::vector<Item>& items) {
        std::vector<BatchItem> batch;
        for (const Item& i : items) {
            batch.push_back({i.address, static_cast<std::uint32_t>(i.bytes.size()), i.bytes});
        }
        return board->ApplyBatch(batch);
    }
    // Empty bytes make this an erase, not a write of nothing.
    Refusal Write(std::uint32_t address, const Bytes& bytes) { return Batch({{address, bytes}}); }
    Refusal WriteU16(std::uint32_t address, std::uint16_t v) { return Write(address, U16Bytes(v)); }
    Refusal WriteU32(std::uint32_t address, std::uint32_t v) { return Write(address, U32Bytes(v)); }

    // The vector from Peek lives until the end of the full expression, so data() stays valid
    // during the load.
    std::uint16_t U16(std::uint32_t address) { return tq::LoadU16(board->Peek(address, 2).data()); }
    std::int16_t I16(std::uint32_t address) { return static_cast<std::int16_t>(U16(address)); }
    std::uint32_t U32(std::uint32_t address) { return tq::LoadU32(board->Peek(address, 4).data()); }

    // Counts in steps of 10 ms whatever the ROM sets: on a board with a 20 ms period, Periods(2)
    // is one control period.
    void Periods(int n) { board->Advance(kPeriod * n); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Board> board;
};

}  // namespace vboard::testing
