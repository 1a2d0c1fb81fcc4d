/*
 * Shows the live board status in a small tool window. Each timer tick takes a snapshot, has
 * DrawStatus turn it into picture_ and asks for a repaint; paintEvent reads only picture_, so
 * repaints between ticks show the same state. The position is kept in program_.display, written by
 * moveEvent and the destructor and read by Open. Closing the window deletes it.
 */
#include "board/ui/status_window.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "base/ui/qt_text.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// Text lines are 16 pixels apart; a 13-pixel font keeps them clear of each other.
constexpr int kLineHeight = 16;
constexpr int kFontPixels = 13;

QColor ColourOf(const StatusColour& c) { return QColor(c.red, c.green, c.blue); }

// The alarm and shutdown marks are drawn after the bar so that they stay visible where it covers
// them. A length of 0 leaves out the body but not the marks.
void DrawBar(QPainter& painter, const VoltageBar& bar) {
    const int height = VoltageBar::kBottom - VoltageBar::kTop;
    if (bar.length > 0) {
        const QRect body(VoltageBar::kLeft, VoltageBar::kTop, bar.length, height);
        painter.fillRect(body, ColourOf(bar.fill));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // The outline covers the rectangle's own pixels, as the bar's length says.
        painter.drawRect(body.adjusted(0, 0, -1, -1));
    }
    // Centres a mark on its x position; a width of 3 would reach one pixel to each side.
    const int half = VoltageBar::kLineWidth / 2;
    painter.fillRect(QRect(bar.alarmX - half, VoltageBar::kTop, VoltageBar::kLineWidth, height),
                     ColourOf(kStatusYellow));
    painter.fillRect(QRect(bar.shutdownX - half, VoltageBar::kTop, VoltageBar::kLineWidth, height),
                     ColourOf(kStatusRed));
}

}  // namespace

StatusWindow* StatusWindow::Open(Program& program, QWidget* mainWindow) {
    // The window exists before its position is worked out because WorkArea asks for its screen. It
    // deletes itself on closing, so the returned pointer is good only until then.
    auto* window = new StatusWindow(program, mainWindow);
    const ScreenRect place = PlaceStatusWindow(program.display.statusWindowX,
                                               program.display.statusWindowY, window->WorkArea());
    window->move(place.left, place.top);
    // Owned by the main window, so the window manager keeps it above that window.
    window->winId();
    // winId() has just created this window's native handle, but the main window may not have one
    // yet.
    if (mainWindow && mainWindow->windowHandle()) {
        window->windowHandle()->setTransientParent(mainWindow->windowHandle());
    }
    window->show();
    if (mainWindow) mainWindow->activateWindow();
    return window;
}

StatusWindow::StatusWindow(Program& program, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool), program_(program) {
    setObjectName(QStringLiteral("statusWindow"));
    setWindowTitle(ToQString(program_.resources().UiText("wnd.status.title")));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt does not clear the background with this attribute, so paintEvent must fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kStatusWindowWidth, kStatusWindowHeight);
    QFont font = this->font();
    font.setPixelSize(kFontPixels);
    setFont(font);

    // A first picture is made here so that the window has something to show before the first tick.
    picture_ = DrawStatus(program_.resources(), TakeStatusSnapshot(program_));
    timer_.setInterval(kStatusRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &StatusWindow::Tick);
    timer_.start();
}

// Uses program_, which must therefore outlive the window. The close is reported before the menu is
// refreshed, so the menu sees the new state.
StatusWindow::~StatusWindow() {
    timer_.stop();
    program_.display.statusWindowX = frameGeometry().left();
    program_.display.statusWindowY = frameGeometry().top();
    StatusWindowClosed(program_);
    // The Communication menu's check follows the window.
    program_.host().RefreshMenuState();
}

void StatusWindow::Tick() {
    picture_ = DrawStatus(program_.resources(), TakeStatusSnapshot(program_));
    update();
    // The deletion this leads to happens later in the event loop, not inside the timer's call.
    if (!program_.board.connection.Online()) close();
}

void StatusWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    for (const StatusLine& line : picture_.lines) {
        // Not clipped to the line: a face with deep descenders (the Japanese ones) would
        // lose its underscores ("err_code") at the line's lower edge.
        painter.drawText(QRect(0, line.y, width(), kLineHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, ToQString(line.text));
    }
    if (picture_.bar) DrawBar(painter, *picture_.bar);
}

void StatusWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    const QRect frame = frameGeometry();
    // Right and bottom are one past the last pixel: a frame at 100 that is 472 wide ends at 572,
    // where QRect::right() would give 571. WorkArea uses the same form, so the two can be
    // compared.
    const ScreenRect now{frame.left(), frame.top(), frame.left() + frame.width(),
                         frame.top() + frame.height()};
    const ScreenRect inside = KeepInsideWorkArea(now, WorkArea());
    if (!(inside == now)) {
        // This move brings another moveEvent, which stores the corrected position.
        // KeepInsideWorkArea must return a rectangle it then leaves unchanged, or the correction
        // would repeat.
        move(inside.left, inside.top);
        return;
    }
    program_.display.statusWindowX = now.left;
    program_.display.statusWindowY = now.top;
}

ScreenRect StatusWindow::WorkArea() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen the area is just the window's own size at the origin.
    if (!screen) return {0, 0, kStatusWindowWidth, kStatusWindowHeight};
    const QRect area = screen->availableGeometry();
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

}  // namespace pelvano
