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

constexpr uint16_t kDragSendTime = 18;
constexpr uint16_t kNewPoseTime = 50;

Motion& MotionOf(EditingContext& program) { return program.editing.motion; }

// A link of pose `self` after a structural change: -1 unless it names another pose.
int16_t NormalizedLink(int value, int self, int count) {
    return value < 0 || value >= count || value == self ? int16_t{-1} : static_cast<int16_t>(value);
}

// Links beyond what 16 bits hold cannot name a pose any more.
int16_t Shifted(int16_t link, int by) {
    const int value = link + by;
    return value > INT16_MAX ? int16_t{-1} : static_cast<int16_t>(value);
}

// A pass over a long motion asks for the node this many poses ahead: nodes lie apart on the
// heap, and at 100,000 poses they no longer fit the caches.
constexpr size_t kAhead = 64;

void PrefetchAhead(const PoseChain& nodes, size_t i, size_t count) {
#if defined(__GNUC__) || defined(__clang__)
    if (i + kAhead < count) __builtin_prefetch(nodes[i + kAhead].get());
#else
    (void)nodes;
    (void)i;
    (void)count;
#endif
}

// Only what changes is written: a pass that leaves a node as it was does not make its memory
// dirty, which halves what a long motion's pass costs.
template <typename T>
void Store(T& field, T value) {
    if (field != value) field = value;
}

void RedrawBothAreas(EditingContext& program) {
    RedrawMotionArea(program);
    RedrawPoseArea(program);
}

}  // namespace

int Motion::IndexOf(const PoseNode* n) const {
    for (int i = 0; i < count(); ++i) {
        if (nodes[i].get() == n) return i;
    }
    return -1;
}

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
        if (i < first || i > last) nodes[static_cast<size_t>(i)]->selected_ &= ~1u;
    }
    auto kept = std::lower_bound(selection_.begin(), selection_.end(), first);
    for (int i = first; i <= last; ++i) {
        if (kept != selection_.end() && *kept == i) {
            ++kept;
        } else {
            nodes[static_cast<size_t>(i)]->selected_ |= 1u;
        }
    }
    selection_.resize(span);
    std::iota(selection_.begin(), selection_.end(), first);
}

void Motion::ClearSelection() {
    for (int i : selection_) nodes[static_cast<size_t>(i)]->selected_ &= ~1u;
    selection_.clear();
}

void Motion::InsertNodes(int k, PoseChain chain) {
    const int n = static_cast<int>(chain.size());
    nodes.insert(nodes.begin() + k, std::make_move_iterator(chain.begin()),
                 std::make_move_iterator(chain.end()));
    const auto after = std::lower_bound(selection_.begin(), selection_.end(), k);
    for (auto it = after; it != selection_.end(); ++it) *it += n;
    std::vector<int> inserted;
    for (int j = k; j < k + n; ++j) {
        if (nodes[static_cast<size_t>(j)]->isSelected()) inserted.push_back(j);
    }
    selection_.insert(after, inserted.begin(), inserted.end());
}

void Motion::EraseNodes(int first, int last) {
    nodes.erase(nodes.begin() + first, nodes.begin() + last + 1);
    const auto from = std::lower_bound(selection_.begin(), selection_.end(), first);
    const auto to = std::upper_bound(from, selection_.end(), last);
    for (auto it = to; it != selection_.end(); ++it) *it -= last - first + 1;
    selection_.erase(from, to);
}

void Motion::ReplaceNodes(PoseChain chain) {
    nodes = std::move(chain);
    selection_.clear();
    for (int i = 0; i < count(); ++i) {
        if (nodes[static_cast<size_t>(i)]->isSelected()) selection_.push_back(i);
    }
}

std::unique_ptr<PoseNode> MakeNode(const Pose& pose) {
    auto node = std::make_unique<PoseNode>();
    node->pose = pose;
    return node;
}

Pose GetCurrentPose(EditingContext& program) {
    const PoseNode* node = MotionOf(program).currentNode();
    return node ? node->pose : Pose{};
}

void SetCurrentNode(EditingContext& program, const PoseNode& node, SendMode sendMode) {
    uint16_t time = node.pose.time;
    if (sendMode == SendMode::Override) {
        time = static_cast<uint16_t>(GetOverridePercent(program) * node.pose.time / 100);
    } else if (sendMode == SendMode::DragTime) {
        time = kDragSendTime;
    }
    program.edit.sendTime = time;
    if (sendMode != SendMode::NoSend) QueuePoseForBoard(program, node.pose, time);
}

