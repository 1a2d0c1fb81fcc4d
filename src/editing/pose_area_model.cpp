/*
 * Carries out mouse, wheel and timer input on the pose area as a state machine over the shared
 * EditingContext. LeftButtonDown chooses the state from the part hit, MouseMove carries on a drag,
 * a slider move or a band, and LeftButtonUp or a move without the button ends it. Spin, drag and
 * wheel change values the same way: copy the current pose, round with TruncateToStep, clamp to the
 * limits and pass the pose to ApplyPoseEdit. Spin and wheel steps go into the history as they
 * happen, a knob drag once at its end. Hits are tested against the last layout, so Layout has to
 * run before input arrives.
 */
#include "editing/pose_area_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editing/editing_context.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "editing/pose_area_text.h"
#include "editing/pose_edit.h"

namespace pelvano {

namespace {

// Any further flag makes this false, so a press with Ctrl and Shift together counts as a plain
// one.
bool Exactly(int keys, int key) { return keys == (kKeyLeftButton | key); }

// The upper limit is applied last and wins if the limits are reversed.
int ClampToLimits(const SliderDef& def, int v) {
    if (v < def.lowerLimit) v = def.lowerLimit;
    if (v > def.upperLimit) v = def.upperLimit;
    return v;
}

// The slider's step for the keys held: a sixteenth with Ctrl, sixteen times with Shift.
int ScaledStep(const SliderDef& def, bool ctrl, bool shift) {
    int s = def.step;
    if (ctrl) {
        // Integer division: a step of 40 becomes 2 and a step below 16 becomes 0. Callers replace
        // 0 with a step of one, because TruncateToStep divides by it.
        s /= 16;
    } else if (shift) {
        s *= 16;
    }
    return s;
}

}  // namespace

void ClearSliderSelection(EditingContext& program) {
    for (SliderDef& def : program.sliders.defs) def.flagsA &= ~kSliderSelected;
}

PoseAreaModel::PoseAreaModel(EditingContext& program) : program_(program) {}

void PoseAreaModel::Start() {
    CopyJointValues(program_);
    ApplyPoseEdit(program_, CurrentPose(), kPoseAreaSendTime, false);
}

bool PoseAreaModel::Layout(const PoseSkinSizes& skins) {
    const bool full = TakePoseAreaLayoutRequest(program_);
    return layout_.Update(program_, skins, full);
}

Pose PoseAreaModel::CurrentPose() const { return GetCurrentPose(program_); }

// Integer division drops the remainder toward zero, so the result moves toward the base from
// either side: with base 100 and unit 30, 175 becomes 160 and 25 becomes 40. The sign of `unit`
// cancels out, so signed steps can be passed, but it must not be 0.
int PoseAreaModel::TruncateToStep(int axis, int value, int unit) const {
    const SliderDef& def = program_.sliders.defs[static_cast<size_t>(axis)];
    const ReferencePoseList& references = program_.referencePoses;
    int base = 0;
    if (!(def.flagsB & kSliderAbsolute) && references.currentValid()) {
        const ReferencePose& reference =
            references.entries[static_cast<size_t>(references.current)];
        if (reference.axisEnabled[static_cast<size_t>(axis)]) {
            base = reference.values[static_cast<size_t>(axis)];
        }
    }
    return base + (value - base) / unit * unit;
}

void PoseAreaModel::LeftButtonDown(AreaPoint p, int keys) {
    const bool ctrl = Exactly(keys, kKeyCtrl);
    const bool shift = Exactly(keys, kKeyShift);
    const SliderHit hit = layout_.HitTest(program_, p);
    pointer_ = p;
    timerMs_ = 0;
    lastClickHitNothing_ = hit.part == SliderPart::None;
    if (hit.part == SliderPart::None) {
        // The band starts with both corners on the press point and has no area, so it selects
        // nothing until the pointer moves.
        anchor_ = p;
        active_ = -1;
        if (ctrl) {
            state_ = PoseAreaState::BandAdd;
        } else {
            state_ = PoseAreaState::BandSelect;
            ClearSliderSelection(program_);
        }
        return;
    }

    SliderDef& def = program_.sliders.defs[static_cast<size_t>(hit.axis)];
    active_ = hit.axis;
    switch (hit.part) {
        case SliderPart::SpinUp:
        case SliderPart::SpinDown: {
            int step = ScaledStep(def, ctrl, shift);
            if (step == 0) step = 1;
            if (hit.part == SliderPart::SpinDown) step = -step;
            // For a step of 10 on a display-inverted slider, SpinUp stores -10 here and SpinStep
            // subtracts it, so the value still rises by 10.
            if (def.flagsA & kSliderDisplayInverted) step = -step;
            if (def.flagsB & kSliderSignInverted) step = -step;
            spinStep_ = step;
            state_ = PoseAreaState::SpinHold;
            // Has to be set before SpinStep, which starts the timer with this interval and then
            // switches to the shorter-lived kSpinRepeatMs value for the repeats.
            repeatInterval_ = kSpinFirstRepeatMs;
            if (!ctrl) ClearSliderSelection(program_);
            SpinStep();
            break;
        }
        case SliderPart::Knob:
            state_ = PoseAreaState::KnobDrag;
            // The pointer's distance from the knob's middle, kept so that the knob does not jump
            // at the first move. A knob edge at 95 with half width 6, pressed at 103, gives 2.
            grabOffset_ = p.x - layout_.halfKnob() - layout_.slider(hit.axis).knobX;
            dragIndex_ = program_.editing.motion.currentIndex;
            dragNode_ = program_.editing.motion.currentNode();
            dragStart_ = CurrentPose();
            // Makes the check in DragPoseIntact hold at the first move, before the drag has
            // written anything.
            dragLast_ = dragStart_;
            if (!ctrl) ClearSliderSelection(program_);
            break;
        default:  // the row
            if (shift) {
                // Pressing a slider that is already selected keeps the group, so all of it moves;
                // pressing another one moves that slider alone.
                if (!def.selected()) ClearSliderSelection(program_);
                state_ = PoseAreaState::MoveSliders;
                anchor_ = p;
            } else {
                if (!ctrl) ClearSliderSelection(program_);
                state_ = PoseAreaState::Idle;
            }
            // Set after the clearing above, which would otherwise remove the bit again.
            def.flagsA |= kSliderSelected;
            break;
    }
}

void PoseAreaModel::SpinStep() {
    const SliderDef& def = program_.sliders.defs[static_cast<size_t>(active_)];
    Pose pose = CurrentPose();
    int16_t& value = pose.values[static_cast<size_t>(active_)];
    // A display-inverted slider's step was turned round at the press; turning it back here
    // leaves only the sign inversion to change the direction.
    int v = (def.flagsA & kSliderDisplayInverted) ? value - spinStep_ : value + spinStep_;
    // Rounding comes before clamping so that a limit off the step grid can still be reached: from
    // 900 with step 300 and upper limit 1000, 1200 is clamped to 1000. Stepping down from there
    // gives 700, rounded to 600 with base 0.
    v = ClampToLimits(def, TruncateToStep(active_, v, spinStep_));
    value = static_cast<int16_t>(v);
    ApplyPoseEdit(program_, pose, kPoseAreaSendTime, true);
    timerMs_ = repeatInterval_;
    repeatInterval_ = kSpinRepeatMs;
}

void PoseAreaModel::RepeatTimer() {
    // A timer that runs out after the hold has ended must not step, since active_ may already be
    // -1 and SpinStep uses it as an index.
    if (state_ != PoseAreaState::SpinHold) {
        timerMs_ = 0;
        return;
    }
    SpinStep();
}

// The drag writes into the pose it started on. When a command (a key while the button is
// held) selected another pose or changed this one, the drag stops: going on would edit the
// other pose and record the first pose's values as its history.
bool PoseAreaModel::DragPoseIntact() const {
    const Motion& motion = program_.editing.motion;
    const PoseNode* node = motion.currentNode();
    return node && motion.currentIndex == dragIndex_ && node == dragNode_ &&
           node->pose().values == dragLast_.values;
}

// Reverses PoseAreaLayout::KnobX. With barX 20, grab offset 2, half knob 6 and bar length 100, a
// pointer at 103 gives pos 81 and t 75; limits of -100 to 100 then give -100 + 75 / 100 * 200 =
// 50.
void PoseAreaModel::DragTo(AreaPoint p, int keys) {
    if (!DragPoseIntact()) {
        state_ = PoseAreaState::Idle;
        active_ = -1;
        return;
    }
    const SliderDef& def = program_.sliders.defs[static_cast<size_t>(active_)];
    const SliderGeometry& g = layout_.slider(active_);
    const int h = layout_.halfKnob();
    const int width = layout_.skins().sliderWidth;
    const int length = layout_.barLength();
    int pos = p.x - g.barX - grabOffset_;
    // pos is the knob's middle within the bar; keeping it half a knob from both ends holds t
    // between 0 and the bar length.
    if (pos < h) pos = h;
    if (pos > width - h) pos = width - h;
    const int t = (def.flagsA & kSliderDisplayInverted) ? width - h - pos : pos - h;
    const int range = def.upperLimit - def.lowerLimit;
    // Without a bar length or a range the knob can only stand at the lower limit.
    int value = def.lowerLimit;
    if (length > 0 && range != 0) {
        value += static_cast<int>(std::trunc(static_cast<double>(t) / length * range));
    }
    // A value on a limit skips the rounding below, which could pull it off: with step 300, an
    // upper limit of 1000 would turn into 900.
    const auto atLimit = [&] { return value == def.lowerLimit || value == def.upperLimit; };
    if (!atLimit() && length > 0) {
        // Units per pixel: a range of 1000 on a bar of 100 gives 10, so values first fall on
        // multiples of 10 from the base. A range shorter than the bar gives 0 and skips this.
        const int unit = std::abs(range) / length;
        if (unit != 0) value = TruncateToStep(active_, value, unit);
    }
    if (!atLimit()) {
        // The keys are read at each move, so pressing or releasing Ctrl or Shift during the drag
        // changes the step at once.
        int step = ScaledStep(def, (keys & kKeyCtrl) != 0, (keys & kKeyShift) != 0);
        if (step == 0) step = 1;
        value = TruncateToStep(active_, value, step);
    }
    Pose pose = CurrentPose();
    // Rounding toward a base outside the limits can leave them: with limits 100 to 1000, base 0
    // and step 300, 250 becomes 0 and is brought back to 100.
    pose.values[static_cast<size_t>(active_)] = static_cast<int16_t>(ClampToLimits(def, value));
    ApplyPoseEdit(program_, pose, kPoseAreaSendTime, false);
    // Read back after the edit, so that DragPoseIntact compares with what the pose really holds.
    dragLast_ = CurrentPose();
    // The last position is applied before the drag ends, and the history entry then covers the
    // whole drag from dragStart_.
    if (!(keys & kKeyLeftButton)) {
        state_ = PoseAreaState::Idle;
        active_ = -1;
        RecordPoseChange(program_, dragIndex_, dragStart_, HistoryMode::Record);
    }
}

// Needs a band state, because band() is empty otherwise. It only adds to the selection: BandSelect
// clears first, while in BandAdd a slider once touched stays selected when the band shrinks.
void PoseAreaModel::SelectBand() {
    const AreaRect rect = *band();
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        SliderDef& def = program_.sliders.defs[static_cast<size_t>(axis)];
        if (layout_.slider(axis).shown && def.enabled() && layout_.RowRect(def).Overlaps(rect)) {
            def.flagsA |= kSliderSelected;
        }
    }
}

