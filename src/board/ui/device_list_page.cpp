/*
 * Shows the expansion devices of the working settings as a table and lets the user add, change,
 * delete and reorder them. Each action changes the working settings first and then calls Rebuild,
 * which reads the whole list again, so the table holds no state of its own beyond the selection.
 * Adding and changing go through a modal entry dialog that picks the type and opens the detail
 * dialog; its signal refreshes the table while both are still open.
 */
#include "board/ui/device_list_page.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/message_ids.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/owner_window.h"
#include "base/ui/qt_text.h"
#include "board/ui/device_detail_dialog.h"
#include "board/ui/settings_controls.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// The last column stretches over the remaining width, so its figure here does not fix its size.
constexpr int kColumnWidths[] = {100, 100, 120};

}  // namespace

// The page keeps a reference to the working settings, which must therefore outlive it.
DeviceListPage::DeviceListPage(Program& program, RomSettings& working, QWidget* parent)
    : QWidget(parent), program_(program), working_(working) {
    setObjectName(QStringLiteral("expansionDevicePage"));
    list_ = new QTableWidget(0, 3, this);
    list_->setObjectName(QStringLiteral("deviceList"));
    list_->setAccessibleName(ToQString(program_.ResString(kMsgTabDevices)));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing in place is off, so a double click opens the entry dialog connected below instead of
    // a cell editor.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->verticalHeader()->hide();
    list_->setHorizontalHeaderLabels({ToQString(program_.ResString(kMsgColumnType)),
                                      ToQString(program_.ResString(kMsgColumnBus)),
                                      ToQString(program_.ResString(kMsgColumnStatus))});
    list_->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < 3; ++c) list_->setColumnWidth(c, kColumnWidths[c]);
    list_->setMinimumSize(360, 220);

    QPushButton* add = DialogButton(program_, "dlg.137.ctl.1298", "addDeviceButton", this);
    QPushButton* change = DialogButton(program_, "dlg.137.ctl.1300", "changeDeviceButton", this);
    QPushButton* remove = DialogButton(program_, "dlg.137.ctl.1299", "deleteDeviceButton", this);
    QPushButton* up = DialogButton(program_, "dlg.137.ctl.1663", "moveDeviceUpButton", this);
    QPushButton* down = DialogButton(program_, "dlg.137.ctl.1190", "moveDeviceDownButton", this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, change, remove, up, down}) buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &DeviceListPage::Add);
    connect(change, &QPushButton::clicked, this, &DeviceListPage::Change);
    connect(remove, &QPushButton::clicked, this, &DeviceListPage::Delete);
    connect(up, &QPushButton::clicked, this, &DeviceListPage::MoveUp);
    connect(down, &QPushButton::clicked, this, &DeviceListPage::MoveDown);
    connect(list_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { EditEntry(row); });
    Rebuild(0);
}

// Refills the table and selects the given row; a negative row means the present selection. That is
// read before the row count changes, because removing rows can drop it. A row beyond the end
// clears the selection.
void DeviceListPage::Rebuild(int row) {
    if (row < 0) row = SelectedRow();
    const std::vector<DeviceListRow> rows = DeviceListRows(program_, working_);
    list_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // In the order of the column headings set in the constructor.
        const std::u16string* texts[] = {&rows[r].type, &rows[r].busAddress,
                                         &rows[r].statusVariable};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(ToQString(*texts[c]));
            item->setToolTip(item->text());  // the narrow columns may cut the type's name
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // rebuilds do not pile up items.
            list_->setItem(r, c, item);
        }
    }
    if (row >= 0 && row < list_->rowCount()) {
        list_->selectRow(row);
    } else {
        list_->clearSelection();
    }
}

// Gives -1 without a selection. Whole-row, single selection means all selected items lie in one
// row, so the first is enough. The row also serves as the device index.
int DeviceListPage::SelectedRow() const {
    const QList<QTableWidgetItem*> items = list_->selectedItems();
    return items.isEmpty() ? -1 : items.front()->row();
}

// Rebuilds after the dialog whatever its result, since Apply may have changed the entry before a
// cancel. The signal handler does the same while the dialog is still open.
void DeviceListPage::EditEntry(int index) {
    DeviceEntryDialog dialog(program_, working_, index, this);
    connect(&dialog, &DeviceEntryDialog::entryApplied, this, [this, index] { Rebuild(index); });
    dialog.exec();
    Rebuild(index);
}

