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

bool Names(int link, size_t count) { return link >= 0 && static_cast<size_t>(link) < count; }

// A break or jump item still to be resolved: where it lies, which pose has it, which it names.
struct PendingItem {
    size_t offset;
    int from;
    int target;
};

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

uint8_t MotionTimeByte(int time, int percent) {
    const long long scaled = static_cast<long long>(percent) * time / 100;
    return static_cast<uint8_t>(std::clamp<long long>(scaled, kTimeByteMin, kTimeByteMax));
}

EncodedMotion EncodeMotion(uint32_t base, std::span<const std::unique_ptr<PoseNode>> poses,
                           int axisCount, int percent) {
    EncodedMotion out;
    const size_t count = poses.size();
    const int axes = std::clamp(axisCount, 0, static_cast<int>(AXIS_COUNT));

    // The size first: a motion beyond the buffer is refused before anything is built.
    size_t streamSize = 1;
    for (size_t i = 0; i < count; ++i) {
        const Pose& pose = poses[i]->pose;
        streamSize += kEntrySize;
        if (Names(pose.breakPose, count)) streamSize += kItemSize;
        if (!Names(pose.nextPose, count)) {
            streamSize += 1;
        } else if (static_cast<size_t>(pose.nextPose) != i + 1) {
            streamSize += kItemSize;
        }
    }
    const size_t blockSize = 2 + 2 * static_cast<size_t>(axes);
    const size_t total = streamSize + count * blockSize;
    // Entries hold 24-bit addresses.
    if (total > kMotionEncodingLimit || base + static_cast<uint64_t>(total) > 0x1000000) {
        out.result = EncodeResult::TooLarge;
        out.bytesNeeded = total;
        return out;
    }

    // One pass writes each pose's entry, its items and its value block (the blocks follow
    // the stream section, whose size is known now); the items' distances follow once every
    // entry's place is known. The buffer is sized once and written through pointers: this
    // runs once per pose of motions of many thousand poses.
    std::vector<uint8_t>& bytes = out.bytes;
    bytes.resize(total);
    out.entryOffsets.resize(count);
    uint8_t* const start = bytes.data();
    uint8_t* at = start;
    uint8_t* block = start + streamSize;
    std::vector<PendingItem> items;
    for (size_t i = 0; i < count; ++i, block += blockSize) {
        const Pose& pose = poses[i]->pose;
        out.entryOffsets[i] = static_cast<uint32_t>(at - start);
        const uint32_t address = base + static_cast<uint32_t>(block - start);
        at[0] = MotionTimeByte(pose.time, percent);
        at[1] = static_cast<uint8_t>(address);
        at[2] = static_cast<uint8_t>(address >> 8);
        at[3] = static_cast<uint8_t>(address >> 16);
        at += kEntrySize;
        const int self = static_cast<int>(i);
        if (Names(pose.breakPose, count)) {
            items.push_back({static_cast<size_t>(at - start), self, pose.breakPose});
            at[0] = kBreakItem;
            at += kItemSize;
        }
        if (!Names(pose.nextPose, count)) {
            *at++ = kEndItem;
        } else if (static_cast<size_t>(pose.nextPose) != i + 1) {
            items.push_back({static_cast<size_t>(at - start), self, pose.nextPose});
            at[0] = kJumpItem;
            at += kItemSize;
        }
        block[0] = 0;
        block[1] = static_cast<uint8_t>(axes);
        // Values go out little-endian, which on a little-endian host is their own memory.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(block + 2, pose.values.data(), 2 * static_cast<size_t>(axes));
        } else {
            for (int a = 0; a < axes; ++a) {
                const auto value = static_cast<uint16_t>(pose.values[a]);
                block[2 + 2 * a] = static_cast<uint8_t>(value);
                block[3 + 2 * a] = static_cast<uint8_t>(value >> 8);
            }
        }
    }
    *at++ = kEndItem;

    // Distances count from the byte after the item to the target's entry.
    for (const PendingItem& item : items) {
        const long long distance = static_cast<long long>(out.entryOffsets[item.target]) -
                                   static_cast<long long>(item.offset + kItemSize);
        if (distance < INT16_MIN || distance > INT16_MAX) {
            out.result = EncodeResult::JumpTooFar;
            out.fromPose = item.from;
            out.toPose = item.target;
            out.bytes.clear();
            out.entryOffsets.clear();
            return out;
        }
        Put16(bytes, item.offset + 1, static_cast<uint16_t>(distance));
    }
    return out;
}

EncodedMotion EncodeMotion(uint32_t base, const Motion& motion, int axisCount, int percent) {
    return EncodeMotion(base, std::span(motion.nodes), axisCount, percent);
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
