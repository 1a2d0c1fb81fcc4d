/*
 * Creates a robot project from a model folder: it checks the form, prepares the project folder,
 * copies the model's files, writes the project file, initialises the board if wanted and opens the
 * result in a new instance. Create runs these steps in that order and stops at the first one that
 * fails or is declined, except that the board step cannot hold up the launch. Nothing is rolled
 * back, so a folder or files made before a stop remain. Problems are reported where they occur,
 * and the caller just learns whether the dialog may close.
 */
#include "shell/new_project.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/project_info.h"
#include "base/text.h"
#include "board/rom_writer.h"
#include "fileio/atomic_file.h"
#include "fileio/read_file.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace pelvano {

namespace fs = std::filesystem;

namespace {

// The largest file a robot model may hold (its voices are the largest).
constexpr std::uint64_t kModelFileLimit = 256u * 1024 * 1024;

// The name becomes a file name, so path separators and the colon are refused. The folder is a
// whole path and may contain them, which is why its list is shorter.
constexpr std::u16string_view kNameForbidden = u"\\/:*\"?<>|";
constexpr std::u16string_view kFolderForbidden = u"*\"?<>|";

MsgIcon IconOf(MessageId message) {
    return message == kMsgBadCharacters ? MsgIcon::Error : MsgIcon::Warning;
}

bool IsProjectFile(const fs::path& file) {
    std::string extension = file.extension().string();
    // Lower-casing makes "ROBOT.RPJ" count as well. The lambda takes unsigned char because
    // std::tolower is undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".rpj";
}

void ReportCopyFailure(Program& program, const fs::path& path, const std::error_code& ec) {
    ShowMessage(
        program, kMsgCopyFailed, MsgIcon::Error, MsgButtons::Ok,
        {std::u16string_view(PathToText(path)), std::u16string_view(FromUtf8(ec.message()))},
        MsgOwner::Current);
}

fs::path FileNamed(std::u16string_view name) { return fs::path(ToUtf8(name)); }

}  // namespace

bool RunBoardInitialisation(Program& program, const RomWriteRunner& runner,
                            const RomWriteRequest& request) {
    // A result of 1 from the built-in writer counts as completed; every other value becomes false.
    return runner ? runner(request) : RunRomWrite(program, request) == 1;
}

// The order fixes which message appears when several fields are wrong: all the name checks come
// before the folder checks, and just the first problem is reported. Lengths are counted in UTF-16
// units, so a character outside the basic plane takes two.
MessageId CheckNewProjectFields(std::u16string_view robotName, std::u16string_view folder) {
    // The project keeps at most 15 characters of the name; a longer one would come back
    // shortened the next time the project is read.
    if (robotName.size() > kRobotNameLimit) return kMsgNameTooLong;
    if (robotName.empty()) return kMsgNameEmpty;
    if (robotName.find_first_of(kNameForbidden) != std::u16string_view::npos) {
        return kMsgBadCharacters;
    }
    if (folder.empty()) return kMsgNoFolder;
    if (folder.find_first_of(kFolderForbidden) != std::u16string_view::npos) {
        return kMsgBadCharacters;
    }
    return kMsgNone;
}

std::u16string BrowsedProjectFolder(const fs::path& chosen, std::u16string_view robotName) {
    std::u16string text = PathToText(chosen);
    const std::u16string separator = PathToText(fs::path("/").make_preferred());
    // A root folder already ends in a separator and must not get a second one. Choosing
    // "/home/robots" for the name "Walker" gives "/home/robots/Walker".
    if (text.empty() || text.back() != separator.back()) text += separator;
    text += robotName.empty() ? std::u16string(kNewRobotFolderName)
                              : CutText(robotName, kBrowseNameLength);
    return text;
}

