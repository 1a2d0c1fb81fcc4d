// How the live link is doing, for the status bar: the time the last polling cycle took on the
// link (its round trips) and the failed cycles of the last minute. The connection thread
// writes it, the user-interface thread reads it.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>

namespace pelvano {

class LinkHealth {
public:
    using Clock = std::chrono::steady_clock;

    struct Reading {
        bool measured = false;  // a cycle has run since the connection began
        double lastCycleMs = 0;
        int errorsLastMinute = 0;
    };

    void Reset();
    void CycleDone(std::chrono::microseconds took, bool failed, Clock::time_point now);
    Reading Read(Clock::time_point now) const;

private:
    mutable std::mutex mutex_;
    bool measured_ = false;
    std::chrono::microseconds last_{0};
    mutable std::deque<Clock::time_point> errors_;
};

}  // namespace pelvano
