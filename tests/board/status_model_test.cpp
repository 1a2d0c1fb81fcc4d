// What the status window shows: its text lines by controller, the voltage bar with its colour,
// the communication error, opening it only while online, and keeping it on the desktop.
#include "board/status_model.h"

#include <gtest/gtest.h>

#include "base/message_ids.h"
#include "base/resources.h"
#include "shell/program.h"
#include "support/connection_steps.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

// Checks the status display as plain data, without a real window. This function supplies one fully
// filled snapshot; the drawing tests change a field or two of it and compare the lines and the
// optional bar that DrawStatus returns. Placement is checked on bare rectangles. The last test
// follows the window's life through a Program: refused offline, opened once online, and opened
// again only after its closing has been reported.
StatusSnapshot GamePadSnapshot() {
    StatusSnapshot s;
    s.robotName = u"KHR";
    s.errorCode = 8;
    s.errorAddress = 0x201A20;
    s.batteryAlarm = 6000;
    s.batteryShutdown = 5500;
    s.status.controllerType = 1;
    // Printed lowest input first, so the text reads 101 and ends in 1.
    s.status.digitalInputs = 0x8005;  // inputs 0, 2 and 15
    // Only the low byte reaches the text, as VIB=34.
    s.status.vibration = 0x1234;
    s.status.rx = 0x80;
    s.status.ry = 0x7F;
    s.status.lx = 0x1FF;
    s.status.ly = 0;
    s.status.mapMode = {1, 2, 3, 4};
    s.status.voltage = 7812;
    return s;
}

TEST(DrawStatus, GamePadShowsEveryLine) {
    auto resources = BuiltInResources();
    StatusSnapshot s = GamePadSnapshot();
    s.playState = kPlayPlaying;
    const StatusPicture p = DrawStatus(*resources, s);
    // The comparison includes order: the playing line comes last although its position, 64, lies
    // above the controller lines.
    const std::vector<StatusLine> expected = {
        {0, u"model name = 'KHR'  err_code=0x08 adr=0x00201a20"},
        {16, u"now voltage = 7.8120V (alarm = 6.0000V , shutdown = 5.5000V)"},
        {90, u"Controller = GamePad"},
        {106, u"Digital Input : 1010000000000001"},
        {122, u"Analog Input : RX=0080,RY=007f,LX=01ff,LY=0000,VIB=34"},
        {138, u"Map Mode : MD0=1,MD1=2,MD2=3,MD3=4"},
        {64, u"motion playing..."},
    };
    EXPECT_EQ(p.lines, expected);
    ASSERT_TRUE(p.bar);
    // Integer division drops the fraction: 7812 * 400 / 16384 gives 190. The two marks are shifted
    // by 20, the length is not, so the alarm mark lands at 166.
    EXPECT_EQ(p.bar->length, 7812 * 400 / 16384);
    EXPECT_EQ(p.bar->alarmX, 20 + 6000 * 400 / 16384);
    EXPECT_EQ(p.bar->shutdownX, 20 + 5500 * 400 / 16384);
    EXPECT_EQ(p.bar->fill, kStatusCyan);
}

TEST(DrawStatus, OtherControllersShowFewerLines) {
    auto resources = BuiltInResources();
    StatusSnapshot s = GamePadSnapshot();
    s.status.controllerType = 2;
    std::vector<StatusLine> lines = DrawStatus(*resources, s).lines;
    // Without the analog line the map mode moves up from 138 to 122. This must be an ASSERT
    // because the lines are indexed next.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], (StatusLine{90, u"Controller = Padrix"}));
    EXPECT_EQ(lines[3], (StatusLine{106, u"Digital Input : 1010000000000001"}));
    EXPECT_EQ(lines[4], (StatusLine{122, u"Map Mode : MD0=1,MD1=2,MD2=3,MD3=4"}));

    s.status.controllerType = 0;
    lines = DrawStatus(*resources, s).lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (StatusLine{90, u"Controller = Not found."}));
}

