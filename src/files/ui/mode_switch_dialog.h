// Dialog 149 "モードスイッチ/音声マップの設定・CPUへの書き込み": the ten mode switches with the
// script or map each starts, the 256 voices with their check boxes and the size line, and
// the write into the board ROM with its three overwrite modes. The rules are the
// ModeSwitchEditor's; this dialog shows them and forwards its controls.
#pragma once

#include <QDialog>
#include <memory>

#include "base/ui/owner_window.h"
#include "files/mode_switch_editor.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace pelvano {

class Program;

class ModeSwitchDialog : public QDialog {
    Q_OBJECT
public:
    ModeSwitchDialog(Program& program, QWidget* parent);
    ~ModeSwitchDialog() override;

    ModeSwitchEditor& editor() { return *editor_; }
    QTreeWidget* switchList() const { return switches_; }
    QTreeWidget* voiceList() const { return voices_; }
    QLabel* sizeLine() const { return sizeLine_; }

public slots:
    // "閉じる", Escape and the close box: the close rules decide.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* Button(const char* key, const char* name, void (ModeSwitchDialog::*act)());
    void ShowSwitches();
    void ShowVoices();
    void SwitchAction(bool (ModeSwitchEditor::*act)());
    void VoiceAction(bool (ModeSwitchEditor::*act)());
    void VoiceChecked(QTreeWidgetItem* item, int column);
    void Write();
    // What a write of everything would change on the board, read from the board.
    void Compare();
    void Finish();

    // Assign, delete, edit, new auto-demo, new map, up, down; then the voice buttons.
    void AssignScript() { SwitchAction(&ModeSwitchEditor::AssignScript); }
    void RemoveScripts() { SwitchAction(&ModeSwitchEditor::RemoveScripts); }
    void EditScript() { SwitchAction(&ModeSwitchEditor::EditScript); }
    void NewAutoDemo() { SwitchAction(&ModeSwitchEditor::NewAutoDemo); }
    void NewOperationMap() { SwitchAction(&ModeSwitchEditor::NewOperationMap); }
    void MoveSwitchesUp() { SwitchAction(&ModeSwitchEditor::MoveSwitchesUp); }
    void MoveSwitchesDown() { SwitchAction(&ModeSwitchEditor::MoveSwitchesDown); }
    void AssignVoice() { VoiceAction(&ModeSwitchEditor::AssignVoice); }
    void RemoveVoices() { VoiceAction(&ModeSwitchEditor::RemoveVoices); }
    void PreviewVoice() { VoiceAction(&ModeSwitchEditor::PreviewVoice); }
    void MoveVoicesUp() { VoiceAction(&ModeSwitchEditor::MoveVoicesUp); }
    void MoveVoicesDown() { VoiceAction(&ModeSwitchEditor::MoveVoicesDown); }

    Program& program_;
    OwnerWindowScope owner_;
    std::unique_ptr<ModeSwitchEditor> editor_;
    QTreeWidget* switches_ = nullptr;
    QTreeWidget* voices_ = nullptr;
    QLabel* sizeLine_ = nullptr;
    QRadioButton* switchesOnly_ = nullptr;
    QRadioButton* voicesOnly_ = nullptr;
    QRadioButton* all_ = nullptr;
    // Off while the lists are filled, so their check boxes do not count as the user's.
    bool reacting_ = false;
    bool finished_ = false;
};

// Runs dialog 149 modally over `owner`.
int RunModeSwitchDialog(Program& program, QWidget* owner);

}  // namespace pelvano
