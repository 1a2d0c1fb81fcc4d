// The host of the command-line tool: messages become lines on stderr with their ids;
// questions are answered by an option or fail safe (No / Cancel). The thread that made the
// host stands for the editor's user-interface thread: work the board threads hand to it
// runs there, while it waits in WaitWhileServing, so they share the program as in the editor.
#pragma once

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "base/host.h"

namespace pelvano::cli {

class ConsoleHost : public Host {
public:
    explicit ConsoleHost(std::ostream& err = std::cerr) : err_(err) {}
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override;
    void ProgressText(std::u16string_view text) override;
    void RunOnUiThread(const std::function<void()>& work) override;
    bool WaitWhileServing(const std::function<bool()>& done,
                          std::chrono::milliseconds limit) override;

    // With assumeYes set, Yes/Ok/Retry questions are answered positively.
    bool assumeYes = false;
    bool quietProgress = false;
    int messageCount = 0;

private:
    bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }
    // Runs every piece of work handed over so far; on the user-interface thread only.
    void ServeQueue();

    std::ostream& err_;
    const std::thread::id uiThread_ = std::this_thread::get_id();
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>*> queue_;
    std::mutex outputMutex_;
};

}  // namespace pelvano::cli
