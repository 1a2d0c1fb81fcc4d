/*
 * Draws the toolbar pictures and the program icon as vector shapes, so they stay sharp at any
 * size. Each picture is a Draw function working in the units of a small grid and asking an Ink for
 * its colours. ToolbarIcon() and ProgramIcon() wrap such a function in a GridIconEngine; when Qt
 * wants the icon, the engine calls PaintOnGrid(), which fits the grid into the target and picks
 * normal or disabled ink. The helpers leave their pen and brush set on the painter, so each
 * drawing step has to set what it needs.
 */
#include "shell/ui/toolbar_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <functional>

namespace pelvano {

namespace {

// Colours of the pictures; a disabled button shows them as light greys.
struct Ink {
    bool disabled = false;
    QColor operator()(QRgb rgb) const {
        QColor c(rgb);
        if (!disabled) return c;
        // Squeezes brightness into 150 to 240, so a disabled picture is pale but keeps its
        // contrasts: white becomes 240, and kOutline, with a grey value of 57, becomes 150 + 20 =
        // 170.
        const int grey = 150 + qGray(rgb) * 90 / 255;
        return QColor(grey, grey, grey);
    }
};

// Plain RGB values without alpha; QColor makes them opaque. Pictures pass them through an Ink
// instead of using them directly, or they would stay coloured on a disabled button.
constexpr QRgb kOutline = 0x2b3a55;
constexpr QRgb kPaper = 0xffffff;
constexpr QRgb kBlue = 0x2f6fd0;
constexpr QRgb kLightBlue = 0x9cc0f0;
constexpr QRgb kGreen = 0x23a046;
constexpr QRgb kRed = 0xd63a3a;
constexpr QRgb kOrange = 0xec8a17;
constexpr QRgb kFolderBack = 0xd9a12b;
constexpr QRgb kFolderFront = 0xf7d46e;
constexpr QRgb kGrey = 0x8a94a6;
constexpr QRgb kBoard = 0xb9834c;

using Draw = std::function<void(QPainter&, const Ink&)>;

// The width is in grid units and grows with the icon. Round caps reach half the width beyond each
// end of a line.
QPen Line(const Ink& ink, QRgb rgb, double width = 1.0) {
    QPen pen(ink(rgb), width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

void Shape(QPainter& p, const Ink& ink, const QPolygonF& shape, QRgb fill, QRgb outline) {
    p.setPen(Line(ink, outline));
    p.setBrush(ink(fill));
    p.drawPolygon(shape);
}

void Box(QPainter& p, const Ink& ink, QRectF r, QRgb fill, QRgb outline, double radius = 0) {
    // The outline is centred on the edge of the rectangle. That is why many coordinates end in .5:
    // an edge at 0.5 with a pen of 1 covers exactly 0 to 1, one whole pixel at natural size.
    p.setPen(Line(ink, outline));
    p.setBrush(ink(fill));
    p.drawRoundedRect(r, radius, radius);
}

void Page(QPainter& p, const Ink& ink, QRectF r) {
    // Cuts the top right corner: a page with its right edge at 12.5 and top at 0.5 runs from (9.5,
    // 0.5) to (12.5, 3.5) there. The polyline then adds the two inner edges of the fold with the
    // pen that Shape() has left set.
    const double fold = 3;
    Shape(p, ink,
          QPolygonF({r.topLeft(),
                     {r.right() - fold, r.top()},
                     {r.right(), r.top() + fold},
                     r.bottomRight(),
                     r.bottomLeft()}),
          kPaper, kOutline);
    p.drawPolyline(QPolygonF({{r.right() - fold, r.top()},
                              {r.right() - fold, r.top() + fold},
                              {r.right(), r.top() + fold}}));
}

// Two slider rows with knobs: the joint values a page carries.
void Sliders(QPainter& p, const Ink& ink, double left, double right, double top) {
    for (int i = 0; i < 2; ++i) {
        const double y = top + i * 3;
        p.setPen(Line(ink, kGrey));
        p.drawLine(QPointF(left, y), QPointF(right, y));
        // The knobs stand at 65 and 30 percent of the row so that the two rows look differently
        // set: from 8.5 to 12.5 they are at 11.1 and 9.7.
        const double knob = i == 0 ? left + (right - left) * 0.65 : left + (right - left) * 0.3;
        Box(p, ink, QRectF(knob - 1, y - 1.2, 2, 2.4), kBlue, kBlue);
    }
}

void Arrow(QPainter& p, const Ink& ink, QPointF from, QPointF to, QRgb rgb, double head = 3) {
    p.setPen(Line(ink, rgb, 1.6));
    QLineF shaft(from, to);
    QLineF back = shaft;
    // The shaft stops short of the tip, by 2.4 units for a head of 3, because its thick round end
    // would blunt the point. The sides of the head run back 3.6 units at 32 degrees, so its base
    // lies about 3.05 behind the tip and covers the shaft's end. The two points must be further
    // apart than head * 0.8.
    back.setLength(shaft.length() - head * 0.8);
    p.drawLine(back);
    QLineF side(to, from);
    side.setLength(head * 1.2);
    QLineF a = side, b = side;
    a.setAngle(side.angle() + 32);
    b.setAngle(side.angle() - 32);
    p.setPen(Line(ink, rgb, 1.0));
    p.setBrush(ink(rgb));
    p.drawPolygon(QPolygonF({to, a.p2(), b.p2()}));
}

// A curved arrow for undo (pointing left) and redo (mirrored).
void Turn(QPainter& p, const Ink& ink, bool redo) {
    p.save();
    if (redo) {
        // Together these map x to 16 - x, so the tip at 1.5 moves to 14.5. The save() and
        // restore() around the drawing keep the mirroring from reaching later shapes.
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(12.5, 13);
    path.cubicTo(15, 8.5, 12.5, 5, 8, 5);
    path.lineTo(5.5, 5);
    p.setPen(Line(ink, kBlue, 2.0));
    // drawPath() also fills an open path, so a brush left over from an earlier shape would colour
    // the inside of the curve.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Line(ink, kBlue, 1.0));
    p.setBrush(ink(kBlue));
    p.drawPolygon(QPolygonF({{1.5, 5}, {6, 1.2}, {6, 8.8}}));
    p.restore();
}

// Left and right halves of a body; `filled` says which halves carry values.
void Halves(QPainter& p, const Ink& ink, QRgb left, QRgb right) {
    // The boxes mirror each other about x = 8, where the dotted line stands: each inner edge is
    // 1.5 units away from it. Callers pass kPaper for a half that should look empty.
    Box(p, ink, QRectF(1.5, 6.5, 5, 7.5), left, kOutline, 1);
    Box(p, ink, QRectF(9.5, 6.5, 5, 7.5), right, kOutline, 1);
    p.setPen(QPen(ink(kGrey), 1, Qt::DotLine));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 15));
}

// A pose row of the motion area.
void Row(QPainter& p, const Ink& ink, QRectF r, QRgb fill) { Box(p, ink, r, fill, kOutline, 1); }

void Plus(QPainter& p, const Ink& ink, QPointF c, QRgb rgb) {
    p.setPen(Line(ink, rgb, 2.0));
    // Each bar is 5 units long plus a round cap of 1 at both ends, 7 in all; around x = 12.5 it
    // reaches from 9 to 16.
    p.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
    p.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
}

// The position in this list is the image index given to ToolbarIcon(), and ToolBar uses the same
// number to look up kToolbarButtonTable, so entries must not be reordered on their own. A list
// shorter than kToolbarImageCount would still compile and leave empty functions, which throw when
// called. Within a picture, later shapes cover earlier ones.
const Draw kImages[kToolbarImageCount] = {
    // 0 new motion: an empty page
    [](QPainter& p, const Ink& ink) {
        Page(p, ink, QRectF(3.5, 0.5, 9, 14));
        Plus(p, ink, QPointF(12.5, 11.5), kGreen);
    },
    // 1 open: a folder
    [](QPainter& p, const Ink& ink) {
        Shape(p, ink,
              QPolygonF({{0.5, 2.5}, {5.5, 2.5}, {7, 4.5}, {13.5, 4.5}, {13.5, 13.5}, {0.5, 13.5}}),
              kFolderBack, kOutline);
        Shape(p, ink, QPolygonF({{3, 7}, {15.5, 7}, {13.5, 13.5}, {0.5, 13.5}}), kFolderFront,
              kOutline);
    },
    // 2 save: a disk
    [](QPainter& p, const Ink& ink) {
        Box(p, ink, QRectF(1.5, 1.5, 13, 12.5), kBlue, kOutline, 1.5);
        Box(p, ink, QRectF(4, 1.5, 8, 5), kPaper, kOutline);
        Box(p, ink, QRectF(4.5, 9, 7, 5), kLightBlue, kOutline);
        Box(p, ink, QRectF(9, 2.5, 1.5, 3), kOutline, kOutline);
    },
    // 3 undo, 4 redo
    [](QPainter& p, const Ink& ink) { Turn(p, ink, false); },
    [](QPainter& p, const Ink& ink) { Turn(p, ink, true); },
    // 5 copy joint values: two pages with slider rows
    [](QPainter& p, const Ink& ink) {
        Page(p, ink, QRectF(1.5, 0.5, 8, 10));
        // Painted second, so it hides the lower right corner of the first page and looks as if it
        // lay on top.
        Page(p, ink, QRectF(6.5, 4.5, 8, 10));
        Sliders(p, ink, 8.5, 12.5, 9);
    },
    // 6 paste joint values: a clipboard with a page
    [](QPainter& p, const Ink& ink) {
        Box(p, ink, QRectF(1.5, 2, 10, 12.5), kBoard, kOutline, 1);
        Box(p, ink, QRectF(4.5, 0.5, 4, 3), kGrey, kOutline, 0.8);
        Page(p, ink, QRectF(6.5, 5.5, 8, 9));
        Sliders(p, ink, 8.5, 12.5, 9.5);
    },
    // 7 left half to right half
    [](QPainter& p, const Ink& ink) {
        Halves(p, ink, kBlue, kPaper);
        Arrow(p, ink, QPointF(2, 3), QPointF(14.5, 3), kGreen);
    },
    // 8 right half to left half
    [](QPainter& p, const Ink& ink) {
        Halves(p, ink, kPaper, kBlue);
        Arrow(p, ink, QPointF(14, 3), QPointF(1.5, 3), kGreen);
    },
    // 9 mirror: the halves change places
    [](QPainter& p, const Ink& ink) {
        Halves(p, ink, kBlue, kOrange);
        // The arrows point opposite ways on separate heights, and their heads are smaller than the
        // default because the rows are just 2.5 units apart.
        Arrow(p, ink, QPointF(5, 2), QPointF(14.5, 2), kGreen, 2.5);
        Arrow(p, ink, QPointF(11, 4.5), QPointF(1.5, 4.5), kGreen, 2.5);
    },
    // 10 align to the reference pose: a figure standing at attention
    [](QPainter& p, const Ink& ink) {
        p.setPen(Line(ink, kOutline, 1.0));
        p.setBrush(ink(kBlue));
        p.drawEllipse(QPointF(8, 2.6), 2.1, 2.1);
        p.setPen(Line(ink, kOutline, 1.8));
        p.drawLine(QPointF(8, 5), QPointF(8, 9.5));
        p.drawLine(QPointF(3.5, 6.5), QPointF(12.5, 6.5));
        p.drawLine(QPointF(8, 9.5), QPointF(5, 14));
        p.drawLine(QPointF(8, 9.5), QPointF(11, 14));
    },
    // 11 split pose: a new pose between two
    [](QPainter& p, const Ink& ink) {
        Row(p, ink, QRectF(1.5, 0.5, 13, 3.5), kLightBlue);
        // The middle row is narrower and has a gap of 1.75 units above and below, so it reads as
        // inserted between the other two.
        Row(p, ink, QRectF(4.5, 5.75, 7, 3.5), kGreen);
        Row(p, ink, QRectF(1.5, 11, 13, 3.5), kLightBlue);
    },
    // 12 duplicate pose
    [](QPainter& p, const Ink& ink) {
        Row(p, ink, QRectF(0.5, 1.5, 10, 4), kLightBlue);
        Row(p, ink, QRectF(0.5, 8.5, 10, 4), kLightBlue);
        Plus(p, ink, QPointF(13, 10.5), kGreen);
    },
    // 13 delete pose
    [](QPainter& p, const Ink& ink) {
        Row(p, ink, QRectF(0.5, 5.5, 10, 4), kLightBlue);
        p.setPen(Line(ink, kRed, 2.2));
        p.drawLine(QPointF(10, 3), QPointF(15, 8));
        p.drawLine(QPointF(15, 3), QPointF(10, 8));
    },
    // 14 play
    [](QPainter& p, const Ink& ink) {
        Shape(p, ink, QPolygonF({{3.5, 1.5}, {13.5, 7.5}, {3.5, 13.5}}), kGreen, 0x15702f);
    },
    // 15 stop
    [](QPainter& p, const Ink& ink) { Box(p, ink, QRectF(3, 2.5, 10, 10), kRed, 0x8e1f1f, 1.5); },
    // 16 one step along the next pose
    [](QPainter& p, const Ink& ink) {
        Shape(p, ink, QPolygonF({{2.5, 2}, {10.5, 7.5}, {2.5, 13}}), kBlue, kOutline);
        Box(p, ink, QRectF(11.5, 2, 2.5, 11), kBlue, kOutline);
    },
    // 17 one step along the break pose: a jump over a pose
    [](QPainter& p, const Ink& ink) {
        Box(p, ink, QRectF(6.75, 6, 2.5, 8.5), kGrey, kOutline);
        QPainterPath path;
        path.moveTo(2, 13);
        // The curve ends at y = 9.5, just inside the arrowhead whose base is at 9, so no gap shows
        // between them.
        path.cubicTo(2, 1.5, 13, 1.5, 13, 9.5);
        p.setPen(Line(ink, kOrange, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Line(ink, kOrange, 1.0));
        p.setBrush(ink(kOrange));
        p.drawPolygon(QPolygonF({{13, 14}, {10, 9}, {16, 9}}));
    },
    // 18 servo position correction: a servo with a turning horn
    [](QPainter& p, const Ink& ink) {
        Box(p, ink, QRectF(1.5, 6.5, 11, 8), kOutline, kOutline, 1);
        p.setPen(Line(ink, kOutline));
        p.setBrush(ink(kPaper));
        p.drawEllipse(QPointF(5.5, 6.5), 3, 3);
        p.setBrush(ink(kOutline));
        p.drawEllipse(QPointF(5.5, 6.5), 0.8, 0.8);
        QPainterPath arc;
        // Sets the starting point without drawing. An arcTo() on the empty path would first add a
        // line from the origin. Angles count counter-clockwise, so 200 with a sweep of -230 runs
        // clockwise over the top and ends at -30 degrees.
        arc.arcMoveTo(QRectF(8, 0.5, 7, 7), 200);
        arc.arcTo(QRectF(8, 0.5, 7, 7), 200, -230);
        p.setPen(Line(ink, kBlue, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        p.setPen(Line(ink, kBlue, 1.0));
        p.setBrush(ink(kBlue));
        // Taking the end from the path keeps the head attached when the arc is changed; here it is
        // at about (14.5, 5.75).
        const QPointF end = arc.currentPosition();
        p.drawPolygon(
            QPolygonF({end + QPointF(-2.2, -1), end + QPointF(1.8, -1.4), end + QPointF(0, 2.2)}));
    },
    // 19 write to the board: a chip and an arrow into it
    [](QPainter& p, const Ink& ink) {
        p.setPen(Line(ink, kGrey, 1.0));
        for (int i = 0; i < 3; ++i) {
            const double y = 7.5 + i * 2.5;
            // The pins stop at 2 and start again at 10, which is where the outline of the chip
            // body, drawn afterwards, begins and ends.
            p.drawLine(QPointF(0.5, y), QPointF(2, y));
            p.drawLine(QPointF(10, y), QPointF(11.5, y));
        }
        Box(p, ink, QRectF(2.5, 5.5, 7, 9), kOutline, kOutline, 1);
        p.setPen(Qt::NoPen);
        p.setBrush(ink(kGrey));
        p.drawEllipse(QPointF(4.5, 7.5), 0.9, 0.9);
        Arrow(p, ink, QPointF(13, 0.5), QPointF(13, 8.5), kGreen);
    },
    // 20 servo power on/off
    [](QPainter& p, const Ink& ink) {
        p.setPen(Line(ink, kRed, 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 125 * 16, -250 * 16);
        p.drawLine(QPointF(8, 1), QPointF(8, 7.5));
    },
    // 21 online: a plug and its socket
    [](QPainter& p, const Ink& ink) {
        p.setPen(Line(ink, kOutline, 1.4));
        p.drawLine(QPointF(0.5, 7.5), QPointF(2, 7.5));
        p.drawLine(QPointF(14, 7.5), QPointF(15.5, 7.5));
        Box(p, ink, QRectF(2, 4.5, 4.5, 6), kBlue, kOutline, 1);
        // Box() has replaced the pen with its own of width 1, so the thicker one is set again for
        // the prongs.
        p.setPen(Line(ink, kOutline, 1.4));
        p.drawLine(QPointF(6.5, 6), QPointF(8.5, 6));
        p.drawLine(QPointF(6.5, 9), QPointF(8.5, 9));
        Box(p, ink, QRectF(9.5, 3.5, 4.5, 8), kBlue, kOutline, 1);
    },
};

void PaintOnGrid(QPainter& painter, const QRect& rect, const Draw& draw, bool disabled) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The smaller ratio keeps the proportions and fits the whole grid. A rect three times as wide
    // and twice as high as the grid gives a scale of 2 and leaves half a grid width free on each
    // side.
    const double scale = std::min(rect.width() / double(kToolbarImageWidth),
                                  rect.height() / double(kToolbarImageHeight));
    painter.translate(rect.x() + (rect.width() - kToolbarImageWidth * scale) / 2,
                      rect.y() + (rect.height() - kToolbarImageHeight * scale) / 2);
    // Scaling comes after the translation, or the centring offset, which is in target units, would
    // be scaled as well.
    painter.scale(scale, scale);
    draw(painter, Ink{disabled});
    painter.restore();
}

// Keeps the drawing function and no pixels, so each request is painted afresh at the size asked
// for.
class GridIconEngine : public QIconEngine {
public:
    explicit GridIconEngine(Draw draw) : draw_(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Disabled is the one mode that looks different; active and selected icons are drawn like
        // normal ones, and the on/off state is ignored.
        PaintOnGrid(*painter, rect, draw_, mode == QIcon::Disabled);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, so it must be cleared before a picture that does
        // not cover the whole area is painted.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // QIcon calls this when it needs an engine of its own; the caller owns the copy.
    QIconEngine* clone() const override { return new GridIconEngine(draw_); }

private:
    Draw draw_;
};

// A robot's head on a blue tile.
// The application icon of the menu entry (resources/desktop/pelvano.svg, 256 units) on the
// 16-unit grid: a robot head over a pose slider.
void DrawProgramIcon(QPainter& p, const Ink& ink) {
    Box(p, ink, QRectF(0.5, 0.5, 15, 15), kBlue, kOutline, 2.75);
    p.setPen(Line(ink, kPaper, 0.65));
    p.drawLine(QPointF(8, 2.25), QPointF(8, 3.9));
    // Stays in force for the head, eyes, mouth and slider track, which change just the brush; the
    // knob at the end sets a pen again for its thin outline.
    p.setPen(Qt::NoPen);
    p.setBrush(ink(kOrange));
    p.drawEllipse(QPointF(8, 2.1), 0.75, 0.75);
    // Painted after the antenna, whose line ends at 3.9, exactly the top edge of the head.
    p.setBrush(ink(kPaper));
    p.drawRoundedRect(QRectF(3.25, 3.9, 9.5, 7), 1.6, 1.6);
    p.setBrush(ink(kOutline));
    p.drawEllipse(QPointF(6, 7), 1.06, 1.06);
    p.drawEllipse(QPointF(10, 7), 1.06, 1.06);
    p.setBrush(ink(kOrange));
    p.drawRoundedRect(QRectF(6.25, 9.1, 3.5, 0.65), 0.3, 0.3);
    p.setBrush(ink(kLightBlue));
    p.drawRoundedRect(QRectF(2.5, 12.4, 11, 0.75), 0.37, 0.37);
    p.setPen(Line(ink, kOutline, 0.3));
    p.setBrush(ink(kPaper));
    p.drawRoundedRect(QRectF(8.5, 11.6, 1.25, 2.25), 0.3, 0.3);
}

}  // namespace

QIcon ToolbarIcon(int index) {
    // An index outside the table gives a null icon instead of reading past the array.
    if (index < 0 || index >= kToolbarImageCount) return QIcon();
    // The QIcon takes ownership of the engine, which holds its own copy of the drawing function.
    return QIcon(new GridIconEngine(kImages[index]));
}

QIcon ProgramIcon() { return QIcon(new GridIconEngine(DrawProgramIcon)); }

}  // namespace pelvano
