/*
 * Plays the user for the code under test: Answer, ChooseFile and CancelFileDialog fill two
 * first-in, first-out queues, and message boxes and file dialogs take from them. Both record the
 * request first, then use one entry, or fall back when the queue is empty. One mutex guards the
 * queues, the message list and the title.
 */
#include "support/scripted_host.h"

namespace pelvano::test {

namespace {

// Whether a box with the buttons `b` can return `a`; ShowMessageBox uses it to reject scripted
// answers the box does not offer.
bool Fits(MsgAnswer a, MsgButtons b) {
    switch (b) {
        case MsgButtons::Ok:
            return a == MsgAnswer::Ok;
        case MsgButtons::OkCancel:
            return a == MsgAnswer::Ok || a == MsgAnswer::Cancel;
        case MsgButtons::YesNo:
            return a == MsgAnswer::Yes || a == MsgAnswer::No;
        case MsgButtons::YesNoCancel:
            return a == MsgAnswer::Yes || a == MsgAnswer::No || a == MsgAnswer::Cancel;
        case MsgButtons::RetryCancel:
            return a == MsgAnswer::Retry || a == MsgAnswer::Cancel;
        case MsgButtons::AbortRetryIgnore:
            return a == MsgAnswer::Abort || a == MsgAnswer::Retry || a == MsgAnswer::Ignore;
    }
    // A button set not listed above accepts no answer, so the caller falls back to FirstButton.
    return false;
}

MsgAnswer FirstButton(MsgButtons b) {
    switch (b) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            return MsgAnswer::Yes;
        case MsgButtons::RetryCancel:
            return MsgAnswer::Retry;
        case MsgButtons::AbortRetryIgnore:
            return MsgAnswer::Abort;
        default:
            return MsgAnswer::Ok;
    }
}

}  // namespace

MsgAnswer ScriptedHost::ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                                       MsgButtons buttons, MsgOwner) {
    std::lock_guard lock(mutex_);
    messages_.push_back({id, std::u16string(text), icon, buttons});
    // A box with only Ok asks nothing, so it leaves the queue alone and the next scripted answer
    // stays for the next real question.
    if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
    MsgAnswer answer = defaultAnswer;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // An answer that does not fit is already used up: with Cancel queued, a YesNo box returns Yes
    // and the following question gets the next entry. The default Ok becomes Retry for
    // RetryCancel.
    return Fits(answer, buttons) ? answer : FirstButton(buttons);
}

std::optional<std::filesystem::path> ScriptedHost::ChooseOpenFile(const FileDialogRequest& r) {
    std::lock_guard lock(mutex_);
    fileRequests.push_back(r);
    if (files_.empty()) return std::nullopt;
    // The entry may itself be empty, queued by CancelFileDialog: that cancels this one dialog and
    // leaves later paths in their turn.
    auto f = files_.front();
    files_.pop_front();
    return f;
}

std::optional<std::filesystem::path> ScriptedHost::ChooseSaveFile(const FileDialogRequest& r) {
    // Open, save and folder dialogs share one queue, so a script lists paths in the order the
    // dialogs appear. The lock is left to ChooseOpenFile because the mutex is not recursive.
    return ChooseOpenFile(r);
}

std::optional<std::filesystem::path> ScriptedHost::ChooseFolder(std::u16string_view,
                                                                const std::filesystem::path& s) {
    // The recorded request carries just the start folder; the title is dropped.
    FileDialogRequest r;
    r.folder = s;
    return ChooseOpenFile(r);
}

void ScriptedHost::RedrawPoseArea(bool layout) {
    // A layout request counts in both totals: one call with true and one with false give 2 redraws
    // and 1 layout.
    ++poseRedraws;
    if (layout) ++poseLayouts;
}

void ScriptedHost::RedrawMotionArea(bool layout) {
    ++motionRedraws;
    if (layout) ++motionLayouts;
}

std::u16string ScriptedHost::WindowTitle() const {
    std::lock_guard lock(mutex_);
    return title_;
}

void ScriptedHost::SetWindowTitle(std::u16string_view title) {
    std::lock_guard lock(mutex_);
    title_ = title;
}

void ScriptedHost::RefreshMenuState() { ++menuRefreshes; }

void ScriptedHost::UpdateUndoRedoCommands(bool u, bool r) {
    canUndo = u;
    canRedo = r;
}

void ScriptedHost::SetPlaybackLock(bool locked) { playbackLocked = locked; }

void ScriptedHost::ProgressText(std::u16string_view text) {
    std::lock_guard lock(mutex_);
    progressTexts.emplace_back(text);
}

void ScriptedHost::ProgressBar(int percent) {
    std::lock_guard lock(mutex_);
    progressValues.push_back(percent);
}

bool ScriptedHost::ProgressCancelled() { return cancelProgress; }

void ScriptedHost::PlaySound(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    soundsPlayed.push_back(file);
}

bool ScriptedHost::StartInstance(const std::filesystem::path& program,
                                 const std::vector<std::u16string>& arguments) {
    std::lock_guard lock(mutex_);
    // Recorded even when `instanceStarts` is false and the start is reported as failed.
    startedInstances.emplace_back(program, arguments);
    return instanceStarts;
}

bool ScriptedHost::HasDialog(int dialogId) const { return dialogResults.count(dialogId) != 0; }

std::optional<int> ScriptedHost::RunDialog(int dialogId) {
    // Recorded before the lookup, so a dialog without a scripted result shows up too.
    dialogsRun.push_back(dialogId);
    auto it = dialogResults.find(dialogId);
    if (it == dialogResults.end()) return std::nullopt;
    return it->second;
}

void ScriptedHost::Answer(MsgAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

void ScriptedHost::ChooseFile(std::filesystem::path path) {
    std::lock_guard lock(mutex_);
    files_.push_back(std::move(path));
}

void ScriptedHost::CancelFileDialog() {
    std::lock_guard lock(mutex_);
    files_.push_back(std::nullopt);
}

std::vector<RecordedMessage> ScriptedHost::messages() const {
    // The copy is made under the lock, so the caller can walk it while further messages arrive.
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<MessageId> ScriptedHost::messageIds() const {
    std::lock_guard lock(mutex_);
    std::vector<MessageId> ids;
    for (const auto& m : messages_) ids.push_back(m.id);
    return ids;
}

void ScriptedHost::ClearMessages() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

}  // namespace pelvano::test
