// The status window's model: what the window shows of the board while online (error code and
// address, supply voltage against the battery thresholds as a bar, the controller with its
// inputs, whether a motion plays) as text lines, a bar and colours, and the rules that open
// the window and keep it on the desktop. The window itself only paints this.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/message_ids.h"
#include "board/board_state.h"

namespace pelvano {

class BoardContext;
class ResourceModule;

inline constexpr int kStatusWindowWidth = 472;
inline constexpr int kStatusWindowHeight = 200;
inline constexpr int kStatusRefreshMs = 33;

// The running flag of the one status window.
struct StatusWindowState {
    std::atomic<bool> running{false};
};

// What one paint shows, copied at one timer tick so that a paint never sees a record half
// updated by the board threads.
struct StatusSnapshot {
    BoardStatus status;
    uint16_t errorCode = 0;
    uint32_t errorAddress = 0;
    uint16_t batteryAlarm = 0;     // millivolts
    uint16_t batteryShutdown = 0;  // millivolts
    int playState = kPlayIdle;
    bool commError = false;
    std::u16string robotName;
};

struct StatusColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const StatusColour&) const = default;
};

inline constexpr StatusColour kStatusCyan{0, 255, 255};
inline constexpr StatusColour kStatusYellow{255, 255, 0};
inline constexpr StatusColour kStatusRed{255, 0, 0};

// One text line, drawn at x = 0 with its top at `y`.
struct StatusLine {
    int y = 0;
    std::u16string text;
    bool operator==(const StatusLine&) const = default;
};

// The voltage bar: a rectangle from (left, top) to (left + length, bottom) filled with `fill`
// and outlined in black, then 3-pixel vertical lines at alarmX (yellow) and shutdownX (red).
struct VoltageBar {
    static constexpr int kLeft = 20;
    static constexpr int kTop = 40;
    static constexpr int kBottom = 64;
    static constexpr int kLineWidth = 3;
    int length = 0;
    int alarmX = kLeft;
    int shutdownX = kLeft;
    StatusColour fill = kStatusCyan;
};

struct StatusPicture {
    std::vector<StatusLine> lines;  // in drawing order
    std::optional<VoltageBar> bar;  // none while a communication error is shown
};

// A bar length for a value in millivolts: value x 400 / 16384 pixels, within 0..400.
int VoltageBarLength(int millivolts);

// The picture of one paint.
StatusPicture DrawStatus(const ResourceModule& resources, const StatusSnapshot& snapshot);

// The timer tick's copy of everything a paint shows. User-interface thread.
StatusSnapshot TakeStatusSnapshot(BoardContext& program);

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The remembered position held inside the work area for a 472 x 200 window.
ScreenRect PlaceStatusWindow(int x, int y, const ScreenRect& workArea);
// A window being dragged, shifted back by what it overhangs the work area.
ScreenRect KeepInsideWorkArea(const ScreenRect& window, const ScreenRect& workArea);

// Opens the status window unless it is open: offline, message 9 (warning icon). True when a
// window was opened. Any thread.
bool OpenStatusWindow(BoardContext& program);
// The window went (closed by the user or at the end of the connection).
void StatusWindowClosed(BoardContext& program);
// The menu's switch: opens the window while online, or closes it when it is open. GUI thread.
void ToggleStatusWindow(BoardContext& program);

}  // namespace pelvano
