// The main window's rules that do not need a screen: the title, the save-changes prompt,
// closing, dropped files, the split between the two areas with its animation, and the
// failed start.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/host.h"

namespace pelvano {

class Program;
struct WindowValues;

// Title: message 3 with the robot name, then "  [name]" with the motion file's name after its
// last backslash (message 262 for a new motion). Clears the modified bit.
void UpdateTitle(Program& program);

// Yes at once when the motion is not modified; otherwise message 5 (Yes/No/Cancel), and on
// Yes the motion is saved under a new name; a save that is cancelled or fails turns the
// answer into Cancel, so nothing unsaved is dropped. Callers go on unless it is Cancel.
MsgAnswer ConfirmDiscardChanges(Program& program);

// The close request of the frame and the Exit command: stops playback, then asks about
// unsaved changes. False when the user cancelled and the window stays.
bool ConfirmClose(Program& program);

enum class DroppedFileKind { Motion, Project, Unsupported };
// Decided by the name in upper case: ".TXT" anywhere is a motion (tested first), else ".RPJ"
// a project, else unsupported.
DroppedFileKind ClassifyDroppedFile(std::u16string_view name);
// The first file dropped on the window: a motion is loaded after the save-changes prompt, a
// project opens in another instance, anything else gives message 240.
void OpenDroppedFile(Program& program, const std::filesystem::path& file);

// --- the split between the pose area (left) and the motion area (right) ---
inline constexpr double kSplitMin = 0.05;
inline constexpr double kSplitMax = 0.95;
// The bar reacts this many pixels either side of the split position.
inline constexpr int kSplitGrip = 2;

struct PaneRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PaneRect&, const PaneRect&) = default;
};

struct PaneLayout {
    int split = 0;  // b: client width x ratio, truncated
    PaneRect poseArea;
    PaneRect motionArea;
};

// Where the two areas go in a client area of `width` x `height` below a toolbar of
// `toolbarHeight` (0 when hidden); the two pixels between them are the split bar.
PaneLayout LayoutPanes(int width, int height, int toolbarHeight, double ratio);
bool OnSplitBar(int x, int split);
// The ratio a drag to client x gives: x is taken as 0 left of the window and as the width
// right of it, and the ratio stays within 0.05-0.95.
double SplitRatioAt(int x, int clientWidth);
// Dragging the bar: the motion area is no longer minimised and the ratio is the new target.
void DragSplit(WindowValues& window, double ratio);
// The double-click toggle: false (nothing changes) when StateFlags bit 0x20000 switches it
// off; otherwise the motion area is minimised or restored and the animation should start.
bool ToggleMotionArea(Program& program);
// Where the animation heads: 0.95 while the motion area is minimised, else the target ratio.
double SplitAnimationTarget(const WindowValues& window);
// One animation tick: the current ratio covers half of the remaining distance; true when it
// has arrived (it is then exactly the target) and the animation stops.
bool StepSplitAnimation(double& current, double target);

// The failed start: message 243, then the start-up choice, then, when the choice was to make
// a new project, the new-project dialog. The program ends afterwards.
void RunFailedStart(Program& program);
// The start-up choice (dialog 155) and, when it ends with 1, the new-project dialog (150);
// also offered when a board with another robot name is connected, whose name the new-project
// dialog then suggests.
void RunProjectChoice(Program& program, std::u16string_view suggestedRobotName = {});

}  // namespace pelvano
