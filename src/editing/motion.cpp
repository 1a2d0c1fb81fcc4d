/*
 * Keeps a motion as heap-allocated pose nodes, a compact array repeating each pose's two links and
 * time, and a sorted list of selected pose numbers, which the Motion methods change together so
 * that they agree. The functions after them build edits on top: inserting and removing open an
 * undo recorder, change nodes and links, correct the current index, commit, then request layout
 * and redraw. Insertion renumbers links once the new nodes are in place, removal before the old
 * ones go. Selecting or editing the current pose also posts it to the outbox, unless the send mode
 * forbids it. Replacing the whole motion bypasses the recorders and clears the history at the end.
 */
#include "editing/motion.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

#include "editing/editing_context.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion_voice.h"

namespace pelvano {

namespace {

// Sent with a pose under SendMode::DragTime, whatever time the pose itself holds.
constexpr uint16_t kDragSendTime = 18;
constexpr uint16_t kNewPoseTime = 50;

Motion& MotionOf(EditingContext& program) { return program.editing.motion; }

// A link of pose `self` after a structural change: -1 unless it names another pose.
int16_t NormalizedLink(int value, int self, int count) {
    // Pose numbers run from 0 to count - 1, so in a motion of 5 poses a link of 5 becomes -1, as
    // does a link of 3 held by pose 3.
    return value < 0 || value >= count || value == self ? int16_t{-1} : static_cast<int16_t>(value);
}

// Links beyond what 16 bits hold cannot name a pose any more.
int16_t Shifted(int16_t link, int by) {
    // The sum is formed in int so that it can be tested before narrowing: 32760 shifted by 10
    // gives 32770, above 32767, and becomes -1 instead of wrapping to a negative number.
    const int value = link + by;
    return value > INT16_MAX ? int16_t{-1} : static_cast<int16_t>(value);
}

// A pass that writes nodes asks for the node this many poses ahead: nodes lie apart on the
// heap, and at 100,000 poses they no longer fit the caches.
constexpr size_t kAhead = 64;

void PrefetchAhead(const PoseNodes& nodes, size_t i, size_t count) {
#if defined(__GNUC__) || defined(__clang__)
    // Only a hint to the processor: it changes no result, and the bounds test keeps the read of
    // the node pointer inside the vector near the end of the pass.
    if (i + kAhead < count) __builtin_prefetch(nodes[i + kAhead].get());
#else
    (void)nodes;
    (void)i;
    (void)count;
#endif
}

void RedrawBothAreas(EditingContext& program) {
    RedrawMotionArea(program);
    RedrawPoseArea(program);
}

}  // namespace

// A linear search by address, since a node does not know its own number. Gives -1 for a node of
// another motion or for null.
int Motion::IndexOf(const PoseNode* n) const {
    for (int i = 0; i < count(); ++i) {
        if (nodes_[i].get() == n) return i;
    }
    return -1;
}

// The one place where a link or time change reaches both the compact array and the node. Equal
// links return before the node is touched, so a pass over a long motion that changes few links
// stays within the compact array. `i` must be a valid pose number.
void Motion::StoreLinks(size_t i, const LinkTriple& links) {
    LinkTriple& kept = links_[i];
    if (kept == links) return;
    kept = links;
    Pose& p = nodes_[i]->pose_;
    p.nextPose = links.nextPose;
    p.breakPose = links.breakPose;
    p.time = links.time;
}

// Overwrites the node in place, so pointers to it stay valid. The links array is refreshed as
// well, because the new pose brings its own links and time, and the renumbering passes read only
// the array.
void Motion::SetPose(int i, const Pose& pose) {
    const auto at = static_cast<size_t>(i);
    nodes_[at]->pose_ = pose;
    links_[at] = LinksOf(pose);
}

// Works on a copy of the stored triple, so the two links go back unchanged with the new time; the
// link setters below do the same for their own field.
void Motion::SetTime(int i, uint16_t time) {
    LinkTriple links = links_[static_cast<size_t>(i)];
    links.time = time;
    StoreLinks(static_cast<size_t>(i), links);
}

void Motion::SetNextPose(int i, int16_t link) {
    LinkTriple links = links_[static_cast<size_t>(i)];
    links.nextPose = link;
    StoreLinks(static_cast<size_t>(i), links);
}

void Motion::SetBreakPose(int i, int16_t link) {
    LinkTriple links = links_[static_cast<size_t>(i)];
    links.breakPose = link;
    StoreLinks(static_cast<size_t>(i), links);
}

void Motion::SetLinks(int i, const LinkTriple& links) { StoreLinks(static_cast<size_t>(i), links); }

// Axis values are not repeated in the links array, so the node alone is written.
void Motion::SetValue(int i, int axis, int16_t value) {
    nodes_[static_cast<size_t>(i)]->pose_.values[static_cast<size_t>(axis)] = value;
}

// The node's flag and the sorted list must agree: the early return ensures that a number is
// inserted only when absent and erased only when present, so the lower bound is exactly its entry.
// A number without a node is ignored.
void Motion::SetSelected(int i, bool selected) {
    PoseNode* n = node(i);
    if (!n || n->isSelected() == selected) return;
    const auto at = std::lower_bound(selection_.begin(), selection_.end(), i);
    if (selected) {
        selection_.insert(at, i);
        n->selected_ |= 1u;
    } else {
        selection_.erase(at);
        n->selected_ &= ~1u;
    }
}

void Motion::ToggleSelected(int i) {
    if (const PoseNode* n = node(i)) SetSelected(i, !n->isSelected());
}

// Selects exactly the poses first to last, clipped to the motion; an empty range clears the
// selection. Only flags that change are written. With 3, 4 and 7 selected, asking for 4 to 6
// clears the flags of 3 and 7, keeps 4, sets 5 and 6, and leaves the list as 4, 5, 6.
void Motion::SelectOnly(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last) {
        ClearSelection();
        return;
    }
    const size_t span = static_cast<size_t>(last - first + 1);
    // A rubber band moving within one row asks for the same poses again.
    if (selection_.size() == span && selection_.front() == first && selection_.back() == last) {
        return;
    }
    for (int i : selection_) {
        if (i < first || i > last) nodes_[static_cast<size_t>(i)]->selected_ &= ~1u;
    }
    // Walks the old list beside the range to tell which poses already carry the flag. The list
    // must stay as it was until this loop ends; it is rewritten only afterwards.
    auto kept = std::lower_bound(selection_.begin(), selection_.end(), first);
    for (int i = first; i <= last; ++i) {
        if (kept != selection_.end() && *kept == i) {
            ++kept;
        } else {
            nodes_[static_cast<size_t>(i)]->selected_ |= 1u;
        }
    }
    selection_.resize(span);
    std::iota(selection_.begin(), selection_.end(), first);
}