void StoreCurrentPose(EditingContext& program, const Pose& pose, int sendTime) {
    PoseNode* node = MotionOf(program).currentNode();
    if (!node) return;
    node->pose = pose;
    if (sendTime >= 0 && sendTime <= UINT16_MAX) {
        program.edit.sendTime = static_cast<uint16_t>(sendTime);
    }
    program.host().NotifyMainWindowSize();
    QueuePoseForBoard(program, node->pose, program.edit.sendTime);
}

void ApplyPoseEdit(EditingContext& program, Pose pose, int sendTime, bool record) {
    if (!MotionOf(program).currentNode()) return;
    const Pose old = GetCurrentPose(program);
    const int voiceAxis = VoiceAxis(program.rom);
    for (int i = 0; i < AXIS_COUNT; ++i) {
        const SliderDef& def = program.sliders.defs[i];
        int16_t& value = pose.values[i];
        if (value < def.lowerLimit) value = def.lowerLimit;
        if (value > def.upperLimit) value = def.upperLimit;
        if (i == voiceAxis) pose.voiceName = GetVoiceName(program, value).value_or(u"");
    }
    UndoRecorder undo = UndoRecorder::PoseChange(program, MotionOf(program).currentIndex, old,
                                                 record ? HistoryMode::Record : HistoryMode::None);
    StoreCurrentPose(program, pose, sendTime);
    undo.Commit();
}

void QueuePoseForBoard(EditingContext& program, const Pose& pose, uint16_t time) {
    program.editing.outbox.Post(pose, time);
}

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
            target = static_cast<long long>(motion.currentIndex) + n;
            break;
        case SelectHow::Next:
            if (current) target = current->pose.nextPose;
            break;
        case SelectHow::BreakOrNext:
            if (current) {
                target =
                    current->pose.breakPose >= 0 ? current->pose.breakPose : current->pose.nextPose;
            }
            break;
    }
    if (target < 0) return false;
    const int index = static_cast<int>(std::min<long long>(target, motion.count() - 1));
    SetCurrentNode(program, *motion.nodes[index], sendMode);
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
            if (ref.axisEnabled[i]) pose.values[i] = ref.values[i];
        }
    }
    pose.time = kNewPoseTime;
    FreeMotion(program);
    PoseChain chain;
    chain.push_back(MakeNode(pose));
    InsertPoses(program, std::move(chain), 0, HistoryMode::None);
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
    if (MotionOf(program).empty()) NewMotion(program);
    SelectPose(program, 0, SelectHow::Number, SendMode::DragTime);
    RequestPoseAreaLayout(program);
    RequestMotionAreaLayout(program);
    RedrawMotionArea(program);
    RedrawPoseArea(program);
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
    if (!wasEmpty && motion.currentIndex >= k) motion.currentIndex += n;
    // One pass: the record copies the existing poses' links (in their old order), their
    // links shift (a link equal to k keeps leading to number k, the first inserted pose;
    // the inserted poses' links are final numbers already), then every link is normalised.
    const int count = motion.count();
    if (before) before->reserve(static_cast<size_t>(count - n));
    for (int j = 0; j < count; ++j) {
        PrefetchAhead(motion.nodes, j, count);
        Pose& p = motion.nodes[j]->pose;
        int next = p.nextPose;
        int brk = p.breakPose;
        if (j < k || j >= k + n) {
            if (before) before->push_back({p.nextPose, p.breakPose, p.time});
            if (next > k) next = Shifted(p.nextPose, n);
            if (brk > k) brk = Shifted(p.breakPose, n);
        }
        Store(p.breakPose, NormalizedLink(brk, j, count));
        Store(p.nextPose, NormalizedLink(next, j, count));
    }
    undo.Commit();
    RequestMotionAreaLayout(program);
    RedrawBothAreas(program);
}

