// The open robot project and the recent-project list.
#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace pelvano {

struct ProjectInfo {
    std::u16string robotName;             // MODELNAME:, at most 15 characters
    std::filesystem::path projectFolder;  // absolute; empty before a project is loaded
    std::u16string displaySettingsFile;   // SYSINI:
    std::u16string sliderSettingsFile;    // SLDINI:
    std::u16string modeVoiceTableFile;    // MAPINI:
    std::u16string romSettingsFile;       // ROMINI:
    std::u16string referencePoseFile;     // DEFPOSINI:
    // ROBOTVIEW: (ours; other readers pass it over): the robot view's joint map, when it is
    // not robot_view.ini in the project folder.
    std::u16string robotViewFile;
};

inline constexpr size_t kRobotNameLimit = 15;
inline constexpr size_t kPathLimit = 259;

struct RecentProject {
    std::u16string robotName;
    std::u16string path;  // stored as given (the command line may give a relative path)
    bool inUse = false;
};

inline constexpr size_t kRecentProjectCount = 32;
using RecentProjectList = std::array<RecentProject, kRecentProjectCount>;

// Process-wide start-up state.
struct StartupState {
    bool temporaryProject = false;   // the project was not named by the user
    bool failedStart = false;        // loading the project failed
    bool saveSlidersAtExit = false;  // set once the main window was built for a loaded project
    std::filesystem::path projectPath;
    // The name the new-project dialog offers: a connected board's robot name, when the board
    // did not match the project; cleared by the "ロボットプロジェクトの新規作成..." command.
    std::u16string suggestedRobotName;
};

}  // namespace pelvano
