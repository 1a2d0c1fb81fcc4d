/*
 * Turns a press on either half of the widget into a step signal at once, then into repeated steps
 * while the button stays down. The shared state is the held direction, which painting reads to
 * shade a half, and one timer, which runs first with a long delay and then with a short one.
 * Release and disabling both clear the direction and stop the timer.
 */
#include "shell/ui/up_down_control.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

namespace pelvano {

namespace {

constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 60;

}  // namespace

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent) {
    connect(&repeat_, &QTimer::timeout, this, &UpDownControl::Repeat);
}

void UpDownControl::Repeat() {
    if (pressed_ == 0) return;
    // The restart swaps the first delay of 400 ms for 60 ms. It comes before the signal, so a
    // receiver that disables this control still stops the timer.
    repeat_.start(kRepeatMs);
    emit stepped(pressed_);
}

void UpDownControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
    emit stepped(pressed_);
    repeat_.start(kFirstRepeatMs);
}

void UpDownControl::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = 0;
    repeat_.stop();
    update();
}

void UpDownControl::changeEvent(QEvent* event) {
    // A disabled widget gets no mouse events, so the release that would end a held step may not
    // arrive.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        pressed_ = 0;
        repeat_.stop();
    }
    QWidget::changeEvent(event);
}

void UpDownControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    const int half = height() / 2;
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        const QRect r = halves[i].adjusted(0, 0, -1, -1);
        const bool down = pressed_ == (i == 0 ? 1 : -1);
        p.fillRect(r, down ? pal.color(QPalette::Mid) : pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Dark));
        // The arrow's brush of the half before must not fill this half's frame.
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? pal.color(QPalette::ButtonText)
                               : pal.color(QPalette::Disabled, QPalette::ButtonText));
        const QPointF c = QRectF(r).center();
        // In a control 15 pixels wide r is 14 wide, which gives w = 6.5 and h = 3.9; the minimums
        // keep an arrow visible in a very narrow one.
        const double w = std::max(2.0, r.width() / 2.0 - 0.5);
        const double h = std::max(1.5, w * 0.6);
        const double dir = i == 0 ? -1 : 1;
        p.drawPolygon(QPolygonF({{c.x() - w, c.y() - dir * h / 2},
                                 {c.x() + w, c.y() - dir * h / 2},
                                 {c.x(), c.y() + dir * h / 2}}));
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

}  // namespace pelvano
