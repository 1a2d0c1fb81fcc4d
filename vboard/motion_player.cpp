/*
 * Walks a motion's item stream in board memory and yields one pose per call. Start sets the
 * position and loop count, and Next then follows break and jump items until it reaches a pose, the
 * end or a fault. Reads go through MemoryView, so a bad address becomes a fault that stops the
 * player and leaves its address behind.
 */
#include "vboard/motion_player.h"

#include <cstring>

namespace vboard {

namespace {
constexpr std::uint8_t kBreak = 0xFD;
constexpr std::uint8_t kJump = 0xFE;
constexpr std::uint8_t kEnd = 0xFF;
constexpr std::uint8_t kFirstMarker = 0xF0;
// Jumps followed without reaching a pose before the motion counts as corrupt (a jump loop).
constexpr int kMaxItemsPerPose = 256;
}  // namespace

bool MemoryView::Read(std::uint32_t address, std::size_t count, std::uint8_t* out) const {
    if (address < kRomSize) {
        // Compares with the room left so that no sum can wrap. A read may not cross from ROM into
        // RAM: 4 bytes at 0x1FFFFE fail, as only 2 are left.
        if (count > rom.size() - address) return false;
        std::memcpy(out, rom.data() + address, count);
        return true;
    }
    if (address < kRamBase || address - kRamBase >= ram.size()) return false;
    const std::uint32_t offset = address - kRamBase;
    if (count > ram.size() - offset) return false;
    std::memcpy(out, ram.data() + offset, count);
    return true;
}

void MotionPlayer::Start(std::uint32_t address, std::int16_t loops) {
    active_ = true;
    havePose_ = false;
    start_ = address;
    current_ = address;
    loops_ = loops;
    faultAddress_ = 0;
}

MotionPlayer::Step MotionPlayer::Fault(std::uint32_t address) {
    active_ = false;
    havePose_ = false;
    faultAddress_ = address;
    return Step::kFault;
}

bool MotionPlayer::ReadDistanceTarget(const MemoryView& memory, std::uint32_t item,
                                      std::uint32_t& target) {
    std::uint8_t bytes[2];
    if (!memory.Read(item + 1, 2, bytes)) return false;
    const auto distance = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    // Distances count from the end of the 3-byte item: a jump at 0x1000 with bytes F0 FF (-16)
    // lands on 0x0FF3.
    target = item + 3 + static_cast<std::uint32_t>(static_cast<std::int32_t>(distance));
    return true;
}

MotionPlayer::Step MotionPlayer::Next(const MemoryView& memory, PlayerPose& pose) {
    if (!active_) return Step::kFinished;
    std::uint32_t position = current_;
    // The first call after Start reads at the start address itself; later calls step over the
    // 4-byte entry just played.
    if (havePose_) {
        position = current_ + 4;
        std::uint8_t marker = 0;
        if (!memory.Read(position, 1, &marker)) return Fault(position);
        if (marker == kBreak) {
            std::uint32_t breakTarget = 0;
            if (!ReadDistanceTarget(memory, position, breakTarget)) return Fault(position);
            position += 3;
            // A count of 2 passes the break twice and takes it the third time. A negative count is
            // never changed, so it never gets there.
            if (loops_ == 0) {
                position = breakTarget;
            } else if (loops_ > 0) {
                --loops_;
            }
        }
    }
    for (int items = 0; items < kMaxItemsPerPose; ++items) {
        std::uint8_t marker = 0;
        if (!memory.Read(position, 1, &marker)) return Fault(position);
        if (marker == kEnd) {
            active_ = false;
            havePose_ = false;
            return Step::kFinished;
        }
        if (marker == kJump) {
            // Passing position as both input and output works because the item address is taken by
            // value; on failure it still names the jump.
            if (!ReadDistanceTarget(memory, position, position)) return Fault(position);
            continue;
        }
        // A break is accepted only directly behind a pose, so 0xFD faults here like the unused
        // markers.
        if (marker >= kFirstMarker) return Fault(position);
        // A pose entry: time byte, 24-bit address of the value block.
        std::uint8_t entry[4];
        if (!memory.Read(position, 4, entry)) return Fault(position);
        // Bytes 0A 00 12 20 mean time 10 and a value block at 0x201200.
        const std::uint32_t block = entry[1] | (entry[2] << 8) | (entry[3] << 16);
        std::uint8_t header[2];
        // The limit of kAxisCount keeps the copies below inside values and pose.values. A bad
        // block is reported by its entry's address.
        if (!memory.Read(block, 2, header) || header[0] != 0 || header[1] > kAxisCount) {
            return Fault(position);
        }
        std::uint8_t values[2 * kAxisCount];
        if (!memory.Read(block + 2, 2u * header[1], values)) return Fault(position);
        pose.entry = position;
        pose.time = entry[0] == 0 ? 1 : entry[0];
        pose.axisCount = header[1];
        // Values past axisCount keep what the caller's pose held before.
        for (int axis = 0; axis < header[1]; ++axis) {
            pose.values[axis] =
                static_cast<std::int16_t>(values[2 * axis] | (values[2 * axis + 1] << 8));
        }
        // Moved only once the whole pose was read, so Pointer() follows the last good entry.
        current_ = position;
        havePose_ = true;
        return Step::kPose;
    }
    return Fault(position);
}

}  // namespace vboard
