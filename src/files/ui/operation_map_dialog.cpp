/*
 * Builds the window of dialog 128 and keeps it in step with the OperationMapEditor that holds the
 * maps. The constructor makes the editor first, wires the controls to it and ends with a first
 * Show. Show rewrites the controls from the editor with showing_ set, and the condition, check box
 * and radio handlers ignore signals while it is set. Most buttons go through Act, which reads the
 * list selection into the editor, runs the action and shows the result. Escape, the close button
 * and the close box all end in reject, where the editor may refuse to close.
 */
#include "files/ui/operation_map_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/message_ids.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "files/auto_demo_script.h"
#include "files/ui/condition_dialogs.h"
#include "files/ui/editor_lists.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// The position in this list is the type number: the combo box hands its index to SetConditionType,
// and Show uses the stored type as the index. Reordering the texts would change what existing maps
// appear to say.
constexpr std::array<MessageId, 4> kConditionTypeTexts = {kMsgConditionNone, kMsgConditionAbove,
                                                          kMsgConditionBelow, kMsgConditionAssign};

QString Res(Program& program, MessageId id) { return ToQString(program.ResString(id)); }

}  // namespace

OperationMapDialog::OperationMapDialog(Program& program, QWidget* parent, std::u16string_view path)
    : QDialog(parent), program_(program), owner_(program.host(), this) {
    setObjectName(QStringLiteral("operationMapDialog"));
    setWindowTitle(UiText(program, "dlg.128.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The board tells which controller it has while it is online.
    program.editorDialogs.controllerType =
        InitialControllerType(program.editorDialogs.controllerType, BoardOnline(program),
                              program.board.status.Get().controllerType);
    // Must follow the controller type settled above and come before the first Button call, because
    // the handlers made below refer to this object.
    editor_ =
        std::make_unique<OperationMapEditor>(program, path, program.editorDialogs.controllerType);

    // The map: chooser, name, controller, use.
    auto* mapLabel = new QLabel(UiText(program, "dlg.128.label.map"), this);
    mapChooser_ = new QComboBox(this);
    mapChooser_->setObjectName(QStringLiteral("mapChooser"));
    mapChooser_->setAccessibleName(mapLabel->text());
    mapLabel->setBuddy(mapChooser_);
    auto* nameLabel = new QLabel(UiText(program, "dlg.128.label.map_name"), this);
    mapName_ = new QLineEdit(this);
    mapName_->setObjectName(QStringLiteral("mapNameEdit"));
    mapName_->setMaxLength(static_cast<int>(kMapNameLimit));
    mapName_->setAccessibleName(nameLabel->text());
    nameLabel->setBuddy(mapName_);
    gamePad_ = new QRadioButton(UiText(program, "dlg.128.ctl.gamepad"), this);
    gamePad_->setObjectName(QStringLiteral("gamePadRadio"));
    padrix_ = new QRadioButton(UiText(program, "dlg.128.ctl.padrix"), this);
    padrix_->setObjectName(QStringLiteral("padrixRadio"));
    enabled_ = new QCheckBox(UiText(program, "dlg.128.ctl.enable_map"), this);
    enabled_->setObjectName(QStringLiteral("useMapCheck"));
    auto* mapRow = new QGridLayout;
    mapRow->addWidget(mapLabel, 0, 0);
    mapRow->addWidget(mapChooser_, 0, 1);
    mapRow->addWidget(gamePad_, 0, 2);
    mapRow->addWidget(padrix_, 0, 3);
    mapRow->addWidget(nameLabel, 1, 0);
    mapRow->addWidget(mapName_, 1, 1);
    mapRow->addWidget(enabled_, 1, 2, 1, 2);
    mapRow->setColumnStretch(1, 1);

    // The rows and what acts on them.
    list_ = MakeEditorList(this, QStringLiteral("mapRowList"), windowTitle(),
                           {{Res(program, kMsgInput), 100},
                            {Res(program, kMsgFileName), 90},
                            {Res(program, kMsgAccept), 50},
                            {Res(program, kMsgInterrupt), 50}});
    // The rows are made once, here. Show only replaces their contents and relies on all
    // kMapRowCount of them being present.
    SetListRowCount(list_, kMapRowCount);
    // Capturing this reference binds the lambdas to the editor itself, not to the local name, so
    // they stay valid after the constructor returns. It also means that editor_ must not be
    // replaced while the dialog lives.
    OperationMapEditor& e = *editor_;
    QPushButton* assign =
        Button("dlg.128.ctl.assign", "assignMotionButton", [&e] { e.AssignMotion(); });
    QPushButton* remove =
        Button("dlg.128.ctl.delete", "removeMotionButton", [&e] { e.RemoveSelected(); });
    QPushButton* up = Button("dlg.128.ctl.up", "rowUpButton", [&e] { e.MoveUp(); });
    QPushButton* down = Button("dlg.128.ctl.down", "rowDownButton", [&e] { e.MoveDown(); });
    QPushButton* acceptOn =
        Button("dlg.128.ctl.accept_on", "acceptOnButton", [&e] { e.SetAccept(true); });
    QPushButton* acceptOff =
        Button("dlg.128.ctl.accept_off", "acceptOffButton", [&e] { e.SetAccept(false); });
    QPushButton* interruptOn =
        Button("dlg.128.ctl.interrupt_on", "interruptOnButton", [&e] { e.SetInterrupt(true); });
    QPushButton* interruptOff =
        Button("dlg.128.ctl.interrupt_off", "interruptOffButton", [&e] { e.SetInterrupt(false); });
    const QString acceptTitle = UiText(program, "dlg.128.group.accept");
    const QString interruptTitle = UiText(program, "dlg.128.group.interrupt");
    // The accessible names put the group title in front, so that a screen reader tells which of
    // the two flags an on or off button sets.
    acceptOn->setAccessibleName(acceptTitle + ' ' + acceptOn->text());
    acceptOff->setAccessibleName(acceptTitle + ' ' + acceptOff->text());
    interruptOn->setAccessibleName(interruptTitle + ' ' + interruptOn->text());
    interruptOff->setAccessibleName(interruptTitle + ' ' + interruptOff->text());
    auto* cancelGroup = new QGroupBox(UiText(program, "dlg.128.group.cancel"), this);
    auto* acceptGroup = new QGroupBox(acceptTitle, cancelGroup);
    auto* acceptLayout = new QHBoxLayout(acceptGroup);
    // Button made these as children of the dialog; adding them to the group's layout moves them
    // into the group box.
    acceptLayout->addWidget(acceptOn);
    acceptLayout->addWidget(acceptOff);
    auto* interruptGroup = new QGroupBox(interruptTitle, cancelGroup);
    auto* interruptLayout = new QHBoxLayout(interruptGroup);
    interruptLayout->addWidget(interruptOn);
    interruptLayout->addWidget(interruptOff);
    auto* cancelLayout = new QVBoxLayout(cancelGroup);
    cancelLayout->addWidget(acceptGroup);
    cancelLayout->addWidget(interruptGroup);
    auto* rowButtons = new QVBoxLayout;
    rowButtons->addWidget(assign);
    rowButtons->addWidget(remove);
    rowButtons->addWidget(up);
    rowButtons->addWidget(down);
    rowButtons->addWidget(cancelGroup);
    rowButtons->addStretch();
    // Show enables or disables these one by one. The map chooser, the name, the controller radios
    // and the use box stay out: if the use box were disabled with the rest, a map switched off
    // could not be switched on again.
    mapControls_ = {list_,    assign,    remove,      up,          down,
                    acceptOn, acceptOff, interruptOn, interruptOff};

    // The analog conditions.
    auto* conditions = new QGridLayout;
    // The index c ties everything in one row together: the slot in types_ and variables_, the
    // editor's condition number and the grid row. The handlers capture it by value, since the loop
    // variable is gone when they run.
    for (int c = 0; c < kAnalogConditionCount; ++c) {
        auto* label = new QLabel(Res(program, NthMessage(kMsgAnalog1, c)), this);
        auto* type = new QComboBox(this);
        type->setObjectName(QStringLiteral("conditionType%1").arg(c));
        for (MessageId id : kConditionTypeTexts) type->addItem(Res(program, id));
        type->setAccessibleName(label->text());
        auto* variable = new QSpinBox(this);
        variable->setObjectName(QStringLiteral("conditionVariable%1").arg(c));
        // The spin box holds typed and programmatic values alike to 0..255.
        variable->setRange(0, 255);
        variable->setAccessibleName(label->text() + ' ' + UiText(program, "dlg.160.text.variable"));
        // The text keys are numbered in a row: c = 0 gives "dlg.128.ctl.1781", c = 1 gives
        // "dlg.128.ctl.1782". The name is left empty here because the numbered object name is set
        // on the next line.
        auto* detail =
            DialogButton(program, ("dlg.128.ctl." + std::to_string(1781 + c)).c_str(), "", this);
        detail->setObjectName(QStringLiteral("conditionDetailButton%1").arg(c));
        detail->setAccessibleName(label->text() + ' ' + detail->text());
        label->setBuddy(type);
        conditions->addWidget(label, c, 0);
        conditions->addWidget(type, c, 1);
        conditions->addWidget(variable, c, 2);
        conditions->addWidget(detail, c, 3);
        types_[c] = type;
        variables_[c] = variable;
        mapControls_.insert(mapControls_.end(), {type, variable, detail});
        // This signal, like the spin box's valueChanged, also fires when Show sets the control,
        // hence the test of showing_. No Show is needed afterwards, as the control already
        // displays what the user chose.
        connect(type, &QComboBox::currentIndexChanged, this, [this, c](int index) {
            if (!showing_) editor_->SetConditionType(c, index);
        });
        connect(variable, &QSpinBox::valueChanged, this, [this, c](int value) {
            if (!showing_) editor_->SetConditionVariable(c, value);
        });
        connect(detail, &QPushButton::clicked, this, [this, c] { OpenConditionDetail(c); });
    }
    conditions->setColumnStretch(1, 1);

    // The file.
    auto* fileLabel = new QLabel(UiText(program, "dlg.128.label.file_name"), this);
    fileName_ = new QLineEdit(this);
    fileName_->setObjectName(QStringLiteral("fileNameEdit"));
    fileName_->setMaxLength(static_cast<int>(kScriptPathLimit));
    fileName_->setAccessibleName(fileLabel->text());
    fileLabel->setBuddy(fileName_);
    // The chosen name needs no handling here: the Show at the end of Act copies the editor's file
    // name into the edit box.
    QPushButton* browse =
        Button("dlg.128.ctl.browse_file", "fileBrowseButton", [&e] { e.BrowseAndSave(); });
    browse->setAccessibleName(fileLabel->text() + ' ' + browse->text());
    QPushButton* save = Button("dlg.128.ctl.save", "saveButton", [&e] { e.Save(); });
    QPushButton* open = Button("dlg.128.ctl.open", "openButton", [&e] { e.Open(); });
    QPushButton* close = DialogButton(program, "dlg.128.ctl.2", "closeButton", this);
    // Connected straight to reject and not through Act, which would run a further Show after the
    // dialog has finished.
    connect(close, &QPushButton::clicked, this, &OperationMapDialog::reject);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(browse);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(save);
    bottom->addWidget(open);
    bottom->addStretch();
    bottom->addWidget(close);

    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(rowButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(mapRow);
    layout->addLayout(middle, 1);
    layout->addLayout(conditions);
    layout->addLayout(fileRow);
    layout->addLayout(bottom);
    resize(600, 600);

    // The current row can move without the selection changing, and the other way round, so both
    // signals refresh the editor's copy.
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { ReadListSelection(list_, editor_->selection()); });
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this] { ReadListSelection(list_, editor_->selection()); });
    // activated comes only from the user, never from the refill in Show, so no test of showing_ is
    // needed. The item's position is the map number.
    connect(mapChooser_, &QComboBox::activated, this, [this](int map) {
        editor_->ChooseMap(map);
        Show();
    });
    // textEdited is silent on setText, so Show cannot echo a name back into the editor. There is
    // no Show here either, which leaves the caret alone while the user types.
    connect(mapName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_->SetMapName(FromQString(text)); });
    // toggled also fires on setChecked, so the flag is tested. The Show then enables or disables
    // everything in mapControls_ for the new state.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        if (showing_) return;
        editor_->SetMapEnabled(on);
        Show();
    });
    connect(fileName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_->SetFileName(FromQString(text)); });
    // The type goes to the editor and also to the program's dialog state, which the constructor
    // reads as its starting value the next time the dialog opens.
    auto controller = [this](int type) {
        if (showing_) return;
        editor_->SetControllerType(type);
        program_.editorDialogs.controllerType = type;
        Show();
    };
    // Changing the radio emits toggled twice, off for the old button and on for the new one; only
    // the on half may set the type.
    connect(gamePad_, &QRadioButton::toggled, this, [controller](bool on) {
        if (on) controller(kControllerGamePad);
    });
    connect(padrix_, &QRadioButton::toggled, this, [controller](bool on) {
        if (on) controller(kControllerPadrix);
    });

    Show();
    PlaceDialog(this, program.editorDialogs.operationMapPosition);
}

