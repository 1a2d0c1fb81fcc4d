/*
 * Chooses and loads the project a run starts with, hands further projects to new instances, and
 * releases the run's data at the end. LoadStartupProject joins the first steps: it picks a path,
 * loads it, records the outcome in program.startup and may add the project to the recent log.
 * Opening another project later starts a separate process, so the records of this one are not
 * replaced. Shutdown ends the board connection before it frees anything.
 */
#include "shell/startup.h"

#include <system_error>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/mode_voice_table.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/reference_pose_file.h"
#include "base/rom_settings.h"
#include "base/slider_file.h"
#include "base/text.h"
#include "board/board_memory.h"
#include "board/online_session.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "files/display_settings.h"
#include "shell/program.h"
#include "shell/recent_projects.h"

namespace pelvano {

namespace fs = std::filesystem;

namespace {

constexpr char kProgramFileName[] = "pelvano";

// Quiet suppresses only the message; LoadProject still tells of the failure through its result and
// its report.
void Report(Program& program, bool quiet, MessageId id, MsgIcon icon,
            std::u16string_view file = {}) {
    if (quiet) return;
    if (file.empty()) {
        ShowMessage(program, id, icon);
    } else {
        ShowMessage(program, id, icon, MsgButtons::Ok, {file});
    }
}

// An error while looking counts as "not there" rather than throwing.
bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

}  // namespace

// Text without a leading quote is returned as it is. A lone quote gives an empty result, which
// ChooseStartupProject treats as no path given.
std::u16string ProjectPathFromCommandLine(std::u16string_view commandLine) {
    if (commandLine.empty() || commandLine.front() != u'"') return std::u16string(commandLine);
    commandLine.remove_prefix(1);
    // Only a closing quote goes; a path whose quote was never closed keeps its last letter.
    if (!commandLine.empty() && commandLine.back() == u'"') commandLine.remove_suffix(1);
    return std::u16string(commandLine);
}

// Joining with blanks restores a path that was split at them: "my" and "robot.rpj" become "my
// robot.rpj".
std::u16string CommandLineText(const std::vector<std::string>& arguments) {
    std::string joined;
    for (const std::string& argument : arguments) {
        if (!joined.empty()) joined += ' ';
        joined += argument;
    }
    return FromUtf8(joined);
}

// Prefers the copy in the data folder, makes that copy from the program folder on first use, and
// falls back to the shipped file when copying fails.
fs::path TemporaryProjectPath(const Program& program) {
    const fs::path relative = fs::path("temp") / "temp.rpj";
    const fs::path shipped = program.ProgramFolder() / relative;
    const fs::path dataFolder = program.ProgramDataFolder();
    const fs::path data = dataFolder / relative;
    if (IsFile(data)) return data;
    std::error_code ec;
    // When both folders are the same there is nothing to copy. If the data folder does not exist
    // yet, the comparison gives false with an error, and the code goes on to create it.
    if (fs::equivalent(dataFolder, program.ProgramFolder(), ec) || !IsFile(shipped)) {
        return shipped;
    }
    fs::create_directories(data.parent_path(), ec);
    // Copies the whole folder, not just the .rpj, and skip_existing keeps files already in the
    // data folder. The call sets ec anew, so the test below judges the copy, not the steps before
    // it.
    fs::copy(shipped.parent_path(), data.parent_path(),
             fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    return !ec && IsFile(data) ? data : shipped;
}

// The order of preference is command line, newest entry of the log, temporary project. The log is
// read even when a path was given, because this also fills program.recentProjects.
StartupProject ChooseStartupProject(Program& program, std::u16string_view commandLine) {
    StartupProject choice;
    ReadRecentProjects(program, &choice.path);
    if (!choice.path.empty()) choice.source = ProjectSource::RecentLog;
    std::u16string given = ProjectPathFromCommandLine(commandLine);
    if (!given.empty()) {
        // Absolute, so that the log entry opens the same project from any folder.
        std::error_code ec;
        fs::path path = fs::path(ToUtf8(given));
        fs::path absolute = fs::absolute(path, ec);
        // Normalizing works on the text alone: /a/b/../c.rpj becomes /a/c.rpj. If no absolute path
        // can be formed, the path is used as given.
        choice.path = ec ? path : absolute.lexically_normal();
        choice.source = ProjectSource::CommandLine;
    }
    if (choice.path.empty()) {
        choice.path = TemporaryProjectPath(program);
        choice.source = ProjectSource::Temporary;
    }
    return choice;
}

// The project file comes first because the later steps use the folder and file names it supplies.
// A failure there, in the display settings or in the sliders ends the load; the other three files
// only bring a warning. On false, program keeps what was read up to that point, and the motion and
// history are not reset.
bool LoadProject(Program& program, const fs::path& path, bool quiet, LoadReport* report) {
    LoadReport done;
    // Gives the steps below a report to write to when the caller passed none.
    if (!report) report = &done;
    *report = LoadReport{};

    report->projectFile = ReadProjectFile(path, program.project);
    if (!report->projectFile) {
        Report(program, quiet, kMsgProjectUnreadable, MsgIcon::Error);
        return false;
    }

    // Paints go without the skins while they are replaced.
    program.skins.WaitAndBlock();
    report->displaySettings = ReadDisplaySettings(program);
    // Unblock comes before the result is tested, so the early return cannot leave the skins
    // blocked.
    program.skins.Unblock();
    if (!report->displaySettings) {
        Report(program, quiet, kMsgSettingsUnreadableFatal, MsgIcon::Error, kDisplaySettingsName);
        return false;
    }

    report->sliders = ReadSliderFile(program);
    if (!report->sliders) {
        Report(program, quiet, kMsgSettingsUnreadableFatal, MsgIcon::Error, kSliderSettingsName);
        return false;
    }

    report->referencePoses = ReadReferencePoses(program);
    if (!report->referencePoses) {
        Report(program, quiet, kMsgSettingsUnreadable, MsgIcon::Warning, kReferencePoseName);
    }

    const ProjectInfo& project = program.project;
    // Reset first, so that values of an earlier project do not stay behind when the file cannot be
    // read. The mode voice table below is treated the same way.
    program.rom = RomSettings{};
    report->romSettings = ReadRomSettingsFile(
        ResolveStoredPath(project.projectFolder, project.romSettingsFile), program.rom);
    if (!report->romSettings)
        Report(program, quiet, kMsgSettingsUnreadable, MsgIcon::Warning, kRomSettingsName);

    program.modeVoice = ModeVoiceTable{};
    report->modeVoiceTable = ReadModeVoiceTable(
        ResolveStoredPath(project.projectFolder, project.modeVoiceTableFile), program.modeVoice);
    if (!report->modeVoiceTable) {
        Report(program, quiet, kMsgSettingsUnreadable, MsgIcon::Warning, kModeVoiceTableName);
    }

    // Reached only once the required files have loaded; the old history belongs to the motion
    // replaced here.
    NewMotion(program);
    ClearHistory(program);
    return true;
}

// The temporary project is loaded quietly, so its failure shows only in failedStart and the
// result. Once loaded it is logged like one from the command line.
bool LoadStartupProject(Program& program, std::u16string_view commandLine) {
    StartupProject choice = ChooseStartupProject(program, commandLine);
    const bool temporary = choice.source == ProjectSource::Temporary;
    program.startup.temporaryProject = temporary;
    program.startup.projectPath = choice.path;
    const bool loaded = LoadProject(program, choice.path, temporary);
    program.startup.failedStart = !loaded;
    // A project taken from the log is not written back; one that did not load is not
    // written at all, or it would be the next start's default too.
    if (loaded && choice.source != ProjectSource::RecentLog) {
        AddRecentProject(program, PathToText(choice.path));
    }
    return loaded;
}

// Returns false without starting anything when the path is empty or cannot be made absolute. A
// relative path counts from this process's current folder.
bool LaunchInstance(Program& program, const fs::path& projectPath) {
    if (projectPath.empty()) return false;
    std::error_code ec;
    fs::path absolute = fs::absolute(projectPath, ec);
    if (ec) return false;
    // One argument of its own: no shell sees it, and an absolute path never reads as an
    // option or starts with the quote the new instance would strip.
    return program.host().StartInstance(RunningBinaryFolder() / kProgramFileName,
                                        {PathToText(absolute.lexically_normal())});
}

// With `intoField` the path is only handed back to the caller. The result is the chosen file,
// empty when none was chosen, and does not tell whether the new instance started.
std::optional<fs::path> OpenProjectCommand(Program& program, bool intoField) {
    FileDialogRequest request;
    request.filterName = u"rpj";
    request.pattern = u"*.rpj";
    request.defaultExtension = u"rpj";
    request.folder = program.ProjectFolder();
    request.mustExist = true;
    std::optional<fs::path> chosen = program.host().ChooseOpenFile(request);
    if (chosen && !intoField) LaunchInstance(program, *chosen);
    return chosen;
}

// Refuses an index outside the list or on an unused entry. Whether the file still exists was
// tested when the log was read and is not tested again here.
bool OpenRecentProject(Program& program, int index) {
    if (index < 0 || index >= static_cast<int>(program.recentProjects.size())) return false;
    const RecentProject& entry = program.recentProjects[static_cast<size_t>(index)];
    if (!entry.inUse) return false;
    return LaunchInstance(program, ResolveRecentPath(program, entry.path));
}

bool Shutdown(Program& program, bool saveSliders) {
    if (program.board.connection.Online()) {
        // The servos are switched off while the connection is still up; after Disconnect the
        // command could no longer reach the board.
        if ((GetStateFlags(program) & kStateServoOn) != 0) SetServoPower(program, false);
        // A failed disconnect is reported but does not stop the shutdown.
        if (!Disconnect(program)) {
            ShowMessage(program, kMsgDisconnectFailed, MsgIcon::Error, MsgButtons::Ok, {},
                        MsgOwner::MainWindow);
        }
    }
    // True also when no saving was asked for. A failed write affects only the result; the data
    // below is released either way.
    const bool saved = !saveSliders || WriteSliderFile(program);
    program.skins.FreeSkins();
    FreeMotion(program);
    program.editing.clipboard = PoseClipboard{};
    ClearHistory(program);
    return saved;
}

}  // namespace pelvano
