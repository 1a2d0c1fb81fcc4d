// Board variables read for a dialog's live texts on a thread of their own, so the dialog
// never waits for the link: the dialog asks for a reading on its timer and shows the latest
// one it has.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "board/device_editor.h"

namespace pelvano {

class BoardContext;

class LiveVariableReader {
public:
    explicit LiveVariableReader(BoardContext& program);
    // Stops and joins the reader; the user-interface thread keeps serving the board threads
    // meanwhile (one of them may hold the link while it asks that thread something).
    ~LiveVariableReader();
    LiveVariableReader(const LiveVariableReader&) = delete;
    LiveVariableReader& operator=(const LiveVariableReader&) = delete;

    // The variables the next readings cover (0 entries are not read).
    void Watch(std::vector<int> variables);
    // Asks for a fresh reading; returns at once. A request while one runs is merged into it.
    void Request();
    // The latest reading: not answered while offline, before the first reading and when the
    // board did not answer one of the reads.
    LiveReading Latest() const;
    // How many readings have been completed (tests wait on it).
    int readings() const { return readings_.load(); }

private:
    void Run();

    BoardContext& program_;
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stop_ = false;
    std::vector<int> variables_;
    LiveReading latest_;
    std::atomic<int> readings_{0};
    std::thread thread_;
};

}  // namespace pelvano
