// The editor's main window: the menu bar, the toolbar, the pose area on the left and the
// motion area on the right. Every menu item, popup item, accelerator and toolbar button ends
// in HandleCommand; the window itself only shows the state the core rules give it.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QTimer>
#include <memory>

#include "shell/ui/area_factory.h"

class QMenu;
class QLabel;

namespace pelvano {

class Program;
class QtHost;
class MenuBar;
class PaneFrame;
class ToolBar;
class VoicePlayer;
class RobotViewDock;
class ProgramMapWindow;
struct MenuChoice;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Program& program, QtHost& host);
    ~MainWindow() override;

    // A command as the menus, the accelerators and the toolbar send it.
    void RunCommand(int commandId);
    // Popup menu 107 or 112 at `globalPos`; the chosen item runs as a command.
    void ShowContextMenu(int menuId, QPoint globalPos);
    // Checks, greying and the program-filled submenus follow the program state.
    void RefreshMenuState();
    // While `locked` only Stop and Servo on/off can be used, and the areas take no input.
    void SetPlaybackLock(bool locked);
    bool playbackLocked() const { return locked_; }
    // Replaces the toolbar by one built from the current display settings.
    void RebuildToolbar();

    MenuBar* menus() const { return menuBar_; }
    ToolBar* toolBar() const { return toolBar_; }
    PaneFrame* paneFrame() const { return frame_; }
    QWidget* poseArea() const { return poseArea_.widget; }
    QWidget* motionArea() const { return motionArea_.widget; }
    RobotViewDock* robotView() const { return robotView_; }

protected:
    // The keypad's 0 key goes to pose 00 in both NumLock states.
    bool eventFilter(QObject* target, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Choose(const MenuChoice& choice);
    void ApplyCommandStates();
    // The link-health line: offline, or online with the last cycle's round trips and the
    // failed cycles of the last minute.
    void ShowLinkHealth();

    Program& program_;
    QtHost& host_;
    MenuBar* menuBar_ = nullptr;
    PaneFrame* frame_ = nullptr;
    ToolBar* toolBar_ = nullptr;
    QMenu* referenceDropDown_ = nullptr;
    // Plays the voices listened to (試聴) in the mode-switch dialog.
    VoicePlayer* voicePlayer_ = nullptr;
    EditingArea poseArea_;
    EditingArea motionArea_;
    bool locked_ = false;
    RobotViewDock* robotView_ = nullptr;
    ProgramMapWindow* programMap_ = nullptr;
    QLabel* linkHealth_ = nullptr;
    QTimer linkHealthTimer_;
};

// The main window of a loaded project, shown and titled; after a failed start the project
// choice runs instead (message 243, dialogs 155 and 150) and there is no window.
std::unique_ptr<MainWindow> StartEditorWindow(Program& program, QtHost& host);

}  // namespace pelvano
