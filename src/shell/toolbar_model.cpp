/*
 * Turns the button flags of the display settings into toolbar positions, and keeps the loop count
 * and play-time override in the play settings. BuildToolbarModel runs x from left to right over
 * the visible buttons and separators, then places the spins from a base that depends on the button
 * count. ResetPlaySettings needs the finished model, since it records which spins the model holds;
 * the step functions then change the values within their limits.
 */
#include "shell/toolbar_model.h"

#include <algorithm>

#include "editing/edit_state.h"
#include "files/display_settings.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace pelvano {

using K = ToolbarButtonKind;

// A row's position is the button's number: the flags in toolbarButtons, the ranges in
// kToolbarGroupStarts and ToolbarEntry::button all use it, so a row cannot be moved without
// changing those too.
const std::array<ToolbarButtonInfo, kToolbarCommandButtons> kToolbarButtonTable = {{
    {kCmdNewMotion, K::Push, kMsgTipNewMotion},
    {kCmdOpenMotion, K::Push, kMsgTipOpenMotion},
    {kCmdSave, K::Push, kMsgTipSave},
    {kCmdUndo, K::Push, kMsgTipUndo},
    {kCmdRedo, K::Push, kMsgTipRedo},
    {kCmdCopyJointValues, K::Push, kMsgTipCopyValues},
    {kCmdPasteJointValues, K::Push, kMsgTipPasteValues},
    {kCmdCopyLeftToRight, K::Push, kMsgTipCopyLeftToRight},
    {kCmdCopyRightToLeft, K::Push, kMsgTipCopyRightToLeft},
    {kCmdMirrorPose, K::Push, kMsgTipMirror},
    {kCmdAlignToReference, K::DropDown, kMsgTipAlign},
    {kCmdSplitPose, K::Push, kMsgTipSplit},
    {kCmdDuplicatePose, K::Push, kMsgTipDuplicate},
    {kCmdDeletePose, K::Push, kMsgTipDelete},
    {kCmdPlay, K::Push, kMsgTipPlay},
    {kCmdStop, K::Push, kMsgTipStop},
    {kCmdNextPose, K::Push, kMsgTipNextPose},
    {kCmdBreakPose, K::Push, kMsgTipBreakPose},
    {kCmdCorrectServos, K::Push, kMsgTipCorrectServos},
    {kCmdModeSwitches, K::Push, kMsgTipModeSwitches},
    {kCmdServo, K::Check, kMsgTipServo},
    {kCmdOnline, K::Check, kMsgTipOnline},
}};

namespace {

// Offsets from x0 and sizes of the spin controls; numbers and texts at y 4, the button at 2.
constexpr int kControlTop = 4;
constexpr int kApplyTop = 2;
constexpr ToolbarRect kLoopText{50, kControlTop, 28, 21};
constexpr ToolbarRect kLoopUpDown{81, kControlTop, 9, 17};
constexpr ToolbarRect kOverrideText{104, kControlTop, 28, 21};
constexpr ToolbarRect kOverridePercent{132, kControlTop, 15, 21};
constexpr ToolbarRect kOverrideUpDown{149, kControlTop, 9, 17};
constexpr ToolbarRect kApply{170, kApplyTop, 64, 21};
// Space kept between the last button and the first spin control.
constexpr int kSpinGap = 2;

// Moves a rectangle sideways only; its y is already a toolbar position.
ToolbarRect At(ToolbarRect r, int origin) {
    r.x += origin;
    return r;
}

}  // namespace

ToolbarModel BuildToolbarModel(const DisplaySettings& settings) {
    ToolbarModel model;
    int x = 0;
    auto separator = [&] {
        model.entries.push_back(
            {-1, {x, kToolbarButtonTop, kToolbarSeparatorWidth, kToolbarButtonHeight}});
        x += kToolbarSeparatorWidth;
    };
    separator();
    for (size_t g = 0; g + 1 < kToolbarGroupStarts.size(); ++g) {
        bool any = false;
        // Group g runs from its own start up to, but not including, the next one: group 1 is
        // buttons 3 and 4.
        for (int i = kToolbarGroupStarts[g]; i < kToolbarGroupStarts[g + 1]; ++i) {
            if (!settings.toolbarButtons[static_cast<size_t>(i)]) continue;
            const int width = kToolbarButtonTable[static_cast<size_t>(i)].kind == K::DropDown
                                  ? kToolbarDropDownWidth
                                  : kToolbarButtonWidth;
            model.entries.push_back({i, {x, kToolbarButtonTop, width, kToolbarButtonHeight}});
            x += width;
            ++model.buttonCount;
            any = true;
        }
        // A group with no visible button adds no separator, so two never stand side by side.
        if (any) separator();
    }
    model.width = x;
    model.x0 = model.buttonCount * 24;

    const bool loop = settings.toolbarButtons[kToolbarLoopSpin];
    const bool override = settings.toolbarButtons[kToolbarOverrideSpin];
    if (!loop && !override) return model;
    const int firstLeft = model.x0 + (loop ? kLoopText.x : kOverrideText.x);
    // Six buttons, one from each group and one of them the drop-down, end at x = 8 + 5 * 23 + 34 +
    // 6 * 8 = 205, while x0 = 144 would put the loop number at 194. The shift is 205 + 2 - 194 =
    // 13, so origin is 157 and the number starts at 207. With all 22 buttons x is 573 and the
    // number already falls at 578, so the shift is 0.
    const int origin = model.x0 + std::max(0, x + kSpinGap - firstLeft);
    if (loop) {
        model.loop = LoopControls{At(kLoopText, origin), At(kLoopUpDown, origin)};
        model.width = model.loop->upDown.right();
    }
    if (override) {
        model.override = OverrideControls{At(kOverrideText, origin), At(kOverridePercent, origin),
                                          At(kOverrideUpDown, origin), At(kApply, origin)};
        // Set after the loop spin because the override controls lie further right, so with both
        // present this end is the one that counts.
        model.width = model.override->apply.right();
    }
    return model;
}

void ResetPlaySettings(Program& program, const ToolbarModel& model) {
    program.play.loopCount.store(kLoopCountStart);
    program.play.overridePercent.store(kOverrideStart);
    program.play.hasLoopSpin.store(model.loop.has_value());
    program.play.hasOverrideSpin.store(model.override.has_value());
}

// Only the flags are cleared; the loop count and the override keep their last values.
void ClearPlaySettings(Program& program) {
    program.play.hasLoopSpin.store(false);
    program.play.hasOverrideSpin.store(false);
}

int StepLoopCount(Program& program, int delta) {
    // At the lower end, -1 with a delta of -1 gives -2, which is clamped back to -1.
    const int value =
        std::clamp(program.play.loopCount.load() + delta, kLoopCountMin, kLoopCountMax);
    program.play.loopCount.store(value);
    return value;
}

int StepOverridePercent(Program& program, int delta) {
    const int value = std::clamp(GetOverridePercent(program) + delta, kOverrideMin, kOverrideMax);
    SetOverridePercent(program, value);
    return value;
}

}  // namespace pelvano
