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
using PoseChain = std::vector<std::unique_ptr<PoseNode>>;

// Change it only through the operations below (and the motion area's controls, which write
// pose links and times inside an undo recorder, editing/history.h).
//
// The motion keeps the numbers of its selected poses in order beside the nodes' selection
// bits, so finding, changing and clearing the selection costs what is selected, not the
// motion's length. Nodes come and go only through the node operations below, which renumber
// that record; the bits are written only by the selection operations.
struct Motion {
    PoseChain nodes;
    int currentIndex = 0;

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
    // Links `chain` in at number k (0..count), its selected nodes staying selected.
    void InsertNodes(int k, PoseChain chain);
    // Removes first..last (within the motion).
    void EraseNodes(int first, int last);
    // The nodes become `chain`, its selected nodes selected.
    void ReplaceNodes(PoseChain chain);

    int count() const { return static_cast<int>(nodes.size()); }
    bool empty() const { return nodes.empty(); }
    // The node numbered i; nullptr for any number outside the motion.
    PoseNode* node(int i) { return i >= 0 && i < count() ? nodes[i].get() : nullptr; }
    const PoseNode* node(int i) const { return i >= 0 && i < count() ? nodes[i].get() : nullptr; }
    PoseNode* head() { return node(0); }
    PoseNode* tail() { return node(count() - 1); }
    PoseNode* currentNode() { return node(currentIndex); }
    const PoseNode* currentNode() const { return node(currentIndex); }
    // The number of `n` in the motion, -1 when it is not one of its nodes (linear).
    int IndexOf(const PoseNode* n) const;

private:
    std::vector<int> selection_;
};

// A fresh node holding `pose`, unselected.
std::unique_ptr<PoseNode> MakeNode(const Pose& pose);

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

// Links `chain` in so that its first node gets number `index` (clamped to 0..count),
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