void RemovePoses(EditingContext& program, int first, int last, HistoryMode historyMode) {
    Motion& motion = MotionOf(program);
    first = std::max(first, 0);
    last = std::min(last, motion.count() - 1);
    if (first > last) return;
    const int m = last - first + 1;
    UndoRecorder undo = UndoRecorder::Removal(program, first, m, historyMode);
    std::vector<LinkTriple>* before = undo.linksToFill();
    const int oldCount = motion.count();
    const int count = oldCount - m;
    if (before) before->reserve(static_cast<size_t>(oldCount));
    // One pass before the nodes move: the record copies every pose's links, and the kept
    // poses' links are renumbered for the numbers they get. A link into the removed block
    // ends up m lower, like the links beyond it; negative results stay as they are (they
    // mean "none"). Moving the node pointers up then reads no node.
    for (int i = 0; i < oldCount; ++i) {
        PrefetchAhead(motion.nodes, i, oldCount);
        Pose& p = motion.nodes[i]->pose;
        if (before) before->push_back({p.nextPose, p.breakPose, p.time});
        if (i >= first && i <= last) continue;
        const int j = i < first ? i : i - m;
        int next = p.nextPose;
        if (next > first) next = static_cast<int16_t>(next - m);
        if (next >= count || next == j) next = -1;
        int brk = p.breakPose;
        if (brk > first) brk = static_cast<int16_t>(brk - m);
        if (brk >= count || brk == j) brk = -1;
        Store(p.nextPose, static_cast<int16_t>(next));
        Store(p.breakPose, static_cast<int16_t>(brk));
    }
    motion.EraseNodes(first, last);
    if (count == 0) {
        motion.currentIndex = 0;
    } else if (motion.currentIndex >= count) {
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
    snapshot.links.reserve(motion.nodes.size());
    const size_t count = motion.nodes.size();
    for (size_t i = 0; i < count; ++i) {
        PrefetchAhead(motion.nodes, i, count);
        const Pose& p = motion.nodes[i]->pose;
        snapshot.links.push_back({p.nextPose, p.breakPose, p.time});
    }
    snapshot.currentIndex = motion.currentIndex;
    return snapshot;
}

void ExchangeLinks(EditingContext& program, std::vector<LinkTriple>& links) {
    const PoseChain& nodes = MotionOf(program).nodes;
    const size_t count = nodes.size();
    const size_t covered = std::min(links.size(), count);
    // It is kept as a record: room for every pose's links, no more.
    if (links.size() > count) {
        links.resize(count);
        links.shrink_to_fit();
    } else {
        links.reserve(count);
        links.resize(count);
    }
    LinkTriple* triples = links.data();
    for (size_t i = 0; i < count; ++i) {
        PrefetchAhead(nodes, i, count);
        Pose& p = nodes[i]->pose;
        const LinkTriple now{p.nextPose, p.breakPose, p.time};
        if (i < covered) {
            const LinkTriple back = triples[i];
            if (!(back == now)) {
                p.nextPose = back.nextPose;
                p.breakPose = back.breakPose;
                p.time = back.time;
            }
        }
        triples[i] = now;
    }
}

void ApplyLinkSnapshot(EditingContext& program, const LinkSnapshot& snapshot,
                       std::optional<int> selectIndex) {
    const PoseChain& nodes = MotionOf(program).nodes;
    const size_t covered = std::min(snapshot.links.size(), nodes.size());
    for (size_t i = 0; i < covered; ++i) {
        PrefetchAhead(nodes, i, covered);
        Pose& p = nodes[i]->pose;
        const LinkTriple& back = snapshot.links[i];
        Store(p.breakPose, back.breakPose);
        Store(p.nextPose, back.nextPose);
        Store(p.time, back.time);
    }
    if (selectIndex) SelectPose(program, *selectIndex, SelectHow::Number, SendMode::NoSend);
}

void RequestMotionAreaLayout(EditingContext& program) {
    program.editing.motionAreaLayoutRequested = true;
}

void RequestPoseAreaLayout(EditingContext& program) {
    program.editing.poseAreaLayoutRequested = true;
}

bool TakeMotionAreaLayoutRequest(EditingContext& program) {
    return std::exchange(program.editing.motionAreaLayoutRequested, false);
}

bool TakePoseAreaLayoutRequest(EditingContext& program) {
    return std::exchange(program.editing.poseAreaLayoutRequested, false);
}

void RedrawMotionArea(EditingContext& program) {
    program.host().RedrawMotionArea(program.editing.motionAreaLayoutRequested);
}

void RedrawPoseArea(EditingContext& program) {
    program.host().RedrawPoseArea(program.editing.poseAreaLayoutRequested);
}

}  // namespace pelvano
