/*
 * Turns script or map bytes read through a MemoryView into the choice of the next motion. Start
 * clears the earlier run, parses one of the two layouts and records the kind only on success;
 * until then Poll answers nothing. Poll moves its script position or playing row on as it answers,
 * so the caller has to start each motion it gets and report it through playerActive on the next
 * call.
 */
#include "vboard/standalone.h"

namespace vboard {

namespace {
constexpr std::uint8_t kScriptEntry = 0xFB;
constexpr std::uint8_t kScriptEnd = 0xFC;
constexpr std::uint8_t kScriptDemo = 0xFD;
// Counts markers, 0xFD and 0xFC included, so a script without an end still stops the parse.
constexpr std::size_t kMaxScriptEntries = 4096;
constexpr std::uint32_t kMapBytes = 128;
constexpr int kIdleRow = 0;
// Rows 17 to 20 hold the transitions to maps 0 to 3; rows 23 to 26 go with the four conditions.
constexpr int kFirstTransitionRow = 17;
constexpr int kFirstAnalogRow = 23;
constexpr std::uint8_t kAcceptFlag = 0x80;
constexpr std::uint8_t kInterruptFlag = 0x40;
}  // namespace

bool Standalone::Start(int kind, std::uint32_t address, const MemoryView& memory,
                       std::uint32_t& faultAddress) {
    kind_ = kNone;
    startup_.clear();
    demo_.clear();
    next_ = 0;
    map_ = 0;
    playingRow_ = -1;
    bool ok = false;
    if (kind == kAutoDemo) {
        ok = ReadScript(address, memory, faultAddress);
    } else if (kind == kOperationMap) {
        ok = ReadMaps(address, memory, faultAddress);
    } else {
        return true;  // nothing assigned: nothing runs, and that is no fault
    }
    // A failed parse can leave entries in the lists; kind_ staying kNone keeps Poll away from
    // them.
    if (ok) kind_ = static_cast<Kind>(kind);
    return ok;
}

bool Standalone::ReadScript(std::uint32_t address, const MemoryView& memory, std::uint32_t& fault) {
    bool demoPart = false;
    std::uint32_t at = address;
    for (std::size_t count = 0; count < kMaxScriptEntries; ++count) {
        std::uint8_t marker = 0;
        if (!memory.Read(at, 1, &marker)) break;
        if (marker == kScriptEntry) {
            std::uint8_t bytes[4];
            if (!memory.Read(at + 1, 4, bytes)) break;
            // The loop count is signed and the address is 24 bits, low byte first: FB 03 56 34 12
            // gives 3 loops of the motion at 0x123456, and a count byte of FF gives -1.
            Entry entry{static_cast<std::uint32_t>(bytes[1] | (bytes[2] << 8) | (bytes[3] << 16)),
                        static_cast<std::int16_t>(static_cast<std::int8_t>(bytes[0]))};
            (demoPart ? demo_ : startup_).push_back(entry);
            at += 5;
        } else if (marker == kScriptDemo && !demoPart) {
            demoPart = true;
            at += 1;
        } else if (marker == kScriptEnd && demoPart) {
            std::uint8_t last = 0;
            if (!memory.Read(at + 1, 1, &last) || last != 0xFF) break;
            return true;
        } else {
            break;
        }
    }
    // The position moves only past complete items, so the fault is the marker of the item that
    // failed, even if a later byte of it was the unreadable one.
    fault = at;
    return false;
}

bool Standalone::ReadMaps(std::uint32_t address, const MemoryView& memory, std::uint32_t& fault) {
    std::uint8_t bytes[4 * kMapBytes];
    if (!memory.Read(address, sizeof(bytes), bytes)) {
        fault = address;
        return false;
    }
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t* m = bytes + k * kMapBytes;
        Map& map = maps_[k];
        map.enabled = m[0] != 0;
        for (int r = 0; r < 27; ++r) {
            // A 4-byte head, 27 rows and 4 conditions of 4 bytes each fill the map: 4 + 108 + 16 =
            // 128.
            const std::uint8_t* e = m + 4 + 4 * r;
            map.rows[r] = {e[0], static_cast<std::uint32_t>(e[1] | (e[2] << 8) | (e[3] << 16))};
        }
        for (int c = 0; c < 4; ++c) {
            const std::uint8_t* e = m + 4 + 4 * 27 + 4 * c;
            map.conditions[c] = {e[0], e[1], static_cast<std::int16_t>(e[2] | (e[3] << 8))};
        }
    }
    map_ = 0;
    while (map_ < 4 && !maps_[map_].enabled) ++map_;
    // With no map enabled, map 0 is used all the same, which keeps map_ a valid index.
    if (map_ == 4) map_ = 0;
    return true;
}

