// Replacing the board's firmware: the image file is staged in flash from 0x10000, the board
// is told to take it and restarts, and the program waits for it to come back. The update
// erases the settings-and-motion area, which the firmware command then writes again.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "base/message_ids.h"
#include "base/rom_settings.h"

namespace pelvano {

class BoardContext;

// "The board restarted with the firmware it had before (%s): it did not take the image."

// The restart wait: this many attempts to open the board, a second apart.
inline constexpr int kRestartAttempts = 16;
inline constexpr std::chrono::milliseconds kRestartInterval{1000};

// How long to sleep before restart attempt `n` (0-15) when the wait began at `start`: attempt
// n is due (n + 1) s after the start, counted on the wall clock, so a failed open that took
// its own time-out does not stretch the wait beyond about 16 s. Zero when it is already due.
std::chrono::milliseconds RestartPause(std::chrono::steady_clock::time_point start, int n,
                                       std::chrono::steady_clock::time_point now);

// "ver %.3f (%d)": the firmware version and build.
std::u16string FirmwareVersionText(const RomSettings& settings);

// The firmware procedure behind the progress dialog (148): 1 when the board went away and
// came back after the restart command, else 0. Without `file` the open dialog asks for the
// image (message 327); a file that cannot be read, is empty or does not fit the flash above
// 0x10000 gives message 328. User-interface thread.
//
// A board that comes back with exactly the version and build it had before did not take the
// image: message 332 is not shown, `keptOld` (when given) is set and the result is still 1,
// because the settings area was erased all the same and must be written again; the caller
// reports the failure afterwards (ReportOldFirmwareKept).
int RunFirmwareUpdate(BoardContext& program, std::optional<std::filesystem::path> file = std::nullopt,
                      bool* keptOld = nullptr);
// Message 982 (error) with the version the board still runs.
void ReportOldFirmwareKept(BoardContext& program);

// Command 40116: the update, then, when it succeeded, a ROM write of the settings, mode
// switches and voices with the program's settings and the project's robot name (the board
// lost them). 1 when both completed; 0 as well when the board kept its old firmware (message
// 982 after the ROM write).
int FirmwareUpdateCommand(BoardContext& program,
                          std::optional<std::filesystem::path> file = std::nullopt);

}  // namespace pelvano
