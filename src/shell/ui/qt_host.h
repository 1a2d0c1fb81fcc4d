// The Qt side of Host: message boxes, file dialogs, process start and work for the GUI
// thread. Windows that show the editor register themselves for redraws, title and menus.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "base/host.h"
#include "base/ui/owner_window.h"

class QMessageBox;

namespace pelvano {

class Program;
class ProgressDialog;

// What the main window provides to the host; every callback is optional.
struct MainWindowHooks {
    std::function<void(bool)> redrawPoseArea;
    std::function<void(bool)> redrawMotionArea;
    std::function<void()> sizeChanged;
    std::function<void()> rebuildToolbar;
    std::function<void()> refreshMenuState;
    std::function<void(bool, bool)> undoRedo;
    std::function<void(bool)> playbackLock;
    std::function<void(std::u16string_view)> progressText;
    std::function<void(int)> progressBar;
    std::function<bool()> progressCancelled;
    std::function<void(const std::filesystem::path&)> playSound;
    // The project choice a board with another robot name asks for, with that name.
    std::function<void(std::u16string_view)> projectChoice;
};

// Makes a message box wide enough that the window manager shows its caption whole.
void WidenForCaption(QMessageBox& box);
// A text of many lines (the older-board conversion table) would make the box taller than the
// screen and break its lines: the box shows it in a scrolling text without wrapping.
void ScrollLongText(QMessageBox& box, const QString& text);

class QtHost : public QObject, public Host, public OwnerWindowHolder {
    Q_OBJECT
public:
    QtHost();
    // Gives the host its program, for the caption (message 4).
    void SetProgram(Program* program) { program_ = program; }
    void SetMainWindow(QWidget* window, MainWindowHooks hooks);
    void SetOwnerWindow(QWidget* window) override { owner_ = window; }
    QWidget* ownerWindow() const override { return owner_; }

    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override;
    std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& request) override;
    std::vector<std::filesystem::path> ChooseOpenFiles(const FileDialogRequest& request) override;
    std::optional<std::filesystem::path> ChooseFolder(std::u16string_view title,
                                                      const std::filesystem::path& start) override;
    void RedrawPoseArea(bool layout) override;
    void RedrawMotionArea(bool layout) override;
    void NotifyMainWindowSize() override;
    void RebuildToolbar() override;
    std::u16string WindowTitle() const override;
    void SetWindowTitle(std::u16string_view title) override;
    void RefreshMenuState() override;
    void HideStatusWindow() override;
    void UpdateUndoRedoCommands(bool canUndo, bool canRedo) override;
    void SetPlaybackLock(bool locked) override;
    void ProgressText(std::u16string_view text) override;
    void ProgressBar(int percent) override;
    bool ProgressCancelled() override;
    // The progress dialog 148: ProgressOpen shows it over the current owner, which it replaces
    // until ProgressClose; meanwhile the three calls above reach it.
    void ProgressOpen() override;
    void ProgressCancelEnabled(bool enabled) override;
    void ProgressClose() override;
    // The status window over the main window; any thread (the window lives on the GUI one).
    bool ShowStatusWindow() override;
    void PlaySound(const std::filesystem::path& file) override;
    bool StartInstance(const std::filesystem::path& program,
                       const std::vector<std::u16string>& arguments) override;
    void RunOnUiThread(const std::function<void()>& work) override;
    // Processes the GUI thread's events while waiting, so a board worker's requests (work
    // on this thread, message boxes) are answered and joining it cannot deadlock.
    bool WaitWhileServing(const std::function<bool()>& done,
                          std::chrono::milliseconds limit) override;
    void PostProjectChoice(std::u16string_view suggestedRobotName) override;

    // Registers the Qt dialog with resource id `dialogId`; `run` shows it modally over
    // `owner` and gives its end value. Commands that open a dialog stay greyed until then.
    void SetDialog(int dialogId, std::function<int(QWidget* owner)> run);
    bool HasDialog(int dialogId) const override;
    std::optional<int> RunDialog(int dialogId) override;

private:
    // Runs on the GUI thread; from another thread it waits there for the result.
    void OnGuiThread(const std::function<void()>& work) const;
    // Calls into the hooks on the GUI thread, where they change.
    void CallHook(const std::function<void(MainWindowHooks&)>& call);

    Program* program_ = nullptr;
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> statusWindow_;
    QPointer<QWidget> owner_;
    MainWindowHooks hooks_;
    std::map<int, std::function<int(QWidget*)>> dialogs_;
    // While the progress dialog is open: the dialog, and what it replaced.
    QPointer<ProgressDialog> progress_;
    QPointer<QWidget> ownerBeforeProgress_;
    MainWindowHooks hooksBeforeProgress_;
};

}  // namespace pelvano
