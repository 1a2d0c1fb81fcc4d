// Page 137 "拡張機器" of the CPU settings dialog: the device list with its buttons, and the
// add/change dialog (147) that opens the detail dialogs.
#pragma once

#include <QDialog>
#include <QWidget>

#include "base/rom_settings.h"
#include "base/ui/owner_window.h"
#include "board/device_editor.h"

class QComboBox;
class QPushButton;
class QTableWidget;

namespace pelvano {

class Program;

class DeviceListPage : public QWidget {
    Q_OBJECT
public:
    DeviceListPage(Program& program, RomSettings& working, QWidget* parent);

    QTableWidget* list() const { return list_; }
    // Fills the list from the working copy and selects `row` (when it exists).
    void Rebuild(int row = -1);

    // The buttons' work.
    void Add();
    void Change();
    void Delete();
    void MoveUp();
    void MoveDown();

private:
    int SelectedRow() const;
    void EditEntry(int index);

    Program& program_;
    RomSettings& working_;
    QTableWidget* list_ = nullptr;
};

// Dialog 147 "拡張機器の追加/変更" for one entry of the working copy.
class DeviceEntryDialog : public QDialog {
    Q_OBJECT
public:
    DeviceEntryDialog(Program& program, RomSettings& working, int index, QWidget* parent);

    DeviceEntryEditor& editor() { return editor_; }
    void OpenDetails();
    void done(int result) override;

signals:
    // A detail dialog applied the entry to the board: the list shows it.
    void entryApplied();

private:
    Program& program_;
    RomSettings& working_;
    DeviceEntryEditor editor_;
    OwnerWindowScope owner_;
    QComboBox* type_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace pelvano
