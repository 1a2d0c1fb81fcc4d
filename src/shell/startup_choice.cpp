/*
 * Keeps the state behind the start-up choice and carries it out on OK. A path reaches path_ either
 * from a recent entry, at construction or when one is selected, or from the file dialog; Ok then
 * goes by openExisting_, initialiseBoard and path_, not by the selected list index. An empty
 * optional from Ok means the dialog stays open, a value closes it.
 */
#include "shell/startup_choice.h"

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "files/rom_write_request.h"
#include "shell/program.h"
#include "shell/recent_projects.h"
#include "shell/startup.h"

namespace pelvano {

namespace fs = std::filesystem;

namespace {


}  // namespace

StartupChoiceRules::StartupChoiceRules(Program& program) : program_(program) {
    const std::u16string& suggestedRobotName = program_.startup.suggestedRobotName;
    if (suggestedRobotName.empty()) return;
    const RecentProjectList& recent = program_.recentProjects;
    // The scan ends at the first entry not in use, as RecentItems does, so index i here is the
    // same row as in the list. The first match wins.
    for (size_t i = 0; i < recent.size() && recent[i].inUse; ++i) {
        if (recent[i].robotName == suggestedRobotName) {
            openExisting_ = true;
            SelectRecent(static_cast<int>(i));
            break;
        }
    }
}

std::vector<std::u16string> StartupChoiceRules::RecentItems() const {
    std::vector<std::u16string> items;
    for (const RecentProject& entry : program_.recentProjects) {
        if (!entry.inUse) break;
        items.push_back(entry.robotName);
    }
    return items;
}

void StartupChoiceRules::SelectRecent(int index) {
    const RecentProjectList& recent = program_.recentProjects;
    // A bad or unused index leaves the former selection and path as they were.
    if (index < 0 || static_cast<size_t>(index) >= recent.size() ||
        !recent[static_cast<size_t>(index)].inUse) {
        return;
    }
    selected_ = index;
    path_ = PathToText(ResolveRecentPath(program_, recent[static_cast<size_t>(index)].path));
}

void StartupChoiceRules::Browse() {
    // Passing true makes the call only return the file; the new instance is started later, by Ok.
    if (std::optional<fs::path> chosen = OpenProjectCommand(program_, true)) {
        path_ = PathToText(*chosen);
    }
}

std::optional<int> StartupChoiceRules::Ok(const RomWriteRunner& runRomWrite) {
    if (!openExisting_) return kChoiceCreateProject;
    if (path_.empty()) {
        ShowMessage(program_, kMsgNoPath, MsgIcon::Warning, MsgButtons::Ok, {}, MsgOwner::Current);
        return std::nullopt;
    }
    const fs::path projectFile = PathFromText(path_);
    if (initialiseBoard) {
        ProjectInfo chosen;
        // Read before the warning and the board write, so an unreadable file stops OK with the
        // board untouched and no instance started.
        if (!ReadProjectFile(projectFile, chosen)) {
            // Say why OK did nothing rather than leave the user guessing.
            ShowMessage(program_, kMsgProjectUnreadable, MsgIcon::Error, MsgButtons::Ok, {},
                        MsgOwner::Current);
            return std::nullopt;
        }
        ShowMessage(program_, kMsgInitialiseBoard, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
        // The board is written with the chosen project's name, whatever it is called now.
        RunBoardInitialisation(
            program_, runRomWrite,
            BoardInitialisationRequest(
                ResolveStoredPath(chosen.projectFolder, chosen.romSettingsFile), chosen.robotName));
    }
    LaunchInstance(program_, projectFile);
    return kChoiceNone;
}

}  // namespace pelvano
