/*
 * Changes the current pose through a local copy: the commands that alter values read it with
 * GetCurrentPose, edit the copy, hand it to ApplyPoseEdit and then redraw the pose area. The
 * left/right copies and the mirror work on the selected sliders, or on all of them when none is
 * selected, and mark finished sliders so that a pair is handled once. The joint buffer in the
 * editing state carries values from CopyJointValues to a later PasteJointValues. The selection and
 * display commands touch only slider flags and leave the pose as it is.
 */
#include "editing/pose_edit.h"

#include <array>

#include "editing/editing_context.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"

namespace pelvano {

namespace {

constexpr int kJointPasteSendTime = 18;
constexpr int kWholePoseSendTime = 36;

using SliderFlags = std::array<bool, AXIS_COUNT>;

// The partner of slider s, or -1 when s makes no pair.
int PartnerOf(const SliderSet& sliders, int s) {
    const SliderDef& def = sliders.defs[s];
    if (def.attribute != kAttrRight && def.attribute != kAttrLeft) return -1;
    const int p = def.partner;
    return p >= 0 && p < AXIS_COUNT && p != s ? p : -1;
}

// Widening first keeps the negation itself from overflowing; the cast then wraps, so -32768 stays
// -32768.
int16_t Negated(int16_t v) { return static_cast<int16_t>(-int32_t{v}); }

SliderFlags SelectedSliders(const SliderSet& sliders, bool& any) {
    SliderFlags selected{};
    any = false;
    for (int s = 0; s < AXIS_COUNT; ++s) {
        selected[s] = sliders.defs[s].selected();
        any = any || selected[s];
    }
    return selected;
}

void CopySide(EditingContext& program, bool leftToRight) {
    Pose pose = GetCurrentPose(program);
    const SliderSet& sliders = program.sliders;
    bool any = false;
    const SliderFlags selected = SelectedSliders(sliders, any);
    SliderFlags work = selected;
    for (int s = 0; s < AXIS_COUNT; ++s) {
        const int p = PartnerOf(sliders, s);
        // Selecting either slider of a pair is enough, whichever side the copy reads from.
        if (p >= 0 && selected[p]) work[s] = true;
        any = any || work[s];
    }
    // Selected sliders without a partner still count as a selection, so they copy nothing instead
    // of bringing in all pairs.
    if (!any) work.fill(true);
    SliderFlags done{};
    for (int s = 0; s < AXIS_COUNT; ++s) {
        const int p = PartnerOf(sliders, s);
        if (!work[s] || done[s] || p < 0) continue;
        // The slider on the right receives (left to right) or gives (right to left).
        const bool sIsRight = sliders.defs[s].attribute == kAttrRight;
        // `from` is the left slider when copying left to right and the right one otherwise. With s
        // on the right and leftToRight true, the two flags are equal, so p gives and s receives.
        const int from = sIsRight == leftToRight ? p : s;
        const int to = from == s ? p : s;
        const int16_t v = pose.values[from];
        pose.values[to] = PairNegates(sliders.defs[s], sliders.defs[p]) ? Negated(v) : v;
        done[s] = done[p] = true;
    }
    ApplyPoseEdit(program, pose, kWholePoseSendTime, true);
    RedrawPoseArea(program);
}

}  // namespace

bool PairNegates(const SliderDef& a, const SliderDef& b) {
    // The XOR leaves the bit set only when the two settings differ. Two plain sliders turn 500
    // into -500; a plain and an inverted one pass 500 on unchanged.
    return ((a.flagsB ^ b.flagsB) & kSliderSignInverted) == 0;
}

void CopyJointValues(EditingContext& program) {
    const Pose pose = GetCurrentPose(program);
    JointBuffer& buffer = program.editing.jointBuffer;
    // Every slot is written, so values of an earlier copy do not survive, and copying with nothing
    // selected empties the buffer.
    for (int s = 0; s < AXIS_COUNT; ++s) {
        buffer[s] =
            program.sliders.defs[s].selected() ? std::optional(pose.values[s]) : std::nullopt;
    }
}

void PasteJointValues(EditingContext& program) {
    if (!program.editing.motion.currentNode()) return;
    Pose pose = GetCurrentPose(program);
    const JointBuffer& buffer = program.editing.jointBuffer;
    int pasted = 0;
    for (int s = 0; s < AXIS_COUNT; ++s) {
        if (program.sliders.defs[s].selected() && buffer[s]) {
            pose.values[s] = *buffer[s];
            ++pasted;
        }
    }
    // Without a slider that is both selected and filled, the whole buffer goes back to the sliders
    // it came from. With 3 and 5 copied, selecting 5 pastes only 5, while selecting only 7 pastes
    // both 3 and 5.
    if (pasted == 0) {
        for (int s = 0; s < AXIS_COUNT; ++s) {
            if (buffer[s]) pose.values[s] = *buffer[s];
        }
    }
    // Recorded also when the buffer holds nothing.
    ApplyPoseEdit(program, pose, kJointPasteSendTime, true);
    RedrawPoseArea(program);
}

void CopyLeftToRight(EditingContext& program) { CopySide(program, true); }

void CopyRightToLeft(EditingContext& program) { CopySide(program, false); }

void MirrorPose(EditingContext& program) {
    Pose pose = GetCurrentPose(program);
    const SliderSet& sliders = program.sliders;
    const ReferencePoseList& refs = program.referencePoses;
    bool any = false;
    // The set needs no widening to partners as in CopySide, because the swap below writes both
    // sliders even when only one is selected.
    SliderFlags work = SelectedSliders(sliders, any);
    if (!any) work.fill(true);
    SliderFlags done{};
    for (int s = 0; s < AXIS_COUNT; ++s) {
        if (!work[s] || done[s]) continue;
        if (sliders.defs[s].attribute == kAttrCentre) {
            if (refs.currentValid() && refs.entries[refs.current].axisEnabled[s]) {
                // 16-bit arithmetic: the result wraps before the range limit applies.
                const int32_t ref = refs.entries[refs.current].values[s];
                // Reflects the value about the reference: with reference 7500, 8000 becomes 7000.
                // With reference 30000 and value -10000, the 70000 wraps to 4464.
                pose.values[s] = static_cast<int16_t>(2 * ref - pose.values[s]);
                done[s] = true;
            }
            continue;
        }
        const int p = PartnerOf(sliders, s);
        if (p < 0) continue;
        const bool negate = PairNegates(sliders.defs[s], sliders.defs[p]);
        // Both values are read before either is written, otherwise the second slider would get its
        // own value back.
        const int16_t vs = pose.values[s];
        const int16_t vp = pose.values[p];
        pose.values[s] = negate ? Negated(vp) : vp;
        pose.values[p] = negate ? Negated(vs) : vs;
        // Marking the partner matters here: handling the pair again from its other side would swap
        // the values back.
        done[s] = done[p] = true;
    }
    ApplyPoseEdit(program, pose, kWholePoseSendTime, true);
    RedrawPoseArea(program);
}

void SelectAllSliders(EditingContext& program) {
    for (SliderDef& def : program.sliders.defs) {
        if (def.enabled()) def.flagsA |= kSliderSelected;
    }
    RedrawPoseArea(program);
}

void InvertSliderDisplay(EditingContext& program) {
    for (SliderDef& def : program.sliders.defs) {
        // A toggle for each selected slider, so a mixed selection stays mixed and a second call
        // restores the first state.
        if (def.selected()) def.flagsA ^= kSliderDisplayInverted;
    }
    RequestPoseAreaLayout(program);
    RedrawPoseArea(program);
}

}  // namespace pelvano
