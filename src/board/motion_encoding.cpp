#include "board/motion_encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/message_ids.h"
#include "base/messages.h"
#include "board/board_context.h"

namespace pelvano {

using namespace board;

namespace {

constexpr size_t kEntrySize = 4;
constexpr size_t kItemSize = 3;
// A motion's nodes are asked for this many poses ahead: they lie scattered over the heap, and
// a long motion's do not fit the caches.
constexpr size_t kAhead = 16;

void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

bool Names(int link, size_t count) { return link >= 0 && static_cast<size_t>(link) < count; }

uint8_t TimeByte(int time, int percent) {
    // Most encodings run at 100%, which needs no scaling.
    const long long scaled = percent == 100 ? time : static_cast<long long>(percent) * time / 100;
    return static_cast<uint8_t>(std::clamp<long long>(scaled, kTimeByteMin, kTimeByteMax));
}

// Copies `n` bytes (even, at most 128) in moves of a fixed size, unrolled: a copy of a
// length known only at run time starts slowly, and this runs once per pose. The last move
// may overlap the one before.
inline void CopyBlockValues(uint8_t* to, const uint8_t* from, size_t n) {
    auto move16 = [&](size_t at) { std::memcpy(to + at, from + at, 16); };
    if (n >= 16) {
        switch ((n - 1) / 16) {
            case 7:
                move16(96);
                [[fallthrough]];
            case 6:
                move16(80);
                [[fallthrough]];
            case 5:
                move16(64);
                [[fallthrough]];
            case 4:
                move16(48);
                [[fallthrough]];
            case 3:
                move16(32);
                [[fallthrough]];
            case 2:
                move16(16);
                [[fallthrough]];
            default:
                move16(0);
        }
        move16(n - 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(to, from, 2);
    }
}

// Where the encoder reads a motion's poses: the links from the motion's own list, the
// values from the nodes.
struct MotionPoses {
    const LinkTriple* links;
    const PoseNodes& nodes;

    size_t size() const { return nodes.size(); }
    const LinkTriple& Links(size_t i) const { return links[i]; }
    const Pose& PoseAt(size_t i) const { return nodes[i]->pose(); }
    void PrefetchValues(size_t i, size_t valueBytes) const {
        const Pose& ahead = nodes[i]->pose();
        Prefetch(&ahead.values[0]);
        if (valueBytes > 62) Prefetch(&ahead.values[31]);
    }
};

// A list of poses read from a file: one after the other in memory.
struct PoseList {
    std::span<const Pose> poses;

    size_t size() const { return poses.size(); }
    LinkTriple Links(size_t i) const { return LinksOf(poses[i]); }
    const Pose& PoseAt(size_t i) const { return poses[i]; }
    void PrefetchValues(size_t, size_t) const {}
};

template <typename Poses>
EncodedMotion Encode(uint32_t base, const Poses& poses, int axisCount, int percent) {
    EncodedMotion out;
    const size_t count = poses.size();
    const int axes = std::clamp(axisCount, 0, static_cast<int>(AXIS_COUNT));
    const size_t valueBytes = 2 * static_cast<size_t>(axes);
    const size_t blockSize = 2 + valueBytes;

    // The layout first, from the links alone: each pose's entry offset, and so the size. A
    // motion beyond the buffer is refused before anything is built.
    out.entryOffsets.resize(count);
    uint32_t* const offsets = out.entryOffsets.data();
    size_t streamSize = 0;
    for (size_t i = 0; i < count; ++i) {
        const LinkTriple links = poses.Links(i);
        offsets[i] = static_cast<uint32_t>(streamSize);
        streamSize += kEntrySize;
        if (Names(links.breakPose, count)) streamSize += kItemSize;
        if (!Names(links.nextPose, count)) {
            streamSize += 1;
        } else if (static_cast<size_t>(links.nextPose) != i + 1) {
            streamSize += kItemSize;
        }
    }
    streamSize += 1;
    const size_t total = streamSize + count * blockSize;
    // Entries hold 24-bit addresses.
    if (total > kMotionEncodingLimit || base + static_cast<uint64_t>(total) > 0x1000000) {
        out.result = EncodeResult::TooLarge;
        out.bytesNeeded = total;
        out.entryOffsets = {};
        return out;
    }

    // One pass writes each pose's entry, its items and its value block (the blocks follow
    // the stream section). Every entry's place is known, so items get their distances as
    // they are written. The buffer is sized once and written through pointers: this runs
    // once per pose of motions of many thousand poses.
    EncodedBytes& bytes = out.bytes;
    bytes.resize(total);
    uint8_t* const start = bytes.data();
    uint8_t* at = start;
    uint8_t* block = start + streamSize;
    // Distances count from the byte after the item to the target's entry; false when one
    // does not fit its 16 bits.
    auto putItem = [&](uint8_t kind, int from, int target) {
        const long long distance = static_cast<long long>(offsets[target]) -
                                   static_cast<long long>(at - start + kItemSize);
        if (distance < INT16_MIN || distance > INT16_MAX) {
            out.fromPose = from;
            out.toPose = target;
            return false;
        }
        at[0] = kind;
        at[1] = static_cast<uint8_t>(distance);
        at[2] = static_cast<uint8_t>(static_cast<uint16_t>(distance) >> 8);
        at += kItemSize;
        return true;
    };
    for (size_t i = 0; i < count; ++i, block += blockSize) {
        if (i + kAhead < count) poses.PrefetchValues(i + kAhead, valueBytes);
        const LinkTriple links = poses.Links(i);
        const Pose& pose = poses.PoseAt(i);
        const uint32_t address = base + static_cast<uint32_t>(block - start);
        at[0] = TimeByte(links.time, percent);
        at[1] = static_cast<uint8_t>(address);
        at[2] = static_cast<uint8_t>(address >> 8);
        at[3] = static_cast<uint8_t>(address >> 16);
        at += kEntrySize;
        const int self = static_cast<int>(i);
        bool fits = true;
        if (Names(links.breakPose, count)) fits = putItem(kBreakItem, self, links.breakPose);
        if (!Names(links.nextPose, count)) {
            *at++ = kEndItem;
        } else if (static_cast<size_t>(links.nextPose) != i + 1 && fits) {
            fits = putItem(kJumpItem, self, links.nextPose);
        }
        if (!fits) {
            out.result = EncodeResult::JumpTooFar;
            out.bytes.clear();
            out.entryOffsets.clear();
            return out;
        }
        block[0] = 0;
        block[1] = static_cast<uint8_t>(axes);
        // Values go out little-endian, which on a little-endian host is their own memory.
        if constexpr (std::endian::native == std::endian::little) {
            CopyBlockValues(block + 2, reinterpret_cast<const uint8_t*>(pose.values.data()),
                            valueBytes);
        } else {
            for (int a = 0; a < axes; ++a) {
                const auto value = static_cast<uint16_t>(pose.values[a]);
                block[2 + 2 * a] = static_cast<uint8_t>(value);
                block[3 + 2 * a] = static_cast<uint8_t>(value >> 8);
            }
        }
    }
    *at = kEndItem;
    return out;
}

}  // namespace

uint8_t MotionTimeByte(int time, int percent) { return TimeByte(time, percent); }

EncodedMotion EncodeMotion(uint32_t base, std::span<const Pose> poses, int axisCount, int percent) {
    return Encode(base, PoseList{poses}, axisCount, percent);
}

EncodedMotion EncodeMotion(uint32_t base, const Motion& motion, int axisCount, int percent) {
    return Encode(base, MotionPoses{motion.links().data(), motion.nodes()}, axisCount, percent);
}

void ShowEncodingRefusal(BoardContext& program, const EncodedMotion& encoded) {
    switch (encoded.result) {
        case EncodeResult::Encoded:
            return;
        case EncodeResult::JumpTooFar:
            ShowMessage(
                program, kMsgJumpTooFar, MsgIcon::Error, MsgButtons::Ok,
                {static_cast<long long>(encoded.fromPose), static_cast<long long>(encoded.toPose)},
                MsgOwner::Current);
            return;
        case EncodeResult::TooLarge:
            ShowMessage(program, kMsgMotionTooLarge, MsgIcon::Error, MsgButtons::Ok,
                        {static_cast<long long>(encoded.bytesNeeded),
                         static_cast<long long>(kMotionEncodingLimit)},
                        MsgOwner::Current);
            return;
    }
}

}  // namespace pelvano
