#include "board/link_health.h"

namespace pelvano {

namespace {

constexpr std::chrono::seconds kWindow{60};
// A dead link fails every cycle; more than this many in a minute is shown as this many.
constexpr size_t kErrorsKept = 4096;

}  // namespace

void LinkHealth::Reset() {
    std::lock_guard lock(mutex_);
    measured_ = false;
    last_ = {};
    errors_.clear();
}

void LinkHealth::CycleDone(std::chrono::microseconds took, bool failed, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    measured_ = true;
    last_ = took;
    if (failed) {
        errors_.push_back(now);
        if (errors_.size() > kErrorsKept) errors_.pop_front();
    }
}

LinkHealth::Reading LinkHealth::Read(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    while (!errors_.empty() && now - errors_.front() > kWindow) errors_.pop_front();
    return {measured_, last_.count() / 1000.0, static_cast<int>(errors_.size())};
}

}  // namespace pelvano
