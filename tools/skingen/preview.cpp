/*
 * Paints two pictures into memory images: a mock-up of the main window and an enlarged sheet of
 * skins. RenderScreen loads the twelve skins by kind number, draws the frame, then hands each pane
 * to DrawPoseArea or DrawMotionArea with the painter moved and clipped to that pane, so both work
 * in pane coordinates from (0, 0). Positions are derived from the sizes of the loaded skins, so a
 * skin of another size shifts the layout with it. RenderSheet is independent of this and draws the
 * images it is given.
 */
#include "preview.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace skingen {
namespace {

constexpr int kToolbarHeight = 28;
constexpr int kScrollBarWidth = 16;
const QColor kFrame{240, 240, 240};
const QColor kDarkGrey{64, 64, 64};

// Indexed by the kind numbers that DrawSkins assigns, 0 to 11. An image that failed to load is
// null and reports a size of 0 by 0.
struct Skins {
    std::array<QImage, 12> image;
    QSize size(int kind) const { return image[kind].size(); }
};

void Blit(QPainter& p, int x, int y, const QImage& image) {
    if (!image.isNull()) p.drawImage(x, y, image);
}

// Builds the 14-character value label. Except in format 4, the value is shown relative to a valid
// reference unless flagsB has 0x10, and 0x8 then flips its sign: value 7600 with reference 7500
// gives +100, or -100 with 0x8.
QString ValueText(const PreviewSlider& s, int value, int reference, bool referenceValid) {
    int v = value;
    if (s.format != 4) {
        if (!(s.flagsB & 0x10) && referenceValid) v -= reference;
        if (s.flagsB & 0x8) v = -v;
    }
    QString text;
    switch (s.format) {
        case 1:
            // The cast wraps negative values to 16 bits, so -1 prints as 0xffff.
            text = QString::asprintf(" 0x%04x          ", unsigned(uint16_t(v)));
            break;
        case 2:
            // Formats twice: the inner call puts the number of decimals into the format, so 1
            // decimal yields " %+7.1fdeg", and the outer call prints the value with it.
            text = QString::asprintf(
                QString::asprintf(" %%+7.%dfdeg           ", s.decimals).toLatin1().constData(),
                v / s.unitsPerDegree);
            break;
        case 3: {
            // With 0x10 the value is absolute and measured from the lower end: 7500 in 3500 to
            // 11500 is 50%. Without it v is already an offset, so 800 over the same range is 10%.
            const double p = (s.flagsB & 0x10) ? std::abs(v - s.lower) * 100.0 / (s.upper - s.lower)
                                               : v * 100.0 / (s.upper - s.lower);
            text = QString::asprintf(
                QString::asprintf(" %%7.%df%%%%             ", s.decimals).toLatin1().constData(),
                p);
            break;
        }
        case 4:
            text = v == 0 ? QString("----------------") : QString("No voice              ");
            break;
        default:
            text = QString::asprintf(" %+6d            ", v);
    }
    // Each text above is padded past 14 characters, so the cut gives labels of equal length and
    // the opaque background behind them covers a steady box in a fixed-width font.
    return text.left(14);
}

// y is the top of the text; drawText expects the baseline, so the ascent is added. Opaque mode
// fills the slider's background colour behind the glyphs.
void DrawText(QPainter& p, const PreviewSlider& s, int x, int y, const QString& text) {
    if (text.isEmpty()) return;
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(s.background);
    p.setPen(s.text);
    p.drawText(x, y + p.fontMetrics().ascent(), text);
}

void DrawPoseArea(QPainter& p, QSize area, const PreviewProject& project, const Skins& skins) {
    p.fillRect(QRect(QPoint(0, 0), area), kDarkGrey);
    // Copies a section at its own size without scaling; where the wallpaper is smaller than the
    // pane, the dark grey stays visible.
    if (project.poseWallpaper) p.drawImage(0, 0, skins.image[0], 0, 0, area.width(), area.height());
    const QSize bar = skins.size(1), knob = skins.size(2), spin = skins.size(3),
                mark = skins.size(4);
    const int h = knob.width() / 2;
    const int travel = bar.width() - 2 * h;
    for (int i = 0; i < 64; ++i) {
        const PreviewSlider& s = project.sliders[i];
        // Bit 0x1 of flagsB hides the slider.
        if (s.flagsB & 0x1) continue;
        const bool inverted = s.flagsA & 0x1;
        // An inverted slider has its spin buttons on the left, so the bar moves right by their
        // width.
        const int barX = inverted ? s.x + spin.width() : s.x;
        // Gives the left edge of the knob. For a range of 0 to 100 and a travel of 200, value 25
        // lies 50 pixels from the bar's start, or 150 when inverted. An empty range puts it at
        // offset 0 instead of dividing by zero.
        const auto knobX = [&](int v) {
            const int t =
                s.upper == s.lower ? 0 : int(double(v - s.lower) / (s.upper - s.lower) * travel);
            return inverted ? barX + travel - t : barX + t;
        };
        const int value = project.reference[i];

        QFont font(s.faceName);
        // setPixelSize accepts only positive sizes, while the stored height may be negative.
        font.setPixelSize(std::abs(s.fontHeight));
        font.setWeight(QFont::Weight(s.fontWeight));
        p.setFont(font);
        const QFontMetrics m = p.fontMetrics();

        Blit(p, barX, s.y - bar.height() / 2, skins.image[1]);
        DrawText(p, s, s.x + spin.width(), s.y + bar.height() / 2,
                 ValueText(s, value, project.reference[i], project.referenceValid));
        if (s.flagsB & 0x4) DrawText(p, s, s.x, s.y - bar.height() / 2 - m.height(), s.name);
        // The end texts swap sides with the direction of travel, so each stays beside the end it
        // describes.
        const QString& right = inverted ? s.lowerText : s.upperText;
        const QString& left = inverted ? s.upperText : s.lowerText;
        DrawText(p, s, s.x + spin.width() + bar.width(), s.y - m.height() / 2, right);
        DrawText(p, s, s.x - m.horizontalAdvance(left), s.y - m.height() / 2, left);
        Blit(p, inverted ? s.x : s.x + bar.width(), s.y - spin.height() / 2, skins.image[3]);
        Blit(p, knobX(value), s.y - knob.height() / 2, skins.image[2]);
        // Drawn after the knob, or the knob would cover it. Adding h and taking off half the
        // mark's width centres the mark on the knob.
        if (project.referenceValid) {
            Blit(p, knobX(project.reference[i]) + h - mark.width() / 2, s.y - mark.height() / 2,
                 skins.image[4]);
        }
    }
}

struct SampleRow {
    int time, next, brk;
    bool selected;
};

// Draws three digits with leading zeros, so 45 becomes 045, and only the last three digits of
// larger numbers. A negative value picks glyph 10, the dash, for all three places.
void DrawDigits(QPainter& p, const QImage& strip, int x, int y, int value) {
    const int d = strip.width() / 11;
    const int digits[3] = {value / 100 % 10, value / 10 % 10, value % 10};
    for (int k = 0; k < 3; ++k) {
        const int glyph = value < 0 ? 10 : digits[k];
        p.drawImage(QPoint(x + k * d, y), strip, QRect(glyph * d, 0, d, strip.height()));
    }
}

void DrawMotionArea(QPainter& p, QSize area, const PreviewProject& project, const Skins& skins) {
    p.fillRect(QRect(QPoint(0, 0), area), kDarkGrey);
    if (project.motionWallpaper) {
        for (int y = 0; y <= area.height(); y += skins.size(6).height()) {
            p.drawImage(0, y, skins.image[6]);
        }
    }
    const QSize bar = skins.size(7), knob = skins.size(8), spin = skins.size(9),
                digits = skins.size(10), signal = skins.size(11);
    const int d = digits.width() / 11;
    // The columns run left to right, each starting from the one before: lamp at a, row number at
    // n, bar at b, then time, next and brk at t, u and z. A signal skin 40 wide has lamps of 20,
    // so a is 10 and n is 40.
    const int a = (signal.width() / 2) / 2;
    const int n = 2 * a + signal.width() / 2;
    const int b = n + 3 * d + knob.width() / 2;
    const int t = b + bar.width() + knob.width() / 2;
    const int u = t + 3 * d + spin.width() + d;
    const int z = u + 3 * d + spin.width() + d;
    const SampleRow rows[] = {{20, 1, -1, false},   {36, 2, -1, false}, {60, 3, -1, false},
                              {120, 4, -1, true},   {239, 5, 7, true},  {90, 6, -1, false},
                              {45, 7, -1, false},   {1, 8, -1, false},  {75, 9, 2, false},
                              {150, 10, -1, false}, {30, -1, -1, false}};
    const int current = 2;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const SampleRow& r = rows[i];
        // Leaves a third of the bar height above each row: with a bar 24 high, rows start at 8,
        // 40, 72.
        const int y = (bar.height() / 3) * (i + 1) + bar.height() * i;
        // The strip holds the unlit lamp on its left half and the lit one on its right, so only
        // the source offset changes.
        const int lit = i == current ? signal.width() / 2 : 0;
        p.drawImage(QPoint(a, y), skins.image[11],
                    QRect(lit, 0, signal.width() / 2, signal.height()));
        Blit(p, b, y, skins.image[7]);
        DrawDigits(p, skins.image[10], n, y, i);
        DrawDigits(p, skins.image[10], t, y, r.time);
        Blit(p, t + 3 * d, y, skins.image[9]);
        DrawDigits(p, skins.image[10], u, y, r.next);
        Blit(p, u + 3 * d, y, skins.image[9]);
        DrawDigits(p, skins.image[10], z, y, r.brk);
        Blit(p, z + 3 * d, y, skins.image[9]);
        // Time 239 takes the knob to the end of its travel; time 120 on a travel of 478 gives
        // offset 240.
        Blit(p, b + int((bar.width() - 2 * (knob.width() / 2)) * r.time / 239), y, skins.image[8]);
        if (r.selected) {
            // XOR with white inverts the bar and the knob already on it, so this comes last in the
            // row. The normal mode must return before the next row is drawn.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(QRect(b, y, bar.width(), bar.height()), Qt::white);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
}

}  // namespace

QImage RenderScreen(const PreviewProject& project) {
    Skins skins;
    for (int k = 0; k < 12; ++k) skins.image[k] = QImage(project.skinPaths[k]);

    QImage screen(project.width, project.height, QImage::Format_RGB32);
    screen.fill(kFrame);
    QPainter p(&screen);
    const int h = project.toolbar ? kToolbarHeight : 0;
    if (h) {
        p.setPen(QColor(200, 200, 200));
        p.drawLine(0, h - 2, project.width, h - 2);
        p.setPen(QColor(150, 150, 150));
        for (int i = 0; i < 22; ++i) p.drawRect(6 + i * 24, 4, 18, 18);
    }
    const int split = int(project.width * project.split);
    // The panes leave two columns free around the split: at 440 the pose pane ends at 438 and the
    // motion pane starts at 441. Starting at h - 1 puts the top border just above the client area
    // when there is no toolbar.
    const QRect pose(0, h - 1, split - 1, project.height - h + 1);
    const QRect motion(split + 1, h - 1, project.width - split, project.height - h + 1);

    // Both panes have a one-pixel border; the motion area also has its scroll bar.
    const QRect poseClient = pose.adjusted(1, 1, -1, -1);
    const QRect motionClient = motion.adjusted(1, 1, -1 - kScrollBarWidth, -1);
    p.setPen(QColor(120, 120, 120));
    // drawRect paints one pixel beyond the given width and height, so the rectangle is shrunk to
    // keep the border inside the pane.
    p.drawRect(pose.adjusted(0, 0, -1, -1));
    p.drawRect(motion.adjusted(0, 0, -1, -1));
    p.fillRect(
        QRect(motionClient.right() + 1, motionClient.top(), kScrollBarWidth, motionClient.height()),
        QColor(225, 225, 225));

    // The clip keeps a pane's drawing off its border, and restore undoes the shift, which would
    // otherwise add to that of the second pane.
    p.save();
    p.translate(poseClient.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), poseClient.size()));
    DrawPoseArea(p, poseClient.size(), project, skins);
    p.restore();
    p.save();
    p.translate(motionClient.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), motionClient.size()));
    DrawMotionArea(p, motionClient.size(), project, skins);
    p.restore();
    return screen;
}

QImage RenderSheet(const std::vector<Skin>& skins, int zoom) {
    int width = 0, height = 16;
    for (const Skin& s : skins) {
        const QSize size = s.image.size() * zoom;
        // Skins wider than 900 pixels after zooming are left out. The drawing loop below must skip
        // the same ones, or the height summed here no longer fits.
        if (size.width() > 900) continue;
        width = std::max(width, size.width() + 220);
        height += size.height() + 16;
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 128));
    QPainter p(&sheet);
    p.setPen(Qt::white);
    int y = 16;
    for (const Skin& s : skins) {
        const QSize size = s.image.size() * zoom;
        if (size.width() > 900) continue;
        p.drawText(8, y + 14,
                   QString("%1 %2 (%3x%4)")
                       .arg(s.kind)
                       .arg(s.file)
                       .arg(s.image.width())
                       .arg(s.image.height()));
        // The target rectangle does the enlarging; without a smoothing hint the pixels stay sharp
        // blocks.
        p.drawImage(QRect(QPoint(210, y), size), s.image);
        y += size.height() + 16;
    }
    return sheet;
}

}  // namespace skingen
