// The pose area's rules: what a button, a mouse move, the repeat timer and the wheel do to
// the current pose and the slider selection. The widget turns its events into these calls
// (positions in the area's own coordinates) and paints from the layout.
#pragma once

#include <optional>

#include "editing/area_mouse.h"
#include "editing/pose.h"
#include "editing/pose_area_layout.h"

namespace pelvano {

class EditingContext;

// Clears the slider selection (flags A bit 0x2 of every slider); the next paint shows it.
void ClearSliderSelection(EditingContext& program);

enum class PoseAreaState { Idle, KnobDrag, BandSelect, MoveSliders, BandAdd, SpinHold };

// The send time of every value change made in the pose area.
inline constexpr int kPoseAreaSendTime = 18;

class PoseAreaModel {
public:
    explicit PoseAreaModel(EditingContext& program);

    // The window's creation: fills the joint buffer from the slider selection (none is
    // selected yet) and sends the current pose with time 18, without a history entry.
    void Start();

    // The paint's layout pass (see PoseAreaLayout::Update); takes the layout request.
    bool Layout(const PoseSkinSizes& skins);
    const PoseAreaLayout& layout() const { return layout_; }
    PoseAreaLayout& layout() { return layout_; }

    void LeftButtonDown(AreaPoint p, int keys);
    void MouseMove(AreaPoint p, int keys);
    // The button's release; a knob drag ends at the move that follows it, which is applied
    // like the others.
    void LeftButtonUp(AreaPoint p, int keys);
    // True when the main window gets the double click (the last left click hit nothing);
    // otherwise the click counts as a press.
    bool LeftDoubleClick(AreaPoint p, int keys);
    // Back to Idle; on a slider row the selection becomes that slider alone. The caller
    // then shows popup menu 107.
    void RightButtonDown(AreaPoint p);
    // One repeat step of a held spin (the widget's single-shot timer ran out).
    void RepeatTimer();
    // `notches` wheel steps (signed) for every selected slider; false when none is selected.
    bool Wheel(int notches, int keys);

    PoseAreaState state() const { return state_; }
    // The slider being dragged or spun, -1 when none.
    int activeSlider() const { return active_; }
    // How long the widget's repeat timer is to run next; 0 while it is stopped.
    int repeatTimerMs() const { return timerMs_; }
    // The rubber band while selecting with one (anchor to pointer), in area coordinates.
    std::optional<AreaRect> band() const;

    // The tooltip for the pointer at `p`: empty over no slider.
    std::u16string TooltipAt(AreaPoint p) const;

private:
    Pose CurrentPose() const;
    // The value `value` moved to a multiple of `unit` toward the slider's base: the reference
    // value for a relative slider while the current reference pose is valid with that axis
    // enabled, else 0.
    int TruncateToStep(int axis, int value, int unit) const;
    void SpinStep();
    void DragTo(AreaPoint p, int keys);
    bool DragPoseIntact() const;
    void SelectBand();

    EditingContext& program_;
    PoseAreaLayout layout_;
    PoseAreaState state_ = PoseAreaState::Idle;
    int active_ = -1;
    AreaPoint anchor_;
    AreaPoint pointer_;
    int grabOffset_ = 0;
    int spinStep_ = 0;
    int repeatInterval_ = kSpinFirstRepeatMs;
    int timerMs_ = 0;
    bool lastClickHitNothing_ = false;
    // The knob drag's pose: where it was, what it held at the press and after the last move.
    int dragIndex_ = -1;
    const PoseNode* dragNode_ = nullptr;
    Pose dragStart_;
    Pose dragLast_;
};

}  // namespace pelvano