void PoseAreaModel::MouseMove(AreaPoint p, int keys) {
    // A button-up that went to another window (a message box took the mouse) shows as a
    // move without the button: the band, the move or the spin ends there.
    if (!(keys & kKeyLeftButton) && state_ != PoseAreaState::Idle &&
        state_ != PoseAreaState::KnobDrag) {
        LeftButtonUp(p, keys);
        return;
    }
    // Stored before the switch because band() takes its moving corner from pointer_.
    pointer_ = p;
    switch (state_) {
        case PoseAreaState::KnobDrag:
            DragTo(p, keys);
            break;
        case PoseAreaState::MoveSliders:
            // Letting go of Shift pauses the move. The anchor stays, so the group catches up with
            // the pointer once Shift is held again.
            if (keys != (kKeyLeftButton | kKeyShift)) break;
        {
            // The moved group stops at the area's top and left edges, keeping its shape.
            int dx = p.x - anchor_.x;
            int dy = p.y - anchor_.y;
            for (const SliderDef& def : program_.sliders.defs) {
                if (!def.selected()) continue;
                // The selected slider nearest the edge sets the limit for the group: with sliders
                // at x 20 and 50, a dx of -30 becomes -20 and they end at 0 and 30.
                dx = std::max(dx, -def.x);
                dy = std::max(dy, -def.y);
            }
            for (SliderDef& def : program_.sliders.defs) {
                if (!def.selected()) continue;
                def.x += dx;
                def.y += dy;
            }
            // Advances by the distance applied, not the pointer's. After a stop at the edge the
            // group stays until the pointer comes back past the anchor.
            anchor_.x += dx;
            anchor_.y += dy;
        }
            // Positions are not among the values the layout compares, so the request is what gets
            // the moved sliders drawn anew.
            RequestPoseAreaLayout(program_);
            break;
        case PoseAreaState::BandSelect:
            ClearSliderSelection(program_);
            SelectBand();
            break;
        case PoseAreaState::BandAdd:
            SelectBand();
            break;
        default:
            break;
    }
}

