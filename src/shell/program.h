// The program context: one object owns every program-wide record of a run. main() builds
// one; every test builds its own. Operations take it explicitly; an operation of a lower
// floor takes that floor's part of it (BaseContext, EditingContext, FilesContext,
// BoardContext), so it sees only the records of its floor and the floors below.
#pragma once

#include <filesystem>
#include <memory>

#include "base/project_info.h"
#include "board/board_context.h"
#include "shell/dialog_memory.h"

namespace pelvano {

class Program : public BoardContext {
public:
    // `programFolder` holds the program's own data (defrobots.dat, temp/, skins, language
    // libraries); `resources` defaults to the built-in Japanese table.
    Program(Host& host, std::filesystem::path programFolder,
            std::unique_ptr<ResourceModule> resources = nullptr);
    ~Program() override;

    RecentProjectList recentProjects;
    StartupState startup;
    // Where the program's dialogs were last closed during the run.
    DialogMemory dialogs;
};

}  // namespace pelvano