void Motion::ClearSelection() {
    for (int i : selection_) nodes_[static_cast<size_t>(i)]->selected_ &= ~1u;
    selection_.clear();
}

// Puts the chain in front of pose `k`, which must lie between 0 and the count. The chain's links
// are taken as they are and the existing links are not shifted: RenumberAfterInsertion does that.
// Existing nodes only change place in the vector, so pointers to them stay valid.
void Motion::InsertNodes(int k, PoseChain chain) {
    const int n = static_cast<int>(chain.size());
    PoseNodes added;
    added.reserve(chain.size());
    std::vector<LinkTriple> links;
    links.reserve(chain.size());
    for (Pose& pose : chain) {
        // Read before the pose is moved into its node in the next steps.
        links.push_back(LinksOf(pose));
        auto node = std::make_unique<PoseNode>();
        node->pose_ = std::move(pose);
        added.push_back(std::move(node));
    }
    nodes_.insert(nodes_.begin() + k, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    links_.insert(links_.begin() + k, links.begin(), links.end());
    // Selected poses from `k` on keep their selection under their new numbers: with 1 and 4
    // selected, two poses inserted at 2 leave 1 and 6.
    const auto after = std::lower_bound(selection_.begin(), selection_.end(), k);
    for (auto it = after; it != selection_.end(); ++it) *it += n;
}

// Destroys the nodes first to last, both included, so pointers to them dangle afterwards. Links of
// the remaining poses must have been renumbered already, by RenumberBeforeRemoval.
void Motion::EraseNodes(int first, int last) {
    nodes_.erase(nodes_.begin() + first, nodes_.begin() + last + 1);
    links_.erase(links_.begin() + first, links_.begin() + last + 1);
    const auto from = std::lower_bound(selection_.begin(), selection_.end(), first);
    const auto to = std::upper_bound(from, selection_.end(), last);
    // Numbers behind the gap are lowered before the erase, which would invalidate `to`. With 1, 3
    // and 6 selected, removing 2 to 4 turns 6 into 3 and drops the old 3, leaving 1 and 3.
    for (auto it = to; it != selection_.end(); ++it) *it -= last - first + 1;
    selection_.erase(from, to);
}

// The current index is not touched here; the callers reset it to 0.
void Motion::ReplaceNodes(PoseChain chain) {
    nodes_.clear();
    links_.clear();
    selection_.clear();
    InsertNodes(0, std::move(chain));
}

// Runs after InsertNodes, so `total` already includes the `n` new poses. `before`, when given,
// receives the old links of the existing poses in their old order.
void Motion::RenumberAfterInsertion(int k, int n, std::vector<LinkTriple>* before) {
    const int total = count();
    if (before) before->reserve(static_cast<size_t>(total - n));
    LinkTriple* const links = links_.data();
    for (int j = 0; j < total; ++j) {
        const LinkTriple was = links[j];
        int next = was.nextPose;
        int brk = was.breakPose;
        if (j < k || j >= k + n) {
            if (before) before->push_back(was);
            // A link to `k` itself stays and so leads to the first inserted pose; only links
            // beyond it shift. With 3 poses inserted at 2, a link to 2 stays 2 and a link to 3
            // becomes 6.
            if (next > k) next = Shifted(was.nextPose, n);
            if (brk > k) brk = Shifted(was.breakPose, n);
        }
        // Inserted poses pass through here too, so a link in the chain that points past the end or
        // at its own pose becomes -1.
        const LinkTriple now{NormalizedLink(next, j, total), NormalizedLink(brk, j, total),
                             was.time};
        if (!(now == was)) {
            PrefetchAhead(nodes_, static_cast<size_t>(j), static_cast<size_t>(total));
            StoreLinks(static_cast<size_t>(j), now);
        }
    }
}

// Runs while the nodes to be removed are still there: links are read and stored at the old number
// `i`, but computed for the number `j` the pose will have. `before` receives the links of all
// poses, the removed ones included.
void Motion::RenumberBeforeRemoval(int first, int last, std::vector<LinkTriple>* before) {
    const int oldCount = count();
    const int m = last - first + 1;
    const int total = oldCount - m;
    if (before) before->assign(links_.begin(), links_.end());
    LinkTriple* const links = links_.data();
    for (int i = 0; i < oldCount; ++i) {
        if (i >= first && i <= last) continue;
        const LinkTriple was = links[i];
        const int j = i < first ? i : i - m;
        int next = was.nextPose;
        // With poses 2 to 4 of 8 removed, a link to 6 becomes 3. A link to 2 stays 2, which then
        // names the old pose 5; if the old pose 5 itself holds that link, it would point at itself
        // and becomes -1.
        if (next > first) next = static_cast<int16_t>(next - m);
        if (next >= total || next == j) next = -1;
        int brk = was.breakPose;
        if (brk > first) brk = static_cast<int16_t>(brk - m);
        if (brk >= total || brk == j) brk = -1;
        const LinkTriple now{static_cast<int16_t>(next), static_cast<int16_t>(brk), was.time};
        if (!(now == was)) {
            PrefetchAhead(nodes_, static_cast<size_t>(i), static_cast<size_t>(oldCount));
            StoreLinks(static_cast<size_t>(i), now);
        }
    }
}

// Swaps the motion's links with those in `links`, which ends up with one entry per pose. If it
// held 3 entries for a motion of 5, poses 0 to 2 are exchanged, poses 3 and 4 keep their links,
// and these are copied into the new entries. Entries beyond the motion are dropped.
void Motion::ExchangeLinks(std::vector<LinkTriple>& links) {
    const size_t total = links_.size();
    const size_t covered = std::min(links.size(), total);
    // It is kept as a record: room for every pose's links, no more.
    if (links.size() > total) {
        links.resize(total);
        links.shrink_to_fit();
    } else {
        // Reserving first avoids the spare capacity that growth by resizing alone may leave.
        links.reserve(total);
        links.resize(total);
    }
    // Taken only after the resizing above, which may move the vector's storage.
    LinkTriple* const triples = links.data();
    LinkTriple* const own = links_.data();
    for (size_t i = 0; i < covered; ++i) {
        const LinkTriple now = own[i];
        const LinkTriple back = triples[i];
        if (!(back == now)) StoreLinks(i, back);
        triples[i] = now;
    }
    std::copy(own + covered, own + total, triples + covered);
}

// Covers only the poses both sides have: surplus entries are ignored, and poses beyond the list
// keep their links.
void Motion::WriteLinks(const std::vector<LinkTriple>& links) {
    const size_t covered = std::min(links.size(), links_.size());
    for (size_t i = 0; i < covered; ++i) StoreLinks(i, links[i]);
}

// A copy, so it stays as it was when the motion changes afterwards. Without a current pose it is a
// default pose.
Pose GetCurrentPose(EditingContext& program) {
    const PoseNode* node = MotionOf(program).currentNode();
    return node ? node->pose() : Pose{};
}

// Sets the send time and posts the pose, but leaves the current index to the caller. Override
// scales the pose's own time, so 50 percent of 40 gives 20. NoSend still updates the send time.
void SetCurrentNode(EditingContext& program, const PoseNode& node, SendMode sendMode) {
    uint16_t time = node.pose().time;
    if (sendMode == SendMode::Override) {
        time = static_cast<uint16_t>(GetOverridePercent(program) * node.pose().time / 100);
    } else if (sendMode == SendMode::DragTime) {
        time = kDragSendTime;
    }
    program.edit.sendTime = time;
    if (sendMode != SendMode::NoSend) QueuePoseForBoard(program, node.pose(), time);
}

void StoreCurrentPose(EditingContext& program, const Pose& pose, int sendTime) {
    Motion& motion = MotionOf(program);
    const PoseNode* node = motion.currentNode();
    if (!node) return;
    motion.SetPose(motion.currentIndex, pose);
    // A value outside 0 to 65535, such as -1, keeps the send time already set, and the pose is
    // posted with that one.
    if (sendTime >= 0 && sendTime <= UINT16_MAX) {
        program.edit.sendTime = static_cast<uint16_t>(sendTime);
    }
    program.host().NotifyMainWindowSize();
    QueuePoseForBoard(program, node->pose(), program.edit.sendTime);
}

// Takes the pose by value because it is corrected to the slider limits before it is stored. Does
// nothing without a current pose.
void ApplyPoseEdit(EditingContext& program, Pose pose, int sendTime, bool record) {
    if (!MotionOf(program).currentNode()) return;
    const Pose old = GetCurrentPose(program);
    const int voiceAxis = VoiceAxis(program.rom);
    for (int i = 0; i < AXIS_COUNT; ++i) {
        const SliderDef& def = program.sliders.defs[i];
        int16_t& value = pose.values[i];
        if (value < def.lowerLimit) value = def.lowerLimit;
        if (value > def.upperLimit) value = def.upperLimit;
        // Looked up after the value has been limited, so the name belongs to the value actually
        // stored; it is empty when there is none for it.
        if (i == voiceAxis) pose.voiceName = GetVoiceName(program, value).value_or(u"");
    }
    // Made even when nothing is to be recorded, since the newest history entry may depend on the
    // motion's present links. It must come before the store and be committed after it.
    UndoRecorder undo = UndoRecorder::PoseChange(program, MotionOf(program).currentIndex, old,
                                                 record ? HistoryMode::Record : HistoryMode::None);
    StoreCurrentPose(program, pose, sendTime);
    undo.Commit();
}

void QueuePoseForBoard(EditingContext& program, const Pose& pose, uint16_t time) {
    program.editing.outbox.Post(pose, time);
}

// Resolves the target number, posts that pose as `sendMode` asks, and makes it current. Returns
// false, changing nothing, for an empty motion, a negative target or a missing link. `n` counts
// only for Number and Offset.
bool SelectPose(EditingContext& program, int n, SelectHow how, SendMode sendMode) {
    Motion& motion = MotionOf(program);
    if (motion.empty()) return false;
    const PoseNode* current = motion.currentNode();
    long long target = -1;
    switch (how) {
        case SelectHow::Number:
            target = n;
            break;
        case SelectHow::Offset:
            // Added in 64 bits so that a large offset cannot overflow.
            target = static_cast<long long>(motion.currentIndex) + n;
            break;
        case SelectHow::Next:
            if (current) target = current->pose().nextPose;
            break;
        case SelectHow::BreakOrNext:
            if (current) {
                const Pose& p = current->pose();
                // A break link of 4 wins over a next link of 7; with a break link of -1 the result
                // is 7.
                target = p.breakPose >= 0 ? p.breakPose : p.nextPose;
            }
            break;
    }
    if (target < 0) return false;
    // The two ends differ: in a motion of 8 poses with pose 3 current, an offset of 10 selects
    // pose 7, while an offset of -5 has been refused above.
    const int index = static_cast<int>(std::min<long long>(target, motion.count() - 1));
    SetCurrentNode(program, *motion.node(index), sendMode);
    motion.currentIndex = index;
    RedrawBothAreas(program);
    return true;
}

void NewMotion(EditingContext& program) {
    Pose pose;
    const ReferencePoseList& refs = program.referencePoses;
    if (refs.currentValid()) {
        const ReferencePose& ref = refs.entries[refs.current];
        for (int i = 0; i < AXIS_COUNT; ++i) {
            // Axes the reference pose does not enable keep the default value of a new pose.
            if (ref.axisEnabled[i]) pose.values[i] = ref.values[i];
        }
    }
    pose.time = kNewPoseTime;
    // The old poses go first, so the insertion finds an empty motion and the new pose becomes
    // number 0.
    FreeMotion(program);
    InsertPoses(program, PoseChain{pose}, 0, HistoryMode::None);
    Motion& motion = MotionOf(program);
    SetCurrentNode(program, *motion.head(), SendMode::DragTime);
    motion.currentIndex = 0;
    RequestMotionAreaLayout(program);
    RedrawBothAreas(program);
}

void FreeMotion(EditingContext& program) {
    Motion& motion = MotionOf(program);
    motion.ReplaceNodes({});
    motion.currentIndex = 0;
}

// The chain's links are stored as given, without the renumbering or normalising that InsertPoses
// does, and nothing is recorded or redrawn.
void InstallMotion(EditingContext& program, PoseChain chain) {
    Motion& motion = MotionOf(program);
    motion.ReplaceNodes(std::move(chain));
    motion.currentIndex = 0;
    RequestMotionAreaLayout(program);
    RequestPoseAreaLayout(program);
}

void ReplaceMotion(EditingContext& program, PoseChain chain) {
    FreeMotion(program);
    InstallMotion(program, std::move(chain));
    // An empty chain is replaced by a single new pose, so the selection of pose 0 that follows has
    // a pose to find.
    if (MotionOf(program).empty()) NewMotion(program);
    SelectPose(program, 0, SelectHow::Number, SendMode::DragTime);
    // The selection has already redrawn both areas; raising the requests again lets the redraws
    // below announce a new layout.
    RequestPoseAreaLayout(program);
    RequestMotionAreaLayout(program);
    RedrawMotionArea(program);
    RedrawPoseArea(program);
    // The entries describe poses that are gone, and replaying them on the new motion would apply
    // foreign poses and links.
    ClearHistory(program);
}

void InsertPoses(EditingContext& program, PoseChain chain, int index, HistoryMode historyMode) {
    Motion& motion = MotionOf(program);
    const int n = static_cast<int>(chain.size());
    if (n == 0) return;
    // The record names where the poses really land, so undo removes exactly them.
    const int k = std::clamp(index, 0, motion.count());
    UndoRecorder undo = UndoRecorder::Insertion(program, k, k + n - 1, historyMode);
    std::vector<LinkTriple>* before = undo.linksToFill();
    const bool wasEmpty = motion.empty();
    motion.InsertNodes(k, std::move(chain));
    // The current pose stays the same pose: with 2 current, 3 poses inserted at 2 make it 5. In an
    // empty motion the index is 0 without naming a pose, and shifting it would put it past the
    // end.
    if (!wasEmpty && motion.currentIndex >= k) motion.currentIndex += n;
    // One pass over the links: the record copies the existing poses' links (in their old
    // order), their links shift (the inserted poses' links are final numbers already), then
    // every link is normalised.
    motion.RenumberAfterInsertion(k, n, before);
    undo.Commit();
    RequestMotionAreaLayout(program);
    RedrawBothAreas(program);
}

void RemovePoses(EditingContext& program, int first, int last, HistoryMode historyMode) {
    Motion& motion = MotionOf(program);
    // The range is clipped to the motion; if nothing remains, the function returns before a
    // recorder exists, so no entry is made.
    first = std::max(first, 0);
    last = std::min(last, motion.count() - 1);
    if (first > last) return;
    const int m = last - first + 1;
    UndoRecorder undo = UndoRecorder::Removal(program, first, m, historyMode);
    std::vector<LinkTriple>* before = undo.linksToFill();
    const int count = motion.count() - m;
    // One pass before the nodes move: the record copies every pose's links, and the kept
    // poses' links are renumbered for the numbers they get; negative results stay as they
    // are (they mean "none").
    motion.RenumberBeforeRemoval(first, last, before);
    motion.EraseNodes(first, last);
    if (count == 0) {
        motion.currentIndex = 0;
    } else if (motion.currentIndex >= count) {
        // Only an index past the new end is corrected: with 7 poses left, 8 becomes 6. The offset
        // of 0 then selects that pose again, which posts it with its own time.
        motion.currentIndex = count - 1;
        SelectPose(program, 0, SelectHow::Offset, SendMode::OwnTime);
    }
    undo.Commit();
    RequestMotionAreaLayout(program);
    RedrawBothAreas(program);
}

void ClearPoseSelection(EditingContext& program) { MotionOf(program).ClearSelection(); }

LinkSnapshot TakeLinkSnapshot(const EditingContext& program) {
    const Motion& motion = program.editing.motion;
    LinkSnapshot snapshot;
    snapshot.links = motion.links();
    snapshot.currentIndex = motion.currentIndex;
    return snapshot;
}

// `links` is both input and output: afterwards it holds the links the motion had before.
void ExchangeLinks(EditingContext& program, std::vector<LinkTriple>& links) {
    MotionOf(program).ExchangeLinks(links);
}

// The snapshot's own current index is not applied; the caller passes the pose to select, if any,
// and it is not posted. Nothing is recorded.
void ApplyLinkSnapshot(EditingContext& program, const LinkSnapshot& snapshot,
                       std::optional<int> selectIndex) {
    MotionOf(program).WriteLinks(snapshot.links);
    if (selectIndex) SelectPose(program, *selectIndex, SelectHow::Number, SendMode::NoSend);
}

void RequestMotionAreaLayout(EditingContext& program) {
    program.editing.motionAreaLayoutRequested = true;
}

void RequestPoseAreaLayout(EditingContext& program) {
    program.editing.poseAreaLayoutRequested = true;
}

// Reads and clears the request in one step, so one request leads to one layout.
bool TakeMotionAreaLayoutRequest(EditingContext& program) {
    return std::exchange(program.editing.motionAreaLayoutRequested, false);
}

bool TakePoseAreaLayoutRequest(EditingContext& program) {
    return std::exchange(program.editing.poseAreaLayoutRequested, false);
}

// Passes the pending request on without clearing it; only the Take function does that.
void RedrawMotionArea(EditingContext& program) {
    program.host().RedrawMotionArea(program.editing.motionAreaLayoutRequested);
}

void RedrawPoseArea(EditingContext& program) {
    program.host().RedrawPoseArea(program.editing.poseAreaLayoutRequested);
}

}  // namespace pelvano