// Makes a button whose click runs `act` through Act. The lambda keeps its own copy of the
// function, because `act` usually refers to a temporary that ends with the call.
QPushButton* OperationMapDialog::Button(const char* key, const char* name,
                                        const std::function<void()>& act) {
    QPushButton* button = DialogButton(program_, key, name, this);
    connect(button, &QPushButton::clicked, this, [this, act] { Act(act); });
    return button;
}

// The selection is read first, since the editor's actions work on its own copy of it. The Show
// afterwards makes the list and the selection follow what the action did.
void OperationMapDialog::Act(const std::function<void()>& act) {
    ReadListSelection(list_, editor_->selection());
    act();
    Show();
}

// Rewrites every control from the editor's state and can be called at any time, also when nothing
// changed. showing_ is a plain flag and not a counter: a nested call would clear it too early, so
// nothing called from here may lead back into Show.
void OperationMapDialog::Show() {
    showing_ = true;
    const std::vector<OperationMapEditor::ListRow> rows = editor_->Rows();
    for (int r = 0; r < kMapRowCount; ++r) {
        // Indexed without a check, so Rows must deliver at least kMapRowCount entries.
        SetListRow(list_, r, {rows[r].label, rows[r].fileName, rows[r].accept, rows[r].interrupt});
    }
    ShowListSelection(list_, editor_->selection());
    {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // steps silent. clear also drops the choice, so it is set again from the editor's current
        // map.
        const QSignalBlocker block(mapChooser_);
        const std::vector<std::u16string> choices = editor_->MapChoices();
        mapChooser_->clear();
        for (const std::u16string& choice : choices) mapChooser_->addItem(ToQString(choice));
        mapChooser_->setCurrentIndex(editor_->currentMap());
    }
    const ControllerMap& map = editor_->current();
    for (int c = 0; c < kAnalogConditionCount; ++c) {
        // The stored type is the combo index directly: type 2 selects the third text,
        // kMsgConditionBelow.
        types_[c]->setCurrentIndex(map.conditions[c].type);
        variables_[c]->setValue(map.conditions[c].variable);
    }
    const QString name = ToQString(map.name);
    // setText moves the caret to the end and drops the undo history, so it is called only when the
    // text really differs. Without the test, a Show would disturb a name being edited. The file
    // name below is treated the same way.
    if (mapName_->text() != name) mapName_->setText(name);
    enabled_->setChecked(map.enabled != 0);
    for (QWidget* control : mapControls_) control->setEnabled(map.enabled != 0);
    (editor_->controllerType() == kControllerPadrix ? padrix_ : gamePad_)->setChecked(true);
    const QString file = ToQString(editor_->fileName());
    if (fileName_->text() != file) fileName_->setText(file);
    showing_ = false;
}