TEST(DrawStatus, CommunicationErrorShowsNothingElse) {
    auto resources = BuiltInResources();
    StatusSnapshot s = GamePadSnapshot();
    // The rest of the snapshot stays filled, so the single line proves that the error suppresses
    // it.
    s.commError = true;
    const StatusPicture p = DrawStatus(*resources, s);
    EXPECT_EQ(p.lines, (std::vector<StatusLine>{{0, u"Communication error."}}));
    EXPECT_FALSE(p.bar);
}

TEST(DrawStatus, VoltageBarLengthAndColour) {
    struct Case {
        int16_t voltage;
        int length;
        StatusColour fill;
    };
    // Alarm 6000 mV, shutdown 5500 mV.
    const Case cases[] = {
        {16384, 400, kStatusCyan}, {30000, 400, kStatusCyan},  {8192, 200, kStatusCyan},
        {6000, 146, kStatusCyan},  {5999, 146, kStatusYellow}, {5500, 134, kStatusYellow},
        {5499, 134, kStatusRed},   {-5, 0, kStatusRed},
    };
    auto resources = BuiltInResources();
    for (const Case& c : cases) {
        StatusSnapshot s = GamePadSnapshot();
        s.status.voltage = c.voltage;
        const StatusPicture p = DrawStatus(*resources, s);
        ASSERT_TRUE(p.bar);
        EXPECT_EQ(p.bar->length, c.length) << c.voltage;
        EXPECT_EQ(p.bar->fill, c.fill) << c.voltage;
    }
    // Beyond the int16_t of the cases above; narrowed to 16 bits it would be -1 and give an empty
    // bar.
    EXPECT_EQ(VoltageBarLength(65535), 400);
}

TEST(StatusWindowPlace, StaysInsideTheWorkArea) {
    const ScreenRect work{0, 0, 1280, 1024};
    // The window measures 472 by 200, so its top left corner can be at most 808, 824 in this work
    // area.
    EXPECT_EQ(PlaceStatusWindow(120, 120, work), (ScreenRect{120, 120, 592, 320}));
    EXPECT_EQ(PlaceStatusWindow(-30, -1, work), (ScreenRect{0, 0, 472, 200}));
    EXPECT_EQ(PlaceStatusWindow(1000, 900, work), (ScreenRect{808, 824, 1280, 1024}));
    // Dragged past an edge, the window is shifted back by its overhang.
    EXPECT_EQ(KeepInsideWorkArea({-10, 50, 462, 250}, work), (ScreenRect{0, 50, 472, 250}));
    // The overhang is 92 to the right and 76 below; both edges of each axis move by it, which
    // keeps the size.
    EXPECT_EQ(KeepInsideWorkArea({900, 900, 1372, 1100}, work), (ScreenRect{808, 824, 1280, 1024}));
    EXPECT_EQ(KeepInsideWorkArea({10, 10, 482, 210}, work), (ScreenRect{10, 10, 482, 210}));
}

// Counts the requests to show the window and reports success, so a refusal by OpenStatusWindow
// itself leaves the count unchanged.
class WindowHost : public test::ScriptedHost {
public:
    bool ShowStatusWindow() override {
        ++shown;
        return true;
    }
    int shown = 0;
};

TEST(OpenStatusWindow, OnlyWhileOnlineAndOnlyOne) {
    WindowHost host;
    test::TempDir dir;
    Program program(host, dir.path());
    EXPECT_FALSE(OpenStatusWindow(program));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNotOnline});
    EXPECT_EQ(host.shown, 0);

    ASSERT_TRUE(test::StepOnline(program.board.connection));
    EXPECT_TRUE(OpenStatusWindow(program));
    EXPECT_FALSE(OpenStatusWindow(program));  // already open
    EXPECT_EQ(host.shown, 1);
    // Opening works again only after this call; the attempt just before it was refused.
    StatusWindowClosed(program);
    EXPECT_TRUE(OpenStatusWindow(program));
    EXPECT_EQ(host.shown, 2);
    // Still only the offline message: refusing a second window is silent.
    EXPECT_EQ(host.messageIds().size(), 1u);
}

}  // namespace
}  // namespace pelvano
