// The undo ring (500 entries) and the redo stack (500 entries) of motion and pose changes.
//
// An entry keeps only what cannot be recomputed: the old content of one pose, or copies of
// removed poses, plus the links and times of every pose, which cover what the list primitives
// do to other poses. Only the newest entry of the ring and of the redo stack holds every
// pose's links; each older one holds where its links differ from the entry after it, so an
// entry costs what its edit changed. Every record is made before the change it describes.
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

// Whether the mode records the edit on the undo stack.
inline bool Records(HistoryMode mode) {
    return mode == HistoryMode::Record || mode == HistoryMode::RecordRedo;
}

class EditingContext;

inline constexpr int kHistorySize = 500;

enum class HistoryKind : int32_t {
    None = 0,
    PoseChanged = 1,
    PosesInserted = 2,
    PosesRemoved = 3,
    LinksChanged = 4,
};

// The links and times of the motion at one moment: all of them (the newest entry of its
// stack) or the poses whose links differ from the next newer entry's.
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

// Recording onto the undo ring (`mode` Record or RecordRedo). Record, a user's edit, empties
// the redo stack; RecordRedo, a redo being carried out, keeps it. Each marks the motion
// modified.
void RecordPoseChange(EditingContext& program, int poseNumber, const Pose& oldPose,
                      HistoryMode mode);
void RecordInsertion(EditingContext& program, int first, int last, HistoryMode mode);
// Copies `count` poses from pose `first` on (fewer when the motion ends first).
void RecordRemoval(EditingContext& program, int first, int count, HistoryMode mode);
void RecordLinkChange(EditingContext& program, HistoryMode mode);

// Redo-side records, written into the redo slot at the top without raising the count (the
// undo in progress raises it). Used by `Undo` and by the primitives' inverse modes.
void PushRedoPoseChange(EditingContext& program, int poseNumber);
void PushRedoInsertion(EditingContext& program, int first, int last);
void PushRedoRemoval(EditingContext& program, int first, int count);
void PushRedoLinkChange(EditingContext& program);

void Undo(EditingContext& program);
void Redo(EditingContext& program);
bool CanUndo(const EditingContext& program);
bool CanRedo(const EditingContext& program);
void ClearRedo(EditingContext& program);
void ClearHistory(EditingContext& program);
// Undo is enabled exactly when an entry can be undone, redo when one can be redone.
void UpdateUndoRedoCommands(EditingContext& program);

}  // namespace pelvano
