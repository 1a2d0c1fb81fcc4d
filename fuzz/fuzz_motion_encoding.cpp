// EncodeMotion on arbitrary motions (any links, times, pose counts, axis counts, override):
// an encoding must be refused or sound: every entry points at its own value block, every
// item leads to the entry its link names, nothing grows past the buffer, and the board's
// player walks it without a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "board/memory_map.h"
#include "board/motion_encoding.h"
#include "editing/motion.h"
#include "vboard/memory_map.h"
#include "vboard/motion_player.h"

namespace {

using namespace pelvano;

void Check(bool condition) {
    if (!condition) std::abort();
}

int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// A raw link: mostly a pose number around the motion, sometimes any 16-bit value.
int16_t Link(int16_t raw, size_t count) {
    if (raw < 0 && (raw & 0x4000) == 0) return raw;
    return static_cast<int16_t>(static_cast<int>((raw & 0x3FFF) % (count + 3)) - 1);
}

bool Names(int link, size_t count) { return link >= 0 && static_cast<size_t>(link) < count; }

long long Target(const EncodedBytes& b, size_t item) {
    return static_cast<long long>(item) + 3 + Get16(b.data() + item + 1);
}

void CheckEncoding(const PoseChain& chain, const EncodedMotion& e, int axes, int percent) {
    const EncodedBytes& b = e.bytes;
    const size_t count = chain.size();
    Check(b.size() <= board::kMotionEncodingLimit);
    Check(e.entryOffsets.size() == count);
    for (size_t i = 0; i < count; ++i) {
        const Pose& pose = chain[i];
        size_t at = e.entryOffsets[i];
        Check(at + 4 <= b.size());
        Check(b[at] == MotionTimeByte(pose.time, percent) && b[at] >= 1 && b[at] <= 239);
        const uint32_t block =
            (b[at + 1] | (b[at + 2] << 8) | (b[at + 3] << 16)) - board::kMotionBuffer;
        Check(block + 2 + 2 * static_cast<size_t>(axes) <= b.size());
        Check(b[block] == 0 && b[block + 1] == axes);
        for (int a = 0; a < axes; ++a) Check(Get16(b.data() + block + 2 + 2 * a) == pose.values[a]);
        at += 4;
        if (Names(pose.breakPose, count)) {
            Check(b[at] == board::kBreakItem);
            Check(Target(b, at) == e.entryOffsets[pose.breakPose]);
            at += 3;
        }
        if (!Names(pose.nextPose, count)) {
            Check(b[at] == board::kEndItem);
        } else if (static_cast<size_t>(pose.nextPose) != i + 1) {
            Check(b[at] == board::kJumpItem);
            Check(Target(b, at) == e.entryOffsets[pose.nextPose]);
        } else {
            Check(at == e.entryOffsets[i + 1]);
        }
    }
}

// The board's player walks the encoding without a fault, landing only on pose entries.
void PlayOnTheBoard(const EncodedMotion& e, int16_t loops) {
    static std::vector<uint8_t> ram(vboard::kRamSize, 0);
    static const std::vector<uint8_t> rom(vboard::kRomSize, 0xFF);
    std::copy(e.bytes.begin(), e.bytes.end(),
              ram.begin() + (board::kMotionBuffer - vboard::kRamBase));
    const std::set<uint32_t> entries(e.entryOffsets.begin(), e.entryOffsets.end());
    const vboard::MemoryView view{rom, ram};
    vboard::MotionPlayer player;
    player.Start(board::kMotionBuffer, loops);
    vboard::PlayerPose pose;
    for (int step = 0; step < 2048; ++step) {
        const auto result = player.Next(view, pose);
        Check(result != vboard::MotionPlayer::Step::kFault);
        if (result == vboard::MotionPlayer::Step::kFinished) break;
        Check(entries.count(pose.entry - board::kMotionBuffer) == 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int axes = data[0] % 66;  // 65: held to 64
    const int percent = 1 + (data[1] | (data[2] << 8)) % 999;
    const auto loops = static_cast<int16_t>(static_cast<int8_t>(data[3]));
    const uint8_t* p = data + 4;
    // Each pose is 6 bytes; a few bytes can stand for many poses, repeated.
    const size_t records = (size - 4) / 6;
    const size_t count = std::min<size_t>(records == 0 ? 0 : records * (1 + data[3] % 4), 12000);

    PoseChain chain;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = p + 6 * (i % records);
        Pose pose;
        pose.time = static_cast<uint16_t>(r[0] | (r[1] << 8));
        for (int a = 0; a < AXIS_COUNT; ++a)
            pose.values[a] = static_cast<int16_t>(i * 31 + a * r[0]);
        pose.nextPose = Link(Get16(r + 2), count);
        pose.breakPose = Link(Get16(r + 4), count);
        chain.push_back(pose);
    }

    const EncodedMotion e = EncodeMotion(board::kMotionBuffer, chain, axes, percent);
    // The editor's motion keeps the same poses otherwise, and must encode them the same.
    Motion motion;
    motion.ReplaceNodes(chain);
    const EncodedMotion fromMotion = EncodeMotion(board::kMotionBuffer, motion, axes, percent);
    Check(fromMotion.result == e.result && fromMotion.bytes == e.bytes &&
          fromMotion.entryOffsets == e.entryOffsets && fromMotion.fromPose == e.fromPose &&
          fromMotion.toPose == e.toPose && fromMotion.bytesNeeded == e.bytesNeeded);
    const int heldAxes = std::min(axes, 64);
    switch (e.result) {
        case EncodeResult::Encoded:
            CheckEncoding(chain, e, heldAxes, percent);
            PlayOnTheBoard(e, loops);
            break;
        case EncodeResult::TooLarge:
            Check(e.bytes.empty() && e.bytesNeeded > board::kMotionEncodingLimit);
            break;
        case EncodeResult::JumpTooFar:
            Check(e.bytes.empty() && Names(e.fromPose, count) && Names(e.toPose, count));
            break;
    }
    return 0;
}
