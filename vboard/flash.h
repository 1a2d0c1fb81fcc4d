// The board's flash: 2 MiB in 32 KB erase blocks and 512-byte program pages. Erasing sets a
// block to 0xFF; programming can only clear bits, so a page programmed over data that would
// need a bit set ends as (old AND new) and the operation fails. Operations take time and run
// one after another; the state word tells the host when they are over.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "vboard/memory_map.h"

namespace vboard {

class Flash {
public:
    Flash();

    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    // Replaces the contents (a flash file); a shorter source leaves the rest erased.
    void Load(std::span<const std::uint8_t> bytes);

    // Queues an erase of the block at blockAddress (32 KB aligned, inside the flash).
    void QueueErase(std::uint32_t blockAddress, std::int64_t now, std::int64_t duration);
    // Queues programming one 512-byte page (aligned, inside the flash) with these bytes.
    void QueueProgram(std::uint32_t pageAddress, std::span<const std::uint8_t> data,
                      std::int64_t now, std::int64_t duration);

    // Carries out the operations whose time has come. Gives true when the queue has just
    // become empty (the state word then changes to done or failed).
    bool CatchUp(std::int64_t now);

    bool Busy() const { return !queue_.empty(); }
    // Whether the current run of operations (since the queue was last empty) is erasing.
    bool Erasing() const { return !queue_.empty() && queue_.front().erase; }
    // Whether an operation of the last run failed, and the first byte that did.
    bool RunFailed() const { return runFailed_; }
    std::uint32_t FailedAddress() const { return failedAddress_; }
    // Set when the contents changed since the last MarkClean (for persisting).
    bool Dirty() const { return dirty_; }
    void MarkClean() { dirty_ = false; }

private:
    struct Operation {
        bool erase = false;
        std::uint32_t address = 0;
        std::vector<std::uint8_t> data;
        std::int64_t doneAt = 0;
    };
    void Carry(const Operation& op);

    std::vector<std::uint8_t> bytes_;
    std::deque<Operation> queue_;
    bool runFailed_ = false;
    std::uint32_t failedAddress_ = 0;
    bool dirty_ = false;
};

}  // namespace vboard