void PoseAreaModel::LeftButtonUp(AreaPoint p, int keys) {
    timerMs_ = 0;
    if (state_ == PoseAreaState::KnobDrag) {
        // The cleared button flag makes DragTo finish the drag and record it. MouseMove does not
        // call back here, since it leaves KnobDrag out of its own button check.
        MouseMove(p, keys & ~kKeyLeftButton);
        return;
    }
    state_ = PoseAreaState::Idle;
    active_ = -1;
}

bool PoseAreaModel::LeftDoubleClick(AreaPoint p, int keys) {
    if (lastClickHitNothing_) return true;
    // The second click of a quick pair acts as a press of its own, so fast clicking on a spin
    // loses no step.
    LeftButtonDown(p, keys);
    return false;
}

void PoseAreaModel::RightButtonDown(AreaPoint p) {
    // A drag cut short by the right button still leaves its history entry.
    if (state_ == PoseAreaState::KnobDrag && DragPoseIntact()) {
        RecordPoseChange(program_, dragIndex_, dragStart_, HistoryMode::Record);
    }
    state_ = PoseAreaState::Idle;
    active_ = -1;
    timerMs_ = 0;
    const int axis = layout_.RowAt(program_, p);
    // A right click outside the rows leaves the selection as it is.
    if (axis >= 0) {
        ClearSliderSelection(program_);
        program_.sliders.defs[static_cast<size_t>(axis)].flagsA |= kSliderSelected;
    }
}

