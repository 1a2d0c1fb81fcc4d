// Aligning the pose to a reference pose, and the rules of the reference-pose dialog
// ("基準ポーズの設定"): register, replace, delete on a working copy, committed by Apply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/reference_poses.h"

namespace pelvano {

class EditingContext;

inline constexpr size_t kReferencePoseNameMax = 127;

// Sets every axis of the current pose to reference pose `index`'s value (0 for axes it does
// not have) and makes it the current reference pose; -1 means the current reference pose.
// Recorded for undo and sent with time 36. An index outside 0-35 does nothing.
void AlignToReferencePose(EditingContext& program, int index);

// The dialog's working copy. The Qt dialog shows `Names()` and forwards its buttons here;
// list positions are entry numbers.
class ReferencePoseEditor {
public:
    explicit ReferencePoseEditor(const ReferencePoseList& list);

    const ReferencePoseList& working() const { return working_; }
    // The names of the entries in use, in list order.
    std::vector<std::u16string> Names() const;

    // "登録": inserts a new entry at the focused item (at the end without one) holding the
    // current pose's values of every enabled slider. Refused with message 142 for an empty
    // name and 143 when all 36 entries are in use.
    bool Register(EditingContext& program, std::u16string_view name, std::optional<int> focus);
    // "現在のポーズと置換": after message 260 is answered Yes, the focused entry takes the
    // current pose's values as Register does; its name stays.
    bool Replace(EditingContext& program, std::optional<int> focus);
    // "選択したポーズを削除": removes the selected items; the entries after them move up.
    void Delete(std::vector<int> selectedItems);

    enum class ApplyResult { Declined, Applied, WriteFailed };
    // "適用": after message 109 is answered Yes the working copy replaces the program's list
    // and "tavo_defpos.ini" is written. The current reference pose stays the same pose when
    // it is still there; when it was deleted the first entry becomes current. WriteFailed
    // says the list was applied but the file could not be written (message 901 has said so).
    ApplyResult Apply(EditingContext& program);

private:
    // Fills `entry` from the current pose: enabled sliders' axes, the others off and 0.
    static void TakeCurrentPose(EditingContext& program, ReferencePose& entry);

    ReferencePoseList working_;
    // Whether working_.current names a pose that is followed through inserts and deletes,
    // and whether that pose has been deleted.
    bool trackCurrent_ = false;
    bool currentDeleted_ = false;
};

}  // namespace pelvano
