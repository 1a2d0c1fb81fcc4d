// The scripted host of the editor tests, with the multi-selection open dialog scripted too,
// and a project in a temporary folder.
#pragma once

#include <deque>
#include <filesystem>
#include <vector>

#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano::test {

class EditorHost : public ScriptedHost {
public:
    std::vector<std::filesystem::path> ChooseOpenFiles(const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        if (multiChoices.empty()) return {};
        std::vector<std::filesystem::path> files = std::move(multiChoices.front());
        multiChoices.pop_front();
        return files;
    }
    std::deque<std::vector<std::filesystem::path>> multiChoices;
};

struct EditorProject {
    EditorProject() { program.project.projectFolder = dir.path(); }
    EditorHost host;
    TempDir dir;
    Program program{host, dir.path()};
};

}  // namespace pelvano::test
