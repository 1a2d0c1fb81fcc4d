// A host for tests: records every message box (id and final text) and every other request,
// and answers questions and dialogs from a script.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/host.h"

namespace pelvano::test {

struct RecordedMessage {
    MessageId id;
    std::u16string text;
    MsgIcon icon;
    MsgButtons buttons;
};

class ScriptedHost : public Host {
public:
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override;
    std::optional<std::filesystem::path> ChooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::filesystem::path> ChooseSaveFile(const FileDialogRequest& request) override;
    std::optional<std::filesystem::path> ChooseFolder(std::u16string_view title,
                                                      const std::filesystem::path& start) override;
    void RedrawPoseArea(bool layout) override;
    void RedrawMotionArea(bool layout) override;
    void RebuildToolbar() override { ++toolbarRebuilds; }
    std::u16string WindowTitle() const override;
    void SetWindowTitle(std::u16string_view title) override;
    void RefreshMenuState() override;
    void UpdateUndoRedoCommands(bool canUndo, bool canRedo) override;
    void SetPlaybackLock(bool locked) override;
    void ProgressText(std::u16string_view text) override;
    void ProgressBar(int percent) override;
    bool ProgressCancelled() override;
    void PlaySound(const std::filesystem::path& file) override;
    bool StartInstance(const std::filesystem::path& program,
                       const std::vector<std::u16string>& arguments) override;
    bool HasDialog(int dialogId) const override;
    std::optional<int> RunDialog(int dialogId) override;

    // Script: answers to questions, in order; with none left, questions get `defaultAnswer`
    // (Yes/Ok buttons give their first button when defaultAnswer does not fit).
    void Answer(MsgAnswer answer);
    MsgAnswer defaultAnswer = MsgAnswer::Ok;
    // Paths the file dialogs return, in order; with none left they are cancelled.
    void ChooseFile(std::filesystem::path path);
    void CancelFileDialog();

    // What happened.
    std::vector<RecordedMessage> messages() const;
    std::vector<MessageId> messageIds() const;
    void ClearMessages();
    std::vector<FileDialogRequest> fileRequests;
    std::vector<std::pair<std::filesystem::path, std::vector<std::u16string>>> startedInstances;
    std::vector<std::u16string> progressTexts;
    std::vector<int> progressValues;
    std::vector<std::filesystem::path> soundsPlayed;
    int poseRedraws = 0, poseLayouts = 0, motionRedraws = 0, motionLayouts = 0;
    int menuRefreshes = 0;
    int toolbarRebuilds = 0;
    bool canUndo = false, canRedo = false;
    bool playbackLocked = false;
    bool cancelProgress = false;
    bool instanceStarts = true;
    // The program dialogs this host has, with the value each ends with; every run is recorded.
    std::map<int, int> dialogResults;
    std::vector<int> dialogsRun;

private:
    mutable std::mutex mutex_;
    std::vector<RecordedMessage> messages_;
    std::deque<MsgAnswer> answers_;
    std::deque<std::optional<std::filesystem::path>> files_;
    std::u16string title_;
};

}  // namespace pelvano::test
