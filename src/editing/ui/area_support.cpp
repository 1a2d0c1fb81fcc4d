/*
 * Converts between Qt and the area models and does the drawing both areas need: key bits from
 * mouse events, skins as images, pictures extended past their edges, and XOR highlights. The
 * helpers keep no state between calls. The XOR functions rely on the caller to repeat a call with
 * the same rectangle, over pixels unchanged since, to take the drawing away again.
 */
#include "editing/ui/area_support.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/ui/qt_text.h"
#include "editing/area_mouse.h"
#include "editing/skin_store.h"
#include "shell/program.h"

namespace pelvano {

namespace {


}  // namespace

// Left button with Shift held gives kKeyLeftButton | kKeyShift; other buttons and modifiers are
// dropped.
int MouseKeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    int keys = 0;
    if (buttons & Qt::LeftButton) keys |= kKeyLeftButton;
    if (buttons & Qt::RightButton) keys |= kKeyRightButton;
    if (buttons & Qt::MiddleButton) keys |= kKeyMiddleButton;
    if (modifiers & Qt::ShiftModifier) keys |= kKeyShift;
    if (modifiers & Qt::ControlModifier) keys |= kKeyCtrl;
    return keys;
}

QImage SkinQImage(const SkinImage* skin) {
    if (!skin || skin->width <= 0 || skin->height <= 0) return {};
    // Each pixel takes 4 bytes with no padding between rows, so a skin 100 pixels wide has rows of
    // 400 bytes.
    return QImage(reinterpret_cast<const uchar*>(skin->pixels.data()), skin->width, skin->height,
                  static_cast<qsizetype>(skin->width) * 4, QImage::Format_RGB32);
}

void DrawPictureWithEdges(QPainter& painter, const QRect& view, const QImage& picture, QPoint at,
                          bool down) {
    if (picture.isNull()) return;
    const QRect placed(at, picture.size());
    // Only the visible part is drawn; moving it back by `at` gives the matching part of the
    // picture.
    const QRect inside = view & placed;
    if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), picture, inside.translated(-at));
    const int lastX = picture.width() - 1;
    const int lastY = picture.height() - 1;
    // Right of the picture, each row continues with its last pixel.
    const QRect right = view & QRect(placed.right() + 1, placed.top(),
                                     std::max(0, view.right() - placed.right()), placed.height());
    // One source column is stretched over the strip. A picture 60 wide at x 0 in a view 100 wide
    // leaves 99 - 59 = 40 columns, filled from column 59; a picture reaching past the view leaves
    // a width of 0.
    if (!right.isEmpty()) {
        painter.drawImage(right, picture, QRect(lastX, right.top() - at.y(), 1, right.height()));
    }
    if (!down) return;
    const QRect below = view & QRect(placed.left(), placed.bottom() + 1, placed.width(),
                                     std::max(0, view.bottom() - placed.bottom()));
    if (!below.isEmpty()) {
        painter.drawImage(below, picture, QRect(below.left() - at.x(), lastY, below.width(), 1));
    }
    const QRect corner = view & QRect(placed.right() + 1, placed.bottom() + 1,
                                      std::max(0, view.right() - placed.right()),
                                      std::max(0, view.bottom() - placed.bottom()));
    if (!corner.isEmpty()) painter.fillRect(corner, picture.pixelColor(lastX, lastY));
}

// White flips each colour bit, so grey 64 becomes 191 and flips back the next time. The painter is
// left in SourceOver, whatever its mode was before.
void XorFill(QPainter& painter, const QRect& rect) {
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(rect, Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void XorOutline(QPainter& painter, const QRect& r) {
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Top and bottom take the corners and the sides start one pixel in: a 5 × 4 outline is 5 + 5 +
    // 2 + 2 = 14 pixels. The size tests keep a rectangle one pixel high or wide from having the
    // same line inverted twice, which would erase it.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::white);
    if (r.height() > 1) {
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::white);
    }
    if (r.height() > 2) {
        painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), Qt::white);
        if (r.width() > 1) {
            painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), Qt::white);
        }
    }
    painter.restore();
}

void ShowTooltip(QWidget& widget, QHelpEvent& help, std::u16string_view text) {
    if (text.empty()) {
        QToolTip::hideText();
        help.ignore();
    } else {
        QToolTip::showText(help.globalPos(), ToQString(text), &widget);
    }
}

void ReportNoBackBuffer(Program& program) {
    ShowMessage(program, kMsgNoBackBuffer, MsgIcon::Error, MsgButtons::Ok, {},
                MsgOwner::MainWindow);
    // Queued because exit() has no effect before the event loop runs, and MotionArea's constructor
    // can already get here.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [] { QCoreApplication::exit(EXIT_FAILURE); });
}

}  // namespace pelvano
