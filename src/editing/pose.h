// One pose, its node in the motion, the links-and-times snapshot and the mailbox to the board.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/slider_defs.h"

namespace pelvano {

// Transition times that editing operations keep; a loaded file may hold others.
inline constexpr int kPoseTimeMin = 1;
inline constexpr int kPoseTimeMax = 239;
// A voice file name holds at most this many UTF-16 units (260 with the terminator).
inline constexpr size_t kVoiceNameMax = 259;

// Always copied as a whole. Any negative link means "none"; the editor writes -1.
// The time and links come first: renumbering, undo records and playback read only them, and
// together with the node's selection word they share one cache line of a node.
struct Pose {
    uint16_t time = 0;
    int16_t nextPose = -1;
    int16_t breakPose = -1;
    std::array<int16_t, AXIS_COUNT> values{};
    std::u16string voiceName;

    friend bool operator==(const Pose&, const Pose&) = default;
};

// Where the motion area last drew a row and what it drew there (document coordinates).
// Only the motion area reads or writes it. The fields are ordered to need no padding: a
// node of 232 bytes takes 240 on the heap, and scans over the nodes of a long motion run
// markedly slower at a stride of 256.
struct RowLayoutCache {
    int32_t top = 0;
    int32_t signalX = 0;
    int32_t numberX = 0;
    int32_t barX = 0;
    int32_t timeX = 0;
    int32_t timeSpinX = 0;
    int32_t nextX = 0;
    int32_t nextSpinX = 0;
    int32_t breakX = 0;
    int32_t breakSpinX = 0;
    int32_t knobX = 0;
    uint32_t drawnSelected = 0;
    uint16_t drawnTime = 0;
    int16_t drawnNext = 0;
    int16_t drawnBreak = 0;
    bool needsRepaint = true;
};

// A pose as an element of the motion. Nodes are heap objects owned by the motion through
// unique_ptr, so a node keeps its address (and the motion area its cache) while poses are
// inserted or removed around it. Only the motion writes the pose and the selection bit
// (editing/motion.h): it keeps the poses' links and times in one list of its own, and the
// numbers of the selected poses, in step with the nodes.
struct PoseNode {
private:
    friend struct Motion;
    // Bit 0: selected in the motion area. The other bits only force a repaint of the row
    // when they change; only bit 0 means "selected".
    uint32_t selected_ = 0;
    Pose pose_;

public:
    RowLayoutCache layout;

    const Pose& pose() const { return pose_; }
    bool isSelected() const { return (selected_ & 1u) != 0; }
    // What the motion area compares with what it drew.
    uint32_t selectionWord() const { return selected_; }
    // Sets the bits other than bit 0 (the selection stays as it is).
    void SetRepaintBits(uint32_t bits) { selected_ = (selected_ & 1u) | (bits & ~1u); }
};

struct LinkTriple {
    int16_t nextPose = -1;
    int16_t breakPose = -1;
    uint16_t time = 0;

    friend bool operator==(const LinkTriple&, const LinkTriple&) = default;
};

// The links and times of the whole motion at one moment, in list order.
struct LinkSnapshot {
    std::vector<LinkTriple> links;  // links.size() is the number of poses covered
    int currentIndex = 0;
};

// The mailbox through which a pose reaches the board. The user-interface thread copies the
// pose in and raises `pending` last; the connection thread lowers `pending` first and then
// copies the pose out. A pose posted while the connection thread is copying waits behind
// the short lock and raises `pending` again, so the newest pose is always sent once more;
// nothing is read half-written. `pending` uses release on raise and acquire on take.
class PoseOutbox {
public:
    // Copies `pose` with `time` in place of its own time, then raises the flag.
    void Post(const Pose& pose, uint16_t time) {
        {
            std::lock_guard lock(mutex_);
            pose_ = pose;
            pose_.time = time;
        }
        pending_.store(true, std::memory_order_release);
    }
    // Asks for the pose last posted to be sent again.
    void MarkPending() { pending_.store(true, std::memory_order_release); }
    bool pending() const { return pending_.load(std::memory_order_acquire); }
    // When a pose is pending: lowers the flag, copies the pose into `out` and returns true.
    bool Take(Pose& out) {
        if (!pending_.exchange(false, std::memory_order_acq_rel)) return false;
        std::lock_guard lock(mutex_);
        out = pose_;
        return true;
    }
    // The pose last posted (for tests and the status display), without touching the flag.
    Pose Peek() const {
        std::lock_guard lock(mutex_);
        return pose_;
    }

private:
    mutable std::mutex mutex_;
    Pose pose_;
    std::atomic<bool> pending_{false};
};

}  // namespace pelvano
