// One board variable read every 200 ms while the board is online, on a thread of its own so
// that a screen showing it never waits for the link. The analog-condition dialogs show it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace pelvano {

class BoardState;

inline constexpr std::chrono::milliseconds kLiveVariablePeriod{200};

class LiveVariable {
public:
    LiveVariable(BoardState& board, int variable,
                 std::chrono::milliseconds period = kLiveVariablePeriod);
    // Stops the thread and waits for its current read.
    ~LiveVariable();
    LiveVariable(const LiveVariable&) = delete;
    LiveVariable& operator=(const LiveVariable&) = delete;

    // The latest value; nothing while the board is offline or before the first read.
    std::optional<int16_t> value() const;
    // How many reads have finished (tests wait on it).
    int reads() const { return reads_.load(); }

private:
    void Run();

    BoardState& board_;
    int variable_;
    std::chrono::milliseconds period_;
    std::atomic<int32_t> value_;
    std::atomic<int> reads_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace pelvano
