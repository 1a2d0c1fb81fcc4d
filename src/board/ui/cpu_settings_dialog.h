// Dialog 139 "CPUの設定": a tab control with the basic settings (page 140), one servo output
// at a time (page 130) and the expansion devices (page 137). It edits a working copy of the
// board settings; "適用" puts it into the program's settings and the board's RAM.
#pragma once

#include <QDialog>
#include <memory>

#include "base/ui/owner_window.h"
#include "board/cpu_settings_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace pelvano {

class Program;

class DeviceListPage;

class CpuSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CpuSettingsDialog(Program& program, QWidget* parent);
    ~CpuSettingsDialog() override;

    CpuSettingsEditor& editor() { return editor_; }
    QTabWidget* tabs() const { return tabs_; }
    DeviceListPage* devicePage() const { return devicePage_; }

    // "適用" as the button runs it.
    void Apply();

    void done(int result) override;

private:
    QWidget* BuildBasicPage();
    QWidget* BuildServoPage();
    void FillBasicPage();
    void FillServoCombo();
    void FillServoPage();
    void ShowFormulas();
    BasicPageForm BasicFormShown() const;
    ServoPageForm ServoFormShown() const;
    void ServoChosen(int index);
    void ShowError(const SettingsFieldError& error);

    Program& program_;
    CpuSettingsEditor editor_;
    OwnerWindowScope owner_;
    QTabWidget* tabs_ = nullptr;
    DeviceListPage* devicePage_ = nullptr;
    // page 140
    QLineEdit* masterClock_ = nullptr;
    QLineEdit* batteryAlarm_ = nullptr;
    QLineEdit* batteryShutdown_ = nullptr;
    QSpinBox* bootTimer_ = nullptr;
    QSpinBox* axis_ = nullptr;
    QComboBox* interpolation_ = nullptr;
    QCheckBox* voiceOutput_ = nullptr;
    QSpinBox* voiceVariable_ = nullptr;
    QCheckBox* amplifier_ = nullptr;
    QSpinBox* amplifierGain_ = nullptr;
    QLabel* robotName_ = nullptr;
    QLabel* firmwareVersion_ = nullptr;
    QLabel* firmwareBuild_ = nullptr;
    QLabel* firmwareWarning_ = nullptr;
    // page 130
    QComboBox* servo_ = nullptr;
    QLineEdit* servoName_ = nullptr;
    QSpinBox* v0_ = nullptr;
    QSpinBox* v1_ = nullptr;
    QSpinBox* v2_ = nullptr;
    QSpinBox* powerOnDelay_ = nullptr;
    QLineEdit* base_ = nullptr;
    QLineEdit* pwmCoefficient_ = nullptr;
    QLineEdit* xCoefficient_ = nullptr;
    QLineEdit* lowerLimit_ = nullptr;
    QLineEdit* upperLimit_ = nullptr;
    QLabel* pwmFormula_ = nullptr;
    QLabel* xFormula_ = nullptr;
    bool filling_ = false;  // the pages are being filled: their change signals are not edits
};

// Runs the dialog modally over `owner`; gives 1.
int RunCpuSettingsDialog(Program& program, QWidget* owner);

}  // namespace pelvano
