/*
 * Builds the auto-demo window and ties its widgets to an AutoDemoEditor, which holds the script
 * and the file rules. A click on an editing or file button goes through Act: the list selection is
 * copied to the editor, one editor method runs, and Show refills the widgets from the editor.
 * Typed text goes straight to the editor without a refill. Closing ends in reject, where the
 * editor decides whether the window may go. RunAutoDemoDialog runs the dialog modally and returns
 * the editor's resulting path.
 */
#include "files/ui/auto_demo_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/message_ids.h"
#include "base/ui/dialog_controls.h"
#include "base/ui/qt_text.h"
#include "files/auto_demo_script.h"
#include "files/ui/editor_lists.h"
#include "shell/program.h"

namespace pelvano {

namespace {

QString Res(Program& program, MessageId id) { return ToQString(program.ResString(id)); }

}  // namespace

AutoDemoDialog::AutoDemoDialog(Program& program, QWidget* parent, std::u16string_view path)
    : QDialog(parent), program_(program), owner_(program.host(), this), editor_(program, path) {
    setObjectName(QStringLiteral("autoDemoDialog"));
    setWindowTitle(UiText(program, "dlg.113.title"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    list_ = MakeEditorList(this, QStringLiteral("motionList"), windowTitle(),
                           {{Res(program, kMsgFileName), 70},
                            {Res(program, kMsgLoops), 70},
                            {Res(program, kMsgPath), 80}});
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(
        Button("dlg.113.ctl.add_motion", "addMotionButton", &AutoDemoEditor::AddMotions));
    listButtons->addWidget(
        Button("dlg.113.ctl.remove_motion", "removeMotionButton", &AutoDemoEditor::RemoveSelected));
    listButtons->addWidget(Button("dlg.113.ctl.up", "motionUpButton", &AutoDemoEditor::MoveUp));
    listButtons->addWidget(
        Button("dlg.113.ctl.down", "motionDownButton", &AutoDemoEditor::MoveDown));
    listButtons->addSpacing(8);
    listButtons->addWidget(
        Button("dlg.113.ctl.increase", "moreLoopsButton", &AutoDemoEditor::MoreLoops));
    listButtons->addWidget(
        Button("dlg.113.ctl.decrease", "fewerLoopsButton", &AutoDemoEditor::FewerLoops));
    listButtons->addStretch();

    auto* startupLabel = new QLabel(UiText(program, "dlg.113.label.startup_motion"), this);
    startup_ = new QLabel(this);
    startup_->setObjectName(QStringLiteral("startupMotionLabel"));
    startup_->setFrameShape(QFrame::StyledPanel);
    startup_->setAccessibleName(startupLabel->text());
    startup_->setMinimumWidth(160);
    QPushButton* browseStartup = Button("dlg.113.ctl.browse_startup", "startupBrowseButton",
                                        &AutoDemoEditor::ChooseStartupMotion);
    // The field's label goes in front of the button text, so a screen reader can tell this browse
    // button from the one for the file name.
    browseStartup->setAccessibleName(startupLabel->text() + ' ' + browseStartup->text());

    auto* memoLabel = new QLabel(UiText(program, "dlg.113.label.memo"), this);
    memo_ = new QLineEdit(this);
    memo_->setObjectName(QStringLiteral("memoEdit"));
    memo_->setMaxLength(static_cast<int>(kAutoDemoMemoLimit));
    memoLabel->setBuddy(memo_);
    memo_->setAccessibleName(memoLabel->text());

    auto* fileLabel = new QLabel(UiText(program, "dlg.113.label.file_name"), this);
    fileName_ = new QLineEdit(this);
    fileName_->setObjectName(QStringLiteral("fileNameEdit"));
    fileName_->setMaxLength(static_cast<int>(kScriptPathLimit));
    fileLabel->setBuddy(fileName_);
    fileName_->setAccessibleName(fileLabel->text());
    QPushButton* browseFile =
        Button("dlg.113.ctl.browse_file", "fileBrowseButton", &AutoDemoEditor::BrowseAndSave);
    browseFile->setAccessibleName(fileLabel->text() + ' ' + browseFile->text());

    auto* fields = new QGridLayout;
    fields->addWidget(startupLabel, 0, 0);
    fields->addWidget(startup_, 0, 1);
    fields->addWidget(browseStartup, 0, 2);
    fields->addWidget(memoLabel, 1, 0);
    fields->addWidget(memo_, 1, 1, 1, 2);
    fields->addWidget(fileLabel, 2, 0);
    fields->addWidget(fileName_, 2, 1);
    fields->addWidget(browseFile, 2, 2);
    fields->setColumnStretch(1, 1);

    QPushButton* save = Button("dlg.113.ctl.save", "saveButton", &AutoDemoEditor::Save);
    QPushButton* open = Button("dlg.113.ctl.open", "openButton", &AutoDemoEditor::Open);
    QPushButton* close = DialogButton(program, "dlg.113.ctl.2", "closeButton", this);
    // This button bypasses Act, which drops the method's result; here the result of Close decides
    // whether the window goes away.
    connect(close, &QPushButton::clicked, this, &AutoDemoDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(save);
    bottom->addWidget(open);
    bottom->addStretch();
    bottom->addWidget(close);

    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(listButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(fields);
    layout->addLayout(bottom);
    resize(520, 380);

    // Qt reports the selection and the current item separately: Ctrl with an arrow key can move
    // the current row and leave the selection alone. Both signals therefore bring the editor up to
    // date.
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { ReadListSelection(list_, editor_.selection()); });
    connect(list_, &QTreeWidget::currentItemChanged, this,
            [this] { ReadListSelection(list_, editor_.selection()); });
    // textEdited fires for the user's typing but not for setText, so Show can fill these boxes
    // without calling SetMemo or SetFileName.
    connect(memo_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.SetMemo(FromQString(text)); });
    connect(fileName_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.SetFileName(FromQString(text)); });

    // The first fill has to wait until the widgets exist. Without it the window would stay blank
    // until a button was pressed.
    Show();
    PlaceDialog(this, program.editorDialogs.autoDemoPosition);
}

QPushButton* AutoDemoDialog::Button(const char* key, const char* name,
                                    bool (AutoDemoEditor::*act)()) {
    QPushButton* button = DialogButton(program_, key, name, this);
    // `act` is captured by value because the connection outlives this call.
    connect(button, &QPushButton::clicked, this, [this, act] { Act(act); });
    return button;
}

// The method's bool is dropped on purpose of the refill: Show must run after a refusal too. If the
// user picks a file through BrowseAndSave and then answers No to the save question, the editor
// already holds the new name and the box has to show it.
void AutoDemoDialog::Act(bool (AutoDemoEditor::*act)()) {
    ReadListSelection(list_, editor_.selection());
    (editor_.*act)();
    Show();
}

void AutoDemoDialog::Show() {
    const std::vector<AutoDemoEditor::ListRow> rows = editor_.Rows();
    SetListRowCount(list_, static_cast<int>(rows.size()));
    // The selection gets the list's row count before it is shown. If five rows shrink to three,
    // flags and a focus on rows 3 and 4 are dropped here.
    editor_.selection().Resize(rows.size());
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        SetListRow(list_, r, {rows[r].fileName, rows[r].loops, rows[r].path});
    }
    ShowListSelection(list_, editor_.selection());
    startup_->setText(ToQString(editor_.StartupLabel()));
    startup_->setToolTip(ToQString(editor_.script().startupMotion));
    // Shown without counting as the user's edits.
    const QString memo = ToQString(editor_.script().memo);
    // setText moves the cursor to the end and clears the undo history, so a box whose text already
    // matches is left alone.
    if (memo_->text() != memo) memo_->setText(memo);
    const QString name = ToQString(editor_.fileName());
    if (fileName_->text() != name) fileName_->setText(name);
}

void AutoDemoDialog::reject() {
    // Testing finished_ first keeps a second call from asking the closing questions again. When
    // Close refuses, it may already have taken a new name from the save dialog, hence the refill.
    if (finished_ || !editor_.Close()) {
        Show();
        return;
    }
    // Set before QDialog::reject, so that a close event arriving from then on is accepted by
    // closeEvent instead of starting the questions again.
    finished_ = true;
    RememberPlace(this, program_.editorDialogs.autoDemoPosition);
    QDialog::reject();
}

void AutoDemoDialog::closeEvent(QCloseEvent* event) {
    if (finished_) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window open if the editor refuses. If it agrees,
    // QDialog::reject hides the window itself.
    event->ignore();
    reject();
}

// The exit code of exec is not needed, because the path tells the outcome: it is empty when the
// dialog began without a path and wrote no file. The dialog is a local object, so its editor is
// still alive when the path is read.
std::u16string RunAutoDemoDialog(Program& program, QWidget* owner, std::u16string_view path) {
    AutoDemoDialog dialog(program, owner, path);
    dialog.exec();
    return dialog.editor().ResultPath();
}

}  // namespace pelvano
