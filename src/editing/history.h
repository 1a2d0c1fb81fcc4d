// The undo ring (500 entries) and the redo stack (500 entries) of motion and pose changes.
//
// An entry keeps only what cannot be recomputed: the old content of one pose, or copies of
// removed poses, plus the links and times of every pose, which cover what the list primitives
// do to other poses. At most one entry of the ring and the newest of the redo stack hold every
// pose's links; every other entry holds where its links differ from the entry after it, so an
// entry costs what its edit changed. An edit of the links and times of known poses (a wheel
// notch, a spin step) keeps only those poses' old links: the newest entry of the ring then
// differs from the motion itself, whose other links that edit leaves as they were. Every
// entry is taken before the change it describes and kept once the change is made
// (`UndoRecorder`); a change that is not recorded goes through a recorder with
// HistoryMode::None, so the ring takes every pose's links first where it needs them.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "editing/pose.h"

namespace pelvano {

// How an edit reaches the undo history (the numbers are the documented codes).
enum class HistoryMode : int {
    None = 0,        // nothing is recorded
    Record = 1,      // a user's edit: recorded, and the redo stack cleared
    RecordRedo = 2,  // a redo replayed: recorded, the redo stack kept
    PushRedo = -1,   // an undo replayed: the inverse goes onto the redo stack
};

class EditingContext;

inline constexpr int kHistorySize = 500;

enum class HistoryKind : int32_t {
    None = 0,
    PoseChanged = 1,
    PosesInserted = 2,
    PosesRemoved = 3,
    LinksChanged = 4,
};

// The links and times of the motion at one moment: all of them, or the poses whose links
// differ from the next newer entry's (for the newest entry of the ring: from the motion's).
struct StoredLinks {
    bool whole = false;
    std::vector<LinkTriple> links;                        // whole: every pose's
    std::vector<std::pair<int32_t, LinkTriple>> changes;  // else: (pose, its links)
    int32_t count = 0;                                    // poses covered
    int32_t currentIndex = 0;
};

struct HistoryEntry {
    std::vector<Pose> poses;  // one for PoseChanged, the removed ones for PosesRemoved
    StoredLinks links;        // the motion's links and times and current index at the time
    HistoryKind kind = HistoryKind::None;
    int index = 0;        // the changed pose, or the first inserted or removed one
    int lastOrCount = 0;  // PosesInserted: last inserted number; PosesRemoved: count
};

struct History {
    std::array<HistoryEntry, kHistorySize> undo;  // ring; the next entry goes to slot `write`
    int write = 0;
    int undoCount = 0;
    std::array<HistoryEntry, kHistorySize> redo;  // stack; its top is redo[redoCount - 1]
    int redoCount = 0;
};

// One edit's entry as a scope, like a macro guard: made before the change (it copies then
// what the entry keeps: the old pose, the removed poses, the links and times), kept by
// `Commit` once the change is made. An edit that returns without committing (it turned out
// to change nothing, or was refused) leaves no entry. `mode` says where the entry goes:
// Record, a user's edit, onto the undo ring and empties the redo stack; RecordRedo, a redo
// being carried out, onto the ring and keeps the redo stack; PushRedo, an undo being carried
// out, into the redo slot at the top without raising the count (the undo raises it); None
// nowhere, for a change that is not undoable. Records onto the ring mark the motion modified.
class [[nodiscard]] UndoRecorder {
public:
    // `oldPose` is the content pose `poseNumber` has before the change.
    static UndoRecorder PoseChange(EditingContext& program, int poseNumber, const Pose& oldPose,
                                   HistoryMode mode);
    // Takes pose `poseNumber` as it is now (no pose when the motion has no such number).
    static UndoRecorder PoseChange(EditingContext& program, int poseNumber, HistoryMode mode);
    // The list primitives' recorders: the caller copies every pose's links and times into
    // `linksToFill()` in its own pass over the motion, as they are before the change and in
    // list order, before it commits, so that the change and its record take one pass.
    static UndoRecorder Insertion(EditingContext& program, int first, int last, HistoryMode mode);
    // Copies `count` poses from pose `first` on (fewer when the motion ends first).
    static UndoRecorder Removal(EditingContext& program, int first, int count, HistoryMode mode);
    static UndoRecorder LinkChange(EditingContext& program, HistoryMode mode);
    // A change of the links and times of `poses` alone (pose numbers): the entry keeps their
    // old links only. Nothing else in the motion may change before the commit. With None: a
    // change of those poses that is not recorded (a time-knob drag after its entry).
    static UndoRecorder LinkChange(EditingContext& program, const std::vector<int>& poses,
                                   HistoryMode mode);

    UndoRecorder(UndoRecorder&& other) noexcept;
    UndoRecorder(const UndoRecorder&) = delete;
    UndoRecorder& operator=(const UndoRecorder&) = delete;
    UndoRecorder& operator=(UndoRecorder&&) = delete;
    ~UndoRecorder() = default;  // uncommitted: nothing is recorded

    // Keeps the entry; a second call does nothing.
    void Commit();
    // Where the caller appends the links of a recorder that leaves them to it; nullptr when
    // nothing is recorded or the recorder copied them itself.
    std::vector<LinkTriple>* linksToFill() {
        return open_ && linksByCaller_ ? &entry_.links.links : nullptr;
    }

private:
    // Undo and redo, which copy the links for their own record in the pass that restores.
    friend struct UndoReplay;

    UndoRecorder(EditingContext& program, HistoryMode mode, HistoryKind kind, int index,
                 int lastOrCount, std::vector<Pose> poses, bool linksByCaller);
    UndoRecorder(EditingContext& program, HistoryMode mode, HistoryEntry entry);

    EditingContext* program_;
    HistoryMode mode_;
    HistoryEntry entry_;
    bool open_;
    bool linksByCaller_ = false;
};

// An edit already made, recorded at once: a slider drag records when it ends, with the pose
// as it was when the drag began.
void RecordPoseChange(EditingContext& program, int poseNumber, const Pose& oldPose,
                      HistoryMode mode);
void RecordLinkChange(EditingContext& program, HistoryMode mode);

void Undo(EditingContext& program);
void Redo(EditingContext& program);
bool CanUndo(const EditingContext& program);
bool CanRedo(const EditingContext& program);
void ClearRedo(EditingContext& program);
void ClearHistory(EditingContext& program);
// Undo is enabled exactly when an entry can be undone, redo when one can be redone.
void UpdateUndoRedoCommands(EditingContext& program);

}  // namespace pelvano