CopyOutcome CopyModelFiles(Program& program, const fs::path& modelFolder,
                           const fs::path& projectFolder) {
    std::error_code ec;
    // Every file of the model, subfolders (motions, scripts) included; the model's own
    // project file stays behind, the new project gets one of its own.
    std::vector<fs::path> files;
    // The list is complete before any file is written, so an error while reading the model folder
    // ends the copy with the project folder untouched. An error ends the loop through `ec` and is
    // reported after it.
    for (fs::recursive_directory_iterator it(modelFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Folders are not listed themselves; they are created when a file inside them needs one,
        // so an empty subfolder is not carried over.
        if (!it->is_regular_file()) continue;
        fs::path relative = it->path().lexically_relative(modelFolder);
        // A project file is left out only at the top level of the model. One in a subfolder has a
        // parent path and is copied like any other file.
        if (relative.has_parent_path() || !IsProjectFile(it->path())) files.push_back(relative);
    }
    if (ec) {
        ReportCopyFailure(program, modelFolder, ec);
        return CopyOutcome::Failed;
    }
    // Directory iteration has no defined order; sorting makes the copies and the overwrite
    // questions follow a fixed one.
    std::sort(files.begin(), files.end());
    for (const fs::path& relative : files) {
        const fs::path source = modelFolder / relative;
        const fs::path target = projectFolder / relative;
        // Subfolders are made level by level inside the project folder, never above it.
        fs::path folder = projectFolder;
        // For "motions/walk.txt" this makes "motions" in the project folder. A file at the top
        // level has an empty parent path and skips the loop.
        for (const fs::path& level : relative.parent_path()) {
            folder /= level;
            if (!fs::is_directory(folder, ec) && !fs::create_directory(folder, ec)) {
                ReportCopyFailure(program, folder, ec);
                return CopyOutcome::Failed;
            }
        }
        if (fs::exists(target, ec)) {
            const std::u16string name = PathToText(relative);
            switch (ShowMessage(program, kMsgOverwriteInProject, MsgIcon::Warning,
                                MsgButtons::YesNoCancel, {std::u16string_view(name)},
                                MsgOwner::Current)) {
                case MsgAnswer::Yes:
                    break;
                case MsgAnswer::No:
                    // No skips this file alone. Cancel, below, ends the whole copy but leaves the
                    // files already copied in place.
                    continue;
                default:
                    return CopyOutcome::Cancelled;
            }
        }
        // Copied through the program's reader and writer: a link or a FIFO planted in the
        // folder is refused, never followed, and a failed copy leaves no half file.
        std::optional<std::string> bytes = fileio::ReadFileBytes(source, kModelFileLimit, ec);
        if (!bytes) {
            ReportCopyFailure(program, source, ec);
            return CopyOutcome::Failed;
        }
        if (!fileio::WriteFileAtomically(target, *bytes, ec)) {
            ReportCopyFailure(program, target, ec);
            return CopyOutcome::Failed;
        }
    }
    return CopyOutcome::Copied;
}

// The suggested name is copied here, so it must be in the start-up state before the dialog is
// constructed, and later changes to it have no effect on this dialog.
NewProjectDialogRules::NewProjectDialogRules(Program& program)
    : program_(program), initialRobotName_(program.startup.suggestedRobotName) {
    ReadRobotModels(program_, models_);
}

std::vector<std::u16string> NewProjectDialogRules::ModelItems() const {
    std::vector<std::u16string> items;
    for (size_t i = 0; i < models_.size(); ++i) {
        // Items keep the order of the model list, because Create uses the chosen position as an
        // index into that list.
        items.push_back(i == 0 ? std::u16string(program_.ResString(kMsgOriginalRobot))
                               : models_[i].displayName);
    }
    return items;
}

std::optional<std::u16string> NewProjectDialogRules::Browse(std::u16string_view robotName,
                                                            std::u16string_view currentFolder) {
    // The chooser opens at the parent, since the last part of the field is normally the new
    // project's own folder: "/home/robots/Newrobot" opens at "/home/robots".
    std::optional<fs::path> chosen = program_.host().ChooseFolder(
        program_.ResString(kMsgProjectLocation), PathFromText(currentFolder).parent_path());
    if (!chosen) return std::nullopt;
    return BrowsedProjectFolder(*chosen, robotName);
}

bool NewProjectDialogRules::Create(const NewProjectForm& form, const RomWriteRunner& runRomWrite) {
    if (MessageId problem = CheckNewProjectFields(form.robotName, form.folder);
        problem != kMsgNone) {
        ShowMessage(program_, problem, IconOf(problem), MsgButtons::Ok, {}, MsgOwner::Current);
        return false;
    }

    std::error_code ec;
    // The absolute form goes into the project file's data and to the new instance, so neither
    // depends on this process's working directory. If it cannot be worked out, the path is used as
    // typed.
    fs::path folder = fs::absolute(PathFromText(form.folder), ec).lexically_normal();
    if (ec) folder = PathFromText(form.folder);
    // A folder made by an earlier attempt that then failed also counts as existing, so trying
    // again brings up this question. Yes merges into the folder, and the copy still asks about
    // each file that is already there.
    if (fs::exists(folder, ec)) {
        if (ShowMessage(program_, kMsgFolderExists, MsgIcon::Warning, MsgButtons::YesNo, {},
                        MsgOwner::Current) != MsgAnswer::Yes) {
            return false;
        }
    } else {
        // Only the last level; a folder that cannot be made shows up when the copy fails.
        fs::create_directory(folder, ec);
    }

    // Checked before the index is used. With an empty model list even the default index 0 is out
    // of range and ends here.
    if (form.model < 0 || static_cast<size_t>(form.model) >= models_.size()) {
        // No model list: there is nothing to copy the project from.
        ReportCopyFailure(program_, program_.ProgramFolder() / kRobotModelListName,
                          std::make_error_code(std::errc::no_such_file_or_directory));
        return false;
    }
    const fs::path modelFolder =
        ModelFolderPath(program_, models_[static_cast<size_t>(form.model)]);
    if (CopyModelFiles(program_, modelFolder, folder) != CopyOutcome::Copied) return false;

    // Reached only after a complete copy, so a cancelled or failed one never gets a new project
    // file. The settings files are recorded under fixed names, whichever model was chosen.
    ProjectInfo info;
    info.robotName = form.robotName;
    info.projectFolder = folder;
    info.romSettingsFile = kRomSettingsName;
    info.modeVoiceTableFile = kModeVoiceTableName;
    info.referencePoseFile = kReferencePoseName;
    info.sliderSettingsFile = kSliderSettingsName;
    info.displaySettingsFile = kDisplaySettingsName;
    const fs::path projectFile = folder / FileNamed(form.robotName + u".rpj");
    if (!WriteProjectFile(projectFile, info)) {
        ShowMessage(program_, kMsgSaveFailed, MsgIcon::Error, MsgButtons::Ok,
                    {std::u16string_view(PathToText(projectFile))}, MsgOwner::Current);
        return false;
    }

    // The question appears only if the box was ticked. Cancelling it skips the board write but
    // still leads to the new instance.
    if (form.initialiseBoard &&
        ShowMessage(program_, kMsgInitialiseBoard, MsgIcon::Warning, MsgButtons::OkCancel, {},
                    MsgOwner::Current) == MsgAnswer::Ok) {
        // A new project's name is written to the board whatever the board is called now.
        RunBoardInitialisation(
            program_, runRomWrite,
            BoardInitialisationRequest(folder / FileNamed(kRomSettingsName), form.robotName));
    }
    // The new project opens whatever became of the board initialisation.
    LaunchInstance(program_, projectFile);
    // Set on success alone; a later Create that fails leaves the previous path here, so callers
    // should go by the return value first.
    createdProject_ = projectFile;
    return true;
}

}  // namespace pelvano
