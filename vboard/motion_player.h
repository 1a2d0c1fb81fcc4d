// The board's player of the board motion format: pose entries (time byte, 24-bit address of
// a value block), 0xFD break and 0xFE jump items with signed 16-bit distances, 0xFF end. The
// player only walks the stream; the board carries out each pose it yields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "vboard/memory_map.h"

namespace vboard {

// Read access to the memory map for the player; out-of-map reads fail.
struct MemoryView {
    std::span<const std::uint8_t> rom;
    std::span<const std::uint8_t> ram;
    bool Read(std::uint32_t address, std::size_t count, std::uint8_t* out) const;
};

struct PlayerPose {
    std::uint32_t entry = 0;  // address of the pose entry
    int time = 1;             // transition time in control periods
    int axisCount = 0;
    std::array<std::int16_t, kAxisCount> values{};
};

class MotionPlayer {
public:
    enum class Step { kPose, kFinished, kFault };

    // Starts at the first pose entry of a motion; loops is the signed loop count (negative:
    // forever, break items are never taken).
    void Start(std::uint32_t address, std::int16_t loops);
    void Stop() { active_ = false; }
    bool Active() const { return active_; }
    // The position the board reports: 4 past the entry of the pose playing, 0 when stopped.
    std::uint32_t Pointer() const { return active_ && havePose_ ? current_ + 4 : 0; }
    std::uint32_t StartAddress() const { return start_; }
    std::uint32_t FaultAddress() const { return faultAddress_; }

    // Moves to the next pose: from the start, or past the items after the current pose's entry
    // (deciding its break item). kFinished and kFault stop the player.
    Step Next(const MemoryView& memory, PlayerPose& pose);

private:
    Step Fault(std::uint32_t address);
    bool ReadDistanceTarget(const MemoryView& memory, std::uint32_t item, std::uint32_t& target);

    bool active_ = false;
    bool havePose_ = false;
    std::uint32_t start_ = 0;
    std::uint32_t current_ = 0;
    std::int16_t loops_ = 0;
    std::uint32_t faultAddress_ = 0;
};

}  // namespace vboard
