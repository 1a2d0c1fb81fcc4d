// The toolbar as data: the 22 command buttons with their tooltips and groups, which of them
// the display settings show, where the separators fall, and where the loop-count and
// play-time override spins go.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/message_ids.h"

namespace pelvano {

class Program;
struct DisplaySettings;

enum class ToolbarButtonKind { Push, DropDown, Check };

struct ToolbarButtonInfo {
    int commandId;
    ToolbarButtonKind kind;
    MessageId tooltipMessage;
};

inline constexpr int kToolbarCommandButtons = 22;
// Button i uses image i of the toolbar images.
extern const std::array<ToolbarButtonInfo, kToolbarCommandButtons> kToolbarButtonTable;

// The first button of each group, and the end of the last one.
inline constexpr std::array<int, 7> kToolbarGroupStarts = {0, 3, 5, 11, 14, 18, 22};

inline constexpr int kLoopCountMin = -1, kLoopCountMax = 100, kLoopCountStart = 3;
inline constexpr int kOverrideMin = 1, kOverrideMax = 999, kOverrideStart = 100;

// Geometry in toolbar pixels (16 x 15 images on 23 x 22 buttons).
inline constexpr int kToolbarHeight = 28;
inline constexpr int kToolbarButtonWidth = 23;
inline constexpr int kToolbarDropDownWidth = 34;  // button and its separate arrow
inline constexpr int kToolbarButtonHeight = 22;
inline constexpr int kToolbarButtonTop = 2;
inline constexpr int kToolbarSeparatorWidth = 8;

struct ToolbarRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    friend bool operator==(const ToolbarRect&, const ToolbarRect&) = default;
};

struct ToolbarEntry {
    int button = -1;  // index into kToolbarButtonTable; -1 for a separator
    ToolbarRect rect;
    bool separator() const { return button < 0; }
};

struct LoopControls {
    ToolbarRect text;    // the number, right-aligned
    ToolbarRect upDown;  // range -1 to 100, starting at 3
};

struct OverrideControls {
    ToolbarRect text;     // the number, right-aligned
    ToolbarRect percent;  // "%"
    ToolbarRect upDown;   // range 1 to 999, starting at 100
    ToolbarRect apply;    // "反映", command 40067
};

struct ToolbarModel {
    std::vector<ToolbarEntry> entries;  // buttons and separators in order
    int buttonCount = 0;                // n
    int x0 = 0;                         // n x 24: where the spins are measured from
    std::optional<LoopControls> loop;
    std::optional<OverrideControls> override;
    int width = 0;  // right end of the last control
};

// The toolbar the display settings ask for: button i when its flag i is on, a separator before
// the first group and after every group that keeps a button, the loop spin with flag 22 and
// the override spin with flag 23. The spins sit at x0 + their offsets, moved right only as
// far as needed to clear the buttons (a drop-down button is wider than 24 pixels).
ToolbarModel BuildToolbarModel(const DisplaySettings& settings);

// Each build starts the spins again at 3 and 100; the play settings know which spins exist.
void ResetPlaySettings(Program& program, const ToolbarModel& model);
// The play settings once the toolbar is gone.
void ClearPlaySettings(Program& program);
// An arrow of a spin: the value moves by `delta` and stops at the spin's ends. Returns the
// new value.
int StepLoopCount(Program& program, int delta);
int StepOverridePercent(Program& program, int delta);

}  // namespace pelvano
