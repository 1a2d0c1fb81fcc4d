// The rules of dialog 150 "プロジェクトの新規作成": the robot models it offers, what browsing
// puts into the folder field, the checks of "作成" with their messages, copying the model's
// settings files into the project folder, the new project file, the board initialisation and
// the new instance on the project. The Qt dialog only shows the fields and calls these.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/message_ids.h"
#include "base/robot_models.h"
#include "files/rom_write_request.h"

namespace pelvano {

class Program;

// Runs a ROM write behind the progress dialog 148 and waits for it; true when it completed.
// Empty: the board ROM writer (RunRomWrite).
using RomWriteRunner = std::function<bool(const RomWriteRequest&)>;

// Runs `request` with `runner`, or with the board ROM writer when `runner` is empty.
bool RunBoardInitialisation(Program& program, const RomWriteRunner& runner,
                            const RomWriteRequest& request);

// The folder name browsing proposes when the robot-name field is empty.
inline constexpr char16_t kNewRobotFolderName[] = u"Newrobot";
// Browsing appends at most this much of the robot name to the chosen folder.
inline constexpr size_t kBrowseNameLength = 14;

// What the dialog's fields hold when "作成" is pressed.
struct NewProjectForm {
    std::u16string robotName;
    int model = 0;          // index into the model list
    std::u16string folder;  // the project folder as typed or browsed
    bool initialiseBoard = false;
};

// The message of the first failed check of the name and folder fields (kMsgNameTooLong,
// kMsgNameEmpty, kMsgBadCharacters, kMsgNoFolder), or kMsgNone when both pass.
MessageId CheckNewProjectFields(std::u16string_view robotName, std::u16string_view folder);

// The folder-field text after browsing to `chosen`: the folder, a separator, and the first 14
// characters of the robot name, or "Newrobot" when the name is empty.
std::u16string BrowsedProjectFolder(const std::filesystem::path& chosen,
                                    std::u16string_view robotName);

// How copying the model's files into the project folder ended.
enum class CopyOutcome { Copied, Cancelled, Failed };

// Copies every file of `modelFolder` into `projectFolder`, except the model's own project
// file (*.rpj): the new project gets one of its own. A file that is already there is
// overwritten only when the user answers Yes to message 905 (No keeps it, Cancel stops the
// copy). A file that cannot be copied gives message 904 and stops the copy.
CopyOutcome CopyModelFiles(Program& program, const std::filesystem::path& modelFolder,
                           const std::filesystem::path& projectFolder);

class NewProjectDialogRules {
public:
    // Opening the dialog: reads the robot-model list; the name field starts with the
    // suggested robot name (the board's name after a name mismatch, else empty).
    explicit NewProjectDialogRules(Program& program);

    const RobotModelList& models() const { return models_; }
    // The items of model list 1571: the first model as message 232, the others by name.
    std::vector<std::u16string> ModelItems() const;
    const std::u16string& initialRobotName() const { return initialRobotName_; }

    // Browse (1189): the folder chooser titled message 233. The new folder-field text, or
    // nothing when the user cancelled.
    std::optional<std::u16string> Browse(std::u16string_view robotName,
                                         std::u16string_view currentFolder);

    // Create (1190): the checks, the folder question, the copy, the project file, the board
    // initialisation through `runRomWrite` and the new instance. True when the dialog closes;
    // false when it stays open (a failed check or a cancelled or failed copy).
    bool Create(const NewProjectForm& form, const RomWriteRunner& runRomWrite = {});

    // The project file the last successful Create wrote.
    const std::filesystem::path& createdProject() const { return createdProject_; }

private:
    Program& program_;
    std::u16string initialRobotName_;
    RobotModelList models_;
    std::filesystem::path createdProject_;
};

}  // namespace pelvano
