// Reading written flash back: after a ROM write the board's flash is compared with what was
// programmed, so a dead cell or a write that went wrong on the way is never called a success.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/board_memory.h"

namespace pelvano {

class BoardState;

enum class VerifyOutcome { Equal, Differs, LinkFailed };

struct VerifyResult {
    VerifyOutcome outcome = VerifyOutcome::Equal;
    uint32_t firstDifference = 0;  // ROM address of the first differing byte
    uint64_t differingBytes = 0;
};

// Reads ROM `address` .. `address + length` through read requests; nothing when a piece
// goes unanswered after a few polls. The caller holds linkBusy with the link open.
std::optional<std::vector<uint8_t>> ReadFlash(BoardState& board, uint32_t address, uint32_t length);

// Reads ROM `address` .. `address + expected.size()` back through read requests, in pieces the
// link carries, and compares. The caller holds linkBusy with the link open. A piece the board
// does not answer after a few polls makes the result LinkFailed.
VerifyResult VerifyFlash(BoardState& board, uint32_t address, std::span<const uint8_t> expected);

// The address as the messages and the command line show it: "0x%06X".
std::string HexAddress(uint32_t address);

// Adds `other` (a later range) into `total`.
void MergeVerify(VerifyResult& total, const VerifyResult& other);

}  // namespace pelvano
