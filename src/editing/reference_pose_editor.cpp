/*
 * Puts the current pose onto a stored reference pose, and edits a working copy of the
 * reference-pose list that reaches the program only through Apply. The editing methods treat the
 * first countInUse() entries as the used ones. Register and Delete shift entries to keep it so,
 * and move working_.current along with the pose it names. Apply settles which entry is current,
 * replaces the program's list, refreshes the display and then writes the file.
 */
#include "editing/reference_pose_editor.h"

#include <algorithm>
#include <functional>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/reference_pose_file.h"
#include "base/text.h"
#include "editing/editing_context.h"
#include "editing/motion.h"

namespace pelvano {

namespace {

constexpr int kAlignSendTime = 36;

}  // namespace

void AlignToReferencePose(EditingContext& program, int index) {
    ReferencePoseList& refs = program.referencePoses;
    // Resolved before the range check, so a current index that is itself out of range ends the
    // call too.
    if (index == -1) index = refs.current;
    if (index < 0 || index >= kReferencePoseCount) return;
    // Whether the entry is in use is not tested: an unused entry has no enabled axes and
    // sets every value to 0.
    const ReferencePose& ref = refs.entries[index];
    Pose pose = GetCurrentPose(program);
    for (int i = 0; i < AXIS_COUNT; ++i) pose.values[i] = ref.axisEnabled[i] ? ref.values[i] : 0;
    // Set before the refresh and redraw calls, since slider values can be shown relative to the
    // current reference pose.
    refs.current = index;
    program.host().RefreshMenuState();
    ApplyPoseEdit(program, pose, kAlignSendTime, true);
    RequestPoseAreaLayout(program);
    RedrawPoseArea(program);
}

// If the list starts without a valid current pose, there is nothing to follow, and inserts and
// deletes leave the index alone until Apply.
ReferencePoseEditor::ReferencePoseEditor(const ReferencePoseList& list)
    : working_(list), trackCurrent_(list.currentValid()) {}

std::vector<std::u16string> ReferencePoseEditor::Names() const {
    std::vector<std::u16string> names;
    for (int i = 0; i < working_.countInUse(); ++i) names.push_back(working_.entries[i].name);
    return names;
}

// Name and inUse are not touched, which lets Replace keep the name and obliges Register to set
// both itself.
void ReferencePoseEditor::TakeCurrentPose(EditingContext& program, ReferencePose& entry) {
    const Pose pose = GetCurrentPose(program);
    for (int i = 0; i < AXIS_COUNT; ++i) {
        const bool enabled = program.sliders.defs[i].enabled();
        entry.axisEnabled[i] = enabled;
        entry.values[i] = enabled ? pose.values[i] : int16_t{0};
    }
}

bool ReferencePoseEditor::Register(EditingContext& program, std::u16string_view name,
                                   std::optional<int> focus) {
    const std::u16string cut = CutText(name, kReferencePoseNameMax);
    if (cut.empty()) {
        ShowMessage(program, kMsgEnterName, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::Current);
        return false;
    }
    const int inUse = working_.countInUse();
    if (inUse >= kReferencePoseCount) {
        ShowMessage(program, kMsgListFull, MsgIcon::Warning, MsgButtons::Ok, {}, MsgOwner::Current);
        return false;
    }
    // With 5 entries in use, focus 2 inserts at 2 and moves entries 2-4 to 3-5; no focus, or one
    // outside 0-4, appends at 5.
    const int at = focus && *focus >= 0 && *focus < inUse ? *focus : inUse;
    auto& e = working_.entries;
    // The last entry is free (the list is not full), so nothing in use is dropped.
    std::move_backward(e.begin() + at, e.end() - 1, e.end());
    // The shift leaves old contents in this slot, so it is reset before being filled.
    e[at] = ReferencePose{};
    e[at].name = cut;
    e[at].inUse = true;
    TakeCurrentPose(program, e[at]);
    // An insert at or before the current pose pushes it down: current 3 becomes 4 for an insert at
    // 1 or 3, and stays 3 for one at 4.
    if (trackCurrent_ && !currentDeleted_ && working_.current >= at) ++working_.current;
    return true;
}

bool ReferencePoseEditor::Replace(EditingContext& program, std::optional<int> focus) {
    if (!focus || *focus < 0 || *focus >= working_.countInUse()) return false;
    if (ShowMessage(program, kMsgReplace, MsgIcon::Question, MsgButtons::YesNo, {},
                    MsgOwner::Current) != MsgAnswer::Yes) {
        return false;
    }
    TakeCurrentPose(program, working_.entries[*focus]);
    return true;
}

void ReferencePoseEditor::Delete(std::vector<int> selectedItems) {
    // Removing from the highest position down keeps the remaining numbers valid: for 1 and 3,
    // entry 3 goes first and entry 1 has not moved. A repeated number must go, or it would also
    // remove the entry that moved up.
    std::sort(selectedItems.begin(), selectedItems.end(), std::greater<>());
    selectedItems.erase(std::unique(selectedItems.begin(), selectedItems.end()),
                        selectedItems.end());
    auto& e = working_.entries;
    for (const int item : selectedItems) {
        if (item < 0 || item >= working_.countInUse()) continue;
        std::move(e.begin() + item + 1, e.end(), e.begin() + item);
        // The shift does not clear the last slot, so it is reset to a free entry.
        e.back() = ReferencePose{};
        if (trackCurrent_ && !currentDeleted_) {
            if (item == working_.current) {
                // From here on the index no longer follows a pose; Apply picks the replacement.
                currentDeleted_ = true;
            } else if (item < working_.current) {
                --working_.current;
            }
        }
    }
}

ReferencePoseEditor::ApplyResult ReferencePoseEditor::Apply(EditingContext& program) {
    if (ShowMessage(program, kMsgApply, MsgIcon::Question, MsgButtons::YesNo, {},
                    MsgOwner::Current) != MsgAnswer::Yes) {
        return ApplyResult::Declined;
    }
    // The first entry takes over only if it is in use; with an empty list the index stays as it
    // is.
    if ((currentDeleted_ || !working_.currentValid()) && working_.entries[0].inUse) {
        working_.current = 0;
    }
    // Tracking starts afresh from the applied list, so the dialog can go on editing after Apply.
    currentDeleted_ = false;
    trackCurrent_ = working_.currentValid();
    program.referencePoses = working_;
    program.host().RefreshMenuState();
    RequestPoseAreaLayout(program);
    RedrawPoseArea(program);
    if (WriteReferencePoses(program)) return ApplyResult::Applied;
    ShowMessage(program, kMsgSaveFailed, MsgIcon::Error, MsgButtons::Ok,
                {PathToText(program.ProjectFolder() / kReferencePoseName)}, MsgOwner::Current);
    return ApplyResult::WriteFailed;
}

}  // namespace pelvano