bool PoseAreaModel::Wheel(int notches, int keys) {
    Pose pose = CurrentPose();
    bool any = false;
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& def = program_.sliders.defs[static_cast<size_t>(axis)];
        if (!def.selected()) continue;
        any = true;
        // All notches form one step, which is also the rounding unit: step 10 and 3 notches give
        // 30, so 95 goes to 125 and is rounded to 120 with base 0.
        int d = ScaledStep(def, (keys & kKeyCtrl) != 0, (keys & kKeyShift) != 0) * notches;
        if (d == 0) d = notches < 0 ? -1 : 1;
        int16_t& value = pose.values[static_cast<size_t>(axis)];
        const int v = (def.flagsA & kSliderDisplayInverted) ? value - d : value + d;
        value = static_cast<int16_t>(ClampToLimits(def, TruncateToStep(axis, v, d)));
    }
    // One edit carries the new values of all selected sliders together.
    if (any) ApplyPoseEdit(program_, pose, kPoseAreaSendTime, true);
    return any;
}

std::optional<AreaRect> PoseAreaModel::band() const {
    if (state_ != PoseAreaState::BandSelect && state_ != PoseAreaState::BandAdd) {
        return std::nullopt;
    }
    // Sorting the corners gives a proper rectangle whichever way the pointer was pulled from the
    // anchor.
    return AreaRect{std::min(anchor_.x, pointer_.x), std::min(anchor_.y, pointer_.y),
                    std::max(anchor_.x, pointer_.x), std::max(anchor_.y, pointer_.y)};
}

std::u16string PoseAreaModel::TooltipAt(AreaPoint p) const {
    const int axis = layout_.TooltipSliderAt(program_, p);
    if (axis < 0) return {};
    const PoseNode* node = program_.editing.motion.currentNode();
    // Without a current pose the text is built for the value 0, as the layout does for the knob.
    return SliderTooltipText(program_, axis,
                             node ? node->pose().values[static_cast<size_t>(axis)] : int16_t{0});
}

}  // namespace pelvano
