// Stand-alone running of a mode switch from ROM: an auto-demo script (0xFB motion entries
// with loop counts, 0xFD between start-up and demo entries, 0xFC 0xFF at the end) or an
// operation map (4 maps of 128 bytes: controller rows and analog conditions to motions).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "vboard/board.h"
#include "vboard/motion_player.h"

namespace vboard {

// Digital input bits of the simulated game pad (row r of a map answers bit r - 1).
inline constexpr int kPadSelectBit = 0;
inline constexpr int kPadCrossBit = 8;
inline constexpr int kPadSquareBit = 9;
inline constexpr int kPadCircleBit = 10;
inline constexpr int kPadTriangleBit = 11;

struct MotionStart {
    std::uint32_t address = 0;
    std::int16_t loops = 0;
    int row = -1;  // operation-map row that started it, -1 for a script
};

class Standalone {
public:
    enum Kind : std::uint8_t { kNone = 0, kOperationMap = 1, kAutoDemo = 2 };

    // Reads the mode switch's data; false (and nothing runs) when it does not parse, with the
    // address of the fault.
    bool Start(int kind, std::uint32_t address, const MemoryView& memory,
               std::uint32_t& faultAddress);
    void Stop() { kind_ = kNone; }
    bool Active() const { return kind_ != kNone; }

    // The motion to start in this period, if any. playerActive tells whether a motion plays;
    // a playing operation-map motion may be interrupted (the answer then replaces it).
    std::optional<MotionStart> Poll(const ControllerState& pad,
                                    std::span<const std::int16_t> variables, bool playerActive);

private:
    struct Entry {
        std::uint32_t motion = 0;
        std::int16_t loops = 0;
    };
    struct Row {
        std::uint8_t flags = 0;
        std::uint32_t motion = 0;
    };
    struct Condition {
        std::uint8_t type = 0;
        std::uint8_t variable = 0;
        std::int16_t threshold = 0;
    };
    struct Map {
        bool enabled = false;
        Row rows[27];
        Condition conditions[4];
    };
    bool ReadScript(std::uint32_t address, const MemoryView& memory, std::uint32_t& fault);
    bool ReadMaps(std::uint32_t address, const MemoryView& memory, std::uint32_t& fault);
    std::optional<MotionStart> PollScript(bool playerActive);
    std::optional<MotionStart> PollMap(const ControllerState& pad,
                                       std::span<const std::int16_t> variables, bool playerActive);
    static bool ConditionHolds(const Condition& c, std::span<const std::int16_t> variables);

    Kind kind_ = kNone;
    std::vector<Entry> startup_;
    std::vector<Entry> demo_;
    std::size_t next_ = 0;  // index over startup_ then demo_ (demo_ repeats)
    Map maps_[4];
    int map_ = 0;
    int playingRow_ = -1;
};

}  // namespace vboard
