// The display settings dialog ("画面表示の設定") on three tabs: the toolbar buttons, the skin
// pictures with their preview, and the others page with the double-click option and the
// loading policy. The rules live in DisplaySettingsEditor; this shows and forwards.
// Controls: "displaySettingsTabs"; "toolbarButtonList", "showToolbarCheck",
// "statusWindowCheck"; "poseBackgroundCheck", "motionBackgroundCheck", "skinKindCombo",
// "skinPathLabel", "skinDescriptionLabel", "skinPreview", "skinSizeLabel", "changeSkinButton";
// "doubleClickCheck", "disabledSliderPolicyCombo"; "applyButton", "closeButton".
#pragma once

#include <QDialog>
#include <QPoint>

#include "shell/display_settings_editor.h"
#include "shell/ui/qt_host.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace pelvano {

class Program;
class SkinPreview;

// Where the dialog was and which tab it showed when it last closed in this run.
struct DisplaySettingsPlace {
    QPoint position{160, 120};
    int tab = 0;
};

class DisplaySettingsDialog : public QDialog {
    Q_OBJECT
public:
    DisplaySettingsDialog(Program& program, DisplaySettingsPlace& place, QWidget* parent);
    ~DisplaySettingsDialog() override;

    // The controls as a form, as Apply takes them.
    DisplaySettingsForm Form() const;

private:
    QWidget* BuildToolbarPage(const DisplaySettingsForm& form);
    QWidget* BuildSkinPage(const DisplaySettingsForm& form);
    QWidget* BuildOthersPage(const DisplaySettingsForm& form);
    void ShowKind(int kind);
    void ChangeSkin();
    void Apply();

    Program& program_;
    DisplaySettingsPlace& place_;
    OwnerWindowScope owner_;
    DisplaySettingsEditor editor_;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* toolbarList_ = nullptr;
    QCheckBox* showToolbar_ = nullptr;
    QCheckBox* statusWindow_ = nullptr;
    QCheckBox* poseBackground_ = nullptr;
    QCheckBox* motionBackground_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLabel* path_ = nullptr;
    QLabel* description_ = nullptr;
    SkinPreview* preview_ = nullptr;
    QLabel* size_ = nullptr;
    QCheckBox* doubleClick_ = nullptr;
    QComboBox* policy_ = nullptr;
};

// Shows the dialog modally over `owner`; always 0.
int RunDisplaySettingsDialog(Program& program, DisplaySettingsPlace& place, QWidget* owner);

}  // namespace pelvano
