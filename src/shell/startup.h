// Start-up and shutdown: which project a run opens, loading it with all its settings files,
// starting other instances on other projects, and what is saved at the end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelvano {

class Program;

// The project path the command line names: a text starting with a double quote loses it
// and a closing one; otherwise the whole text, blanks included, is the path.
std::u16string ProjectPathFromCommandLine(std::u16string_view commandLine);
// The command line after the program name, as one text: the arguments joined by blanks.
std::u16string CommandLineText(const std::vector<std::string>& arguments);

enum class ProjectSource { CommandLine, RecentLog, Temporary };

struct StartupProject {
    std::filesystem::path path;
    ProjectSource source = ProjectSource::Temporary;
};

// "temp/temp.rpj": from the program data folder when it is there, else the one shipped in the
// program folder, which is first copied to the data folder when the program folder is
// read-only (so the settings written at the end have a place to go).
std::filesystem::path TemporaryProjectPath(const Program& program);

// Reads the recent-project log and picks the project: the command line, else the newest log
// entry, else the temporary project. A relative command-line path is made absolute against
// the folder the program was started in.
StartupProject ChooseStartupProject(Program& program, std::u16string_view commandLine);

// Which files LoadProject managed to read.
struct LoadReport {
    bool projectFile = false;
    bool displaySettings = false;
    bool sliders = false;
    bool referencePoses = false;
    bool romSettings = false;
    bool modeVoiceTable = false;
};

// Reads the project file and its settings files in order: display settings and sliders are
// fatal (message 135), reference poses, CPU/ROM settings and the mode-switch table only warn
// (message 145); an unreadable project file gives message 231. `quiet` shows none of these.
// Then a new motion and an empty history.
bool LoadProject(Program& program, const std::filesystem::path& path, bool quiet,
                 LoadReport* report = nullptr);

// Start-up from the log to the recent-project entry: chooses the project, loads it (quietly
// for the temporary project), sets program.startup, and logs a project that came from the
// command line or is the temporary one. False when loading failed (the failed start).
bool LoadStartupProject(Program& program, std::u16string_view commandLine);

// Starts another instance of the editor on `projectPath` (made absolute, passed as one
// argument). False when it could not be started.
bool LaunchInstance(Program& program, const std::filesystem::path& projectPath);

// The file dialog for a project file, opening in the project folder. Returns the chosen file;
// unless `intoField` (the start-up choice fills its path field) it is also opened in a new
// instance.
std::optional<std::filesystem::path> OpenProjectCommand(Program& program, bool intoField);

// Command 40131 + index: opens recent entry `index` in a new instance when it is in use.
bool OpenRecentProject(Program& program, int index);

// The end of a run: writes the slider settings file when `saveSliders` (the window size and
// split), then frees the skins, the motion, the clipboard and the history. False when the
// slider file should have been written and could not be.
bool Shutdown(Program& program, bool saveSliders);

}  // namespace pelvano
