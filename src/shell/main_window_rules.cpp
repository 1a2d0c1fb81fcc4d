/*
 * Decides what the main window does when it closes, receives a dropped file, has its split bar
 * moved or finds no project to start with. Closing and loading a dropped motion both go through
 * the same save question and carry on unless it yields Cancel. The split rests on two window
 * values, a flag for the minimised motion area and a ratio: dragging and toggling change them, and
 * the animation then moves the displayed ratio towards the target they give.
 */
#include "shell/main_window_rules.h"

#include <algorithm>
#include <cmath>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/text.h"
#include "board/playback.h"
#include "editing/edit_state.h"
#include "files/motion_file.h"
#include "files/motion_title.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace pelvano {

namespace {


// The animation stops once the remaining step is this small.
constexpr double kSplitSettled = 0.0001;

// Only a to z change, so the result does not depend on the locale and other characters in a file
// name stay as they are.
std::u16string UpperAscii(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return upper;
}

}  // namespace

void UpdateTitle(Program& program) { RefreshMotionTitle(program); }

MsgAnswer ConfirmDiscardChanges(Program& program) {
    if ((GetStateFlags(program) & kStateModified) == 0) return MsgAnswer::Yes;
    const MsgAnswer answer = ShowMessage(program, kMsgDataChanged, MsgIcon::Question,
                                         MsgButtons::YesNoCancel, {}, MsgOwner::MainWindow);
    // A save the user cancelled or that failed leaves the edits where they are.
    if (answer == MsgAnswer::Yes && !SaveMotionFile(program, MsgOwner::MainWindow, false)) {
        return MsgAnswer::Cancel;
    }
    return answer;
}

bool ConfirmClose(Program& program) {
    // Offline nothing plays and there is no stop word to send.
    if (BoardOnline(program)) StopPlayback(program);
    // A No lets the window close too. On Cancel, playback on an online board has already been
    // stopped and is not resumed here.
    return ConfirmDiscardChanges(program) != MsgAnswer::Cancel;
}

DroppedFileKind ClassifyDroppedFile(std::u16string_view name) {
    const std::u16string upper = UpperAscii(name);
    // The extension may stand anywhere in the name, so "walk.txt.rpj" counts as a motion, not a
    // project.
    if (upper.find(u".TXT") != std::u16string::npos) return DroppedFileKind::Motion;
    if (upper.find(u".RPJ") != std::u16string::npos) return DroppedFileKind::Project;
    return DroppedFileKind::Unsupported;
}

void OpenDroppedFile(Program& program, const std::filesystem::path& file) {
    switch (ClassifyDroppedFile(PathToText(file.filename()))) {
        case DroppedFileKind::Motion:
            if (ConfirmDiscardChanges(program) != MsgAnswer::Cancel) {
                LoadMotionFile(program, MsgOwner::MainWindow, file);
            }
            break;
        case DroppedFileKind::Project:
            LaunchInstance(program, file);
            break;
        case DroppedFileKind::Unsupported:
            ShowMessage(program, kMsgUnsupportedDrop, MsgIcon::Error, MsgButtons::Ok, {},
                        MsgOwner::MainWindow);
            break;
    }
}

PaneLayout LayoutPanes(int width, int height, int toolbarHeight, double ratio) {
    PaneLayout layout;
    // With width 800 and ratio 0.5 the split is 400: the pose area covers x 0 to 398, pixels 399
    // and 400 are left for the bar, and the motion area starts at 401.
    layout.split = static_cast<int>(width * ratio);
    const int b = layout.split;
    const int top = toolbarHeight - 1;
    const int paneHeight = height - toolbarHeight + 1;
    layout.poseArea = {0, top, std::max(0, b - 1), std::max(0, paneHeight)};
    layout.motionArea = {b + 1, top, std::max(0, width - b), std::max(0, paneHeight)};
    return layout;
}

bool OnSplitBar(int x, int split) { return std::abs(x - split) <= kSplitGrip; }

double SplitRatioAt(int x, int clientWidth) {
    // A window without width would make the division below meaningless, so it gets the upper
    // limit.
    if (clientWidth <= 0) return kSplitMax;
    const int clamped = std::clamp(x, 0, clientWidth);
    return std::clamp(static_cast<double>(clamped) / clientWidth, kSplitMin, kSplitMax);
}

void DragSplit(WindowValues& window, double ratio) {
    window.motionAreaMinimised = 0;
    window.splitRatio = std::clamp(ratio, kSplitMin, kSplitMax);
}

bool ToggleMotionArea(Program& program) {
    if ((GetStateFlags(program) & kStateNoSplitToggle) != 0) return false;
    WindowValues& window = program.sliders.window;
    // The ratio is left alone, so restoring the area brings the bar back to its earlier place.
    window.motionAreaMinimised = window.motionAreaMinimised != 0 ? 0 : -1;
    return true;
}

double SplitAnimationTarget(const WindowValues& window) {
    return window.motionAreaMinimised != 0 ? kSplitMax : window.splitRatio;
}

bool StepSplitAnimation(double& current, double target) {
    // From 0.95 towards 0.55 the first tick moves by 0.2 to 0.75, the next by 0.1 to 0.65. Halving
    // alone would never arrive, hence the jump to the exact target once the step is tiny.
    const double c = (current - target) * 0.5;
    if (std::abs(c) < kSplitSettled) {
        current = target;
        return true;
    }
    current -= c;
    return false;
}

void RunFailedStart(Program& program) {
    ShowMessage(program, kMsgNoStartableProject, MsgIcon::None, MsgButtons::Ok);
    RunProjectChoice(program);
}

void RunProjectChoice(Program& program, std::u16string_view suggestedRobotName) {
    // Set before the dialogs run, because the new-project rules copy it on construction. The empty
    // default also clears a suggestion left by an earlier call.
    program.startup.suggestedRobotName = suggestedRobotName;
    const std::optional<int> choice = program.host().RunDialog(kDlgStartupChoice);
    if (choice == 1) program.host().RunDialog(kDlgNewProject);
}

}  // namespace pelvano
