/*
 * Turns the board's live state into the text lines and voltage bar of a status window, and decides
 * when and where that window may appear. TakeStatusSnapshot copies the state and DrawStatus works
 * from that copy, so drawing reads no shared board data. One atomic running flag ties opening and
 * closing together: OpenStatusWindow claims it and gives it back on failure, and after a success
 * StatusWindowClosed must clear it before another window can open.
 */
#include "board/status_model.h"

#include <algorithm>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/text.h"
#include "board/board_context.h"

namespace pelvano {

namespace {

constexpr int kBarMax = 400;
constexpr int kBarScale = 16384;

constexpr uint32_t kGamePad = 1;
constexpr uint32_t kPadrix = 2;

std::u16string Format(const ResourceModule& resources, std::string_view key,
                      std::initializer_list<FormatArg> args) {
    return FormatText(resources.UiText(key), args);
}

// Bit 0 is written first, so the leftmost digit is the lowest input: 0x0005 gives 1010000000000000
// after the label.
std::u16string DigitalInputLine(const ResourceModule& resources, uint16_t inputs) {
    std::u16string line(resources.UiText("wnd.status.digital"));
    for (int bit = 0; bit < 16; ++bit) line += (inputs >> bit) & 1 ? u'1' : u'0';
    return line;
}

std::u16string MapModeLine(const ResourceModule& resources, const BoardStatus& s) {
    return Format(resources, "wnd.status.map_mode",
                  {static_cast<long long>(s.mapMode[0]), static_cast<long long>(s.mapMode[1]),
                   static_cast<long long>(s.mapMode[2]), static_cast<long long>(s.mapMode[3])});
}

void AddControllerBlock(const ResourceModule& resources, const BoardStatus& s,
                        std::vector<StatusLine>& lines) {
    // A type other than the two tested ones takes the no-controller message and gets no input
    // lines below it.
    const MessageId name = s.controllerType == kGamePad  ? kMsgGamePad
                           : s.controllerType == kPadrix ? kMsgPadrix
                                                         : kMsgNoController;
    lines.push_back({90, Format(resources, "wnd.status.controller", {resources.Message(name)})});
    if (s.controllerType == kGamePad) {
        lines.push_back({106, DigitalInputLine(resources, s.digitalInputs)});
        lines.push_back({122, Format(resources, "wnd.status.analog",
                                     {static_cast<long long>(s.rx), static_cast<long long>(s.ry),
                                      static_cast<long long>(s.lx), static_cast<long long>(s.ly),
                                      static_cast<long long>(s.vibration & 0xFF)})});
        lines.push_back({138, MapModeLine(resources, s)});
    } else if (s.controllerType == kPadrix) {
        lines.push_back({106, DigitalInputLine(resources, s.digitalInputs)});
        lines.push_back({122, MapModeLine(resources, s)});
    }
}

}  // namespace

// Multiplying before the integer division keeps the precision: 11100 x 400 / 16384 gives 270, and
// anything above 16384 is held at 400.
int VoltageBarLength(int millivolts) {
    return std::clamp(millivolts * kBarMax / kBarScale, 0, kBarMax);
}

StatusPicture DrawStatus(const ResourceModule& resources, const StatusSnapshot& snap) {
    StatusPicture picture;
    std::vector<StatusLine>& lines = picture.lines;
    if (snap.commError) {
        lines.push_back({0, std::u16string(resources.UiText("wnd.status.comm_error"))});
        return picture;
    }
    lines.push_back(
        {0, Format(resources, "wnd.status.model",
                   {std::u16string_view(snap.robotName), static_cast<long long>(snap.errorCode),
                    static_cast<long long>(snap.errorAddress)})});
    const int voltage = snap.status.voltage;
    lines.push_back(
        {16, Format(resources, "wnd.status.voltage",
                    {voltage * 0.001, snap.batteryAlarm * 0.001, snap.batteryShutdown * 0.001})});
    AddControllerBlock(resources, snap.status, lines);
    if (snap.playState == kPlayPlaying) {
        lines.push_back({64, std::u16string(resources.UiText("wnd.status.playing"))});
    }

    VoltageBar bar;
    bar.length = VoltageBarLength(voltage);
    bar.alarmX = VoltageBar::kLeft + VoltageBarLength(snap.batteryAlarm);
    bar.shutdownX = VoltageBar::kLeft + VoltageBarLength(snap.batteryShutdown);
    // The shutdown test comes second so that red overrides yellow. With alarm 10000 and shutdown
    // 9000, a voltage of 9500 fills yellow and 8900 red, while exactly 10000 keeps the default
    // cyan.
    if (voltage < snap.batteryAlarm) bar.fill = kStatusYellow;
    if (voltage < snap.batteryShutdown) bar.fill = kStatusRed;
    picture.bar = bar;
    return picture;
}

// The fields are read one after another, so they can stem from slightly different moments.
StatusSnapshot TakeStatusSnapshot(BoardContext& program) {
    const BoardState& board = program.board;
    StatusSnapshot snap;
    snap.status = board.status.Get();
    snap.errorCode = board.lastErrorCode.load();
    snap.errorAddress = board.lastErrorAddress.load();
    snap.batteryAlarm = program.rom.batteryAlarm;
    snap.batteryShutdown = program.rom.batteryShutdown;
    snap.playState = board.playState.load();
    snap.commError = board.commError.load();
    snap.robotName = program.project.robotName;
    return snap;
}

// The right and bottom edges are corrected last and win if the work area is smaller than the
// window. With a work area of 0 to 1920, x = 1700 would end at 2172 and so becomes 1448.
ScreenRect PlaceStatusWindow(int x, int y, const ScreenRect& work) {
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    if (x + kStatusWindowWidth > work.right) x = work.right - kStatusWindowWidth;
    if (y + kStatusWindowHeight > work.bottom) y = work.bottom - kStatusWindowHeight;
    return {x, y, x + kStatusWindowWidth, y + kStatusWindowHeight};
}

// Both edges of an axis move by the same amount, which keeps the window's size. If it overhangs on
// both sides, the right or bottom shift replaces the left or top one.
ScreenRect KeepInsideWorkArea(const ScreenRect& window, const ScreenRect& work) {
    int dx = 0;
    int dy = 0;
    if (window.left < work.left) dx = work.left - window.left;
    if (window.right > work.right) dx = work.right - window.right;
    if (window.top < work.top) dy = work.top - window.top;
    if (window.bottom > work.bottom) dy = work.bottom - window.bottom;
    return {window.left + dx, window.top + dy, window.right + dx, window.bottom + dy};
}

bool OpenStatusWindow(BoardContext& program) {
    std::atomic<bool>& running = program.online.statusWindow.running;
    // The exchange tests and claims the flag in one step, so of two threads calling at once only
    // one goes on. Each failure below must clear it again, or the window could never be opened
    // later.
    if (running.exchange(true)) return false;
    if (!program.board.connection.Online()) {
        ShowMessage(program, kMsgNotOnline, MsgIcon::Warning);
        running.store(false);
        return false;
    }
    if (!program.host().ShowStatusWindow()) {
        running.store(false);
        return false;
    }
    program.host().RefreshMenuState();
    return true;
}

void StatusWindowClosed(BoardContext& program) { program.online.statusWindow.running.store(false); }

// Hiding does not clear the flag here; that is left to StatusWindowClosed.
void ToggleStatusWindow(BoardContext& program) {
    if (program.online.statusWindow.running.load()) {
        program.host().HideStatusWindow();
    } else {
        OpenStatusWindow(program);
    }
}

}  // namespace pelvano
