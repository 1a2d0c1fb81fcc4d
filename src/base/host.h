// Everything the core asks of the screen goes through Host: message boxes, file dialogs,
// redraw requests, title and menu refresh, playback lock, progress, sound, new instances,
// work for the user-interface thread. The Qt editor implements it in shell/ui; tests use a
// scripted host that records every message and answers from a script.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/message_ids.h"

namespace pelvano {

enum class MsgIcon { None, Error, Warning, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// Which window owns a message box: none (start-up, settings files), the main window, or
// whatever `OwnerWindow` currently is.
enum class MsgOwner { None, MainWindow, Current };

struct FileDialogRequest {
    std::u16string title;             // the dialog's title; empty: the platform's own
    std::u16string filterName;        // "rpj", "モーションファイル" ...
    std::u16string pattern;           // "*.rpj", "*.txt;*.TXT"
    std::u16string defaultExtension;  // without the dot
    std::filesystem::path folder;     // where the dialog opens
    std::u16string fileName;          // proposed name
    bool mustExist = true;            // open dialogs only
    bool confirmOverwrite = true;     // save dialogs only
};

class Host {
public:
    virtual ~Host() = default;

    // A message box with caption kMsgCaption. `id` is the message's string-table id
    // (kMsgNone for a text of our own), `text` the final text. Blocks until answered; a worker
    // thread that calls it waits until the user-interface thread has the answer.
    virtual MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                                     MsgButtons buttons, MsgOwner owner) = 0;

    virtual std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest&) {
        return std::nullopt;
    }
    virtual std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest&) {
        return std::nullopt;
    }
    // An open dialog that lets the user pick several files; they come back in the order
    // the dialog lists them, none when cancelled. The default offers a single choice.
    virtual std::vector<std::filesystem::path> ChooseOpenFiles(const FileDialogRequest& request) {
        std::vector<std::filesystem::path> files;
        if (auto file = ChooseOpenFile(request)) files.push_back(std::move(*file));
        return files;
    }
    virtual std::optional<std::filesystem::path> ChooseFolder(std::u16string_view /*title*/,
                                                              const std::filesystem::path&) {
        return std::nullopt;
    }

    // Repaint requests of the two editing areas; `layout` asks for a full relayout.
    virtual void RedrawPoseArea(bool /*layout*/) {}
    virtual void RedrawMotionArea(bool /*layout*/) {}
    // The main window re-lays out its panes (the size notification of a stored pose).
    virtual void NotifyMainWindowSize() {}
    // The toolbar is destroyed and built again from the display settings.
    virtual void RebuildToolbar() {}

    // The main window's title; empty before the window exists.
    virtual std::u16string WindowTitle() const { return {}; }
    virtual void SetWindowTitle(std::u16string_view /*title*/) {}

    // Menu checks, greying and toolbar buttons follow the program state.
    virtual void RefreshMenuState() {}
    virtual void UpdateUndoRedoCommands(bool /*canUndo*/, bool /*canRedo*/) {}
    virtual void SetPlaybackLock(bool /*locked*/) {}

    // The progress dialog of board writes: text, bar 0-100, and whether "中止" was pressed.
    virtual void ProgressText(std::u16string_view /*text*/) {}
    virtual void ProgressBar(int /*percent*/) {}
    virtual bool ProgressCancelled() { return false; }
    // The dialog opens before its worker starts and closes after the worker has ended; "中止"
    // is enabled while the worker allows it (from opening on).
    virtual void ProgressOpen() {}
    virtual void ProgressCancelEnabled(bool /*enabled*/) {}
    virtual void ProgressClose() {}

    // Plays a voice file asynchronously (an empty path stops playback).
    virtual void PlaySound(const std::filesystem::path& /*file*/) {}

    // Starts another instance of the editor on a project; false when it could not start.
    virtual bool StartInstance(const std::filesystem::path& /*program*/,
                               const std::vector<std::u16string>& /*arguments*/) {
        return false;
    }

    // Runs work on the user-interface thread and waits for it; the default runs it at once.
    virtual void RunOnUiThread(const std::function<void()>& work) { work(); }

    // Called on the user-interface thread: waits until `done` gives true (true) or `limit` has
    // passed (false) while that thread keeps answering what workers ask of it meanwhile
    // (RunOnUiThread, message boxes), so joining a board thread never deadlocks. The default
    // checks every millisecond; a host with a real user-interface thread processes its events.
    virtual bool WaitWhileServing(const std::function<bool()>& done,
                                  std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The online session opens the status window (the board's live status, see
    // board/status_model.h); false when this host has none. The window calls
    // StatusWindowClosed when it goes.
    virtual bool ShowStatusWindow() { return false; }
    // Closes the status window if it is open.
    virtual void HideStatusWindow() {}

    // A board with another robot's name is connected and the user chose to change projects:
    // the shell offers the project choice (start-up choice, then new project) with
    // `suggestedRobotName` pre-filled. Posted: it does not wait for the dialogs.
    virtual void PostProjectChoice(std::u16string_view /*suggestedRobotName*/) {}

    // The program's own modal dialogs by resource id (131 slider properties, 132 display
    // settings, 135 reference poses, 139 CPU settings, 149 mode switches and voices, 150 new
    // project, 155 start-up choice, 157 version). RunDialog gives the dialog's end value, or
    // nothing when this host has no such dialog; commands whose dialog is missing stay greyed.
    virtual bool HasDialog(int /*dialogId*/) const { return false; }
    virtual std::optional<int> RunDialog(int /*dialogId*/) { return std::nullopt; }
};

}  // namespace pelvano
