// Time as the virtual board sees it: real time for the editor and the daemon, a manual clock
// that only tests move for deterministic runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace vboard {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since an arbitrary start, never decreasing.
    virtual std::int64_t NowMicros() = 0;
    // Moves a manual clock on; false for a clock that runs by itself.
    virtual bool Advance(std::chrono::microseconds) { return false; }
};

class RealClock final : public Clock {
public:
    std::int64_t NowMicros() override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    std::int64_t NowMicros() override { return now_.load(); }
    bool Advance(std::chrono::microseconds time) override {
        now_ += time.count();
        return true;
    }

private:
    std::atomic<std::int64_t> now_{0};
};

}  // namespace vboard
