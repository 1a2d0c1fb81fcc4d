// Writing the board ROM: the CPU settings, the robot name, the mode switches with their
// scripts, maps and motions (the settings-and-motion area, 0x0000-0xFFFF) and the voice
// files (from 0x10000). The writer thread runs behind the progress dialog while the program
// is offline; the settings and the table are saved into the project afterwards.
#pragma once

#include "base/message_ids.h"
#include "board/board_memory.h"
#include "files/rom_write_request.h"

namespace pelvano {

class BoardContext;

// "'%s' lies outside the project folder: write it all the same?" (the project names it).

// Runs one write behind the progress dialog (148) and waits for it: 1 when the write
// completed, else 0. User-interface thread.
//
// The dialog's "中止" stops every loop: while the board is still being opened and read, the
// run ends at once without writing (message 355); later the write breaks off, nothing is
// saved and message 268 follows.
int RunRomWrite(BoardContext& program, const RomWriteRequest& request);

// How a write went beyond its result, for callers that must not call a broken write a
// success (the command-line tool): the result stays 1 after a failed flash step so that
// the settings files are saved, but the ROM holds neither the old nor the new data.
struct RomWriteOutcome {
    int result = 0;            // what RunRomWrite returns
    bool stepFailed = false;   // an erase or program step failed (message 268 followed)
    bool boardUnread = false;  // the board's settings could not be read: nothing was written
    ReadResult readFailure = ReadResult::Answered;  // why, when boardUnread
    bool cancelled = false;    // "中止" or an overflow stopped the write
};
RomWriteOutcome RunRomWriteWithOutcome(BoardContext& program, const RomWriteRequest& request);

}  // namespace pelvano