// The entry is created before the dialog opens, because the dialog's editor works on an existing
// index. Without an index nothing happens.
void DeviceListPage::Add() {
    const std::optional<int> index = AddDevice(working_);
    if (!index) return;
    EditEntry(*index);
}

void DeviceListPage::Change() {
    const int row = SelectedRow();
    if (row >= 0) EditEntry(row);
}

void DeviceListPage::Delete() {
    const int row = SelectedRow();
    if (row < 0) return;
    DeleteDevice(working_, row);
    // Selects the entry that moved up into the gap, or the new last one: deleting row 2 of three
    // leaves a count of 2 and selects min(2, 1) = 1. With none left the row is -1, and Rebuild
    // ends up clearing the selection.
    Rebuild(std::min(row, PresentDeviceCount(working_) - 1));
}

void DeviceListPage::MoveUp() {
    const int row = SelectedRow();
    // The row the move gives back is the one selected afterwards.
    if (row >= 0) Rebuild(MoveDeviceUp(working_, row));
}

void DeviceListPage::MoveDown() {
    const int row = SelectedRow();
    if (row >= 0) Rebuild(MoveDeviceDown(working_, row));
}

// --- dialog 147 ---

DeviceEntryDialog::DeviceEntryDialog(Program& program, RomSettings& working, int index,
                                     QWidget* parent)
    : QDialog(parent),
      program_(program),
      working_(working),
      editor_(program, working, index),
      owner_(program.host(), this) {
    setObjectName(QStringLiteral("deviceEntryDialog"));
    setWindowTitle(UiText(program_, "dlg.147.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const QString typeText = UiText(program_, "dlg.147.label.1621");
    type_ = SettingsCombo(this, "deviceTypeCombo", typeText);
    for (const std::u16string& item : DeviceTypeItems(program_)) type_->addItem(ToQString(item));
    // Set before the signal is connected, so showing the stored type does not count as a change by
    // the user.
    type_->setCurrentIndex(editor_.typeIndex());
    QPushButton* details = DialogButton(program_, "dlg.147.ctl.1189", "deviceDetailsButton", this);
    ok_ = DialogButton(program_, "dlg.147.ctl.1", "okButton", this);
    // OK stays disabled until OpenDetails has run and taken the state from the editor.
    ok_->setEnabled(false);
    QPushButton* cancel = DialogButton(program_, "dlg.147.ctl.2", "cancelButton", this);

    auto* row = new QHBoxLayout;
    row->addWidget(BuddyLabel(this, typeText, type_));
    row->addWidget(type_, 1);
    auto* buttons = new QDialogButtonBox(this);
    // The roles only give the buttons their platform order; the click handlers below do the work.
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(details, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(type_, &QComboBox::currentIndexChanged, this,
            [this](int item) { editor_.SetTypeIndex(item); });
    connect(details, &QPushButton::clicked, this, &DeviceEntryDialog::OpenDetails);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The editor can refuse, and then the dialog stays open.
        if (editor_.Ok()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    move(program_.settingsDialog.devicePosition.x, program_.settingsDialog.devicePosition.y);
}

// Hands this dialog's own editor to the detail dialog, so both work on the same entry. It does
// nothing when the chosen type has no details.
void DeviceEntryDialog::OpenDetails() {
    const std::optional<uint16_t> type = editor_.DetailType();
    if (!type) return;
    const bool ok = RunDeviceDetailDialog(program_, working_, editor_.index(), *type, &editor_,
                                          this, [this] { emit entryApplied(); });
    // The editor must learn the outcome before okEnabled is asked. After a detail dialog ended
    // with OK, Enter then triggers this dialog's OK.
    editor_.DetailEnded(ok);
    ok_->setEnabled(editor_.okEnabled());
    if (ok) ok_->setDefault(true);
}

// Escape and the close button also arrive here as a rejection, so the editor's Cancel runs for
// every way out except OK.
void DeviceEntryDialog::done(int result) {
    if (result != QDialog::Accepted) editor_.Cancel();
    program_.settingsDialog.devicePosition = {pos().x(), pos().y()};
    QDialog::done(result);
}

}  // namespace pelvano
