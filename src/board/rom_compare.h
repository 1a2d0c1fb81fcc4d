// A project against the board's ROM: what a write would program, compared byte for byte
// (`board verify`) or item by item (`board diff`: which settings, mode switch, script, map,
// motion or voice a write would change). Reads the flash through the link; writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/message_ids.h"
#include "board/rom_image.h"
#include "board/rom_verify.h"
#include "board/rom_voices.h"
#include "files/rom_write_request.h"

namespace pelvano {

class BoardContext;

// What a write of `request` programs, built from the program's records as the writer does.
struct RomPlan {
    bool settingsArea = false;
    RomImage image;
    bool voiceArea = false;
    VoiceBlock voices;
    // The voice area as programmed: the block, its last page filled up with 0xFF.
    std::vector<uint8_t> voiceBytes;
};
RomPlan PlanRomWrite(BoardContext& program, const RomWriteRequest& request);

// The source the writer builds the settings area from: the program's settings, robot name,
// mode switches and project folder.
RomImageSource ProjectRomSource(BoardContext& program, bool withMotions);

// Opens the link (asking message 274 as a write does), compares and closes it. Nothing when
// the board could not be opened.
std::optional<VerifyResult> VerifyRomWrite(BoardContext& program, const RomWriteRequest& request);

struct RomDifference {
    std::string item;    // "CPU settings", "robot name", "mode switch 3", "motion .\m\a.txt", ...
    std::string detail;  // one line
};

struct RomDiff {
    bool opened = false;
    bool readFailed = false;
    std::vector<RomDifference> differences;
};

// Reads the board's ROM and lists what a write of everything would change.
RomDiff DiffRomWithProject(BoardContext& program);

// The mode-switch dialog's "比較": reads the board behind the progress dialog (offline, as a
// write does) and tells the user what a write of everything would change: message 1002 with
// the list, 1003 when nothing differs, 1001 when the board could not be read. True when the
// board was read.
bool CompareRomWithBoard(BoardContext& program);

// The pure comparison, for tests and fuzzing: `board` holds ROM from 0 on (at least the
// settings area; the voice area from 0x10000 when it is that long).
std::vector<RomDifference> CompareRom(const RomPlan& plan, const std::vector<uint8_t>& board);

}  // namespace pelvano
