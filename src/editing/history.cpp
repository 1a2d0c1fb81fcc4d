#include "editing/history.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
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
    static_assert(std::has_unique_object_representations_v<LinkTriple>);
    // Most of two neighbouring entries' links are the same: whole blocks compare at once.
    constexpr size_t kBlock = 64;
    const std::vector<LinkTriple>& links = older.links;
    const size_t both = std::min(links.size(), newer.size());
    std::vector<std::pair<int32_t, LinkTriple>> changes;
    for (size_t block = 0; block < both; block += kBlock) {
        const size_t end = std::min(block + kBlock, both);
        if (std::memcmp(&links[block], &newer[block], (end - block) * sizeof(LinkTriple)) == 0) {
            continue;
        }
        for (size_t i = block; i < end; ++i) {
            if (links[i] != newer[i]) changes.emplace_back(static_cast<int32_t>(i), links[i]);
        }
    }
    for (size_t i = both; i < links.size(); ++i) {
        changes.emplace_back(static_cast<int32_t>(i), links[i]);
    }
    older.changes = std::move(changes);
    older.links = std::vector<LinkTriple>();  // {} would keep the capacity
    older.whole = false;
}

// `links`, those of the entry after `older` (or the motion's), become older's.
void Rebuild(std::vector<LinkTriple>& links, const StoredLinks& older) {
    links.resize(static_cast<size_t>(older.count));
    for (const auto& [pose, triple] : older.changes) links[static_cast<size_t>(pose)] = triple;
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

std::vector<Pose> CopyPoses(const Motion& motion, int first, int count) {
    std::vector<Pose> poses;
    first = std::max(first, 0);
    const int end = std::min(motion.count(), first + std::max(count, 0));
    if (first < end) poses.reserve(end - first);
    for (int i = first; i < end; ++i) poses.push_back(motion.pose(i));
    return poses;
}

HistoryEntry* NewestUndo(History& h) {
    return h.undoCount > 0 ? &h.undo[(h.write + kHistorySize - 1) % kHistorySize] : nullptr;
}

HistoryEntry* NewestRedo(History& h) {
    return h.redoCount > 0 ? &h.redo[h.redoCount - 1] : nullptr;
}

// From the ring's `from`-th newest entry down, `above` being the links of the entry above it
// (or the motion's): the entries that are not whole differ from the one above them, and the
// first whole one keeps only its differences from then on, so that again only the newest
// entry holds every pose's links.
void RetireWholeBelow(History& h, int from, const std::vector<LinkTriple>& above) {
    std::vector<LinkTriple> links;
    const std::vector<LinkTriple>* newer = &above;
    for (int i = from; i < h.undoCount; ++i) {
        StoredLinks& entry = h.undo[(h.write + 2 * kHistorySize - 1 - i) % kHistorySize].links;
        if (entry.whole) {
            KeepDifferences(entry, *newer);
            return;
        }
        if (newer == &above) links = above;
        Rebuild(links, entry);
        newer = &links;
    }
}

// The newest entry of the ring, when it holds only the poses its edit touched, takes every
// pose's links (the motion's, with its own where it has them).
void SettleNewest(EditingContext& program) {
    History& h = HistoryOf(program);
    HistoryEntry* newest = NewestUndo(h);
    if (!newest || newest->links.whole) return;
    std::vector<LinkTriple> links = TakeLinkSnapshot(program).links;
    Rebuild(links, newest->links);
    RetireWholeBelow(h, 1, links);
    newest->links.links = std::move(links);
    newest->links.changes = std::vector<std::pair<int32_t, LinkTriple>>();
    newest->links.whole = true;
}

// A change of the links of `poses` that is not recorded: the newest entry keeps differing
// from the motion only where the change stays within the poses it holds itself.
void BeforeUnrecordedChange(EditingContext& program, const std::vector<int>& poses) {
    const HistoryEntry* newest = NewestUndo(HistoryOf(program));
    if (!newest || newest->links.whole) return;
    const auto& held = newest->links.changes;
    for (int pose : poses) {
        const bool covered = std::any_of(held.begin(), held.end(),
                                         [&](const auto& change) { return change.first == pose; });
        if (!covered) {
            SettleNewest(program);
            return;
        }
    }
}

// The entry goes into slot `write`, replacing (and so freeing) the oldest one when the ring
// is full, which no other entry needs. The entry that was the newest keeps only its
// differences from this one.
void PushUndo(EditingContext& program, HistoryEntry entry, HistoryMode mode) {
    History& h = HistoryOf(program);
    // An entry of known poses leaves the others as they are: the entries below stay.
    if (entry.links.whole) RetireWholeBelow(h, 0, entry.links.links);
    h.undo[h.write] = std::move(entry);
    h.write = (h.write + 1) % kHistorySize;
    if (mode != HistoryMode::RecordRedo) ClearRedo(program);
    h.undoCount = std::min(h.undoCount + 1, kHistorySize);
    UpdateUndoRedoCommands(program);
    SetStateFlags(program, kStateModified, true);
}

// Redo records go into the slot above the top; the undo in progress raises the count.
void PushRedo(EditingContext& program, HistoryEntry entry) {
    History& h = HistoryOf(program);
    if (h.redoCount >= kHistorySize) return;
    HistoryEntry& slot = h.redo[h.redoCount];
    if (HistoryEntry* previous = NewestRedo(h)) {
        // A slot filled again before its stack grew: the previous entry differs from the
        // links the slot held until now.
        if (!previous->links.whole && slot.links.whole) {
            MakeWhole(previous->links, slot.links.links);
        }
        if (previous->links.whole) KeepDifferences(previous->links, entry.links.links);
    }
    slot = std::move(entry);
}

// The current pose is queued after the recorded pose has become current again, so the
// robot shows the pose the pose area shows.
void ResendCurrentPose(EditingContext& program) {
    StoreCurrentPose(program, GetCurrentPose(program), kUndoSendTime);
}

// The entry's last use: its links move into the snapshot instead of being copied.
void Restore(EditingContext& program, HistoryEntry& e) {
    LinkSnapshot snapshot;
    snapshot.links = std::move(e.links.links);
    snapshot.currentIndex = e.links.currentIndex;
    ApplyLinkSnapshot(program, snapshot, e.links.currentIndex);
}

}  // namespace

