/*
 * Turns the program's messages into lines on the error stream and runs work from other threads on
 * the thread that made the host. Questions are answered at once from the buttons and assumeYes,
 * without reading any input. RunOnUiThread queues a pointer to the work and blocks; the
 * user-interface thread empties the queue inside WaitWhileServing, so a caller waits until that
 * thread gets there. An entry stays queued until its work has run, and its removal tells the
 * caller to go on.
 */
#include "app/cli/console_host.h"

#include <string>

#include "base/text.h"

namespace pelvano::cli {

namespace {

const char* IconWord(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Error:
            return "error";
        case MsgIcon::Warning:
            return "warning";
        case MsgIcon::Question:
            return "question";
        case MsgIcon::Information:
            return "info";
        case MsgIcon::None:
            break;
    }
    return "message";
}

}  // namespace

MsgAnswer ConsoleHost::ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                                      MsgButtons buttons, MsgOwner) {
    // Held to the end, so that the count and the pieces of one line cannot mix with output from
    // another thread.
    std::lock_guard lock(outputMutex_);
    ++messageCount;
    // One line per message: the text's line breaks become blanks.
    std::string line;
    for (char c : ToUtf8(text)) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    err_ << IconWord(icon) << " " << id << ": " << line;
    MsgAnswer answer = MsgAnswer::Ok;
    switch (buttons) {
        case MsgButtons::Ok:
            break;
        case MsgButtons::OkCancel:
            answer = assumeYes ? MsgAnswer::Ok : MsgAnswer::Cancel;
            break;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            answer = assumeYes ? MsgAnswer::Yes : MsgAnswer::No;
            break;
        case MsgButtons::RetryCancel:
        case MsgButtons::AbortRetryIgnore:
            answer = MsgAnswer::Cancel;
            if (buttons == MsgButtons::AbortRetryIgnore) answer = MsgAnswer::Abort;
            break;
    }
    // The answer is logged for questions only; Cancel and Abort both show as "no".
    if (buttons != MsgButtons::Ok) {
        err_ << " -> " << (answer == MsgAnswer::Yes || answer == MsgAnswer::Ok ? "yes" : "no");
    }
    err_ << "\n";
    return answer;
}

void ConsoleHost::ProgressText(std::u16string_view text) {
    std::lock_guard lock(outputMutex_);
    if (!quietProgress) err_ << "  " << ToUtf8(text) << "\n";
}

void ConsoleHost::RunOnUiThread(const std::function<void()>& work) {
    // Queued from this thread, the work would wait for the very thread that is blocked here.
    if (OnUiThread()) {
        work();
        return;
    }
    // Hand the work over and wait until the user-interface thread has run it.
    std::function<void()> task = [&] { work(); };
    // The queue holds the address of a local, which stays valid because this function returns only
    // after the entry is gone.
    std::function<void()>* item = &task;
    std::unique_lock lock(queueMutex_);
    queue_.push_back(item);
    queueChanged_.notify_all();
    queueChanged_.wait(lock, [&] {
        for (auto* queued : queue_) {
            if (queued == item) return false;
        }
        return true;
    });
}

void ConsoleHost::ServeQueue() {
    std::unique_lock lock(queueMutex_);
    while (!queue_.empty()) {
        std::function<void()>* item = queue_.front();
        // Unlocked while the work runs, so that other threads can queue more meanwhile.
        lock.unlock();
        (*item)();
        lock.lock();
        // Removed after the run, not before: RunOnUiThread takes the missing entry as the sign
        // that its work is finished.
        queue_.pop_front();
        queueChanged_.notify_all();
    }
}

bool ConsoleHost::WaitWhileServing(const std::function<bool()>& done,
                                   std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (OnUiThread()) ServeQueue();
        // Tested after serving, so it sees what the work changed, and before the time, so a limit
        // of 0 still gets one test.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::unique_lock lock(queueMutex_);
        // The 1 ms cap is needed because done() can become true without a notification.
        queueChanged_.wait_for(lock, std::chrono::milliseconds(1), [&] { return !queue_.empty(); });
    }
}

}  // namespace pelvano::cli