// The editor decides which detail dialog fits the condition, if any. Both dialogs work on the same
// editor and block until closed, so the one Show at the end picks up whatever they changed.
void OperationMapDialog::OpenConditionDetail(int condition) {
    switch (editor_->ConditionDetail(condition)) {
        case OperationMapEditor::ConditionDialog::Threshold: {
            ThresholdDialog dialog(program_, *editor_, condition, this);
            dialog.exec();
            break;
        }
        case OperationMapEditor::ConditionDialog::BitPattern: {
            BitPatternDialog dialog(program_, *editor_, condition, this);
            dialog.exec();
            break;
        }
        case OperationMapEditor::ConditionDialog::None:
            break;
    }
    Show();
}

// Asks the editor whether the dialog may close. A refusal keeps it open and refreshes it, and once
// finished_ is set the editor is not asked again.
void OperationMapDialog::reject() {
    if (finished_ || !editor_->Close()) {
        Show();
        return;
    }
    // Set before QDialog::reject, so that a close event arriving from then on is accepted by
    // closeEvent and does not start the close rules anew.
    finished_ = true;
    RememberPlace(this, program_.editorDialogs.operationMapPosition);
    QDialog::reject();
}

void OperationMapDialog::closeEvent(QCloseEvent* event) {
    if (finished_) {
        event->accept();
        return;
    }
    // The event is refused and reject decides instead. Accepting it here would close the window
    // without asking the editor.
    event->ignore();
    reject();
}

// The result of exec is ignored, since the editor alone knows the path. It belongs to the dialog,
// so the path is fetched before the dialog goes out of scope.
std::u16string RunOperationMapDialog(Program& program, QWidget* owner, std::u16string_view path) {
    OperationMapDialog dialog(program, owner, path);
    dialog.exec();
    return dialog.editor().ResultPath();
}

}  // namespace pelvano
