// The two transfers of the CPU settings between the record and the board: reading what the
// board runs with, and applying a record to board RAM.
#pragma once

#include <string>

#include "base/rom_settings.h"
#include "board/board_memory.h"

namespace pelvano {

class BoardState;
class BoardContext;

// Reads the board's settings into `settings` (and its robot name, at most 15 characters,
// into `robotName` when given). Caller holds the link. All or nothing: false when the board
// refused a request or left one unanswered, and then `settings` and `robotName` are as they
// were (`failure` says which of the two happened). Servo names are not on the board and
// stay as they were.
bool ReadBoardSettings(BoardState& board, RomSettings& settings,
                       std::u16string* robotName = nullptr, ReadResult* failure = nullptr);

// Writes the basic block, interpolation, servo records and device table into board RAM and
// switches the board to the new device table. True when every batch was accepted. Shows
// message 110 when the link cannot be had (unless a motion plays), and message 228 when the
// devices overflow the 512-byte table buffer (those that fit are applied).
bool ApplySettingsToRam(BoardContext& program, const RomSettings& settings);

}  // namespace pelvano
