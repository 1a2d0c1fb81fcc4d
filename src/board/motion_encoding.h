// The board's motion format: a stream section (one 4-byte entry per pose, with break and jump
// items and end markers) followed by one value block per pose. Playback puts it into board RAM;
// the ROM writer puts it into flash. All multi-byte values are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/message_ids.h"
#include "editing/motion.h"

namespace pelvano {

class BoardContext;

namespace board {
// Items of the stream section; a time byte never takes a value from 0xF0 up.
inline constexpr uint8_t kBreakItem = 0xFD;
inline constexpr uint8_t kJumpItem = 0xFE;
inline constexpr uint8_t kEndItem = 0xFF;
inline constexpr int kTimeByteMin = 1;
inline constexpr int kTimeByteMax = 239;
// An encoded motion never grows beyond the board's motion buffer.
inline constexpr size_t kMotionEncodingLimit = 1u << 20;
}  // namespace board

// Messages of our own for a motion the board format cannot hold.

enum class EncodeResult {
    Encoded,
    TooLarge,    // beyond kMotionEncodingLimit
    JumpTooFar,  // a next or break link whose distance does not fit in 16 signed bits
};

// Growing it leaves the new bytes as they come instead of zeroing them: the encoder writes
// every byte of its result, and zeroing a long motion's first costs as much as a copy.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using EncodedBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

struct EncodedMotion {
    EncodeResult result = EncodeResult::Encoded;
    // The encoding; empty unless encoded.
    EncodedBytes bytes;
    // Offset of each pose's entry in `bytes`, in pose order.
    std::vector<uint32_t> entryOffsets;
    // JumpTooFar: the pose whose link cannot be written and the pose it names.
    // TooLarge: the size the encoding would need in `bytesNeeded`.
    int fromPose = -1;
    int toPose = -1;
    size_t bytesNeeded = 0;

    explicit operator bool() const { return result == EncodeResult::Encoded; }
};

// The time byte of a pose: percent x time / 100, truncated, held within 1..239.
uint8_t MotionTimeByte(int time, int percent);

// Encodes the poses for a buffer that lies at board address `base` (24 bits). Links are
// resolved by pose number: a next link to a pose the motion does not have ends the motion at
// that pose, a break link to one is left out. Value blocks carry the first `axisCount` values
// (0..64).
EncodedMotion EncodeMotion(uint32_t base, std::span<const Pose> poses, int axisCount, int percent);
EncodedMotion EncodeMotion(uint32_t base, const Motion& motion, int axisCount, int percent);

// Tells the user why the motion could not be encoded (message 901 or 902, error icon).
void ShowEncodingRefusal(BoardContext& program, const EncodedMotion& encoded);

}  // namespace pelvano
