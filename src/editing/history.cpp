#include "editing/history.h"

#include <algorithm>
#include <utility>

#include "editing/editing_context.h"
#include "editing/editing_state.h"
#include "editing/motion.h"

namespace pelvano {

namespace {

// Undo and redo of a pose change send the pose with this time.
constexpr int kUndoSendTime = 36;

History& HistoryOf(EditingContext& program) { return program.editing.history; }

// An entry that held every pose's links keeps only where they differ from `newer`'s.
void KeepDifferences(StoredLinks& older, const std::vector<LinkTriple>& newer) {
    std::vector<std::pair<int32_t, LinkTriple>> changes;
    for (size_t i = 0; i < older.links.size(); ++i) {
        if (i >= newer.size() || older.links[i] != newer[i]) {
            changes.emplace_back(static_cast<int32_t>(i), older.links[i]);
        }
    }
    older.changes = std::move(changes);
    older.links = std::vector<LinkTriple>();  // {} would keep the capacity
    older.whole = false;
}

// The other way: the entry's links again in full, from those of the entry after it.
void MakeWhole(StoredLinks& older, const std::vector<LinkTriple>& newer) {
    std::vector<LinkTriple> links(
        newer.begin(), newer.begin() + std::min(newer.size(), static_cast<size_t>(older.count)));
    links.resize(static_cast<size_t>(older.count));
    for (const auto& [pose, triple] : older.changes) links[static_cast<size_t>(pose)] = triple;
    older.links = std::move(links);
    older.changes = std::vector<std::pair<int32_t, LinkTriple>>();
    older.whole = true;
}

// Replaces (and so frees) whatever the slot held. `previous` is the entry that was the
// newest of the same stack: it now keeps only its differences from this one.
void Fill(EditingContext& program, HistoryEntry& slot, HistoryEntry* previous, HistoryKind kind, int index,
          int lastOrCount, std::vector<Pose> poses) {
    LinkSnapshot now = TakeLinkSnapshot(program);
    if (previous) {
        // A slot filled again before its stack grew: the previous entry differs from the
        // links the slot held until now.
        if (!previous->links.whole && slot.links.whole)
            MakeWhole(previous->links, slot.links.links);
        if (previous->links.whole) KeepDifferences(previous->links, now.links);
    }
    slot = HistoryEntry{};
    slot.kind = kind;
    slot.index = index;
    slot.lastOrCount = lastOrCount;
    slot.poses = std::move(poses);
    slot.links.whole = true;
    slot.links.count = static_cast<int32_t>(now.links.size());
    slot.links.currentIndex = now.currentIndex;
    slot.links.links = std::move(now.links);
}

HistoryEntry* NewestUndo(History& h) {
    return h.undoCount > 0 ? &h.undo[(h.write + kHistorySize - 1) % kHistorySize] : nullptr;
}

HistoryEntry* NewestRedo(History& h) {
    return h.redoCount > 0 ? &h.redo[h.redoCount - 1] : nullptr;
}

void Record(EditingContext& program, HistoryKind kind, int index, int lastOrCount,
            std::vector<Pose> poses, HistoryMode mode) {
    History& h = HistoryOf(program);
    // A full ring drops its oldest entry, which no other entry needs.
    HistoryEntry* previous = NewestUndo(h);
    Fill(program, h.undo[h.write], previous, kind, index, lastOrCount, std::move(poses));
    h.write = (h.write + 1) % kHistorySize;
    if (mode != HistoryMode::RecordRedo) ClearRedo(program);
    h.undoCount = std::min(h.undoCount + 1, kHistorySize);
    UpdateUndoRedoCommands(program);
    SetStateFlags(program, kStateModified, true);
}

// Redo records go into the slot above the top; the undo in progress raises the count.
void PushRedo(EditingContext& program, HistoryKind kind, int index, int lastOrCount,
              std::vector<Pose> poses) {
    History& h = HistoryOf(program);
    if (h.redoCount >= kHistorySize) return;
    Fill(program, h.redo[h.redoCount], NewestRedo(h), kind, index, lastOrCount, std::move(poses));
}

std::vector<Pose> CopyPoses(const Motion& motion, int first, int count) {
    std::vector<Pose> poses;
    first = std::max(first, 0);
    const int end = std::min(motion.count(), first + std::max(count, 0));
    if (first < end) poses.reserve(end - first);
    for (int i = first; i < end; ++i) poses.push_back(motion.nodes[i]->pose);
    return poses;
}

PoseChain ChainOf(const std::vector<Pose>& poses) {
    PoseChain chain;
    chain.reserve(poses.size());
    for (const Pose& pose : poses) chain.push_back(MakeNode(pose));
    return chain;
}

// The current pose is queued after the recorded pose has become current again, so the
// robot shows the pose the pose area shows.
void ResendCurrentPose(EditingContext& program) {
    StoreCurrentPose(program, GetCurrentPose(program), kUndoSendTime);
}

void Restore(EditingContext& program, const HistoryEntry& e) {
    LinkSnapshot snapshot;
    snapshot.links = e.links.links;
    snapshot.currentIndex = e.links.currentIndex;
    ApplyLinkSnapshot(program, snapshot, e.links.currentIndex);
}

}  // namespace

void RecordPoseChange(EditingContext& program, int poseNumber, const Pose& oldPose,
                      HistoryMode mode) {
    Record(program, HistoryKind::PoseChanged, poseNumber, 0, {oldPose}, mode);
}

void RecordInsertion(EditingContext& program, int first, int last, HistoryMode mode) {
    Record(program, HistoryKind::PosesInserted, first, last, {}, mode);
}

void RecordRemoval(EditingContext& program, int first, int count, HistoryMode mode) {
    Record(program, HistoryKind::PosesRemoved, first, count,
           CopyPoses(program.editing.motion, first, count), mode);
}

void RecordLinkChange(EditingContext& program, HistoryMode mode) {
    Record(program, HistoryKind::LinksChanged, 0, 0, {}, mode);
}

void PushRedoPoseChange(EditingContext& program, int poseNumber) {
    PushRedo(program, HistoryKind::PoseChanged, poseNumber, 0,
             CopyPoses(program.editing.motion, poseNumber, 1));
}

void PushRedoInsertion(EditingContext& program, int first, int last) {
    PushRedo(program, HistoryKind::PosesInserted, first, last, {});
}

void PushRedoRemoval(EditingContext& program, int first, int count) {
    PushRedo(program, HistoryKind::PosesRemoved, first, count,
             CopyPoses(program.editing.motion, first, count));
}

void PushRedoLinkChange(EditingContext& program) {
    PushRedo(program, HistoryKind::LinksChanged, 0, 0, {});
}

void Undo(EditingContext& program) {
    History& h = HistoryOf(program);
    if (h.undoCount == 0) return;
    h.write = (h.write + kHistorySize - 1) % kHistorySize;
    // The slot is dead once undone; taking it frees its blocks now. The entry before it
    // becomes the newest and gets its links in full again.
    const HistoryEntry e = std::exchange(h.undo[h.write], HistoryEntry{});
    if (h.undoCount > 1) {
        MakeWhole(h.undo[(h.write + kHistorySize - 1) % kHistorySize].links, e.links.links);
    }
    Motion& motion = program.editing.motion;
    switch (e.kind) {
        case HistoryKind::PoseChanged: {
            PushRedoPoseChange(program, e.index);
            PoseNode* node = motion.node(e.index);
            if (node && !e.poses.empty()) node->pose = e.poses.front();
            Restore(program, e);
            ResendCurrentPose(program);
            break;
        }
        case HistoryKind::PosesInserted:
            RemovePoses(program, e.index, e.lastOrCount, HistoryMode::PushRedo);
            Restore(program, e);
            break;
        case HistoryKind::PosesRemoved:
            InsertPoses(program, ChainOf(e.poses), e.index, HistoryMode::PushRedo);
            Restore(program, e);
            break;
        case HistoryKind::LinksChanged:
            PushRedoLinkChange(program);
            Restore(program, e);
            break;
        case HistoryKind::None:
            break;
    }
    --h.undoCount;
    h.redoCount = std::min(h.redoCount + 1, kHistorySize);
    program.host().NotifyMainWindowSize();
    UpdateUndoRedoCommands(program);
}

void Redo(EditingContext& program) {
    History& h = HistoryOf(program);
    if (h.redoCount == 0) return;
    --h.redoCount;
    const HistoryEntry e = std::exchange(h.redo[h.redoCount], HistoryEntry{});
    if (h.redoCount > 0) MakeWhole(h.redo[h.redoCount - 1].links, e.links.links);
    Motion& motion = program.editing.motion;
    switch (e.kind) {
        case HistoryKind::PoseChanged: {
            PoseNode* node = motion.node(e.index);
            if (node && !e.poses.empty()) {
                RecordPoseChange(program, e.index, node->pose, HistoryMode::RecordRedo);
                node->pose = e.poses.front();
            }
            Restore(program, e);
            ResendCurrentPose(program);
            break;
        }
        case HistoryKind::PosesInserted:
            RemovePoses(program, e.index, e.lastOrCount, HistoryMode::RecordRedo);
            Restore(program, e);
            break;
        case HistoryKind::PosesRemoved:
            InsertPoses(program, ChainOf(e.poses), e.index, HistoryMode::RecordRedo);
            Restore(program, e);
            break;
        case HistoryKind::LinksChanged:
            RecordLinkChange(program, HistoryMode::RecordRedo);
            Restore(program, e);
            break;
        case HistoryKind::None:
            break;
    }
    program.host().NotifyMainWindowSize();
    UpdateUndoRedoCommands(program);
}

bool CanUndo(const EditingContext& program) { return program.editing.history.undoCount > 0; }
bool CanRedo(const EditingContext& program) { return program.editing.history.redoCount > 0; }

void ClearRedo(EditingContext& program) {
    History& h = HistoryOf(program);
    // Slots above the top are always empty (redo takes its slot, a redo record goes into
    // the slot at the top), so only the stack and that one slot can hold blocks.
    const int used = std::min(h.redoCount + 1, kHistorySize);
    for (int i = 0; i < used; ++i) h.redo[i] = HistoryEntry{};
    h.redoCount = 0;
}

void ClearHistory(EditingContext& program) {
    History& h = HistoryOf(program);
    for (HistoryEntry& slot : h.undo) slot = HistoryEntry{};
    ClearRedo(program);
    h.write = 0;
    h.undoCount = 0;
    UpdateUndoRedoCommands(program);
}

void UpdateUndoRedoCommands(EditingContext& program) {
    program.host().UpdateUndoRedoCommands(CanUndo(program), CanRedo(program));
}

}  // namespace pelvano
