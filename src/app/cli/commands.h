// The command groups of pelvano-cli; each lives in its own file.
#pragma once

#include <CLI/CLI.hpp>

namespace pelvano::cli {

// Each adds its subcommand group to the application; the group's callback sets the exit
// status through `status`.
void AddProjectCommands(CLI::App& app, int& status);
// `project map`, added to the project group by AddProjectCommands.
void AddProjectMapCommand(CLI::App& project, int& status);
void AddMotionCommands(CLI::App& app, int& status);
void AddBoardCommands(CLI::App& app, int& status);
// `board write` and `board firmware`, added to the board group.
void AddBoardWriteCommands(CLI::App& board, int& status);
// `board play`, added to the board group by AddBoardCommands.
void AddBoardPlayCommand(CLI::App& board, int& status);
// `board verify` and `board diff`, added to the board group by AddBoardCommands.
void AddBoardVerifyCommands(CLI::App& board, int& status);
void AddRomCommands(CLI::App& app, int& status);
void AddVoiceCommands(CLI::App& app, int& status);
void AddFirmwareCommands(CLI::App& app, int& status);

}  // namespace pelvano::cli
