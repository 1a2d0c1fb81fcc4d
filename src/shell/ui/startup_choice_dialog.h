// Dialog 155 "ロボットプロジェクトの起動選択": create a new project (1296) or open an existing
// one (1295) by its path (1613, read-only) with "参照" (1189) or from the recent projects
// (1571), optionally initialising the board with its settings (1162); OK (1), Cancel (2).
// The rules are the core's; the dialog shows their state.
#pragma once

#include <QDialog>

#include "shell/startup_choice.h"
#include "shell/ui/qt_host.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace pelvano {

class Program;

class StartupChoiceDialog : public QDialog {
    Q_OBJECT
public:
    StartupChoiceDialog(Program& program, QWidget* parent);

    // Where the board initialisation's ROM write goes; the board ROM writer when not set.
    void SetRomWriteRunner(RomWriteRunner runner) { runner_ = std::move(runner); }

private:
    void ShowRules();
    void Ok();

    StartupChoiceRules rules_;
    OwnerWindowScope owner_;
    RomWriteRunner runner_;
    QRadioButton* create_ = nullptr;
    QRadioButton* open_ = nullptr;
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QListWidget* recent_ = nullptr;
    QCheckBox* initialise_ = nullptr;
};

// Shows dialog 155 modally over `owner`: kChoiceCreateProject (1) when the user chose to
// create a project and confirmed, else kChoiceNone (0). The caller then runs dialog 150.
int RunStartupChoiceDialog(Program& program, QWidget* owner);

}  // namespace pelvano