std::optional<MotionStart> Standalone::Poll(const ControllerState& pad,
                                            std::span<const std::int16_t> variables,
                                            bool playerActive) {
    if (kind_ == kAutoDemo) return PollScript(playerActive);
    if (kind_ == kOperationMap) return PollMap(pad, variables, playerActive);
    return std::nullopt;
}

std::optional<MotionStart> Standalone::PollScript(bool playerActive) {
    if (playerActive) return std::nullopt;
    const std::size_t total = startup_.size() + demo_.size();
    if (total == 0 || (next_ >= startup_.size() && demo_.empty())) return std::nullopt;
    // With 2 start-up and 3 demo entries, next_ runs from 0 to 4, then 5 goes back to 2. The check
    // above ensures there is a demo entry to go back to.
    if (next_ >= total) next_ = startup_.size();  // the demo list repeats
    const Entry& entry = next_ < startup_.size() ? startup_[next_] : demo_[next_ - startup_.size()];
    ++next_;
    return MotionStart{entry.motion, entry.loops, -1};
}

bool Standalone::ConditionHolds(const Condition& c, std::span<const std::int16_t> variables) {
    if (c.variable >= variables.size()) return false;
    const std::int16_t value = variables[c.variable];
    switch (c.type) {
        case 1:
            return value >= c.threshold;
        case 2:
            return value <= c.threshold;
        case 3: {
            // The high byte is the wanted value and the low byte the mask: threshold 0x0103 holds
            // for value 5, as 5 & 3 is 1.
            const auto trigger =
                static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.threshold) >> 8);
            const auto mask = static_cast<std::uint8_t>(c.threshold & 0xFF);
            return (static_cast<std::uint8_t>(value) & mask) == trigger;
        }
        default:
            return false;
    }
}

std::optional<MotionStart> Standalone::PollMap(const ControllerState& pad,
                                               std::span<const std::int16_t> variables,
                                               bool playerActive) {
    Map& map = maps_[map_];
    if (!playerActive) playingRow_ = -1;
    // A transition motion plays with playingRow_ at -1, so no row can interrupt it.
    const bool interruptible =
        playerActive && playingRow_ >= 0 && (map.rows[playingRow_].flags & kAcceptFlag);
    auto start = [&](int row) -> std::optional<MotionStart> {
        const Row& r = map.rows[row];
        // The playing row does not restart itself; once its motion ends, playingRow_ is cleared
        // and a held button starts it again.
        if (r.motion == 0 || row == playingRow_) return std::nullopt;
        if (playerActive && !(interruptible && (r.flags & kInterruptFlag))) return std::nullopt;
        playingRow_ = row;
        return MotionStart{r.motion, 0, row};
    };

    // SELECT with a symbol button moves to another enabled map, playing its transition motion.
    if (pad.buttons & (1u << kPadSelectBit)) {
        const int symbols[4] = {kPadTriangleBit, kPadCircleBit, kPadCrossBit, kPadSquareBit};
        for (int target = 0; target < 4; ++target) {
            if (!(pad.buttons & (1u << symbols[target])) || target == map_) continue;
            if (!maps_[target].enabled || playerActive) continue;
            // The transition comes from the map being left, so it is taken before map_ changes.
            const Row transition = map.rows[kFirstTransitionRow + target];
            map_ = target;
            playingRow_ = -1;
            if (transition.motion != 0) return MotionStart{transition.motion, 0, -1};
            return std::nullopt;
        }
        return std::nullopt;
    }
    for (int bit = 0; bit < 16; ++bit) {
        if (!(pad.buttons & (1u << bit))) continue;
        if (auto s = start(bit + 1)) return s;
        // During play the lowest pressed button alone decides: if its row cannot interrupt, higher
        // buttons and conditions are not tried. Otherwise a row without a motion passes the turn
        // on.
        if (playerActive) return std::nullopt;
    }
    for (int c = 0; c < 4; ++c) {
        if (map.conditions[c].type != 0 && ConditionHolds(map.conditions[c], variables)) {
            if (auto s = start(kFirstAnalogRow + c)) return s;
            if (playerActive) return std::nullopt;
        }
    }
    // The idle row never interrupts, and any pressed button holds it back, even one without a
    // motion.
    if (!playerActive && pad.buttons == 0) return start(kIdleRow);
    return std::nullopt;
}

}  // namespace vboard
