// The edited motion and the operations every structural edit rests on.
//
// The motion is a vector of owned nodes in list order: pose number = position. Node
// addresses stay stable while poses are inserted or removed around them (the motion area
// keeps its row cache in the node), a pose is found by number in constant time, and every
// operation here is linear in the motion length at worst.
//
// The current pose is the node at `currentIndex`; there is no separate node pointer that
// could be left dangling by a removal. `SetCurrentNode` therefore only sets the send time
// and queues the pose; callers set the index (as `SelectPose` does).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "editing/history.h"
#include "editing/pose.h"

namespace pelvano {

class EditingContext;

// A list of poses not (yet) in the motion, in order: what the motion file reader builds,
// what `InsertPoses` links in.
using PoseChain = std::vector<Pose>;
using PoseNodes = std::vector<std::unique_ptr<PoseNode>>;

// The motion keeps every pose's links and time twice: in its node, with the rest of the pose,
// and in one list of its own (`links()`), in pose order. Passes over the whole motion (undo,
// renumbering, encoding) read that list, which lies in one place, instead of a cache line of
// each scattered node. Only the operations below write poses and links, and they keep both
// in step; a pass writes a node only where its links change.
//
// It also keeps the numbers of its selected poses in order beside the nodes' selection bits,
// so finding, changing and clearing the selection costs what is selected, not the motion's
// length.
struct Motion {
    int currentIndex = 0;

    const PoseNodes& nodes() const { return nodes_; }
    // Every pose's links and time, in pose order.
    const std::vector<LinkTriple>& links() const { return links_; }

    // --- poses (i within the motion) ---
    const Pose& pose(int i) const { return nodes_[static_cast<size_t>(i)]->pose_; }
    void SetPose(int i, const Pose& pose);
    void SetTime(int i, uint16_t time);
    void SetNextPose(int i, int16_t link);
    void SetBreakPose(int i, int16_t link);
    void SetLinks(int i, const LinkTriple& links);
    void SetValue(int i, int axis, int16_t value);

    // --- selection ---
    // The selected pose numbers, ascending.
    const std::vector<int>& selection() const { return selection_; }
    // Pose i selected or not; numbers outside the motion are ignored.
    void SetSelected(int i, bool selected);
    void ToggleSelected(int i);
    // Exactly poses first..last become selected (none when first > last); only the poses
    // whose state changes are written.
    void SelectOnly(int first, int last);
    void ClearSelection();

    // --- nodes (the selection record follows) ---
    // Links `chain` in, unselected, at number k (0..count); links as they stand.
    void InsertNodes(int k, PoseChain chain);
    // Removes first..last (within the motion).
    void EraseNodes(int first, int last);
    // The poses become `chain`, none selected.
    void ReplaceNodes(PoseChain chain);

    // --- passes over every pose's links ---
    // After `n` poses came in at number k: the other poses' links move with the numbers
    // (a link equal to k keeps leading to number k, the first inserted pose), then every
    // link is normalised. `before`, when given, gets the other poses' links as they were.
    void RenumberAfterInsertion(int k, int n, std::vector<LinkTriple>* before);
    // Before first..last go: the kept poses' links get the numbers they will have (a link
    // into the removed block ends up as many lower as go, like the links beyond it).
    // `before`, when given, gets every pose's links as they were.
    void RenumberBeforeRemoval(int first, int last, std::vector<LinkTriple>* before);
    // Writes `links` back as the links of as many poses as both hold and leaves in `links`
    // every pose's links as they were.
    void ExchangeLinks(std::vector<LinkTriple>& links);
    // Writes back the links of as many poses as both `links` and the motion hold.
    void WriteLinks(const std::vector<LinkTriple>& links);

    int count() const { return static_cast<int>(nodes_.size()); }
    bool empty() const { return nodes_.empty(); }
    // The node numbered i; nullptr for any number outside the motion.
    PoseNode* node(int i) { return i >= 0 && i < count() ? nodes_[i].get() : nullptr; }
    const PoseNode* node(int i) const { return i >= 0 && i < count() ? nodes_[i].get() : nullptr; }
    PoseNode* head() { return node(0); }
    PoseNode* tail() { return node(count() - 1); }
    PoseNode* currentNode() { return node(currentIndex); }
    const PoseNode* currentNode() const { return node(currentIndex); }
    // The number of `n` in the motion, -1 when it is not one of its nodes (linear).
    int IndexOf(const PoseNode* n) const;

private:
    // Writes pose i's links in both places, the node only when they change.
    void StoreLinks(size_t i, const LinkTriple& links);

