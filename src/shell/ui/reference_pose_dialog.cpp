/*
 * Lets the user edit the list of reference poses through a dialog whose widgets hold no pose data.
 * The button slots gather what the editor needs (the typed name, the focused row or the selected
 * rows) and leave the decision to ReferencePoseEditor. After entries are registered or deleted,
 * the names are read back from the editor, so a list row and an editor position are the same
 * number. That match holds only while Refill follows each change to the entries. Apply leaves the
 * dialog open, and its screen position is stored when it ends.
 */
#include "shell/ui/reference_pose_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/message_ids.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/ui/remembered_position.h"

namespace pelvano {

namespace {

constexpr ScreenPoint kFirstPosition{160, 120};
constexpr int kListWidth = 180;
constexpr int kListRows = 12;

}  // namespace

ReferencePoseDialog::ReferencePoseDialog(Program& program, QWidget* parent)
    : QDialog(parent),
      program_(program),
      editor_(program.referencePoses),
      owner_(program.host(), this) {
    setObjectName(QStringLiteral("referencePosesDialog"));
    setWindowTitle(UiText(program_, "dlg.135.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // text() returns a copy, so stripping the mnemonic mark for the accessible name leaves the
    // visible caption and its shortcut alone.
    const auto button = [this](std::string_view key, const char* name) {
        QPushButton* b = DialogButton(program_, key, name, this);
        b->setAccessibleName(b->text().remove(QLatin1Char('&')));
        return b;
    };

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("referencePoseList"));
    const QString listTitle = ToQString(program_.ResString(kMsgListTitle));
    list_->setAccessibleName(listTitle);
    // Delete takes several selected rows, while Register and Replace use the single current row.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    list_->setMinimumWidth(kListWidth);
    // Twelve text lines plus the frame above and below: 16-pixel lines and a 1-pixel frame give 16
    // * 12 + 2 = 194.
    list_->setMinimumHeight(list_->fontMetrics().height() * kListRows + 2 * list_->frameWidth());
    auto* listLabel = new QLabel(listTitle, this);
    listLabel->setBuddy(list_);
    QPushButton* remove = button("dlg.135.ctl.1620", "deleteButton");
    QPushButton* replace = button("dlg.135.ctl.1189", "replaceButton");

    auto* newBox = new QGroupBox(UiText(program_, "dlg.135.group.new"), this);
    newBox->setObjectName(QStringLiteral("newPoseGroup"));
    name_ = new QLineEdit(newBox);
    name_->setObjectName(QStringLiteral("poseNameEdit"));
    name_->setAccessibleName(UiText(program_, "dlg.135.group.new"));
    name_->setMaxLength(static_cast<int>(kReferencePoseNameMax));
    auto* nameLabel = new QLabel(UiText(program_, "dlg.135.label.1613"), newBox);
    nameLabel->setBuddy(name_);
    QPushButton* add = button("dlg.135.ctl.1619", "registerButton");
    auto* newRow = new QHBoxLayout(newBox);
    newRow->addWidget(nameLabel);
    newRow->addWidget(name_, 1);
    newRow->addWidget(add);

    QPushButton* apply = button("dlg.135.ctl.1", "applyButton");
    // Enter in the name field presses this button, not the register button.
    apply->setDefault(true);
    QPushButton* close = button("dlg.135.ctl.2", "closeButton");
    auto* buttons = new QDialogButtonBox(this);
    // The box only arranges the buttons. Its own signals are not connected, so closing depends on
    // the clicked connection below.
    buttons->addButton(apply, QDialogButtonBox::ApplyRole);
    buttons->addButton(close, QDialogButtonBox::RejectRole);

    auto* side = new QVBoxLayout;
    side->addWidget(remove);
    side->addWidget(replace);
    side->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(listLabel, 0, 0);
    grid->addWidget(list_, 1, 0);
    grid->addLayout(side, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(newBox);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(list_, remove);
    setTabOrder(remove, replace);
    setTabOrder(replace, name_);
    setTabOrder(name_, add);
    setTabOrder(add, apply);
    setTabOrder(apply, close);

    connect(add, &QPushButton::clicked, this, &ReferencePoseDialog::Register);
    connect(replace, &QPushButton::clicked, this, &ReferencePoseDialog::Replace);
    connect(remove, &QPushButton::clicked, this, &ReferencePoseDialog::Delete);
    connect(apply, &QPushButton::clicked, this, &ReferencePoseDialog::Apply);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    Refill();
    // Typing a name and registering is the usual start; the list is one Shift+Tab away.
    name_->setFocus(Qt::OtherFocusReason);
    PlaceDialog(program_, *this, kDlgReferencePoses, kFirstPosition);
}

void ReferencePoseDialog::Refill() {
    list_->clear();
    for (const std::u16string& name : editor_.Names()) list_->addItem(ToQString(name));
    // A refilled list has no item with the focus: the next pose registered goes to the end.
    list_->setCurrentRow(-1, QItemSelectionModel::Clear);
}

// The current row can differ from the selected rows. Qt's -1 for no current row becomes an empty
// optional, so no negative index reaches the editor.
std::optional<int> ReferencePoseDialog::FocusedItem() const {
    const int row = list_->currentRow();
    if (row < 0) return std::nullopt;
    return row;
}

// The focused row is read first because Refill clears it. When the editor refuses, the list keeps
// its selection and scroll position.
void ReferencePoseDialog::Register() {
    const std::optional<int> at = FocusedItem();
    if (!editor_.Register(program_, FromQString(name_->text()), at)) return;
    Refill();
    // Focus on row 2 scrolls to row 2; with no focus and five names after the refill, the new one
    // is row 4.
    const int added = at ? *at : list_->count() - 1;
    if (QListWidgetItem* item = list_->item(added)) list_->scrollToItem(item);
}

// The list is not refilled, so the focused row stays current after a replacement.
void ReferencePoseDialog::Replace() { editor_.Replace(program_, FocusedItem()); }

// Works on the selected rows and ignores the focused one. An empty selection returns before Refill
// could clear the focus.
void ReferencePoseDialog::Delete() {
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    if (rows.empty()) return;
    editor_.Delete(std::move(rows));
    Refill();
}

void ReferencePoseDialog::Apply() { editor_.Apply(program_); }

// accept, reject and the window's own close button all arrive here, so the position is stored
// whichever way the dialog ends.
void ReferencePoseDialog::done(int result) {
    RememberDialogPosition(program_, *this, kDlgReferencePoses);
    QDialog::done(result);
}

int RunReferencePoseDialog(Program& program, QWidget* owner) {
    ReferencePoseDialog dialog(program, owner);
    dialog.exec();
    return 0;
}

}  // namespace pelvano
