#include "skins.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "theme.h"

namespace skingen {
namespace {

using namespace colour;

QImage Blank(QSize size, const QColor& fill) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The well every bar sits in: a flat panel with a one-pixel bevel. Knobs copy its top and
// bottom rows so that a knob drawn over the bar keeps the bevel intact.
void PaintPanel(QPainter& p, QSize size) {
    p.fillRect(QRect(QPoint(0, 0), size), kPanel);
    p.setPen(kPanelEdgeLight);
    p.drawLine(0, 0, size.width() - 1, 0);
    p.drawLine(0, 0, 0, size.height() - 1);
    p.setPen(kPanelEdgeDark);
    p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    p.drawLine(size.width() - 1, 1, size.width() - 1, size.height() - 1);
}

// A bar whose knob (width knobWidth) travels from x 0 to width - knobWidth: the groove spans
// the knob centres, with ticks at the ends, the quarters and the middle.
QImage DrawBar(QSize size, int knobWidth) {
    QImage image = Blank(size, kPanel);
    QPainter p(&image);
    PaintPanel(p, size);
    const int h = knobWidth / 2;
    const int travel = size.width() - 2 * h;
    const int mid = size.height() / 2;

    // Ticks on whole pixels, in the knob's centre column at each position.
    p.setPen(kTick);
    for (int k = 0; k <= 4; ++k) {
        const int x = h - 1 + travel * k / 4;
        const int reach = (k == 2) ? 5 : 3;
        p.drawLine(x, mid - 3 - reach, x, mid - 4);
        p.drawLine(x, mid + 3, x, mid + 2 + reach);
    }
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF groove(h - 3, mid - 2, travel + 6, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kGrooveLip);
    p.drawRoundedRect(groove.translated(0, 1), 2, 2);
    p.setBrush(kGroove);
    p.drawRoundedRect(groove, 2, 2);
    return image;
}

// A knob: a rounded grip over the bar's panel, with a centre line that marks the value.
QImage DrawKnob(QSize size, const QColor& top, const QColor& bottom, const QColor& edge,
                const QColor& grip) {
    QImage image = Blank(size, kPanel);
    QPainter p(&image);
    PaintPanel(p, QSize(size.width(), size.height()));
    // The side columns belong to the bar's panel, not to its end bevel.
    p.setPen(kPanel);
    p.drawLine(0, 1, 0, size.height() - 2);
    p.drawLine(size.width() - 1, 1, size.width() - 1, size.height() - 2);

    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1.5, 1.5, size.width() - 3, size.height() - 3);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(body, 2.5, 2.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int cx = size.width() / 2;
    p.setPen(grip);
    p.drawLine(cx - 1, 5, cx - 1, size.height() - 6);
    p.setPen(top.lighter(115));
    p.drawLine(cx, 5, cx, size.height() - 6);
    return image;
}

QColor Darker(const QColor& c) { return QColor(c.red() / 2, c.green() / 2, c.blue() / 2); }

// Two stacked buttons: the upper half raises the value, the lower half lowers it.
QImage DrawSpin(QSize size) {
    QImage image = Blank(size, kBackdrop);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int half = size.height() / 2;
    for (int part = 0; part < 2; ++part) {
        const QRectF button(0.5, part * half + 0.5, size.width() - 1,
                            (part ? size.height() - half : half) - 1);
        QLinearGradient fill(button.topLeft(), button.bottomLeft());
        fill.setColorAt(0, kSpinTop);
        fill.setColorAt(1, kSpinBottom);
        p.setPen(QPen(kPanelEdgeDark, 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(button, 2, 2);

        const double cx = size.width() / 2.0;
        const double cy = button.center().y();
        const double w = size.width() * 0.26;
        const double tip = part ? 1.9 : -1.9;
        QPainterPath arrow;
        arrow.moveTo(cx - w, cy - tip);
        arrow.lineTo(cx + w, cy - tip);
        arrow.lineTo(cx, cy + tip);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kArrow);
        p.drawPath(arrow);
    }
    return image;
}

// The reference-pose mark: a two-pixel upright line that lands exactly on a knob's centre
// line, so a knob standing at its reference shows a green centre. The bevel rows and the
// panel rows inside them are kept, so the mark never cuts the bar's edge.
QImage DrawReference(QSize size) {
    QImage image = Blank(size, kPanel);
    QPainter p(&image);
    p.setPen(kPanelEdgeLight);
    p.drawLine(0, 0, size.width() - 1, 0);
    p.setPen(kPanelEdgeDark);
    p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    p.fillRect(QRect(0, 2, 1, size.height() - 4), kReference.darker(120));
    p.fillRect(QRect(1, 2, size.width() - 1, size.height() - 4), kReference.lighter(125));
    return image;
}

// Eleven glyphs side by side: the digits 0-9 and a dash for a negative link. Neighbouring
// cells join into one inset display.
QImage DrawDigits(QSize size) {
    QImage image = Blank(size, kDisplay);
    QPainter p(&image);
    p.setPen(kPanelEdgeDark.darker(140));
    p.drawLine(0, 0, size.width() - 1, 0);
    p.setPen(kPanelEdgeLight);
    p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);

    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(14);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(kDigit);
    const QString glyphs = QStringLiteral("0123456789-");
    for (int i = 0; i < kDigitGlyphs; ++i) {
        const QRect cell(i * kDigitWidth, 0, kDigitWidth, size.height() - 1);
        p.drawText(cell, Qt::AlignCenter, glyphs.mid(i, 1));
    }
    return image;
}

// The pose lamp: unlit on the left half, lit on the right half.
QImage DrawSignal(QSize size) {
    QImage image = Blank(size, kBackdrop);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int half = size.width() / 2;
    const double radius = 5.5;
    for (int lit = 0; lit < 2; ++lit) {
        const QPointF centre(lit * half + half / 2.0, size.height() / 2.0);
        if (lit) {
            QRadialGradient glow(centre, radius + 3.5);
            QColor halo = kLampOn;
            halo.setAlpha(90);
            glow.setColorAt(0.6, halo);
            halo.setAlpha(0);
            glow.setColorAt(1.0, halo);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(centre, radius + 3.5, radius + 3.5);
        }
        QRadialGradient fill(centre - QPointF(1.5, 1.5), radius * 1.6);
        const QColor base = lit ? kLampOn : kLampOff;
        fill.setColorAt(0, base.lighter(lit ? 150 : 125));
        fill.setColorAt(1, base.darker(lit ? 120 : 130));
        p.setPen(QPen(lit ? kLampOn.darker(170) : kPanelEdgeDark, 1.0));
        p.setBrush(fill);
        p.drawEllipse(centre, radius, radius);
    }
    return image;
}

}  // namespace

std::vector<Skin> DrawSkins() {
    std::vector<Skin> skins;
    skins.push_back({0, "pose_background.bmp", Blank(kPoseBackground, kBackdrop)});
    skins.push_back({1, "pose_slider.bmp", DrawBar(kPoseSlider, kPoseKnob.width())});
    skins.push_back(
        {2, "pose_knob.bmp", DrawKnob(kPoseKnob, kKnobTop, kKnobBottom, kKnobEdge, kKnobGrip)});
    skins.push_back({3, "pose_spin.bmp", DrawSpin(kPoseSpin)});
    skins.push_back({4, "pose_reference.bmp", DrawReference(kPoseReference)});
    skins.push_back({5, "pose_knob_shadow.bmp",
                     DrawKnob(kPoseKnob, Darker(kKnobTop), Darker(kKnobBottom), Darker(kKnobEdge),
                              Darker(kKnobGrip))});
    skins.push_back({6, "motion_background.bmp", Blank(kMotionBackground, kBackdrop)});
    skins.push_back({7, "motion_slider.bmp", DrawBar(kMotionSlider, kMotionKnob.width())});
    skins.push_back(
        {8, "motion_knob.bmp", DrawKnob(kMotionKnob, kKnobTop, kKnobBottom, kKnobEdge, kKnobGrip)});
    skins.push_back({9, "motion_spin.bmp", DrawSpin(kMotionSpin)});
    skins.push_back({10, "motion_digits.bmp", DrawDigits(kMotionDigits)});
    skins.push_back({11, "motion_signal.bmp", DrawSignal(kMotionSignal)});
    return skins;
}

}  // namespace skingen
