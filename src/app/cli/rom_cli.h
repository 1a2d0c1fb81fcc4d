// What the ROM, board-write and firmware commands of pelvano-cli share: the program folder,
// loading a project for a board write, and the host they answer questions with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/cli/console_host.h"

namespace pelvano {
class Program;
}

namespace pelvano::cli {

// The program's own data: next to the binary in a build tree, share/pelvano when installed.
std::filesystem::path CliProgramFolder();

// Loads a project as the editor does (its messages on stderr); false when it cannot be opened.
// The skins are not needed for the board: without the editor's image reader any skin file
// that exists will do.
bool LoadProjectForBoard(Program& program, const std::filesystem::path& project);

// Replaces a file atomically; on failure says why on stderr and returns false. An output that
// exists and is not a regular file (a FIFO, a device, a link) is never replaced.
bool WriteOutputFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);
// Says on stderr why `name` cannot be an output (see WriteOutputFile); true when it can.
bool CheckOutputFile(const std::filesystem::path& name);

// The host of the board commands: like ConsoleHost, except that "board not found, try again?"
// (message 274) is always answered No, so a missing board ends the command.
// "write this file outside the project folder?" is answered Yes only with allowOutside.
class BoardCommandHost : public ConsoleHost {
public:
    using ConsoleHost::ConsoleHost;
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override;
    bool allowOutside = false;
};

// Before a board write: the settings files the loaded project names must lie inside its
// folder, unless `allowOutside`. Says on stderr which does not; false then.
bool CheckProjectTargets(Program& program, bool allowOutside);

}  // namespace pelvano::cli
