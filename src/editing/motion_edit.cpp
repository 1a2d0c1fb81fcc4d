/*
 * Edits the pose list as a whole: commands work out target numbers, give insertions and removals
 * to InsertPoses and RemovePoses, then repair the times, current pose and selection. Links are
 * 16-bit pose numbers, so a computed one goes through LinkTo before it is stored. Order matters
 * throughout: a time is read before a removal shifts the numbers, and merged or halved times are
 * written after the recorded edit. Copy and paste meet in the clipboard, whose source index lets
 * paste shift the links.
 */
#include "editing/motion_edit.h"

#include <algorithm>
#include <vector>

#include "base/message_ids.h"
#include "base/messages.h"
#include "editing/editing_context.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"

namespace pelvano {

namespace {

Motion& MotionOf(EditingContext& program) { return program.editing.motion; }

// A pose number as a link; numbers 16 bits cannot hold mean "none".
int16_t LinkTo(long long number) {
    // The test runs on the wide value: 32767 is kept, while 32768 becomes -1 instead of wrapping
    // to some other number.
    return number < 0 || number > INT16_MAX ? int16_t{-1} : static_cast<int16_t>(number);
}

// Added as int before the cap, so 200 + 100 gives 239 and the sum cannot wrap in 16 bits.
uint16_t CombinedTime(int a, int b) { return static_cast<uint16_t>(std::min(a + b, kPoseTimeMax)); }

void RedrawBothAreas(EditingContext& program) {
    RedrawMotionArea(program);
    RedrawPoseArea(program);
}

// First and last selected pose numbers; false when nothing is selected.
bool SelectionRange(const Motion& motion, int& first, int& last) {
    // Relies on the selection being in ascending order. Only its ends are reported, so unselected
    // poses may lie between them.
    const std::vector<int>& selection = motion.selection();
    first = selection.empty() ? -1 : selection.front();
    last = selection.empty() ? -1 : selection.back();
    return first >= 0;
}

// Recorded also when nothing is selected.
void LinkSelection(EditingContext& program, bool loop) {
    UndoRecorder undo = UndoRecorder::LinkChange(program, HistoryMode::Record);
    Motion& motion = MotionOf(program);
    int first = -1;
    int last = -1;
    SelectionRange(motion, first, last);
    // Links go to the next number in the list, not the next selected pose: with 2 and 5 selected,
    // 2 leads to 3 and 5 to 6.
    for (int j : motion.selection()) motion.SetNextPose(j, LinkTo(j + 1LL));
    if (last >= 0) {
        if (loop) motion.SetNextPose(last, LinkTo(first));
        const int16_t next = motion.pose(last).nextPose;
        // Drops a link to itself, which a loop over a single pose produces, and one past the end:
        // selecting 7 to 9 of ten poses first links 9 to 10, then resets it to -1.
        if (next == last || next >= motion.count()) motion.SetNextPose(last, -1);
    }
    undo.Commit();
    RedrawMotionArea(program);
}

}  // namespace

void SplitPose(EditingContext& program) {
    Motion& motion = MotionOf(program);
    if (motion.empty()) return;
    const int ci = motion.currentIndex;
    // The last pose has no follower to average with or to take time from.
    if (ci >= motion.count() - 1) {
        DuplicatePose(program);
        ClearPoseSelection(program);
        SelectPose(program, 1, SelectHow::Offset, SendMode::OwnTime);
        return;
    }
    const Pose& c = motion.pose(ci);
    const Pose& d = motion.pose(ci + 1);
    Pose m;
    for (int i = 0; i < AXIS_COUNT; ++i) {
        // Summed in 32 bits because two 16-bit values can overflow. Division truncates toward
        // zero, so 5 and 8 give 6.
        m.values[i] = static_cast<int16_t>((int32_t{c.values[i]} + d.values[i]) / 2);
    }
    // Both halves get the rounded-down value: 15 gives 7 and 7. A time of 0 or 1 would give 0, so
    // it is raised to 1.
    const uint16_t t = std::max<uint16_t>(static_cast<uint16_t>(d.time >> 1), 1);
    m.time = t;
    m.breakPose = -1;
    // The new pose goes in at ci + 1, which pushes the old follower to ci + 2. Splitting pose 4
    // makes pose 5, linked to 6.
    m.nextPose = LinkTo(ci + 2LL);
    InsertPoses(program, PoseChain{std::move(m)}, ci + 1, HistoryMode::Record);
    // After the insertion was recorded, so undo gives the follower its old time back.
    motion.SetTime(ci + 2, t);
    ClearPoseSelection(program);
    SelectPose(program, 1, SelectHow::Offset, SendMode::OwnTime);
}

void DuplicatePose(EditingContext& program) {
    Motion& motion = MotionOf(program);
    const PoseNode* current = motion.currentNode();
    if (!current) return;
    Pose copy = current->pose();
    // The copy takes the current number and the original moves one down, so the copy of pose 4
    // links to 5, the original. Its time, break link and voice name stay as copied.
    copy.nextPose = LinkTo(motion.currentIndex + 1LL);
    ClearPoseSelection(program);
    InsertPoses(program, PoseChain{std::move(copy)}, motion.currentIndex, HistoryMode::Record);
    RedrawBothAreas(program);
}

void DeletePose(EditingContext& program) {
    Motion& motion = MotionOf(program);
    if (motion.count() < 2) return;
    // Read before the removal, after which this number belongs to another pose.
    const int t = motion.pose(motion.currentIndex).time;
    RemovePoses(program, motion.currentIndex, motion.currentIndex, HistoryMode::Record);
    SelectPose(program, 0, SelectHow::Offset, SendMode::OwnTime);
    // The pose that moved up into the gap, or the new last pose when the last one was deleted.
    // Times 30 and 40 merge into 70.
    const int follower = motion.currentIndex;
    motion.SetTime(follower, CombinedTime(t, motion.pose(follower).time));
    ClearPoseSelection(program);
    RedrawBothAreas(program);
}

void DeletePoseAbove(EditingContext& program) {
    Motion& motion = MotionOf(program);
    const int ci = motion.currentIndex;
    // Pose 0 has nothing above it; then only the selection is cleared and the areas redrawn.
    if (ci > 0 && ci < motion.count()) {
        const int t = motion.pose(ci - 1).time;
        RemovePoses(program, ci - 1, ci - 1, HistoryMode::Record);
        // By number, not relative to the index: when the current pose was the last one the
        // removal has already moved the index onto it.
        SelectPose(program, ci - 1, SelectHow::Number, SendMode::OwnTime);
        const int current = motion.currentIndex;
        motion.SetTime(current, CombinedTime(t, motion.pose(current).time));
    }
    ClearPoseSelection(program);
    RedrawBothAreas(program);
}

void CopySelectedPoses(EditingContext& program) {
    PoseClipboard& clipboard = program.editing.clipboard;
    // Emptied before the selection is looked at, so copying with nothing selected leaves an empty
    // clipboard and a later paste does nothing.
    clipboard.poses.clear();
    clipboard.sourceIndex = -1;
    const Motion& motion = MotionOf(program);
    for (int i : motion.selection()) {
        if (clipboard.poses.empty()) clipboard.sourceIndex = i;
        clipboard.poses.push_back(motion.pose(i));
    }
}

void PasteCopiedPoses(EditingContext& program, PastePlace place) {
    const PoseClipboard& clipboard = program.editing.clipboard;
    if (clipboard.poses.empty()) return;
    Motion& motion = MotionOf(program);
    const int target = place == PastePlace::Head           ? 0
                       : place == PastePlace::BelowCurrent ? motion.currentIndex + 1
                                                           : motion.count();
    motion.ClearSelection();
    // How far the block moves: copied from 5 and pasted at 12, it shifts by 7 and a link to 6
    // becomes 13. Links leading out of the block shift too.
    const long long delta = static_cast<long long>(target) - clipboard.sourceIndex;
    // Works on a copy, so the clipboard keeps its original numbers for the next paste.
    PoseChain chain = clipboard.poses;
    for (Pose& p : chain) {
        // A negative link stays "none". One shifted below 0 becomes none as well: link 3 moved by
        // -5 gives -1.
        if (p.nextPose >= 0) p.nextPose = LinkTo(p.nextPose + delta);
        if (p.breakPose >= 0) p.breakPose = LinkTo(p.breakPose + delta);
    }
    // Counted before the chain is moved away.
    const int n = static_cast<int>(chain.size());
    InsertPoses(program, std::move(chain), target, HistoryMode::Record);
    // The pasted poses come in selected, as they were when copied.
    motion.SelectOnly(target, target + n - 1);
    RequestMotionAreaLayout(program);
    RedrawMotionArea(program);
}

void DeleteSelectedPoses(EditingContext& program) {
    Motion& motion = MotionOf(program);
    int first = 0;
    int last = 0;
    if (!SelectionRange(motion, first, last)) return;
    // Compares the span, not the number selected: choosing only the first and last of ten poses
    // counts as all ten and is refused.
    if (last - first + 1 < motion.count()) {
        RemovePoses(program, first, last, HistoryMode::Record);
        SelectPose(program, 0, SelectHow::Offset, SendMode::OwnTime);
    } else {
        ShowMessage(program, kMsgCannotDeleteAll, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::MainWindow);
    }
    ClearPoseSelection(program);
}

void CutSelectedPoses(EditingContext& program) {
    // Must come first, because deleting clears the selection. The clipboard is filled even when
    // the deletion is refused.
    CopySelectedPoses(program);
    DeleteSelectedPoses(program);
}

void MakeSelectionSequential(EditingContext& program) { LinkSelection(program, false); }

void MakeSelectionLoop(EditingContext& program) { LinkSelection(program, true); }

void ApplyOverride(EditingContext& program) {
    const int percent = GetOverridePercent(program);
    // Not undoable: the history keeps what it needs of the times first.
    const UndoRecorder unrecorded = UndoRecorder::LinkChange(program, HistoryMode::None);
    bool changed = false;
    Motion& motion = MotionOf(program);
    for (int i = 0; i < motion.count(); ++i) {
        const uint16_t was = motion.links()[static_cast<size_t>(i)].time;
        // Multiplied before dividing, so 45 at 150 percent gives 67. The clamp turns 300 into 239
        // and 0 into 1, and at 100 percent still pulls out-of-range loaded times in.
        const long long scaled = static_cast<long long>(was) * percent / 100;
        const auto time =
            static_cast<uint16_t>(std::clamp<long long>(scaled, kPoseTimeMin, kPoseTimeMax));
        changed = changed || time != was;
        motion.SetTime(i, time);
    }
    // Reset once the times hold the scaling, so that applying again does not scale them twice.
    SetOverridePercent(program, 100);
    // A change that closing must not lose without the save prompt.
    if (changed) SetStateFlags(program, kStateModified, true);
    RedrawMotionArea(program);
}

}  // namespace pelvano