// Undo and redo of pose and link changes: one pass over the motion writes the entry's links
// back and takes the motion's for the replay's own record, in the entry's list, whose last
// use this is.
struct UndoReplay {
    static void PoseChange(EditingContext& program, HistoryEntry& e, HistoryMode mode) {
        Motion& motion = program.editing.motion;
        UndoRecorder record(program, mode, HistoryKind::PoseChanged, e.index, 0,
                            CopyPoses(motion, e.index, 1), true);
        const bool covered = static_cast<size_t>(e.index) < e.links.links.size();
        ExchangeLinks(program, e.links.links);
        if (std::vector<LinkTriple>* links = record.linksToFill()) {
            *links = std::move(e.links.links);
        }
        // The pose comes back with the links and time the entry held for it.
        if (motion.node(e.index) && !e.poses.empty()) {
            const LinkTriple kept = motion.links()[static_cast<size_t>(e.index)];
            motion.SetPose(e.index, e.poses.front());
            if (covered) motion.SetLinks(e.index, kept);
        }
        SelectPose(program, e.links.currentIndex, SelectHow::Number, SendMode::NoSend);
        ResendCurrentPose(program);
        record.Commit();
    }

    static void LinkChange(EditingContext& program, HistoryEntry& e, HistoryMode mode) {
        UndoRecorder record(program, mode, HistoryKind::LinksChanged, 0, 0, {}, true);
        ExchangeLinks(program, e.links.links);
        if (std::vector<LinkTriple>* links = record.linksToFill()) {
            *links = std::move(e.links.links);
        }
        SelectPose(program, e.links.currentIndex, SelectHow::Number, SendMode::NoSend);
        record.Commit();
    }
};

UndoRecorder::UndoRecorder(EditingContext& program, HistoryMode mode, HistoryKind kind, int index,
                           int lastOrCount, std::vector<Pose> poses, bool linksByCaller)
    : program_(&program),
      mode_(mode),
      open_(mode != HistoryMode::None),
      linksByCaller_(linksByCaller) {
    // A change that is not on the ring: the ring must not rely on the motion's links.
    if (mode == HistoryMode::None || mode == HistoryMode::PushRedo) SettleNewest(program);
    if (!open_) return;
    entry_.kind = kind;
    entry_.index = index;
    entry_.lastOrCount = lastOrCount;
    entry_.poses = std::move(poses);
    const Motion& motion = program.editing.motion;
    entry_.links.whole = true;
    entry_.links.count = motion.count();
    entry_.links.currentIndex = motion.currentIndex;
    if (!linksByCaller) entry_.links.links = TakeLinkSnapshot(program).links;
}

UndoRecorder::UndoRecorder(EditingContext& program, HistoryMode mode, HistoryEntry entry)
    : program_(&program), mode_(mode), entry_(std::move(entry)), open_(mode != HistoryMode::None) {}

UndoRecorder::UndoRecorder(UndoRecorder&& other) noexcept
    : program_(other.program_),
      mode_(other.mode_),
      entry_(std::move(other.entry_)),
      open_(std::exchange(other.open_, false)),
      linksByCaller_(other.linksByCaller_) {}

UndoRecorder UndoRecorder::PoseChange(EditingContext& program, int poseNumber, const Pose& oldPose,
                                      HistoryMode mode) {
    if (mode == HistoryMode::None) {
        BeforeUnrecordedChange(program, {poseNumber});
        return UndoRecorder(program, mode, HistoryEntry{});
    }
    return UndoRecorder(program, mode, HistoryKind::PoseChanged, poseNumber, 0, {oldPose}, false);
}

