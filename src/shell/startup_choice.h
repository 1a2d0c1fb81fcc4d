// The rules of dialog 155 "ロボットプロジェクトの起動選択": create a new project (the caller then
// runs dialog 150) or open an existing one from the recent projects or a file dialog,
// optionally initialising the board with that project's settings first. The Qt dialog only
// shows the state and forwards the user's actions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/new_project.h"

namespace pelvano {

class Program;

// RunStartupChoiceDialog's result: 1 when the user chose to create a project.
inline constexpr int kChoiceCreateProject = 1;
inline constexpr int kChoiceNone = 0;

class StartupChoiceRules {
public:
    // Opening: the recent projects fill the list; the entry named like the suggested robot
    // name (the board's name after a name mismatch) is selected with "open an existing
    // project", otherwise "create a new project" is chosen.
    explicit StartupChoiceRules(Program& program);

    // Items of list 1571: the robot names of the recent projects, in order.
    std::vector<std::u16string> RecentItems() const;

    // Radio 1295 (true) or 1296 (false). The path field, browse button, list and check box
    // are enabled only while opening an existing project.
    bool openExisting() const { return openExisting_; }
    void SetOpenExisting(bool openExisting) { openExisting_ = openExisting; }
    bool existingControlsEnabled() const { return openExisting_; }

    // The selected list entry, -1 for none; selecting one puts its path into the path field.
    int selected() const { return selected_; }
    void SelectRecent(int index);

    // The read-only path field.
    const std::u16string& path() const { return path_; }

    // Browse (1189): the project file dialog, into the path field.
    void Browse();

    // Check box 1162.
    bool initialiseBoard = false;

    // OK: kChoiceCreateProject or kChoiceNone when the dialog closes with that result,
    // nothing when it stays open (no path, or an unreadable project to initialise the board
    // with). Opening a project starts a new instance on it.
    std::optional<int> Ok(const RomWriteRunner& runRomWrite = {});

private:
    Program& program_;
    bool openExisting_ = false;
    int selected_ = -1;
    std::u16string path_;
};

}  // namespace pelvano
