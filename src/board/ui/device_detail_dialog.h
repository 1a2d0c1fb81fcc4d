// The detail dialogs of the expansion devices: 145 KB-QD510 and 158 KB-QD580 (eight analog
// channels), 146 KB-QD540 (LED driver) and 159 KB-QD570 (digital input/output). They share
// the status variable, the bus address, the connection state and OK / キャンセル / 適用, and
// show live values read from the board every 200 ms without ever waiting for the link.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "base/ui/owner_window.h"
#include "board/device_editor.h"
#include "board/live_variables.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace pelvano {

class Program;

class DeviceDetailDialog : public QDialog {
    Q_OBJECT
public:
    DeviceDetailDialog(Program& program, RomSettings& working, int index, uint16_t type,
                       DeviceEntryEditor* entry, QWidget* parent);
    ~DeviceDetailDialog() override;

    DeviceDetailEditor& editor() { return editor_; }
    // One refresh of the live texts (the timer's work).
    void RefreshLive();
    LiveVariableReader& reader() { return *reader_; }

    // Runs after "適用" put the entry on the board.
    std::function<void()> onApplied;

    void done(int result) override;

protected:
    // The type's controls go into `body`; Fill shows the editor's form; Commit stores the
    // controls (false when a check failed and its field was selected).
    virtual void Fill() = 0;
    virtual bool Commit() = 0;
    virtual void ShowLive(const LiveReading& reading) = 0;

    void BuildCommon(QVBoxLayout* layout);
    DeviceCommonForm CommonShown() const;
    void FillCommon(const DeviceCommonForm& form);
    // Selects the field a failed check names; false when it is the bus address.
    bool SelectCommonError(const DeviceFieldError& error);
    void Applied();

    Program& program_;
    DeviceDetailEditor editor_;
    OwnerWindowScope owner_;
    QSpinBox* statusVariable_ = nullptr;
    QComboBox* bus_ = nullptr;
    QLabel* connection_ = nullptr;

private:
    void Apply();

    std::unique_ptr<LiveVariableReader> reader_;
    QTimer timer_;
};

// Runs the detail dialog of `type` for entry `index`; true when it ended with OK.
bool RunDeviceDetailDialog(Program& program, RomSettings& working, int index, uint16_t type,
                           DeviceEntryEditor* entry, QWidget* parent,
                           std::function<void()> onApplied);

// The dialog object of `type` (tests and screenshots open it themselves); none for a type
// the program has no dialog for.
std::unique_ptr<DeviceDetailDialog> MakeDeviceDetailDialog(Program& program, RomSettings& working,
                                                           int index, uint16_t type,
                                                           DeviceEntryEditor* entry,
                                                           QWidget* parent);

}  // namespace pelvano