UndoRecorder UndoRecorder::PoseChange(EditingContext& program, int poseNumber, HistoryMode mode) {
    return UndoRecorder(program, mode, HistoryKind::PoseChanged, poseNumber, 0,
                        CopyPoses(program.editing.motion, poseNumber, 1), false);
}

UndoRecorder UndoRecorder::Insertion(EditingContext& program, int first, int last,
                                     HistoryMode mode) {
    return UndoRecorder(program, mode, HistoryKind::PosesInserted, first, last, {}, true);
}

UndoRecorder UndoRecorder::Removal(EditingContext& program, int first, int count,
                                   HistoryMode mode) {
    return UndoRecorder(program, mode, HistoryKind::PosesRemoved, first, count,
                        CopyPoses(program.editing.motion, first, count), true);
}

UndoRecorder UndoRecorder::LinkChange(EditingContext& program, HistoryMode mode) {
    return UndoRecorder(program, mode, HistoryKind::LinksChanged, 0, 0, {}, false);
}

UndoRecorder UndoRecorder::LinkChange(EditingContext& program, const std::vector<int>& poses,
                                      HistoryMode mode) {
    if (mode == HistoryMode::None) {
        BeforeUnrecordedChange(program, poses);
        return UndoRecorder(program, mode, HistoryEntry{});
    }
    // The redo stack keeps whole entries.
    if (mode == HistoryMode::PushRedo) return LinkChange(program, mode);
    const Motion& motion = program.editing.motion;
    HistoryEntry entry;
    entry.kind = HistoryKind::LinksChanged;
    entry.links.count = motion.count();
    entry.links.currentIndex = motion.currentIndex;
    entry.links.changes.reserve(poses.size());
    for (int pose : poses) {
        if (!motion.node(pose)) continue;
        entry.links.changes.emplace_back(pose, motion.links()[static_cast<size_t>(pose)]);
    }
    return UndoRecorder(program, mode, std::move(entry));
}

void UndoRecorder::Commit() {
    if (!std::exchange(open_, false)) return;
    if (mode_ == HistoryMode::PushRedo) {
        PushRedo(*program_, std::move(entry_));
    } else {
        PushUndo(*program_, std::move(entry_), mode_);
    }
}

void RecordPoseChange(EditingContext& program, int poseNumber, const Pose& oldPose,
                      HistoryMode mode) {
    UndoRecorder::PoseChange(program, poseNumber, oldPose, mode).Commit();
}

void RecordLinkChange(EditingContext& program, HistoryMode mode) {
    UndoRecorder::LinkChange(program, mode).Commit();
}

void Undo(EditingContext& program) {
    History& h = HistoryOf(program);
    if (h.undoCount == 0) return;
    SettleNewest(program);
    h.write = (h.write + kHistorySize - 1) % kHistorySize;
    // The slot is dead once undone; taking it frees its blocks now. The entry before it
    // becomes the newest and gets its links in full again.
    HistoryEntry e = std::exchange(h.undo[h.write], HistoryEntry{});
    if (h.undoCount > 1) {
        MakeWhole(h.undo[(h.write + kHistorySize - 1) % kHistorySize].links, e.links.links);
    }
    switch (e.kind) {
        case HistoryKind::PoseChanged:
            UndoReplay::PoseChange(program, e, HistoryMode::PushRedo);
            break;
        case HistoryKind::PosesInserted:
            RemovePoses(program, e.index, e.lastOrCount, HistoryMode::PushRedo);
            Restore(program, e);
            break;
        case HistoryKind::PosesRemoved:
            InsertPoses(program, e.poses, e.index, HistoryMode::PushRedo);
            Restore(program, e);
            break;
        case HistoryKind::LinksChanged:
            UndoReplay::LinkChange(program, e, HistoryMode::PushRedo);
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
    SettleNewest(program);
    --h.redoCount;
    HistoryEntry e = std::exchange(h.redo[h.redoCount], HistoryEntry{});
    if (h.redoCount > 0) MakeWhole(h.redo[h.redoCount - 1].links, e.links.links);
    switch (e.kind) {
        case HistoryKind::PoseChanged: {
            const bool changes = program.editing.motion.node(e.index) && !e.poses.empty();
            UndoReplay::PoseChange(program, e,
                                   changes ? HistoryMode::RecordRedo : HistoryMode::None);
            break;
        }
        case HistoryKind::PosesInserted:
            RemovePoses(program, e.index, e.lastOrCount, HistoryMode::RecordRedo);
            Restore(program, e);
            break;
        case HistoryKind::PosesRemoved:
            InsertPoses(program, e.poses, e.index, HistoryMode::RecordRedo);
            Restore(program, e);
            break;
        case HistoryKind::LinksChanged:
            UndoReplay::LinkChange(program, e, HistoryMode::RecordRedo);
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
