#include "board/rom_verify.h"

#include <algorithm>
#include <cstdio>

#include "board/board_state.h"
#include "board/memory_map.h"

namespace pelvano {

namespace {

// One read request carries one range; 32 KB keeps each answer well inside a frame.
constexpr uint32_t kVerifyPiece = 0x8000;
constexpr int kVerifyTries = 4;

}  // namespace

VerifyResult VerifyFlash(BoardState& board, uint32_t address, std::span<const uint8_t> expected) {
    VerifyResult result;
    std::span<uint8_t> image = Image(board);
    for (size_t done = 0; done < expected.size(); done += kVerifyPiece) {
        const auto length =
            static_cast<uint32_t>(std::min<size_t>(kVerifyPiece, expected.size() - done));
        const uint32_t at = address + static_cast<uint32_t>(done);
        const MemRange range{at, length};
        ReadResult r = ReadResult::TimedOut;
        for (int attempt = 0; attempt < kVerifyTries && r != ReadResult::Answered; ++attempt) {
            r = ReadRanges(board, board::kRequestArea, std::span(&range, 1), ReadSend::Direct);
        }
        if (r != ReadResult::Answered) {
            result.outcome = VerifyOutcome::LinkFailed;
            return result;
        }
        for (uint32_t i = 0; i < length; ++i) {
            if (image[at + i] == expected[done + i]) continue;
            if (result.differingBytes++ == 0) result.firstDifference = at + i;
        }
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
    if (other.differingBytes > 0 && total.differingBytes == 0) {
        total.firstDifference = other.firstDifference;
    }
    total.differingBytes += other.differingBytes;
    if (total.differingBytes > 0) total.outcome = VerifyOutcome::Differs;
}

}  // namespace pelvano
