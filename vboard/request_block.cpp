/*
 * Decodes a request block into a tag and a list of address ranges, checking each field as it is
 * read. The first fault ends the parse and reports the offset of the field or entry to blame, so a
 * caller gets either a complete request or none.
 */
#include "vboard/request_block.h"

#include "tqlib/link_frame.h"
#include "vboard/memory_map.h"

namespace vboard {

std::optional<ReadRequest> ParseRequestBlock(std::span<const std::uint8_t> block,
                                             std::uint32_t* errorOffset) {
    auto fail = [&](std::uint32_t offset) -> std::optional<ReadRequest> {
        if (errorOffset) *errorOffset = offset;
        return std::nullopt;
    };
    tq::ByteReader reader(block);
    if (reader.U8() != tq::kRequestMarker) return fail(0);
    ReadRequest request;
    request.tag = reader.U8();
    const std::uint16_t count = reader.U16();
    // Offset 2 is the count field, blamed also when the block ends before it.
    if (reader.Failed() || count == 0 || count > tq::kRequestMaxRanges) return fail(2);
    std::uint64_t total = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        const auto offset =
            static_cast<std::uint32_t>(tq::kRequestHeaderSize + i * tq::kRequestEntrySize);
        const std::uint32_t address = reader.U32();
        const std::uint32_t length = reader.U32();
        if (reader.Failed()) return fail(offset);
        // Subtracting avoids a wrapping sum: address 0x3FFFFE with length 4 fails, since 2 bytes
        // are left.
        if (length == 0 || address >= kMapSize || length > kMapSize - address) return fail(offset);
        total += length;
        if (total > tq::kRequestMaxBytes) return fail(offset);
        request.ranges.emplace_back(address, length);
    }
    return request;
}

}  // namespace vboard
