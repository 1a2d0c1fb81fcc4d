// Everything the core asks of the screen goes through Host: message boxes, file dialogs,
// redraw requests, title and menu refresh, playback lock, progress, sound, new instances,
// work for the user-interface thread. The Qt editor implements it in frame/ui; tests use a
// scripted host that records every message and answers from a script.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // A message box with caption message 4. `id` is the message's string-table id (0 for a
    // text of our own), `text` the final text. Blocks until answered; a worker thread that
    // calls it waits until the user-interface thread has the answer.
    virtual MsgAnswer ShowMessageBox(int id, std::u16string_view text, MsgIcon icon,
                                     MsgButtons buttons, MsgOwner owner) = 0;

    virtual std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest&) {
        return std::nullopt;
    }
    virtual std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest&) {
        return std::nullopt;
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

    // Plays a voice file asynchronously (an empty path stops playback).
    virtual void PlaySound(const std::filesystem::path& /*file*/) {}

    // Starts another instance of the editor on a project; false when it could not start.
    virtual bool StartInstance(const std::filesystem::path& /*program*/,
                               const std::vector<std::u16string>& /*arguments*/) {
        return false;
    }

    // Runs work on the user-interface thread and waits for it; the default runs it at once.
    virtual void RunOnUiThread(const std::function<void()>& work) { work(); }
};

}  // namespace pelvano
