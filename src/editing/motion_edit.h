// Commands that change the structure of the motion or its links and times as a whole:
// split, duplicate, delete, the pose clipboard, sequential and loop links, the override.
#pragma once

namespace pelvano {

class Program;

enum class PastePlace { Head, BelowCurrent, Tail };

// Inserts below the current pose a pose halfway to the next one; the next pose's time is
// halved between them. On the last pose: an unchanged copy goes in front of it.
void SplitPose(Program& program);
// Inserts a copy of the current pose in its place; the current pose moves one down.
void DuplicatePose(Program& program);
// Deletes the current pose; its time goes to the pose after it (at most 239).
void DeletePose(Program& program);
// Deletes the pose above the current one; its time goes to the current pose.
void DeletePoseAbove(Program& program);
void CopySelectedPoses(Program& program);
void PasteCopiedPoses(Program& program, PastePlace place);
// Removes every pose from the first selected to the last selected one; refuses (message
// 10) when that would be every pose.
void DeleteSelectedPoses(Program& program);
void CutSelectedPoses(Program& program);
void MakeSelectionSequential(Program& program);
void MakeSelectionLoop(Program& program);
// Writes the override spin's percentage into every time and sets the spin back to 100.
void ApplyOverride(Program& program);

}  // namespace pelvano
