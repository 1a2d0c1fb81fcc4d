/*
 * Reads flash over the link piece by piece and compares it with the bytes expected there.
 * VerifyFlash rests on ReadFlash, which gathers the answers from the board's memory image, and
 * MergeVerify joins the results of several ranges, a link failure outweighing any difference.
 */
#include "board/rom_verify.h"

#include <algorithm>
#include <cstdio>

#include "board/board_state.h"
#include "board/memory_map.h"

namespace pelvano {

namespace {

// One read request carries one range; 32 KB keeps each answer well inside a frame.
constexpr uint32_t kVerifyPiece = 0x8000;
// Counts the first request too.
constexpr int kVerifyTries = 4;

}  // namespace

std::optional<std::vector<uint8_t>> ReadFlash(BoardState& board, uint32_t address,
                                              uint32_t length) {
    std::vector<uint8_t> out;
    out.reserve(length);
    std::span<uint8_t> image = Image(board);
    // A length of 0x12000 is read as 0x8000, 0x8000 and 0x2000.
    for (uint32_t done = 0; done < length; done += kVerifyPiece) {
        const uint32_t piece = std::min(kVerifyPiece, length - done);
        const MemRange range{address + done, piece};
        ReadResult r = ReadResult::TimedOut;
        for (int attempt = 0; attempt < kVerifyTries && r != ReadResult::Answered; ++attempt) {
            r = ReadRanges(board, board::kRequestArea, std::span(&range, 1), ReadSend::Direct);
        }
        // One unanswered piece discards everything read so far, so a caller never gets a partial
        // result.
        if (r != ReadResult::Answered) return std::nullopt;
        // The answer lies in the image at the same address it has in ROM.
        out.insert(out.end(), image.begin() + range.address, image.begin() + range.address + piece);
    }
    return out;
}

// Counts all differing bytes instead of stopping at the first. Empty `expected` sends no request
// and gives Equal.
VerifyResult VerifyFlash(BoardState& board, uint32_t address, std::span<const uint8_t> expected) {
    VerifyResult result;
    const auto read = ReadFlash(board, address, static_cast<uint32_t>(expected.size()));
    if (!read) {
        result.outcome = VerifyOutcome::LinkFailed;
        return result;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        if ((*read)[i] == expected[i]) continue;
        if (result.differingBytes++ == 0)
            result.firstDifference = address + static_cast<uint32_t>(i);
    }
    if (result.differingBytes > 0) result.outcome = VerifyOutcome::Differs;
    return result;
}

std::string HexAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", address);
    return text;
}

void MergeVerify(VerifyResult& total, const VerifyResult& other) {
    if (total.outcome == VerifyOutcome::LinkFailed) return;
    if (other.outcome == VerifyOutcome::LinkFailed) {
        total.outcome = VerifyOutcome::LinkFailed;
        return;
    }
    // Keeps the lowest address only if ranges are merged in ascending order.
    if (other.differingBytes > 0 && total.differingBytes == 0) {
        total.firstDifference = other.firstDifference;
    }
    total.differingBytes += other.differingBytes;
    if (total.differingBytes > 0) total.outcome = VerifyOutcome::Differs;
}

}  // namespace pelvano
