// Dialog 128 "操作マップの設定": four maps of 27 controller rows, each with its motion and its
// accept and interrupt flags, the analog conditions with their detail dialogs, and the file
// the maps are kept in. The rules are the OperationMapEditor's; the dialog shows them and
// forwards its controls.
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "base/ui/owner_window.h"
#include "files/operation_map.h"
#include "files/operation_map_editor.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace pelvano {

class Program;

class OperationMapDialog : public QDialog {
    Q_OBJECT
public:
    OperationMapDialog(Program& program, QWidget* parent, std::u16string_view path);

    OperationMapEditor& editor() { return *editor_; }
    QTreeWidget* rowList() const { return list_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* Button(const char* key, const char* name, const std::function<void()>& act);
    void Act(const std::function<void()>& act);
    void Show();
    void OpenConditionDetail(int condition);

    Program& program_;
    OwnerWindowScope owner_;
    std::unique_ptr<OperationMapEditor> editor_;
    QComboBox* mapChooser_ = nullptr;
    QLineEdit* mapName_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QRadioButton* gamePad_ = nullptr;
    QRadioButton* padrix_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    // What the "このマップを使用する" box enables.
    std::vector<QWidget*> mapControls_;
    std::array<QComboBox*, kAnalogConditionCount> types_{};
    std::array<QSpinBox*, kAnalogConditionCount> variables_{};
    bool showing_ = false;
    bool finished_ = false;
};

// Runs dialog 128 modally: the map file's path when the dialog was started with one or wrote
// a file, else empty.
std::u16string RunOperationMapDialog(Program& program, QWidget* owner, std::u16string_view path);

}  // namespace pelvano
