// The board's reading of a request block (layout in tqlib/PROTOCOL.md).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vboard {

struct ReadRequest {
    std::uint8_t tag = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // address, length
};

// Parses the block bytes found at a request area (at most the bytes up to the next area).
// nullopt when the marker is wrong, the count is 0 or over the limit, the block does not fit,
// a range is empty or leaves the memory map, or the ranges total more than the answer limit.
// On failure errorOffset tells which byte of the block was wrong.
std::optional<ReadRequest> ParseRequestBlock(std::span<const std::uint8_t> block,
                                             std::uint32_t* errorOffset = nullptr);

}  // namespace vboard
