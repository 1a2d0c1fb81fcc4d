// Draws the application icon as PNG files of the given sizes, shape for shape as pelvano.svg
// draws it (a 256-unit square), so the theme's bitmaps and the scalable icon agree.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <cstdio>

namespace {

// Paints the icon from back to front in 256-unit coordinates, which Draw scales to the requested
// pixel size, so later shapes cover earlier ones. The helpers set both pen and brush on each call,
// so no shape depends on the one before. The program handles sizes in order and stops at the first
// bad size or failed save, leaving the files already written.
const QColor kBlue(0x2f, 0x6f, 0xd0);
const QColor kOutline(0x2b, 0x3a, 0x55);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kOrange(0xec, 0x8a, 0x17);
const QColor kLightBlue(0x9c, 0xc0, 0xf0);

// A null outline means no stroke. A stroke is centred on the edge, so the 8-unit outline of the
// background reaches from 4 to 252 and stays inside the square.
void Rounded(QPainter& p, QRectF r, double radius, const QColor& fill,
             const QColor* outline = nullptr, double width = 0) {
    p.setPen(outline ? QPen(*outline, width) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
}

void Dot(QPainter& p, QPointF centre, double radius, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

QImage Draw(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this the area outside the rounded corners would
    // be garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 64 the factor is 0.25, so an 8-unit outline becomes 2 pixels wide.
    p.scale(size / 256.0, size / 256.0);
    Rounded(p, QRectF(8, 8, 240, 240), 44, kBlue, &kOutline, 8);
    p.setPen(QPen(kPaper, 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(128, 36), QPointF(128, 62));
    // Drawn after the line to cover its upper end, as the white rectangle then covers the lower
    // one.
    Dot(p, QPointF(128, 34), 12, kOrange);
    Rounded(p, QRectF(52, 62, 152, 112), 26, kPaper);
    Dot(p, QPointF(96, 112), 17, kOutline);
    Dot(p, QPointF(160, 112), 17, kOutline);
    Dot(p, QPointF(102, 106), 5, kPaper);
    Dot(p, QPointF(166, 106), 5, kPaper);
    Rounded(p, QRectF(100, 146, 56, 10), 5, kOrange);
    Rounded(p, QRectF(40, 198, 176, 12), 6, kLightBlue);
    Rounded(p, QRectF(136, 186, 20, 36), 5, kPaper, &kOutline, 5);
    return image;
}

}  // namespace

// icon_gen FOLDER SIZE...: writes FOLDER/SIZExSIZE/pelvano.png for each size.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: icon_gen FOLDER SIZE...\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int k = 2; k < argc; ++k) {
        // Text that is not a number gives 0, which the range check rejects.
        const int size = QString::fromLatin1(argv[k]).toInt();
        if (size <= 0 || size > 1024) return 2;
        // Both %2 places take the size, so 48 gives 48x48.png directly in the folder.
        const QString file = QStringLiteral("%1/%2x%2.png").arg(folder).arg(size);
        // Saving creates no folders, so the target must already exist.
        if (!Draw(size).save(file, "PNG")) {
            std::fprintf(stderr, "icon_gen: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
