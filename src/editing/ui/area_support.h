// What the pose area and the motion area widgets share: the key state of a mouse event, the
// skins as images, the XOR drawing of highlights and the rubber band, tooltips, the wheel's
// notches and the failure to get a back buffer.
#pragma once

#include <QImage>
#include <QRect>
#include <Qt>
#include <string_view>

class QHelpEvent;
class QPainter;
class QWidget;

namespace pelvano {

class Program;
struct SkinImage;

// The key state of a mouse event as the area models read it (the bits of area_mouse.h).
int MouseKeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// A skin bitmap as an image over the store's pixels (no copy), valid while the skins are
// held; null without a bitmap. The bitmaps are opaque, as the format they come from is, so
// they are drawn as plain RGB.
QImage SkinQImage(const SkinImage* skin);

// Draws the part of `picture` placed at `at` that lies in `view`, and continues the picture's
// edges over the rest of `view`: its last column to the right, with `down` its last row
// below and its corner pixel in the corner. A window larger than the picture then shows no
// band of another colour where the picture ends.
void DrawPictureWithEdges(QPainter& painter, const QRect& view, const QImage& picture, QPoint at,
                          bool down);

// Inverts `rect` (XOR with white); doing it again restores what was there.
void XorFill(QPainter& painter, const QRect& rect);
// A white XOR outline of `rect` in device coordinates; drawing it a second time restores
// what was there. The four edges do not overlap, so no pixel is inverted twice.
void XorOutline(QPainter& painter, const QRect& rect);

// Answers a tooltip event: `text` at the pointer, or no tooltip where the text is empty.
void ShowTooltip(QWidget& widget, QHelpEvent& help, std::u16string_view text);

// Wheel turns come in eighths of a degree, 120 to a notch; what is short of a notch is kept
// for the next turn.
class WheelNotches {
public:
    int Take(int angleDelta) {
        remainder_ += angleDelta;
        const int notches = remainder_ / kNotch;
        remainder_ -= notches * kNotch;
        return notches;
    }

private:
    static constexpr int kNotch = 120;
    int remainder_ = 0;
};

// Without a back buffer nothing can be shown: message 275, and the program ends once the
// event in hand is done.
void ReportNoBackBuffer(Program& program);

}  // namespace pelvano
