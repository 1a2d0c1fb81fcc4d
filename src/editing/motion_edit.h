// Commands that change the structure of the motion or its links and times as a whole:
// split, duplicate, delete, the pose clipboard, sequential and loop links, the override.
#pragma once

namespace pelvano {

class EditingContext;

enum class PastePlace { Head, BelowCurrent, Tail };

// Inserts below the current pose a pose halfway to the next one; the next pose's time is
// halved between them. On the last pose: an unchanged copy goes in front of it.
void SplitPose(EditingContext& program);
// Inserts a copy of the current pose in its place; the current pose moves one down.
void DuplicatePose(EditingContext& program);
// Deletes the current pose; its time goes to the pose after it (at most 239).
void DeletePose(EditingContext& program);
// Deletes the pose above the current one; its time goes to the current pose.
void DeletePoseAbove(EditingContext& program);
void CopySelectedPoses(EditingContext& program);
void PasteCopiedPoses(EditingContext& program, PastePlace place);
// Removes every pose from the first selected to the last selected one; refuses (message
// 10) when that would be every pose.
void DeleteSelectedPoses(EditingContext& program);
void CutSelectedPoses(EditingContext& program);
void MakeSelectionSequential(EditingContext& program);
void MakeSelectionLoop(EditingContext& program);
// Writes the override spin's percentage into every time and sets the spin back to 100.
void ApplyOverride(EditingContext& program);

}  // namespace pelvano
