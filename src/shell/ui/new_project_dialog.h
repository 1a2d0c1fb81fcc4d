// Dialog 150 "プロジェクトの新規作成": robot name (1613), model list (1571), project folder
// (1701) with "参照" (1189), "CPUボードを初期化する" (1162), "作成" (1190) and "ｷｬﾝｾﾙ" (2). The
// rules (checks, copy, project file, board initialisation, new instance) are the core's.
#pragma once

#include <QDialog>

#include "shell/new_project.h"
#include "shell/ui/qt_host.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace pelvano {

class Program;

class NewProjectDialog : public QDialog {
    Q_OBJECT
public:
    NewProjectDialog(Program& program, QWidget* parent);

    // Where the board initialisation's ROM write goes; the board ROM writer when not set.
    void SetRomWriteRunner(RomWriteRunner runner) { runner_ = std::move(runner); }
    // The project file "作成" wrote; empty until then.
    const std::filesystem::path& createdProject() const { return rules_.createdProject(); }

private:
    void Browse();
    void Create();

    Program& program_;
    NewProjectDialogRules rules_;
    OwnerWindowScope owner_;
    RomWriteRunner runner_;
    QLineEdit* name_ = nullptr;
    QComboBox* model_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QCheckBox* initialise_ = nullptr;
};

// Shows dialog 150 modally over `owner`: 1 when a project was created, else 0.
int RunNewProjectDialog(Program& program, QWidget* owner);

}  // namespace pelvano