    PoseNodes nodes_;
    std::vector<LinkTriple> links_;
    std::vector<int> selection_;
};

inline LinkTriple LinksOf(const Pose& pose) { return {pose.nextPose, pose.breakPose, pose.time}; }

// Poses in order, wherever they are kept: the motion's or a list's (for the readers of a
// whole motion that do not care which, like the motion file writer). Both convert without
// a cast, so callers pass what they hold.
class PoseView {
public:
    PoseView(const PoseChain& poses) : list_(&poses) {}
    PoseView(const Motion& motion) : motion_(&motion) {}
    size_t size() const { return list_ ? list_->size() : static_cast<size_t>(motion_->count()); }
    const Pose& operator[](size_t i) const {
        return list_ ? (*list_)[i] : motion_->pose(static_cast<int>(i));
    }

private:
    const PoseChain* list_ = nullptr;
    const Motion* motion_ = nullptr;
};

// A copy of the current pose (a default pose when the motion is empty).
Pose GetCurrentPose(EditingContext& program);
// What making a pose current sends to the board (the numbers are the documented codes).
enum class SendMode : int {
    OwnTime = 0,    // the pose with its own time
    Override = 1,   // with the override spin's percentage of its time
    DragTime = -1,  // with the short time a slider drag sends (18)
    NoSend = -2,    // nothing is queued
};

// Makes `node`'s pose the one sent next, with the time `sendMode` gives; unless the mode is
// NoSend the pose is then queued for the board. The current index is the caller's to set.
void SetCurrentNode(EditingContext& program, const PoseNode& node, SendMode sendMode);
// Copies `pose` over the current pose; a send time of 0-65535 replaces the remembered one.
// Then the main window re-lays out and the pose is queued with the remembered send time.
void StoreCurrentPose(EditingContext& program, const Pose& pose, int sendTime);
// The one entry for changing the current pose's values: clamps to the slider limits,
// refreshes the voice name from the voice axis, records the old pose when `record`, stores.
void ApplyPoseEdit(EditingContext& program, Pose pose, int sendTime, bool record);
// Copies `pose` with `time` as its time into the outbox and raises its pending flag.
void QueuePoseForBoard(EditingContext& program, const Pose& pose, uint16_t time);
// Which pose SelectPose makes current (the numbers are the documented codes).
enum class SelectHow : int {
    Number = 0,       // pose n
    Offset = 1,       // the current index + n
    Next = 2,         // the current pose's next
    BreakOrNext = 3,  // its break when that is 0 or more, else its next
};

// A negative target selects nothing (false); a target at or beyond the count becomes the
// last pose.
bool SelectPose(EditingContext& program, int n, SelectHow how, SendMode sendMode);

// Replaces the motion by one pose (the current reference pose's enabled values, time 50).
void NewMotion(EditingContext& program);
// Frees every node; the motion is empty and the current index 0.
void FreeMotion(EditingContext& program);
// Replaces the motion by `chain` as it stands (links kept as read, no renumbering) with
// current index 0, and asks both areas for a new layout. Callers that start a new motion
// use ReplaceMotion, which does the rest.
void InstallMotion(EditingContext& program, PoseChain chain);
// The one way a new motion comes in (opened, imported, new): installs `chain` (an empty
// chain becomes a new one-pose motion), selects pose 0 (sent with the drag time), lays out
// and redraws both areas and clears the undo history.
void ReplaceMotion(EditingContext& program, PoseChain chain);

// Links `chain` in so that its first pose gets number `index` (clamped to 0..count),
// renumbering the existing links and normalising every link afterwards.
void InsertPoses(EditingContext& program, PoseChain chain, int index, HistoryMode historyMode);
// Removes poses first..last (clamped to the motion); the caller re-selects afterwards.
void RemovePoses(EditingContext& program, int first, int last, HistoryMode historyMode);
void ClearPoseSelection(EditingContext& program);

LinkSnapshot TakeLinkSnapshot(const EditingContext& program);
// Writes `links` back as the links and times of as many poses as both it and the motion
// hold, and leaves in `links` every pose's links and times as they were: one pass, and the
// list is reused for what it gets back.
void ExchangeLinks(EditingContext& program, std::vector<LinkTriple>& links);
// Writes back the links and times of as many poses as both the snapshot and the motion
// hold; then, when `selectIndex` is given, selects that pose without queueing it.
void ApplyLinkSnapshot(EditingContext& program, const LinkSnapshot& snapshot,
                       std::optional<int> selectIndex);

// The next paint of that area recomputes its whole layout.
void RequestMotionAreaLayout(EditingContext& program);
void RequestPoseAreaLayout(EditingContext& program);
// For the areas' paint: whether a layout was requested since the last call (clears it).
bool TakeMotionAreaLayoutRequest(EditingContext& program);
bool TakePoseAreaLayoutRequest(EditingContext& program);
// Asks the host to repaint an area, with a full relayout when one is pending.
void RedrawMotionArea(EditingContext& program);
void RedrawPoseArea(EditingContext& program);

}  // namespace pelvano
