// What playing a motion on the board will do, predicted from its next and break links:
// whether it may never end, and at which pose it ends for a given loop count.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelvano {

struct Motion;

// The two links of one pose, in motion order.
struct PoseLinks {
    int32_t nextPose = -1;
    int32_t breakPose = -1;
};

std::vector<PoseLinks> CollectLinks(const Motion& motion);

// True when playing the motion might never end. A link that points outside the motion
// cannot be followed, so such a motion counts as one that may loop forever.
bool MayLoopForever(std::span<const PoseLinks> links);
bool MayLoopForever(const Motion& motion);

// The index of the pose at which the motion ends when played with `loopCount` (-1 =
// forever), or nothing when it does not end or the end cannot be told.
std::optional<int> PredictEndPose(std::span<const PoseLinks> links, int loopCount);
std::optional<int> PredictEndPose(const Motion& motion, int loopCount);

}  // namespace pelvano
