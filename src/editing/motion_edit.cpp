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
    return number < 0 || number > INT16_MAX ? int16_t{-1} : static_cast<int16_t>(number);
}

uint16_t CombinedTime(int a, int b) { return static_cast<uint16_t>(std::min(a + b, kPoseTimeMax)); }

void RedrawBothAreas(EditingContext& program) {
    RedrawMotionArea(program);
    RedrawPoseArea(program);
}

// First and last selected pose numbers; false when nothing is selected.
bool SelectionRange(const Motion& motion, int& first, int& last) {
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
    for (int j : motion.selection()) motion.nodes[j]->pose.nextPose = LinkTo(j + 1LL);
    if (last >= 0) {
        Pose& tail = motion.nodes[last]->pose;
        if (loop) tail.nextPose = LinkTo(first);
        if (tail.nextPose == last || tail.nextPose >= motion.count()) tail.nextPose = -1;
    }
    undo.Commit();
    RedrawMotionArea(program);
}

}  // namespace

void SplitPose(EditingContext& program) {
    Motion& motion = MotionOf(program);
    if (motion.empty()) return;
    const int ci = motion.currentIndex;
    if (ci >= motion.count() - 1) {
        DuplicatePose(program);
        ClearPoseSelection(program);
        SelectPose(program, 1, SelectHow::Offset, SendMode::OwnTime);
        return;
    }
    const Pose& c = motion.nodes[ci]->pose;
    PoseNode& d = *motion.nodes[ci + 1];
    Pose m;
    for (int i = 0; i < AXIS_COUNT; ++i) {
        m.values[i] = static_cast<int16_t>((int32_t{c.values[i]} + d.pose.values[i]) / 2);
    }
    const uint16_t t = std::max<uint16_t>(static_cast<uint16_t>(d.pose.time >> 1), 1);
    m.time = t;
    m.breakPose = -1;
    m.nextPose = LinkTo(ci + 2LL);
    PoseChain chain;
    chain.push_back(MakeNode(m));
    InsertPoses(program, std::move(chain), ci + 1, HistoryMode::Record);
    // After the insertion was recorded, so undo gives d its old time back.
    d.pose.time = t;
    ClearPoseSelection(program);
    SelectPose(program, 1, SelectHow::Offset, SendMode::OwnTime);
}

void DuplicatePose(EditingContext& program) {
    Motion& motion = MotionOf(program);
    const PoseNode* current = motion.currentNode();
    if (!current) return;
    Pose copy = current->pose;
    copy.nextPose = LinkTo(motion.currentIndex + 1LL);
    ClearPoseSelection(program);
    PoseChain chain;
    chain.push_back(MakeNode(copy));
    InsertPoses(program, std::move(chain), motion.currentIndex, HistoryMode::Record);
    RedrawBothAreas(program);
}

void DeletePose(EditingContext& program) {
    Motion& motion = MotionOf(program);
    if (motion.count() < 2) return;
    const int t = motion.currentNode()->pose.time;
    RemovePoses(program, motion.currentIndex, motion.currentIndex, HistoryMode::Record);
    SelectPose(program, 0, SelectHow::Offset, SendMode::OwnTime);
    Pose& follower = motion.currentNode()->pose;
    follower.time = CombinedTime(t, follower.time);
    ClearPoseSelection(program);
    RedrawBothAreas(program);
}

void DeletePoseAbove(EditingContext& program) {
    Motion& motion = MotionOf(program);
    const int ci = motion.currentIndex;
    if (ci > 0 && ci < motion.count()) {
        const int t = motion.nodes[ci - 1]->pose.time;
        RemovePoses(program, ci - 1, ci - 1, HistoryMode::Record);
        // By number, not relative to the index: when the current pose was the last one the
        // removal has already moved the index onto it.
        SelectPose(program, ci - 1, SelectHow::Number, SendMode::OwnTime);
        Pose& current = motion.currentNode()->pose;
        current.time = CombinedTime(t, current.time);
    }
    ClearPoseSelection(program);
    RedrawBothAreas(program);
}

void CopySelectedPoses(EditingContext& program) {
    PoseClipboard& clipboard = program.editing.clipboard;
    clipboard.nodes.clear();
    clipboard.sourceIndex = -1;
    const Motion& motion = MotionOf(program);
    for (int i : motion.selection()) {
        if (clipboard.nodes.empty()) clipboard.sourceIndex = i;
        clipboard.nodes.push_back(*motion.nodes[i]);
    }
}

void PasteCopiedPoses(EditingContext& program, PastePlace place) {
    const PoseClipboard& clipboard = program.editing.clipboard;
    if (clipboard.nodes.empty()) return;
    Motion& motion = MotionOf(program);
    const int target = place == PastePlace::Head           ? 0
                       : place == PastePlace::BelowCurrent ? motion.currentIndex + 1
                                                           : motion.count();
    motion.ClearSelection();
    const long long delta = static_cast<long long>(target) - clipboard.sourceIndex;
    PoseChain chain;
    chain.reserve(clipboard.nodes.size());
    for (const PoseNode& source : clipboard.nodes) {
        auto node = std::make_unique<PoseNode>(source);
        Pose& p = node->pose;
        if (p.nextPose >= 0) p.nextPose = LinkTo(p.nextPose + delta);
        if (p.breakPose >= 0) p.breakPose = LinkTo(p.breakPose + delta);
        chain.push_back(std::move(node));
    }
    InsertPoses(program, std::move(chain), target, HistoryMode::Record);
    RequestMotionAreaLayout(program);
    RedrawMotionArea(program);
}

void DeleteSelectedPoses(EditingContext& program) {
    Motion& motion = MotionOf(program);
    int first = 0;
    int last = 0;
    if (!SelectionRange(motion, first, last)) return;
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
    for (auto& node : MotionOf(program).nodes) {
        const long long scaled = static_cast<long long>(node->pose.time) * percent / 100;
        const auto time =
            static_cast<uint16_t>(std::clamp<long long>(scaled, kPoseTimeMin, kPoseTimeMax));
        changed = changed || time != node->pose.time;
        node->pose.time = time;
    }
    SetOverridePercent(program, 100);
    // A change that closing must not lose without the save prompt.
    if (changed) SetStateFlags(program, kStateModified, true);
    RedrawMotionArea(program);
}

}  // namespace pelvano
