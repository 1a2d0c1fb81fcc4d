// The Qt host with every question answered from a script: message boxes and file dialogs go
// to a ScriptedHost (which records them) and no process is started, while titles, menus,
// redraws and the playback lock reach the real main window.
#pragma once

#include "shell/ui/qt_host.h"
#include "support/scripted_host.h"

namespace pelvano::test {

class ScriptedQtHost : public QtHost {
public:
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override {
        return script.ShowMessageBox(id, text, icon, buttons, owner);
    }
    std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& r) override {
        return script.ChooseOpenFile(r);
    }
    std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& r) override {
        return script.ChooseSaveFile(r);
    }
    bool StartInstance(const std::filesystem::path& program,
                       const std::vector<std::u16string>& arguments) override {
        return script.StartInstance(program, arguments);
    }

    ScriptedHost script;
};

}  // namespace pelvano::test
