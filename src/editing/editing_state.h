// The editing subsystem's program-wide records: the motion, the pose clipboard, the joint
// buffer, the undo history, the mailbox to the board and the two layout requests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "editing/history.h"
#include "editing/motion.h"
#include "editing/pose.h"

namespace pelvano {

// The poses last copied from the motion area (they come back selected when pasted).
// Independent of the motion: loading or a new motion leaves it alone.
struct PoseClipboard {
    std::vector<Pose> poses;
    int sourceIndex = -1;  // number the first copied pose had; -1 while empty
};

// One entry per slider; an empty entry holds no value. (Every 16-bit value, -1 included,
// can be held: a number-valued "empty" marker would swallow one of them.)
using JointBuffer = std::array<std::optional<int16_t>, AXIS_COUNT>;

struct EditingState {
    Motion motion;
    PoseClipboard clipboard;
    JointBuffer jointBuffer{};
    History history;
    PoseOutbox outbox;
    bool motionAreaLayoutRequested = false;
    bool poseAreaLayoutRequested = false;
};

}  // namespace pelvano
