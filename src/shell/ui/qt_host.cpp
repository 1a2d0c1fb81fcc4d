/*
 * Answers the core's requests with Qt windows, whichever thread they come from. Work on widgets
 * goes through OnGuiThread, which runs it in place or blocks the worker until the GUI thread has
 * done it; menu refreshes from workers and the project choice are posted instead. Dialogs sit over
 * owner_, or over mainWindow_ when there is no owner, and ProgressOpen borrows the owner and three
 * hooks until ProgressClose returns them. Since workers block on the GUI thread, that thread must
 * wait for them through WaitWhileServing, which keeps events moving.
 */
#include "shell/ui/qt_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSpacerItem>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <thread>

#include "base/ui/qt_text.h"
#include "board/ui/progress_dialog.h"
#include "board/ui/status_window.h"
#include "shell/program.h"

namespace pelvano {

QtHost::QtHost() = default;

// Call this on the GUI thread: hooks_ has no lock and is kept consistent only by being used there.
// The whole set is replaced, so a hook left empty in the new set is switched off.
void QtHost::SetMainWindow(QWidget* window, MainWindowHooks hooks) {
    mainWindow_ = window;
    hooks_ = std::move(hooks);
}

void QtHost::OnGuiThread(const std::function<void()>& work) const {
    // With no application there is no event loop to queue to, so the work runs in place. The GUI
    // thread must also take this path, because a blocking queued call to one's own thread never
    // returns.
    if (!qApp || QThread::currentThread() == qApp->thread()) {
        work();
        return;
    }
    // The caller sleeps until the work has run, which is why the lambdas in this class may capture
    // locals and string views by reference.
    QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
}

// Puts a read-only view in the grid cell of the message label and hides the label. The label is
// found by the object name Qt gives it; if the layout or label is not as expected, the box keeps
// its plain text.
void ScrollLongText(QMessageBox& box, const QString& text) {
    constexpr int kLongTextLines = 16;
    // Line breaks are counted, not lines: 15 breaks keep the label, 16 (17 lines) bring the view.
    if (text.count(u'\n') < kLongTextLines) return;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !label || grid->indexOf(label) < 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    label->hide();

    auto* view = new QPlainTextEdit(&box);
    view->setObjectName(QStringLiteral("messageText"));
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFrameShape(QFrame::NoFrame);
    // Dropping the carriage returns leaves bare line feeds, on which the lines are split below for
    // measuring.
    view->setPlainText(QString(text).remove(u'\r'));
    view->setAccessibleName(QStringLiteral("message"));
    // Tab stops of half the widest table entry keep the columns of a table in line.
    const QFontMetrics metrics(view->font());
    int widest = 0;
    const QStringList lines = view->toPlainText().split(u'\n');
    for (const QString& line : lines) {
        if (!line.contains(u'\t')) continue;
        for (const QString& part : line.split(u'\t')) {
            widest = std::max(widest, metrics.horizontalAdvance(part));
        }
    }
    // With a widest entry of 100 pixels the stops lie 62 apart, so that entry ends before the
    // second stop at 124. A text without tabs gives 12, which then has no effect.
    const int tabStop = widest / 2 + 12;
    view->setTabStopDistance(tabStop);
    // Measured with tabs expanded at the view's own tab stop, so the width matches what the view
    // will draw.
    int textWidth = 0;
    for (const QString& line : lines) {
        textWidth = std::max(
            textWidth, metrics.boundingRect(QRect(), Qt::TextExpandTabs, line, tabStop).width());
    }
    const QRect screen =
        (box.screen() ? box.screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // Room around the text beyond the document's margin on both sides: a document margin of 4
    // gives 32.
    const int margin = 2 * view->document()->documentMargin() + 24;
    // At least the text's width, but 120 pixels less than the screen at most: 1800 on a screen
    // 1920 wide. Longer lines scroll sideways, as wrapping is off.
    view->setMinimumWidth(std::min(textWidth + margin, screen.width() - 120));
    // Lines of the document as laid out (a Japanese face sets them wider apart than its
    // metrics' spacing), with the document's margins.
    const int lineHeight = std::max(metrics.lineSpacing(), metrics.height() + 2);
    // Limited to seven tenths of the screen, 756 of 1080 pixels, which leaves room for the buttons
    // and caption; the rest scrolls.
    view->setMinimumHeight(
        std::min(lineHeight * static_cast<int>(lines.size()) + margin, screen.height() * 7 / 10));
    // The same row, column and spans as the hidden label, so the icon and buttons keep their
    // places.
    grid->addWidget(view, row, column, rows, columns);
}

void WidenForCaption(QMessageBox& box) {
    // The window manager draws the caption in its own font beside its buttons and elides what
    // does not fit ("Pelvano... -TQ220"); the box is made wide enough for both. The title
    // font is not known here: the application's bold font stands in, with room for an icon
    // and three buttons.
    QFont font = box.font();
    font.setBold(true);
    constexpr int kDecorations = 150;
    // A caption measuring 200 pixels asks for a box of 350. The title must be set before this is
    // called.
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kDecorations;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // QMessageBox sizes itself from its layout; a spacer across it sets the least width.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

MsgAnswer QtHost::ShowMessageBox(MessageId /*id*/, std::u16string_view text, MsgIcon icon,
                                 MsgButtons buttons, MsgOwner owner) {
    // Converted and declared outside the lambda, so the answer survives the box, which is
    // destroyed on the GUI thread before the caller goes on.
    MsgAnswer answer = MsgAnswer::Cancel;
    QString message = ToQString(text);
    OnGuiThread([&] {
        // Stays null for an owner other than the two below, and also when the wanted window is
        // gone; the box then has no parent.
        QWidget* parent = nullptr;
        if (owner == MsgOwner::MainWindow) parent = mainWindow_;
        if (owner == MsgOwner::Current) parent = owner_ ? owner_.data() : mainWindow_.data();
        QMessageBox box(parent);
        box.setWindowTitle(program_ ? ToQString(program_->ResString(kMsgCaption))
                                    : QStringLiteral("Pelvano for KB-TQ220"));
        box.setText(message);
        switch (icon) {
            case MsgIcon::Error:
                box.setIcon(QMessageBox::Critical);
                break;
            case MsgIcon::Warning:
                box.setIcon(QMessageBox::Warning);
                break;
            case MsgIcon::Question:
                box.setIcon(QMessageBox::Question);
                break;
            case MsgIcon::Information:
                box.setIcon(QMessageBox::Information);
                break;
            case MsgIcon::None:
                break;
        }
        using B = QMessageBox::StandardButton;
        switch (buttons) {
            case MsgButtons::Ok:
                box.setStandardButtons(B::Ok);
                break;
            case MsgButtons::OkCancel:
                box.setStandardButtons(B::Ok | B::Cancel);
                break;
            case MsgButtons::YesNo:
                box.setStandardButtons(B::Yes | B::No);
                break;
            case MsgButtons::YesNoCancel:
                box.setStandardButtons(B::Yes | B::No | B::Cancel);
                break;
            case MsgButtons::RetryCancel:
                box.setStandardButtons(B::Retry | B::Cancel);
                break;
            case MsgButtons::AbortRetryIgnore:
                box.setStandardButtons(B::Abort | B::Retry | B::Ignore);
                break;
        }
        // The buttons speak the program's language, as the messages that name them do.
        if (program_) {
            // The table covers the buttons of the sets above. button() gives null for one this box
            // does not have, and an empty text leaves Qt's own label.
            static constexpr std::pair<QMessageBox::StandardButton, const char*> kTexts[] = {
                {B::Ok, "msgbox.ok"},         {B::Cancel, "msgbox.cancel"},
                {B::Yes, "msgbox.yes"},       {B::No, "msgbox.no"},
                {B::Retry, "msgbox.retry"},   {B::Abort, "msgbox.abort"},
                {B::Ignore, "msgbox.ignore"},
            };
            for (const auto& [button, key] : kTexts) {
                const std::u16string_view label = program_->resources().UiText(key);
                if (QAbstractButton* b = box.button(button); b && !label.empty()) {
                    b->setText(ToQString(label));
                }
            }
        }
        // These two measure the text and the title, so they follow the calls that set them and
        // come just before the box is shown.
        ScrollLongText(box, message);
        WidenForCaption(box);
        switch (box.exec()) {
            case B::Ok:
                answer = MsgAnswer::Ok;
                break;
            case B::Yes:
                answer = MsgAnswer::Yes;
                break;
            case B::No:
                answer = MsgAnswer::No;
                break;
            case B::Retry:
                answer = MsgAnswer::Retry;
                break;
            case B::Abort:
                answer = MsgAnswer::Abort;
                break;
            case B::Ignore:
                answer = MsgAnswer::Ignore;
                break;
            default:
                // Cancel itself lands here, as does closing the box without a listed button. A box
                // with OK alone has one possible answer, so closing it counts as OK.
                answer = buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
                break;
        }
    });
    return answer;
}

namespace {

// Qt separates patterns with spaces inside brackets: the name "Text" with "*.txt;*.log" becomes
// "Text (*.txt *.log)". Both values go into one arg call, so a "%2" within the name is not
// replaced.
QString FilterOf(const FileDialogRequest& r) {
    QString patterns = ToQString(r.pattern);
    patterns.replace(';', ' ');
    return QStringLiteral("%1 (%2)").arg(ToQString(r.filterName), patterns);
}

}  // namespace

std::optional<std::filesystem::path> QtHost::ChooseOpenFile(const FileDialogRequest& r) {
    std::optional<std::filesystem::path> result;
    OnGuiThread([&] {
        QString start = PathToQString(r.folder);
        if (!r.fileName.empty()) start += '/' + ToQString(r.fileName);
        QString file = QFileDialog::getOpenFileName(owner_ ? owner_.data() : mainWindow_.data(),
                                                    ToQString(r.title), start, FilterOf(r));
        // Qt gives an empty string on cancel, and the caller then gets no value.
        if (!file.isEmpty()) result = QStringToPath(file);
    });
    return result;
}

// Starts in the folder alone and ignores the request's file name. Cancelling gives an empty
// vector.
std::vector<std::filesystem::path> QtHost::ChooseOpenFiles(const FileDialogRequest& r) {
    std::vector<std::filesystem::path> result;
    OnGuiThread([&] {
        QStringList files =
            QFileDialog::getOpenFileNames(owner_ ? owner_.data() : mainWindow_.data(),
                                          ToQString(r.title), PathToQString(r.folder), FilterOf(r));
        for (const QString& file : files) result.push_back(QStringToPath(file));
    });
    return result;
}

std::optional<std::filesystem::path> QtHost::ChooseSaveFile(const FileDialogRequest& r) {
    std::optional<std::filesystem::path> result;
    OnGuiThread([&] {
        // A dialog object is used here because the static save function takes no default suffix.
        QFileDialog dialog(owner_ ? owner_.data() : mainWindow_.data(), ToQString(r.title),
                           PathToQString(r.folder), FilterOf(r));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added only to a name typed without a suffix.
        dialog.setDefaultSuffix(ToQString(r.defaultExtension));
        if (!r.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!r.fileName.empty()) dialog.selectFile(ToQString(r.fileName));
        // The suffix and the overwrite question are settled inside exec, so the path read here is
        // the final one.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            result = QStringToPath(dialog.selectedFiles().first());
        }
    });
    return result;
}

std::optional<std::filesystem::path> QtHost::ChooseFolder(std::u16string_view title,
                                                          const std::filesystem::path& start) {
    std::optional<std::filesystem::path> result;
    OnGuiThread([&] {
        QString dir = QFileDialog::getExistingDirectory(owner_ ? owner_.data() : mainWindow_.data(),
                                                        ToQString(title), PathToQString(start));
        // A cancelled choice is an empty string and leaves the result without a value.
        if (!dir.isEmpty()) result = QStringToPath(dir);
    });
    return result;
}

// The hooks change on the GUI thread (the main window going, the progress dialog taking
// over), so they are looked at there too: a worker's request that was queued before the
// window went finds no hook instead of an empty one.
void QtHost::CallHook(const std::function<void(MainWindowHooks&)>& call) {
    OnGuiThread([&] { call(hooks_); });
}

void QtHost::RedrawPoseArea(bool layout) {
    CallHook([&](MainWindowHooks& h) {
        if (h.redrawPoseArea) h.redrawPoseArea(layout);
    });
}

void QtHost::RedrawMotionArea(bool layout) {
    CallHook([&](MainWindowHooks& h) {
        if (h.redrawMotionArea) h.redrawMotionArea(layout);
    });
}

void QtHost::NotifyMainWindowSize() {
    CallHook([](MainWindowHooks& h) {
        if (h.sizeChanged) h.sizeChanged();
    });
}

void QtHost::RebuildToolbar() {
    CallHook([](MainWindowHooks& h) {
        if (h.rebuildToolbar) h.rebuildToolbar();
    });
}

std::u16string QtHost::WindowTitle() const {
    std::u16string title;
    OnGuiThread([&] {
        // At most 256 UTF-16 units are returned, and an empty title when there is no main window.
        if (mainWindow_) title = FromQString(mainWindow_->windowTitle().left(256));
    });
    return title;
}

void QtHost::SetWindowTitle(std::u16string_view title) {
    QString t = ToQString(title);
    OnGuiThread([&] {
        if (mainWindow_) mainWindow_->setWindowTitle(t);
    });
}

void QtHost::RefreshMenuState() {
    const auto refresh = [this] {
        if (hooks_.refreshMenuState) hooks_.refreshMenuState();
    };
    // Worker threads post this: the menus follow on the GUI thread without waiting. Posted
    // to the host, so it is dropped when the host goes first.
    if (qApp && QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(this, refresh, Qt::QueuedConnection);
    } else {
        // On the GUI thread the refresh has finished when this returns; from a worker it comes
        // some time later.
        refresh();
    }
}

void QtHost::UpdateUndoRedoCommands(bool canUndo, bool canRedo) {
    CallHook([&](MainWindowHooks& h) {
        if (h.undoRedo) h.undoRedo(canUndo, canRedo);
    });
}

void QtHost::SetPlaybackLock(bool locked) {
    CallHook([&](MainWindowHooks& h) {
        if (h.playbackLock) h.playbackLock(locked);
    });
}

void QtHost::ProgressText(std::u16string_view text) {
    CallHook([&](MainWindowHooks& h) {
        // The text is only a view, but the caller waits until the hook returns, so its characters
        // stay valid that long.
        if (h.progressText) h.progressText(text);
    });
}

void QtHost::ProgressBar(int percent) {
    CallHook([&](MainWindowHooks& h) {
        if (h.progressBar) h.progressBar(percent);
    });
}

bool QtHost::ProgressCancelled() {
    bool cancelled = false;
    // The hook is tested before it is called; without one the answer is false and the work carries
    // on.
    CallHook([&](MainWindowHooks& h) { cancelled = h.progressCancelled && h.progressCancelled(); });
    return cancelled;
}

void QtHost::PlaySound(const std::filesystem::path& file) {
    CallHook([&](MainWindowHooks& h) {
        if (h.playSound) h.playSound(file);
    });
}

// Runs on the calling thread, as no window is involved. The new process is detached and outlives
// this one; true means that it started, not that it succeeded.
bool QtHost::StartInstance(const std::filesystem::path& program,
                           const std::vector<std::u16string>& arguments) {
    QStringList args;
    for (const auto& a : arguments) args << ToQString(a);
    // Arguments go to the new process as they are; no shell sees them.
    return QProcess::startDetached(PathToQString(program), args);
}

void QtHost::RunOnUiThread(const std::function<void()>& work) { OnGuiThread(work); }

// Polls done on the calling thread about once a millisecond. The condition is tested before the
// time limit, so one that already holds gives true even with a limit of zero; false means the time
// ran out.
bool QtHost::WaitWhileServing(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The steady clock keeps the limit right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + limit;
    const bool onGui = qApp && QThread::currentThread() == qApp->thread();
    // Clicks and keys wait until the wait is over (a second click on the online button
    // must not start a second connect from inside the first); only the progress dialog,
    // which is modal, takes them meanwhile. Message boxes run event loops of their own.
    const QEventLoop::ProcessEventsFlags flags =
        progress_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        // This is where a worker blocked in OnGuiThread gets its request run. A worker that waits
        // here has no GUI events to serve and only sleeps.
        if (onGui) QCoreApplication::processEvents(flags, 1);
        // Keeps the loop from using a whole processor core when there are no events.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The name is copied into the lambda because the caller's view may be gone by the time it runs.
// The hook is looked up only then, so a main window closed meanwhile means nothing happens; with
// no application the request is dropped.
void QtHost::PostProjectChoice(std::u16string_view suggestedRobotName) {
    if (!qApp) return;
    // Posted: the connection thread goes on while the dialogs are open.
    QMetaObject::invokeMethod(
        this,
        [this, name = std::u16string(suggestedRobotName)] {
            if (hooks_.projectChoice) hooks_.projectChoice(name);
        },
        Qt::QueuedConnection);
}

void QtHost::SetDialog(int dialogId, std::function<int(QWidget*)> run) {
    // Registering an id a second time replaces its earlier dialog.
    dialogs_[dialogId] = std::move(run);
}

bool QtHost::HasDialog(int dialogId) const { return dialogs_.count(dialogId) != 0; }

std::optional<int> QtHost::RunDialog(int dialogId) {
    auto it = dialogs_.find(dialogId);
    // No value means that no such dialog is registered, which a caller can tell apart from a
    // dialog that ended with 0.
    if (it == dialogs_.end()) return std::nullopt;
    int result = 0;
    // The dialog may run for a long time with its own event loop; the iterator stays valid even if
    // other ids are registered meanwhile, as a map does not move its entries.
    OnGuiThread([&] { result = it->second(owner_ ? owner_.data() : mainWindow_.data()); });
    return result;
}

void QtHost::ProgressOpen() {
    OnGuiThread([this] {
        // A second open changes nothing. Otherwise it would save the first dialog's hooks and
        // owner as the ones to return to, and the main window's would be lost.
        if (progress_ || !program_) return;
        auto* dialog = new ProgressDialog(*program_, owner_ ? owner_.data() : mainWindow_.data());
        progress_ = dialog;
        // The dialog owns the message boxes and takes the progress calls until it closes.
        ownerBeforeProgress_ = owner_;
        owner_ = dialog;
        // Only the three progress hooks change hands; redraws, menus and the rest still reach the
        // main window. The moved-from hooks are filled again below, before the GUI thread can call
        // them.
        hooksBeforeProgress_.progressText = std::move(hooks_.progressText);
        hooksBeforeProgress_.progressBar = std::move(hooks_.progressBar);
        hooksBeforeProgress_.progressCancelled = std::move(hooks_.progressCancelled);
        // The hooks hold a guarded pointer, so once the dialog is destroyed they do nothing and
        // report no cancel.
        const QPointer<ProgressDialog> shown(dialog);
        hooks_.progressText = [shown](std::u16string_view text) {
            if (shown) shown->SetStatusText(text);
        };
        hooks_.progressBar = [shown](int percent) {
            if (shown) shown->SetPercent(percent);
        };
        hooks_.progressCancelled = [shown] { return shown && shown->cancelled(); };
        // Shown without exec, so this returns and the work whose progress it shows can go on.
        dialog->show();
    });
}

void QtHost::ProgressCancelEnabled(bool enabled) {
    OnGuiThread([&] {
        if (progress_) progress_->SetCancelEnabled(enabled);
    });
}

void QtHost::ProgressClose() {
    OnGuiThread([this] {
        if (!progress_) return;
        // The hooks and owner go back before Finish, so whatever closing the dialog sets off
        // already finds the earlier ones. An owner destroyed meanwhile reads as null, and later
        // dialogs fall back on the main window.
        hooks_.progressText = std::move(hooksBeforeProgress_.progressText);
        hooks_.progressBar = std::move(hooksBeforeProgress_.progressBar);
        hooks_.progressCancelled = std::move(hooksBeforeProgress_.progressCancelled);
        owner_ = ownerBeforeProgress_;
        progress_->Finish();
        // Deletion waits for the event loop, because a call into the dialog may still be on the
        // stack.
        progress_->deleteLater();
        // Cleared at once instead of when the deletion happens, so ProgressOpen can show a new
        // dialog straight away.
        progress_ = nullptr;
    });
}

// False without a program or when no window could be opened. The window is parented to the main
// window, not to the current owner, so it does not go away with a dialog.
bool QtHost::ShowStatusWindow() {
    if (!program_) return false;
    bool shown = false;
    OnGuiThread([&] {
        statusWindow_ = StatusWindow::Open(*program_, mainWindow_);
        shown = statusWindow_ != nullptr;
    });
    return shown;
}

// Does nothing when no status window is open, since deleting null has no effect; after a deletion
// the guarded pointer reads null by itself.
void QtHost::HideStatusWindow() {
    OnGuiThread([&] {
        // At once, so that the running flag is clear before the menu shows it.
        delete statusWindow_.data();
    });
}

}  // namespace pelvano
