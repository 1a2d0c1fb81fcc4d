// Dialog 113 "オートデモの設定": the motion list with its loop counts, the start-up motion, the
// memo and the file the script is kept in. The rules are the AutoDemoEditor's; the dialog
// shows them and forwards its controls.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>

#include "base/ui/owner_window.h"
#include "files/auto_demo_editor.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace pelvano {

class Program;

class AutoDemoDialog : public QDialog {
    Q_OBJECT
public:
    // With a path the dialog starts by reading that script.
    AutoDemoDialog(Program& program, QWidget* parent, std::u16string_view path);

    AutoDemoEditor& editor() { return editor_; }
    QTreeWidget* motionList() const { return list_; }

public slots:
    // "閉じる", Escape and the close box run the close sequence.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* Button(const char* key, const char* name, bool (AutoDemoEditor::*act)());
    void Act(bool (AutoDemoEditor::*act)());
    void Show();

    Program& program_;
    OwnerWindowScope owner_;
    AutoDemoEditor editor_;
    QTreeWidget* list_ = nullptr;
    QLabel* startup_ = nullptr;
    QLineEdit* memo_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    bool finished_ = false;
};

// Runs dialog 113 modally: the script's path when the dialog was started with one or wrote a
// file, else empty.
std::u16string RunAutoDemoDialog(Program& program, QWidget* owner, std::u16string_view path);

}  // namespace pelvano
