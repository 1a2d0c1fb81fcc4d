/*
 * Assembles the editor window from its menu bar, toolbar and two editing areas, then hands the
 * host a set of hooks through which the program redraws, locks and refreshes it. Menu picks arrive
 * as a MenuChoice in Choose and toolbar clicks go straight to RunCommand; after a command the
 * window reads the program's state again instead of tracking it. The flag locked_ feeds the
 * enabling of menus, toolbar and areas. The constructor's order matters, since building the
 * toolbar already refreshes the menu bar and both areas. An application-wide event filter handles
 * the two keys that shortcuts cannot cover.
 */
#include "shell/ui/main_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "base/message_ids.h"
#include "base/ui/qt_text.h"
#include "board/online_session.h"
#include "board/ui/program_map_window.h"
#include "editing/ui/robot_view.h"
#include "files/ui/voice_player.h"
#include "shell/commands.h"
#include "shell/main_window_rules.h"
#include "shell/menu_layout.h"
#include "shell/menu_state.h"
#include "shell/program.h"
#include "shell/ui/menu_bar.h"
#include "shell/ui/pane_frame.h"
#include "shell/ui/qt_host.h"
#include "shell/ui/tool_bar.h"
#include "shell/ui/toolbar_icons.h"

namespace pelvano {

namespace {

const QPoint kWindowPosition(30, 20);

// The keypad's 0 key with NumLock on (0) or off (Insert) and no other modifier. Qt reports it
// as the digit or Insert with the keypad modifier, which a "Num+0" shortcut never matches.
bool IsKeypadZero(const QKeyEvent& key) {
    // The modifiers must equal KeypadModifier exactly, so Ctrl with keypad 0 fails the test, and
    // so do the 0 and Insert keys of the main keyboard, which lack that modifier.
    return key.modifiers() == Qt::KeypadModifier &&
           (key.key() == Qt::Key_0 || key.key() == Qt::Key_Insert);
}

// Text fields keep the digit the user types.
bool TakesText(const QObject* target) {
    // A spin box is tested as well as a line edit because it takes the keyboard focus itself on
    // behalf of its inner editor.
    return qobject_cast<const QLineEdit*>(target) || qobject_cast<const QAbstractSpinBox*>(target);
}

}  // namespace

MainWindow::MainWindow(Program& program, QtHost& host) : program_(program), host_(host) {
    setObjectName(QStringLiteral("MyWin"));
    setWindowTitle(ToQString(program_.ResString(kMsgTitle)));
    setWindowIcon(ProgramIcon());
    host_.SetOwnerWindow(this);

    menuBar_ = new MenuBar(program_, this);
    setMenuBar(menuBar_);
    addActions(menuBar_->acceleratorActions());
    connect(menuBar_, &MenuBar::chosen, this, &MainWindow::Choose);

    frame_ = new PaneFrame(program_, this);
    setCentralWidget(frame_);
    AreaHooks hooks;
    hooks.contextMenu = [this](int menuId, QPoint pos) { ShowContextMenu(menuId, pos); };
    hooks.doubleClick = [this] { frame_->ToggleSplit(); };
    motionArea_ = CreateMotionArea(program_, frame_, hooks);
    poseArea_ = CreatePoseArea(program_, frame_, hooks);
    frame_->SetPanes(poseArea_.widget, motionArea_.widget);

    referenceDropDown_ = new QMenu(this);
    referenceDropDown_->setObjectName(QStringLiteral("referencePoseDropDown"));
    // The list is refilled at each opening, so it shows the current reference poses and the lock
    // as it stands at that moment.
    connect(referenceDropDown_, &QMenu::aboutToShow, this, [this] {
        FillDynamicMenu(referenceDropDown_, DynamicMenu::ReferencePoses,
                        DynamicMenuEntries(program_, DynamicMenu::ReferencePoses), locked_);
    });
    connect(referenceDropDown_, &QMenu::triggered, this,
            [this](QAction* a) { Choose(ChoiceOf(a)); });
    // Needs the frame, the menu bar, the drop-down and both areas in place, because it ends by
    // refreshing the menus and unlocking the areas.
    RebuildToolbar();

    // The robot view docks beside the areas; its check item sits in the Communication menu.
    robotView_ = new RobotViewDock(program_, this);
    // The menu is found by looking for the one that directly holds the online action, so it is
    // still found if the layout moves that command. The two items added here are not in the menu
    // bar's own table, so MenuBar::Refresh does not set their state.
    if (QAction* online = menuBar_->action(kCmdOnline)) {
        for (QMenu* menu : menuBar_->findChildren<QMenu*>()) {
            if (!menu->actions().contains(online)) continue;
            menu->addSeparator();
            menu->addAction(robotView_->toggleViewAction());
            QAction* map =
                menu->addAction(ToQString(program_.resources().UiText("programmap.menu")));
            map->setObjectName(QStringLiteral("programMapAction"));
            connect(map, &QAction::triggered, this, [this] {
                // The map window is created on first use and kept for later; Rebuild runs at each
                // opening, so a reused window does not show an old map.
                if (!programMap_) programMap_ = new ProgramMapWindow(program_, this);
                programMap_->Rebuild();
                programMap_->show();
                programMap_->raise();
            });
            break;
        }
    }

    // Most of these hooks capture a bare `this`, so they must not outlive the window; the
    // destructor replaces them with an empty set.
    MainWindowHooks h;
    h.redrawPoseArea = [this](bool layout) { poseArea_.redraw(layout); };
    h.redrawMotionArea = [this](bool layout) { motionArea_.redraw(layout); };
    h.sizeChanged = [this] { frame_->Relayout(); };
    h.rebuildToolbar = [this] { RebuildToolbar(); };
    // These two may arrive posted from a worker thread, after the window has gone.
    h.refreshMenuState = [self = QPointer<MainWindow>(this)] {
        if (self) self->RefreshMenuState();
    };
    // Both flags are ignored, since ApplyCommandStates asks the program for the state of each
    // command anyway.
    h.undoRedo = [this](bool, bool) { ApplyCommandStates(); };
    h.playbackLock = [this](bool locked) { SetPlaybackLock(locked); };
    voicePlayer_ = new VoicePlayer(program_, this);
    h.playSound = [this](const std::filesystem::path& file) { voicePlayer_->Play(file); };
    h.projectChoice = [self = QPointer<MainWindow>(this)](std::u16string_view name) {
        if (self) RunProjectChoice(self->program_, name);
    };
    host_.SetMainWindow(this, std::move(h));

    setAcceptDrops(true);
    // Installed on the application, not on this window, so that key presses in dialogs and other
    // windows pass through eventFilter too.
    qApp->installEventFilter(this);
    move(kWindowPosition);
    const WindowValues& w = program_.sliders.window;
    // The link's health at the right end of the menu bar, refreshed twice a second; there it
    // takes nothing from the areas' room, which the slider file keeps.
    linkHealth_ = new QLabel(this);
    linkHealth_->setObjectName(QStringLiteral("linkHealthLabel"));
    linkHealth_->setAccessibleName(ToQString(program_.resources().UiText("linkhealth.name")));
    linkHealth_->setContentsMargins(8, 0, 8, 0);
    // The menu bar sizes its corner once: room for the longest line it will show.
    const QString widest =
        ToQString(program_.resources().UiText("linkhealth.online")).arg("999.9").arg(9999);
    // The 20 extra pixels cover the label's two side margins of 8 and leave 4 to spare.
    linkHealth_->setMinimumWidth(linkHealth_->fontMetrics().horizontalAdvance(widest) + 20);
    menuBar_->setCornerWidget(linkHealth_, Qt::TopRightCorner);
    connect(&linkHealthTimer_, &QTimer::timeout, this, &MainWindow::ShowLinkHealth);
    linkHealthTimer_.start(500);
    ShowLinkHealth();
    // The stored height leaves out the menu bar, so its height is added: a clientHeight of 700
    // with a 24-pixel bar gives a window 724 high. This comes after the corner label is set,
    // because the label can change the bar's size hint.
    resize(w.clientWidth, w.clientHeight + menuBar_->sizeHint().height());
}

MainWindow::~MainWindow() {
    // Drops the hooks before the members they use are destroyed. The owner is cleared only if it
    // is still this window, so another window that has taken the role keeps it.
    host_.SetMainWindow(nullptr, {});
    if (host_.ownerWindow() == this) host_.SetOwnerWindow(nullptr);
}

void MainWindow::ShowLinkHealth() {
    const ResourceModule& res = program_.resources();
    if (!program_.board.connection.Online()) {
        linkHealth_->setText(ToQString(res.UiText("linkhealth.offline")));
        return;
    }
    // Before a cycle has been measured the time shows as "-"; after that it has one decimal, so
    // 12.34 ms reads 12.3.
    const LinkHealth::Reading r = program_.online.health.Read(LinkHealth::Clock::now());
    const QString trip = r.measured ? QString::number(r.lastCycleMs, 'f', 1) : QStringLiteral("-");
    linkHealth_->setText(
        ToQString(res.UiText("linkhealth.online")).arg(trip).arg(r.errorsLastMinute));
}

void MainWindow::RebuildToolbar() {
    // The old toolbar is deleted at once, so pointers obtained earlier from toolBar() are invalid
    // after this call. The drop-down menu belongs to the window and is handed on to the new
    // toolbar.
    delete toolBar_;
    toolBar_ = new ToolBar(program_, frame_);
    toolBar_->SetDropDownMenu(referenceDropDown_);
    connect(toolBar_, &ToolBar::commandTriggered, this, &MainWindow::RunCommand);
    frame_->SetToolBar(toolBar_);
    RefreshMenuState();
    SetPlaybackLock(false);
}

void MainWindow::RunCommand(int commandId) {
    if (HandleCommand(program_, commandId) == CommandResult::Exit) {
        // Exit asks about unsaved changes exactly as closing the window does.
        close();
        return;
    }
    // A check button or item toggles itself when clicked; it shows the true state again.
    RefreshMenuState();
}

void MainWindow::Choose(const MenuChoice& choice) {
    // Index 0 is a real reference pose, hence the test for >= 0 and the default of -1. A choice
    // with neither value set, as from a dismissed popup, does nothing.
    if (choice.referencePose >= 0) {
        ChooseReferencePose(program_, choice.referencePose);
        RefreshMenuState();
    } else if (choice.commandId != 0) {
        RunCommand(choice.commandId);
    }
}

void MainWindow::ShowContextMenu(int menuId, QPoint globalPos) {
    std::unique_ptr<QMenu> menu = BuildPopupMenu(program_, menuId, this);
    QAction* chosen = menu->exec(globalPos);
    // The choice is copied out before the menu is deleted, because the menu owns the action.
    // Deleting it first also means the popup is gone before the command runs, which may take a
    // while or open a dialog.
    const MenuChoice choice = ChoiceOf(chosen);
    menu.reset();
    Choose(choice);
}

void MainWindow::ApplyCommandStates() {
    menuBar_->Refresh(locked_);
    if (toolBar_) {
        toolBar_->ApplyState([this](int id) { return MenuCommandState(program_, id, locked_); },
                             ControlsEnabled(locked_));
    }
}

void MainWindow::RefreshMenuState() {
    // The full refresh also rewrites the toolbar's spin values; undo and lock changes call
    // ApplyCommandStates alone and leave them as they are.
    ApplyCommandStates();
    if (toolBar_) toolBar_->ShowSpinValues();
}

void MainWindow::SetPlaybackLock(bool locked) {
    // Set first, because ApplyCommandStates reads it to decide what is greyed.
    locked_ = locked;
    for (QWidget* area : {poseArea_.widget, motionArea_.widget}) {
        if (area) area->setEnabled(!locked);
    }
    ApplyCommandStates();
}

bool MainWindow::eventFilter(QObject* target, QEvent* event) {
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes the key arrive as an
    // ordinary KeyPress, so the handling below acts on KeyPress only and runs once per press, not
    // twice.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    // F12 cuts the servo power from any window of ours, dialogs and playback included.
    if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
        if (type == QEvent::KeyPress) EmergencyServoOff(program_);
        event->accept();
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(target);
    // The keypad key counts only for non-text widgets of this window with no modal dialog open. Qt
    // also passes key events through a window object that is not a QWidget; the null test lets
    // those go on to the widget.
    if (!widget || widget->window() != this || TakesText(widget) ||
        QApplication::activeModalWidget()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsKeypadZero(*key)) return false;
    // Taking the override keeps keypad Insert from reaching the Insert accelerator.
    key->accept();
    // If the command is disabled, as it can be during playback, the key is still swallowed and
    // does nothing.
    if (type == QEvent::KeyPress &&
        MenuCommandState(program_, kCmdSelectFirstPose, locked_).enabled) {
        RunCommand(kCmdSelectFirstPose);
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Reached from the close box and from the Exit command alike; ignoring the event keeps the
    // window open with nothing changed.
    if (!ConfirmClose(program_)) {
        event->ignore();
        return;
    }
    if (host_.ownerWindow() == this) host_.SetOwnerWindow(nullptr);
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    // Only the first file counts; one that is not on this machine cannot be opened.
    const QUrl& first = urls.front();
    // A dropped web address becomes an empty path, and OpenDroppedFile is still called with it.
    OpenDroppedFile(program_, first.isLocalFile() ? QStringToPath(first.toLocalFile())
                                                  : std::filesystem::path());
}

std::unique_ptr<MainWindow> StartEditorWindow(Program& program, QtHost& host) {
    // Callers must expect null here. The slider flag below is set only past this point, so a
    // failed start does not turn on saving at exit.
    if (program.startup.failedStart) {
        RunFailedStart(program);
        return nullptr;
    }
    program.startup.saveSlidersAtExit = true;
    auto window = std::make_unique<MainWindow>(program, host);
    // Cleared before UpdateTitle, so the title is made with no current motion file.
    program.edit.currentMotionFile.clear();
    UpdateTitle(program);
    window->show();
    window->SetPlaybackLock(false);
    return window;
}

}  // namespace pelvano
