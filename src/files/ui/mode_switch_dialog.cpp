/*
 * Shows the mode switch scripts and the voices of a ModeSwitchEditor in two lists and forwards the
 * user's actions to it. An action first copies the list's selection to the editor, then runs
 * there, and finally the rows and selection are shown again from the editor's state. Ticks in the
 * voice list go to the editor directly, with reacting_ keeping the dialog's own updates from being
 * taken for user input. Closing asks the editor first; once it agrees, finished_ is set and the
 * overwrite choice and position are stored in the program for the next opening.
 */
#include "files/ui/mode_switch_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/message_ids.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "board/rom_compare.h"
#include "board/rom_writer.h"
#include "files/ui/auto_demo_dialog.h"
#include "files/ui/editor_lists.h"
#include "files/ui/operation_map_dialog.h"
#include "shell/program.h"

namespace pelvano {

namespace {

QString Res(Program& program, MessageId id) { return ToQString(program.ResString(id)); }

}  // namespace

ModeSwitchDialog::ModeSwitchDialog(Program& program, QWidget* parent)
    : QDialog(parent), program_(program), owner_(program.host(), this) {
    setObjectName(QStringLiteral("modeSwitchDialog"));
    setWindowTitle(UiText(program, "dlg.149.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The editor reaches other dialogs only through these callbacks, which open them with this
    // dialog as owner. They capture this, so the editor must not outlive the dialog, which owns
    // it.
    ModeSwitchActions actions;
    actions.editAutoDemo = [this](std::u16string_view path) {
        return RunAutoDemoDialog(program_, this, path);
    };
    actions.editOperationMap = [this](std::u16string_view path) {
        return RunOperationMapDialog(program_, this, path);
    };
    // Only a result of 1 reaches the editor as true; any other result counts as not written.
    actions.runRomWrite = [this](const RomWriteRequest& request) {
        return RunRomWrite(program_, request) == 1;
    };
    // The voice check of opening reports over this dialog.
    editor_ = std::make_unique<ModeSwitchEditor>(program, std::move(actions),
                                                 program.editorDialogs.overwriteMode);

    // Mode switches.
    auto* switchGroup = new QGroupBox(UiText(program, "dlg.149.group.mode_switches"), this);
    switches_ = MakeEditorList(switchGroup, QStringLiteral("modeSwitchList"), switchGroup->title(),
                               {{Res(program, kMsgNumber), 40},
                                {Res(program, kMsgSwitchFile), 120},
                                {Res(program, kMsgContent), 80}});
    // The rows must exist before ShowSwitches() runs, since SetListRow() ignores a row that is not
    // there. Their number stays fixed from here on.
    SetListRowCount(switches_, kModeSwitchCount);
    // Ten rows and the header, all in view.
    switches_->setMinimumHeight(
        (kModeSwitchCount + 1) * (switches_->fontMetrics().lineSpacing() + 5) + 8);
    auto* switchButtons = new QVBoxLayout;
    // Button() makes each button a child of the dialog; it moves into the group box when this
    // column is added to the box's layout below.
    switchButtons->addWidget(
        Button("dlg.149.ctl.ms_assign", "assignScriptButton", &ModeSwitchDialog::AssignScript));
    switchButtons->addWidget(
        Button("dlg.149.ctl.ms_delete", "removeScriptButton", &ModeSwitchDialog::RemoveScripts));
    switchButtons->addWidget(
        Button("dlg.149.ctl.ms_edit", "editScriptButton", &ModeSwitchDialog::EditScript));
    switchButtons->addWidget(
        Button("dlg.149.ctl.ms_new_autodemo", "newAutoDemoButton", &ModeSwitchDialog::NewAutoDemo));
    switchButtons->addWidget(Button("dlg.149.ctl.ms_new_opmap", "newOperationMapButton",
                                    &ModeSwitchDialog::NewOperationMap));
    switchButtons->addWidget(
        Button("dlg.149.ctl.ms_up", "switchUpButton", &ModeSwitchDialog::MoveSwitchesUp));
    switchButtons->addWidget(
        Button("dlg.149.ctl.ms_down", "switchDownButton", &ModeSwitchDialog::MoveSwitchesDown));
    switchButtons->addStretch();
    auto* switchLayout = new QHBoxLayout(switchGroup);
    switchLayout->addWidget(switches_, 1);
    switchLayout->addLayout(switchButtons);

    // Voices.
    auto* voiceGroup = new QGroupBox(UiText(program, "dlg.149.group.voices"), this);
    voices_ = MakeEditorList(voiceGroup, QStringLiteral("voiceList"), voiceGroup->title(),
                             {{Res(program, kMsgNumber), 45},
                              {Res(program, kMsgFileName), 130},
                              {Res(program, kMsgSize), 70}});
    SetListRowCount(voices_, kVoiceCount);
    sizeLine_ = new QLabel(voiceGroup);
    sizeLine_->setObjectName(QStringLiteral("voiceSizeLine"));
    sizeLine_->setAccessibleName(UiText(program, "dlg.149.group.voices"));
    auto* voiceButtons = new QVBoxLayout;
    voiceButtons->addWidget(
        Button("dlg.149.ctl.voice_assign", "assignVoiceButton", &ModeSwitchDialog::AssignVoice));
    voiceButtons->addWidget(
        Button("dlg.149.ctl.voice_delete", "removeVoiceButton", &ModeSwitchDialog::RemoveVoices));
    voiceButtons->addWidget(
        Button("dlg.149.ctl.voice_listen", "previewVoiceButton", &ModeSwitchDialog::PreviewVoice));
    voiceButtons->addWidget(
        Button("dlg.149.ctl.voice_up", "voiceUpButton", &ModeSwitchDialog::MoveVoicesUp));
    voiceButtons->addWidget(
        Button("dlg.149.ctl.voice_down", "voiceDownButton", &ModeSwitchDialog::MoveVoicesDown));
    voiceButtons->addStretch();
    auto* voiceLayout = new QGridLayout(voiceGroup);
    voiceLayout->addWidget(voices_, 0, 0);
    voiceLayout->addLayout(voiceButtons, 0, 1);
    voiceLayout->addWidget(sizeLine_, 1, 0, 1, 2);
    voiceLayout->setRowStretch(0, 1);

    // Writing.
    auto* writeGroup = new QGroupBox(UiText(program, "dlg.149.group.overwrite"), this);
    // The three radio buttons share writeGroup as parent, which makes them exclude one another
    // without a button group.
    switchesOnly_ = new QRadioButton(UiText(program, "dlg.149.ctl.mode_switches_only"), writeGroup);
    switchesOnly_->setObjectName(QStringLiteral("modeSwitchesOnlyRadio"));
    voicesOnly_ = new QRadioButton(UiText(program, "dlg.149.ctl.voices_only"), writeGroup);
    voicesOnly_->setObjectName(QStringLiteral("voicesOnlyRadio"));
    all_ = new QRadioButton(UiText(program, "dlg.149.ctl.overwrite_all"), writeGroup);
    all_->setObjectName(QStringLiteral("overwriteAllRadio"));
    // Created here but added last, so that it stands to the right of the compare button.
    QPushButton* write = Button("dlg.149.ctl.write", "writeButton", &ModeSwitchDialog::Write);
    auto* writeLayout = new QHBoxLayout(writeGroup);
    writeLayout->addWidget(switchesOnly_);
    writeLayout->addWidget(voicesOnly_);
    writeLayout->addWidget(all_);
    writeLayout->addStretch();
    writeLayout->addWidget(
        Button("dlg.149.ctl.compare", "compareButton", &ModeSwitchDialog::Compare));
    writeLayout->addWidget(write);

    QPushButton* close = DialogButton(program, "dlg.149.ctl.2", "closeButton", this);
    connect(close, &QPushButton::clicked, this, &ModeSwitchDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(switchGroup);
    // The voice group alone has a stretch factor, so extra height goes to the voice list.
    layout->addWidget(voiceGroup, 1);
    layout->addWidget(writeGroup);
    layout->addLayout(bottom);
    resize(560, 640);

    connect(voices_, &QTreeWidget::itemChanged, this, &ModeSwitchDialog::VoiceChecked);
    // Two signals are needed for each list because RowSelection holds both selected rows and
    // focus: moving the current row with Ctrl and an arrow key changes the focus but not the
    // selection.
    connect(switches_, &QTreeWidget::itemSelectionChanged, this,
            [this] { ReadListSelection(switches_, editor_->switchSelection()); });
    connect(switches_, &QTreeWidget::currentItemChanged, this,
            [this] { ReadListSelection(switches_, editor_->switchSelection()); });
    connect(voices_, &QTreeWidget::itemSelectionChanged, this,
            [this] { ReadListSelection(voices_, editor_->voiceSelection()); });
    connect(voices_, &QTreeWidget::currentItemChanged, this,
            [this] { ReadListSelection(voices_, editor_->voiceSelection()); });

    // The first fill comes after the connections, so setting texts and check boxes does emit
    // itemChanged; ShowVoices() keeps VoiceChecked() from acting on it.
    ShowSwitches();
    ShowVoices();
    switch (editor_->overwriteMode()) {
        case OverwriteMode::ModeSwitchesOnly:
            switchesOnly_->setChecked(true);
            break;
        case OverwriteMode::VoicesOnly:
            voicesOnly_->setChecked(true);
            break;
        case OverwriteMode::All:
            all_->setChecked(true);
            break;
    }
    // From here on VoiceChecked() treats a changed check box as the user's.
    reacting_ = true;
    PlaceDialog(this, program.editorDialogs.modeSwitchPosition);
}

ModeSwitchDialog::~ModeSwitchDialog() = default;

QPushButton* ModeSwitchDialog::Button(const char* key, const char* name,
                                      void (ModeSwitchDialog::*act)()) {
    QPushButton* button = DialogButton(program_, key, name, this);
    connect(button, &QPushButton::clicked, this, act);
    return button;
}

// Reads kModeSwitchCount rows by index, so the editor must return at least that many.
void ModeSwitchDialog::ShowSwitches() {
    const std::vector<ModeSwitchEditor::SwitchRow> rows = editor_->SwitchRows();
    for (int r = 0; r < kModeSwitchCount; ++r) {
        SetListRow(switches_, r, {rows[r].number, rows[r].fileName, rows[r].kind});
    }
}

void ModeSwitchDialog::ShowVoices() {
    // The old value is restored at the end rather than set to true, so the call from the
    // constructor leaves the flag as it was, while later calls turn it on again.
    const bool wasReacting = std::exchange(reacting_, false);
    const std::vector<ModeSwitchEditor::VoiceRow>& rows = editor_->VoiceRows();
    for (int r = 0; r < kVoiceCount && r < static_cast<int>(rows.size()); ++r) {
        SetListRow(voices_, r, {rows[r].number, rows[r].fileName, rows[r].size});
        QTreeWidgetItem* item = voices_->topLevelItem(r);
        const Qt::CheckState state = rows[r].enabled ? Qt::Checked : Qt::Unchecked;
        // An item has no check box until its check state is set, yet checkState() already reports
        // Unchecked for it. Without the isNull() test a disabled voice would compare as equal on
        // the first fill and never get a box.
        if (item->data(0, Qt::CheckStateRole).isNull() || item->checkState(0) != state) {
            item->setCheckState(0, state);
        }
    }
    sizeLine_->setText(ToQString(editor_->SizeLine()));
    reacting_ = wasReacting;
}

// The order matters: the editor acts on the rows selected now, and after a move its selection
// names the new positions, which are shown only once the texts are in place. The action's bool
// result is not used, so the list is refreshed either way.
void ModeSwitchDialog::SwitchAction(bool (ModeSwitchEditor::*act)()) {
    ReadListSelection(switches_, editor_->switchSelection());
    ((*editor_).*act)();
    ShowSwitches();
    ShowListSelection(switches_, editor_->switchSelection());
}

// Same sequence as SwitchAction(), on the voice list; ShowVoices() also renews the size line.
void ModeSwitchDialog::VoiceAction(bool (ModeSwitchEditor::*act)()) {
    ReadListSelection(voices_, editor_->voiceSelection());
    ((*editor_).*act)();
    ShowVoices();
    ShowListSelection(voices_, editor_->voiceSelection());
}

void ModeSwitchDialog::VoiceChecked(QTreeWidgetItem* item, int column) {
    // The check box sits in column 0. Signals that ShowVoices() causes arrive with reacting_ false
    // and stop here, so they are not sent back to the editor.
    if (!reacting_ || column != 0) return;
    editor_->SetVoiceEnabled(voices_->indexOfTopLevelItem(item),
                             item->checkState(0) == Qt::Checked);
    // Only the size line is renewed here, as the tick itself is already on screen.
    sizeLine_->setText(ToQString(editor_->SizeLine()));
}

// The radio buttons are not connected to anything, so the choice is handed to the editor only now
// and must be set before its Write(). Both lists are then shown again, whatever the outcome.
void ModeSwitchDialog::Write() {
    if (switchesOnly_->isChecked()) editor_->SetOverwriteMode(OverwriteMode::ModeSwitchesOnly);
    if (voicesOnly_->isChecked()) editor_->SetOverwriteMode(OverwriteMode::VoicesOnly);
    if (all_->isChecked()) editor_->SetOverwriteMode(OverwriteMode::All);
    editor_->Write();
    ShowSwitches();
    ShowVoices();
}

void ModeSwitchDialog::Compare() { CompareRomWithBoard(program_); }

// Close() may refuse, and the dialog then stays open with nothing stored. Finish() comes before
// the base call so that the position is read while the window is still shown and a close event
// arriving later is accepted. A repeated call after that does nothing.
void ModeSwitchDialog::reject() {
    if (finished_ || !editor_->Close()) return;
    Finish();
    QDialog::reject();
}

void ModeSwitchDialog::closeEvent(QCloseEvent* event) {
    if (finished_) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window open if the editor refuses; if it agrees, reject()
    // itself ends the dialog.
    event->ignore();
    reject();
}

// Stores the radio choice even if nothing was written. The next dialog's constructor passes it to
// its editor, which then decides the button checked at the start.
void ModeSwitchDialog::Finish() {
    finished_ = true;
    if (switchesOnly_->isChecked())
        program_.editorDialogs.overwriteMode = OverwriteMode::ModeSwitchesOnly;
    if (voicesOnly_->isChecked()) program_.editorDialogs.overwriteMode = OverwriteMode::VoicesOnly;
    if (all_->isChecked()) program_.editorDialogs.overwriteMode = OverwriteMode::All;
    RememberPlace(this, program_.editorDialogs.modeSwitchPosition);
}

// The dialog lives on the stack, so it is destroyed before its parent can delete it. Closing by
// the button, Escape or the close box ends in QDialog::reject(), which makes the result
// QDialog::Rejected, 0.
int RunModeSwitchDialog(Program& program, QWidget* owner) {
    ModeSwitchDialog dialog(program, owner);
    return dialog.exec();
}

}  // namespace pelvano
