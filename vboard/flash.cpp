/*
 * Models flash whose operations take time. Queued erases and programs change the bytes only when
 * CatchUp is called with a time at or past their end, in the order they were queued.
 */
#include "vboard/flash.h"

#include <algorithm>
#include <cstring>

namespace vboard {

Flash::Flash() : bytes_(kRomSize, 0xFF) {}

void Flash::Load(std::span<const std::uint8_t> bytes) {
    // The rest of the flash counts as erased. Pending operations are dropped, and the new contents
    // start out clean.
    std::memset(bytes_.data(), 0xFF, bytes_.size());
    std::memcpy(bytes_.data(), bytes.data(), std::min(bytes.size(), bytes_.size()));
    queue_.clear();
    runFailed_ = false;
    dirty_ = false;
}

void Flash::QueueErase(std::uint32_t blockAddress, std::int64_t now, std::int64_t duration) {
    // The last run's failure stays readable until a new run begins.
    if (queue_.empty()) runFailed_ = false;
    // Operations follow each other: two of 50 queued at times 100 and 110 end at 150 and 200.
    const std::int64_t start = queue_.empty() ? now : queue_.back().doneAt;
    queue_.push_back({true, blockAddress, {}, start + duration});
}

void Flash::QueueProgram(std::uint32_t pageAddress, std::span<const std::uint8_t> data,
                         std::int64_t now, std::int64_t duration) {
    if (queue_.empty()) runFailed_ = false;
    const std::int64_t start = queue_.empty() ? now : queue_.back().doneAt;
    queue_.push_back({false, pageAddress, std::vector<std::uint8_t>(data.begin(), data.end()),
                      start + duration});
}

bool Flash::CatchUp(std::int64_t now) {
    bool finished = false;
    while (!queue_.empty() && queue_.front().doneAt <= now) {
        Carry(queue_.front());
        queue_.pop_front();
        finished = queue_.empty();
    }
    return finished;
}

void Flash::Carry(const Operation& op) {
    dirty_ = true;
    if (op.erase) {
        std::memset(bytes_.data() + op.address, 0xFF, kEraseBlockSize);
        return;
    }
    for (std::size_t i = 0; i < op.data.size(); ++i) {
        std::uint8_t& cell = bytes_[op.address + i];
        const std::uint8_t wanted = op.data[i];
        // Programming 0xF0 over 0x3C leaves 0x30 and fails. The remaining bytes are still
        // programmed, but only the first failing address is kept.
        cell = static_cast<std::uint8_t>(cell & wanted);
        if (cell != wanted && !runFailed_) {
            runFailed_ = true;
            failedAddress_ = op.address + static_cast<std::uint32_t>(i);
        }
    }
}

}  // namespace vboard
