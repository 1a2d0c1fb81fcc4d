/*
 * Paints the sliders into a back buffer and passes mouse, wheel and timer events to the model as
 * area positions. The input handlers let the model act first, then most set the repeat timer from
 * it and schedule a paint. A paint erases the rubber band, lets the model lay out, plans a picture
 * per shown slider, draws those that differ from the recorded ones, puts the band back and copies
 * the buffer to the widget. pictures_, drawnArea_, picturesValid_ and drawnBand_ describe what the
 * buffer holds, so code that replaces or draws into the buffer has to keep them in step.
 */
#include "editing/ui/pose_area.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "base/ui/qt_text.h"
#include "editing/editing_state.h"
#include "editing/motion.h"
#include "editing/pose_area_text.h"
#include "editing/skin_store.h"
#include "editing/ui/area_accessibility.h"
#include "editing/ui/area_support.h"
#include "shell/program.h"

namespace pelvano {

namespace {

const QColor kAreaColor(64, 64, 64);  // the dark grey under everything
const QColor kBorderColor(20, 22, 27);
constexpr int kBorder = 1;
constexpr int kDefaultFontPixels = 12;
// Pixels per wheel notch, and the scroll bar's single step.
constexpr int kScrollStep = 24;
constexpr int kDocumentMargin = 6;
// Only the size until the first resize, which makes a buffer of the client area's size.
constexpr int kBackBufferWidth = 1024, kBackBufferHeight = 768;

const QString kJapaneseFace = QStringLiteral("Noto Sans CJK JP");
const QString kJapaneseMonoFace = QStringLiteral("Noto Sans Mono CJK JP");

QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Decides which sliders share a FontEntry: two fonts differing only in a field not compared here
// would be drawn alike.
bool SameFont(const SliderFont& a, const SliderFont& b) {
    return a.height == b.height && a.width == b.width && a.weight == b.weight &&
           a.italic == b.italic && a.underline == b.underline && a.strikeOut == b.strikeOut &&
           a.quality == b.quality && a.pitchAndFamily == b.pitchAndFamily &&
           a.faceName == b.faceName;
}

enum class Part { Bar, Knob, Spin, Mark };

// Plain stand-ins for a skin slot without a bitmap.
void DrawFallback(QPainter& painter, QRect r, Part part) {
    switch (part) {
        case Part::Bar:
            painter.fillRect(r, QColor(52, 57, 68));
            // The groove is 4 pixels high for odd and even bars alike: height 20 takes 8 off the
            // top and 8 off the bottom, height 21 takes 8 and 9.
            painter.fillRect(
                r.adjusted(3, r.height() / 2 - 2, -3, -(r.height() - r.height() / 2 - 2)),
                QColor(20, 22, 27));
            break;
        case Part::Knob:
            painter.fillRect(r, QColor(150, 88, 30));
            painter.fillRect(r.adjusted(1, 1, -1, -1), QColor(232, 150, 58));
            break;
        case Part::Spin: {
            painter.fillRect(r, QColor(58, 63, 74));
            // The halves hold one arrow each. With height 24, half is 12: the upper arrow runs
            // from top + 9 to its tip at top + 3, the lower from top + 15 to top + 21.
            const int cx = r.left() + r.width() / 2, top = r.top(), half = r.height() / 2;
            QPainterPath arrows;
            arrows.moveTo(cx - 4, top + half - 3);
            arrows.lineTo(cx + 4, top + half - 3);
            arrows.lineTo(cx, top + 3);
            arrows.closeSubpath();
            arrows.moveTo(cx - 4, top + half + 3);
            arrows.lineTo(cx + 4, top + half + 3);
            arrows.lineTo(cx, r.bottom() - 2);
            arrows.closeSubpath();
            painter.fillPath(arrows, QColor(200, 205, 214));
            break;
        }
        case Part::Mark:
            painter.fillRect(r, QColor(110, 200, 255));
            break;
    }
}

// A bitmap is drawn unscaled from r's top left; r's width and height count only for the fallback.
void DrawPart(QPainter& painter, const QImage& image, QRect r, Part part) {
    if (image.isNull()) {
        DrawFallback(painter, r, part);
    } else {
        painter.drawImage(r.topLeft(), image);
    }
}

}  // namespace

QFont SliderQFont(const SliderFont& desc) {
    // Fixed pitch (1) or the modern family (0x30): the value texts are laid out in columns.
    const bool fixed = (desc.pitchAndFamily & 0x3) == 1 || (desc.pitchAndFamily & 0xF0) == 0x30;
    QStringList families;
    const QString face = ToQString(desc.faceName);
    if (!face.isEmpty()) families << face;
    // Both faces are listed, the one of the wanted pitch first, so the other still supplies
    // Japanese glyphs where the first is not installed.
    families << (fixed ? kJapaneseMonoFace : kJapaneseFace)
             << (fixed ? kJapaneseFace : kJapaneseMonoFace);
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(fixed ? QFont::Monospace : QFont::SansSerif);
    // A negative height is the em size itself: -12 gives 12 pixels.
    if (desc.height < 0) {
        font.setPixelSize(-desc.height);
    } else if (desc.height > 0) {
        // A positive height is the character cell (the em plus the internal leading).
        font.setPixelSize(desc.height);
        const int cell = QFontMetrics(font).height();
        // The font is measured at the wanted cell height and then scaled down by the result: for
        // 20 with a measured height of 25, 20 * 20 / 25 gives 16. The lower bound of 1 is there
        // because a pixel size must be above zero.
        if (cell > 0) font.setPixelSize(std::max(1, desc.height * desc.height / cell));
    } else {
        font.setPixelSize(kDefaultFontPixels);
    }
    // QFont takes weights from 1 to 1000; zero or less means no wish and gives the normal weight.
    font.setWeight(desc.weight > 0 ? static_cast<QFont::Weight>(std::clamp(desc.weight, 1, 1000))
                                   : QFont::Normal);
    font.setItalic(desc.italic != 0);
    font.setUnderline(desc.underline != 0);
    font.setStrikeOut(desc.strikeOut != 0);
    if (desc.quality == 3) font.setStyleStrategy(QFont::NoAntialias);  // non-antialiased
    return font;
}

// Filled anew for each DrawPoseArea call. A null image makes DrawPart use the fallback, and a null
// background leaves the plain area colour.
struct PoseArea::Skins {
    QImage background, bar, knob, spin, mark;
};

PoseArea::PoseArea(Program& program, QWidget* parent)
    : QWidget(parent), program_(program), model_(program) {
    setObjectName(QStringLiteral("poswin"));
    setWindowTitle(QStringLiteral("poswindow"));
    // Qt no longer erases the widget before a paint, so paintEvent has to cover every pixel
    // itself: the buffer's copy fills the inside and the frame fills the border.
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallAreaAccessibility();
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Without tracking, moves with no button held would not arrive, and mouseMoveEvent could not
    // hide a tooltip then.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // The right button's menu comes from the main window (contextMenuRequested).
    setContextMenuPolicy(Qt::PreventContextMenu);

    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->hide();
    // This also runs when UpdateScrollRange changes the value, not only when the user scrolls.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] {
        RequestPoseAreaLayout(program_);
        update();
    });

    // Each tick is started separately by SyncRepeatTimer, so the model can give a different
    // interval for every step.
    repeatTimer_.setSingleShot(true);
    connect(&repeatTimer_, &QTimer::timeout, this, &PoseArea::RepeatTimerFired);

    MakeBackBuffer(QSize(kBackBufferWidth, kBackBufferHeight));
    model_.Start();
    RequestPoseAreaLayout(program_);
}

PoseArea::~PoseArea() = default;

// Allocates in device pixels: 400 x 300 at a ratio of 1.5 becomes 600 x 450, while painters keep
// working in logical units. If the image can't be made, the old buffer and the records about it
// stay as they were.
bool PoseArea::MakeBackBuffer(QSize size) {
    const qreal ratio = devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_RGB32);
    if (image.isNull()) {
        ReportNoBackBuffer(program_);
        return false;
    }
    image.setDevicePixelRatio(ratio);
    image.fill(kAreaColor);
    backBuffer_ = std::move(image);
    model_.layout().Forget();
    picturesValid_ = false;
    // The new buffer holds no band; with the old one still recorded, the erasing XOR would draw an
    // outline instead of removing it.
    drawnBand_.reset();
    return true;
}

// A widget of 300 x 200 gives 298 x 198. The strip under the scroll bar is included.
QRect PoseArea::ClientRect() const { return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder); }

// The main window's client area, which the sliders are kept in. While the window is not on
// screen its size means nothing yet, and no slider is moved.
int PoseArea::scrollY() const { return scrollBar_->isVisible() ? scrollBar_->value() : 0; }

// With the pane scrolled by 48, widget position (11, 21) becomes area position (10, 68).
AreaPoint PoseArea::ToArea(QPoint widgetPos) const {
    return {widgetPos.x() - kBorder, widgetPos.y() - kBorder + scrollY()};
}

QPoint PoseArea::ToWidget(AreaPoint areaPos) const {
    return {areaPos.x + kBorder, areaPos.y + kBorder - scrollY()};
}

void PoseArea::Redraw(bool layout) {
    if (layout) RequestPoseAreaLayout(program_);
    update();
}

// Finds or adds the entry for a font. Pictures and shaped texts keep pointers to entries, so they
// must be dropped or planned anew whenever fonts_ is cleared, as DrawPoseArea does.
const PoseArea::FontEntry& PoseArea::FontFor(const SliderFont& desc) {
    for (const FontEntry& entry : fonts_) {
        if (SameFont(entry.desc, desc)) return entry;
    }
    return fonts_.emplace_back(desc);
}

void PoseArea::FillBackground(QPainter& painter, QRect viewRect, const Skins& skins) const {
    painter.save();
    // viewRect is in view coordinates, so a scroll translation set by the caller must not move it;
    // restore() gives the caller's transform back.
    painter.resetTransform();
    painter.fillRect(viewRect, kAreaColor);
    if ((program_.edit.flags.load() & kStatePoseBackground) && !skins.background.isNull()) {
        DrawPictureWithEdges(painter, viewRect, skins.background, QPoint(0, 0), true);
    }
    painter.restore();
}

// Fills or reuses the one cache entry for this axis and slot. The returned reference is
// overwritten when the same slot is shaped with another text or font.
const PoseArea::ShapedText& PoseArea::Shaped(int axis, TextSlot slot, std::u16string_view text,
                                             const FontEntry& font) {
    ShapedText& shaped = texts_[static_cast<size_t>(axis)][slot];
    // Comparing the font by address is enough, because FontFor gives equal fonts the same entry.
    if (shaped.font == &font && shaped.text == text) return shaped;
    shaped.text.assign(text);
    shaped.font = &font;
    shaped.runs.clear();
    shaped.width = 0;
    shaped.ascent = 0;
    shaped.ink = QRect();
    // Pictures compare this number instead of the string. It is raised before use, so the first
    // text gets 1 and 0 stays free for a text that isn't drawn.
    shaped.version = ++lastTextVersion_;
    if (text.empty()) return shaped;
    const QString string = ToQString(text);
    shaped.width = font.metrics.horizontalAdvance(string);
    // The glyphs as drawText would place them: one unwrapped line.
    QTextLayout layout(string, font.font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) shaped.ascent = line.ascent();
    shaped.runs = layout.glyphRuns();
    // A pixel of margin for the edges' antialiasing.
    const qreal baseline = font.ascent - shaped.ascent;
    // The ink is moved to where DrawText will put the glyphs: with a font ascent of 11 and a line
    // ascent of 14, both shift the runs up by 3.
    for (const QGlyphRun& run : shaped.runs) {
        shaped.ink |=
            run.boundingRect().translated(0, baseline).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return shaped;
}

// An empty text leaves its slot's version at 0, and DrawSlider then skips it.
void PoseArea::PlaceText(SliderPicture& picture, TextSlot slot, QPoint topLeft,
                         const ShapedText& text) {
    if (text.text.empty()) return;
    picture.textAt[slot] = topLeft;
    picture.textVersion[slot] = text.version;
    // The box and the ink both count: DrawText fills the whole box with the back colour, and
    // glyphs may reach beyond it.
    picture.covered |= QRect(topLeft, QSize(text.width, text.font->height));
    picture.covered |= text.ink.translated(topLeft);
}

void PoseArea::DrawText(QPainter& painter, QPoint topLeft, const ShapedText& text,
                        const FontEntry& font, const SliderPicture& picture) {
    const QRect box(topLeft, QSize(text.width, font.height));
    painter.fillRect(box, ToQColor(picture.textBackColor));
    painter.setPen(ToQColor(picture.textColor));
    // The runs' glyphs stand on the line's baseline; drawText puts it at the font's ascent.
    const QPointF origin(topLeft.x(), topLeft.y() + font.ascent - text.ascent);
    for (const QGlyphRun& run : text.runs) painter.drawGlyphRun(origin, run);
}

// Collects a slider's picture without painting; the geometry must come from a finished
// model_.Layout(). Whatever DrawSlider paints must also be joined into `covered`, since repairs
// are limited to that rectangle and would leave traces outside it.
PoseArea::SliderPicture PoseArea::PlanSlider(int axis) {
    const SliderDef& def = program_.sliders.defs[static_cast<size_t>(axis)];
    const SliderGeometry& g = model_.layout().slider(axis);
    const PoseSkinSizes& s = model_.layout().skins();
    const PoseNode* node = program_.editing.motion.currentNode();
    // With no current node the slider shows value 0.
    const int16_t value = node ? node->pose().values[static_cast<size_t>(axis)] : int16_t{0};
    const FontEntry& font = FontFor(def.font);
    const bool inverted = (def.flagsA & kSliderDisplayInverted) != 0;

    SliderPicture p;
    p.shown = true;
    p.font = &font;
    p.textColor = def.textColor;
    p.textBackColor = def.textBackColor;
    p.selected = def.selected();
    p.row = QRect(def.x, g.barY, s.spinWidth + s.sliderWidth, s.sliderHeight);
    p.bar = QRect(g.barX, g.barY, s.sliderWidth, s.sliderHeight);
    p.covered = p.row;
    // The value starts half a slider height below def.y, and the name ends as far above it. With
    // def.y 100, slider height 20 and font height 14, the value starts at 110 and the name covers
    // 76 to 90.
    PlaceText(p, kValueText, QPoint(def.x + s.spinWidth, def.y + s.sliderHeight / 2),
              Shaped(axis, kValueText, SliderValueText(program_, axis, value), font));
    if (def.flagsB & kSliderShowName) {
        PlaceText(p, kNameText, QPoint(def.x, def.y - s.sliderHeight / 2 - font.height),
                  Shaped(axis, kNameText, def.name, font));
    }
    const ShapedText& right =
        Shaped(axis, kRightText, inverted ? def.lowerText : def.upperText, font);
    const ShapedText& left =
        Shaped(axis, kLeftText, inverted ? def.upperText : def.lowerText, font);
    // Side texts are centred on def.y. The right one starts at the bar's end; the left one ends at
    // def.x, which is why its width has to be known before it is placed.
    const int sideY = def.y - font.height / 2;
    PlaceText(p, kRightText, QPoint(def.x + s.spinWidth + s.sliderWidth, sideY), right);
    PlaceText(p, kLeftText, QPoint(def.x - left.width, sideY), left);

    p.spin = QRect(g.spinX, g.spinY, s.spinWidth, s.spinHeight);
    p.covered |= p.spin;
    // The live knob is planned only while it overlaps or touches the bar's span. For a bar at 50
    // of width 200 and a knob 10 wide, liveKnobX may run from 40 to 250.
    if (g.live && g.liveKnobX + s.knobWidth >= g.barX && g.liveKnobX <= g.barX + s.sliderWidth) {
        p.live = QRect(g.liveKnobX, g.liveKnobY, s.knobWidth, s.knobHeight);
        p.covered |= p.live;
    }
    p.knob = QRect(g.knobX, g.knobY, s.knobWidth, s.knobHeight);
    p.covered |= p.knob;
    // A negative markX means no mark; the rectangle then stays empty and DrawSlider passes over
    // it.
    if (g.markX >= 0) {
        p.mark = QRect(g.markX, g.markY, s.markWidth, s.markHeight);
        p.covered |= p.mark;
    }
    return p;
}

// The order is the stacking: texts over the bar, the live knob under the knob, the mark on top.
// The selection comes last because it inverts finished pixels, and it needs a freshly drawn row,
// since a second XOR would cancel the first.
void PoseArea::DrawSlider(QPainter& painter, int axis, const SliderPicture& p, const Skins& skins) {
    DrawPart(painter, skins.bar, p.bar, Part::Bar);
    for (int slot = 0; slot < kTextSlots; ++slot) {
        if (p.textVersion[slot] == 0) continue;
        DrawText(painter, p.textAt[slot], texts_[static_cast<size_t>(axis)][slot], *p.font, p);
    }
    DrawPart(painter, skins.spin, p.spin, Part::Spin);
    if (!p.live.isEmpty()) {
        // The board's value: the knob combined with what is below by AND, a darker knob. It
        // sits two pixels lower than the knob; what would reach below the bar is cut off, so
        // it never darkens the value text.
        painter.save();
        // Intersecting keeps DrawAreaPart's clip in force; replacing it would let the AND darken
        // pixels outside the part being redrawn.
        painter.setClipRect(p.bar, Qt::IntersectClip);
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        DrawPart(painter, skins.knob, p.live, Part::Knob);
        painter.restore();
    }
    DrawPart(painter, skins.knob, p.knob, Part::Knob);
    if (!p.mark.isEmpty()) DrawPart(painter, skins.mark, p.mark, Part::Mark);
    // The selection inverts the bar and the spin.
    if (p.selected) XorFill(painter, p.row);
}

void PoseArea::DrawAreaPart(QPainter& painter, QRect area, int offset, const Skins& skins) {
    const QRect view(QPoint(0, 0), ClientRect().size());
    // From area to view coordinates: a part at y 100 with offset 48 lands at 52, and what lies
    // outside the view is cut off.
    const QRect device = area.translated(0, -offset) & view;
    if (device.isEmpty()) return;
    painter.save();
    painter.setClipRect(device);
    FillBackground(painter, device, skins);
    painter.translate(0, -offset);
    // Sliders are drawn in axis order, as in a full draw, so overlapping ones stack the same way.
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderPicture& p = pictures_[static_cast<size_t>(axis)];
        if (p.shown && p.covered.intersects(area)) DrawSlider(painter, axis, p, skins);
    }
    painter.restore();
}

// Plans first, paints second: all of pictures_ is brought up to date before the first slider is
// drawn, because DrawAreaPart also reads the neighbours' pictures.
void PoseArea::DrawPoseArea(QPainter& painter) {
    std::optional<SkinDCs> held = program_.skins.AcquireSkinDCs();
    // While the skins are being replaced the picture drawn last stays.
    if (!held) return;
    Skins skins{SkinQImage((*held)[kSkinPoseBackground]), SkinQImage((*held)[kSkinPoseSlider]),
                SkinQImage((*held)[kSkinPoseKnob]), SkinQImage((*held)[kSkinPoseSpin]),
                SkinQImage((*held)[kSkinPoseSliderMark])};
    const bool full = model_.Layout(PoseSkinSizesOf(*held));
    const QRect view(QPoint(0, 0), ClientRect().size());
    const int offset = scrollY();
    // Fonts the sliders no longer use pile up only as the slider dialog changes them.
    if (full && fonts_.size() > AXIS_COUNT) {
        // More entries than axes means some are unused. The old pictures point into fonts_ too;
        // clearing picturesValid_ has each shown slider planned anew before its font is used.
        texts_ = {};  // their shaped texts point at them
        fonts_.clear();
        picturesValid_ = false;
    }
    const AreaPicture area{view.size(), offset, program_.skins.generation(),
                           (program_.edit.flags.load() & kStatePoseBackground) != 0};
    // A scroll by even one pixel ends here as a full draw, because the buffer's content is not
    // shifted.
    if (area != drawnArea_) picturesValid_ = false;
    drawnArea_ = area;

    // A paint without a layout request changes only the sliders the layout marked; with
    // one, any slider may have moved or changed its texts, and each is compared with what
    // the buffer shows. Where a picture changed, its old and new places are drawn again.
    std::vector<QRect> damaged;
    // The lowest edge in area coordinates, so it does not depend on the scroll position. bottom()
    // is the last covered row, hence the + 1 below.
    int bottom = 0;
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderGeometry& g = model_.layout().slider(axis);
        SliderPicture& drawn = pictures_[static_cast<size_t>(axis)];
        SliderPicture next;
        if (g.shown) {
            next = (full || g.needsRepaint || !drawn.shown || !picturesValid_) ? PlanSlider(axis)
                                                                               : drawn;
            bottom = std::max(bottom, next.covered.bottom() + 1);
        }
        // With invalid pictures there is nothing to compare, and everything is drawn anyway.
        if (picturesValid_ && next != drawn) {
            // One rectangle spans the old and the new place; a slider that is now hidden adds just
            // its old one, which erases it.
            const QRect both =
                (drawn.shown ? drawn.covered : QRect()) | (next.shown ? next.covered : QRect());
            if (!both.isEmpty()) damaged.push_back(both);
        }
        drawn = std::move(next);
    }

    // Many changes at once (another pose) cost no more than drawing everything.
    constexpr size_t kMostParts = 16;
    // 16 changed sliders are still drawn part by part, 17 lead to a full draw.
    if (!picturesValid_ || damaged.size() > kMostParts) {
        FillBackground(painter, view, skins);
        painter.save();
        painter.translate(0, -offset);
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            const SliderPicture& p = pictures_[static_cast<size_t>(axis)];
            if (p.shown) DrawSlider(painter, axis, p, skins);
        }
        painter.restore();
        picturesValid_ = true;
    } else {
        for (const QRect& part : damaged) DrawAreaPart(painter, part, offset, skins);
    }
    UpdateScrollRange(bottom + kDocumentMargin);
}

// Fits the bar to the document: a bottom at 650 in a client height of 500 gives a range of 0 to
// 150. Another layout and paint are requested only when the bar appears or disappears; requesting
// them every time would make each paint schedule the next.
void PoseArea::UpdateScrollRange(int documentBottom) {
    const QRect client = ClientRect();
    const int excess = documentBottom - client.height();
    if (excess <= 0) {
        if (scrollBar_->isVisible()) {
            scrollBar_->hide();
            // scrollY() already gives 0 for a hidden bar; resetting the value makes the bar start
            // at the top when it comes back.
            scrollBar_->setValue(0);
            RequestPoseAreaLayout(program_);
            update();
        }
        return;
    }
    const int width = scrollBar_->sizeHint().width();
    // right() is the last column inside, hence the + 1: with columns 1 to 298 and a width of 16,
    // the bar takes 283 to 298.
    scrollBar_->setGeometry(client.right() + 1 - width, client.top(), width, client.height());
    scrollBar_->setRange(0, excess);
    scrollBar_->setPageStep(client.height());
    scrollBar_->setSingleStep(kScrollStep);
    if (!scrollBar_->isVisible()) {
        scrollBar_->show();
        RequestPoseAreaLayout(program_);
        update();
    }
}

void PoseArea::RenderBackBuffer() {
    if (backBuffer_.isNull()) return;
    // The scale changes when the window moves to another screen; the buffer must be made again to
    // match its pixels.
    if (backBuffer_.devicePixelRatio() != devicePixelRatioF() &&
        !MakeBackBuffer(ClientRect().size())) {
        return;
    }
    QPainter painter(&backBuffer_);
    // XOR restores the pixels only while they are as the band found them, so erasing has to come
    // before the sliders are drawn.
    if (drawnBand_) {
        XorOutline(painter, *drawnBand_);
        drawnBand_.reset();
    }
    DrawPoseArea(painter);
    if (const auto band = model_.band()) {
        const QRect r = QRect(QPoint(band->left, band->top), QPoint(band->right, band->bottom))
                            .translated(0, -scrollY());
        XorOutline(painter, r);
        // Kept in view coordinates, as drawn, so it can be erased in the right place even after
        // the pane has scrolled.
        drawnBand_ = r;
    }
}

void PoseArea::paintEvent(QPaintEvent* /*event*/) {
    RenderBackBuffer();
    QPainter painter(this);
    const QRect client = ClientRect();
    const qreal ratio = backBuffer_.devicePixelRatio();
    // The source rectangle counts in image pixels: a client width of 298 at ratio 2 reads 596 of
    // them.
    painter.drawImage(client.topLeft(), backBuffer_,
                      QRectF(0, 0, client.width() * ratio, client.height() * ratio));
    painter.setPen(kBorderColor);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
    // reduced by 1 to stay inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PoseArea::resizeEvent(QResizeEvent* /*event*/) {
    const QSize client = ClientRect().size();
    if (client != lastClientSize_) {
        lastClientSize_ = client;
        RequestPoseAreaLayout(program_);
    }
    // An empty client area keeps the old buffer, as no image can be made for it.
    if (client.width() > 0 && client.height() > 0 && MakeBackBuffer(client)) {
        if (scrollBar_->isVisible()) {
            const int width = scrollBar_->sizeHint().width();
            scrollBar_->setGeometry(ClientRect().right() + 1 - width, kBorder, width,
                                    client.height());
        }
        update();
    }
}

// To be called after each model call that may start, change or end a spin hold. An interval of 0
// stops the timer; any other starts the wait from the beginning.
void PoseArea::SyncRepeatTimer() {
    const int ms = model_.repeatTimerMs();
    if (ms > 0) {
        repeatTimer_.start(ms);
    } else {
        repeatTimer_.stop();
    }
}

void PoseArea::RepeatTimerFired() {
    // A window that took the mouse while the spin was held (a message box) keeps its release
    // from us; the repeat ends with the button, not at the slider's limit.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        model_.LeftButtonUp(AreaPoint{}, 0);
    }
    model_.RepeatTimer();
    // The timer has run out after its single shot, so without this call the repeat would end after
    // one step.
    SyncRepeatTimer();
    update();
}

bool PoseArea::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        ShowTooltip(*this, *help, model_.TooltipAt(ToArea(help->pos())));
        return true;
    }
    return QWidget::event(event);
}

void PoseArea::mousePressEvent(QMouseEvent* event) {
    const AreaPoint p = ToArea(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        model_.LeftButtonDown(p, MouseKeysOf(event->buttons(), event->modifiers()));
        SyncRepeatTimer();
        update();
    } else if (event->button() == Qt::RightButton) {
        model_.RightButtonDown(p);
        SyncRepeatTimer();
        // Paints at once instead of scheduling, so the model's reaction to the click is on screen
        // before the signal brings up the menu.
        repaint();
        emit contextMenuRequested(kContextMenu, event->globalPosition().toPoint());
    }
}

void PoseArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A move event at an unchanged position must not close a tooltip that has just appeared.
    if (pos != lastTooltipPos_) {
        QToolTip::hideText();
        lastTooltipPos_ = pos;
    }
    // Read before the call, so a move that takes the model back to Idle still gets its paint.
    const bool tracking = model_.state() != PoseAreaState::Idle;
    model_.MouseMove(ToArea(pos), MouseKeysOf(event->buttons(), event->modifiers()));
    if (tracking) update();
}

void PoseArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    model_.LeftButtonUp(ToArea(event->position().toPoint()),
                        MouseKeysOf(event->buttons(), event->modifiers()));
    SyncRepeatTimer();
    update();
}

void PoseArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // True hands the click on, and neither timer nor picture is touched; false is followed up like
    // a press, with the timer set and a paint.
    if (model_.LeftDoubleClick(ToArea(event->position().toPoint()),
                               MouseKeysOf(event->buttons(), event->modifiers()))) {
        emit doubleClickForMainWindow();
        return;
    }
    SyncRepeatTimer();
    update();
}

void PoseArea::wheelEvent(QWheelEvent* event) {
    // Accepted before any check, so that a wheel event dropped here does not travel on to the
    // parent widget.
    event->accept();
    // The main window ignores the wheel while a motion plays; so does the pane under it.
    if (program_.board.playState.load() == kPlayPlaying) return;
    const int notches = wheel_.Take(event->angleDelta().y());
    if (notches != 0) Wheel(notches, event->modifiers());
}

void PoseArea::Wheel(int notches, Qt::KeyboardModifiers modifiers) {
    if (model_.Wheel(notches, MouseKeysOf(Qt::NoButton, modifiers))) {
        update();
    } else if (scrollBar_->isVisible()) {
        // With no slider selected the wheel scrolls the pane.
        scrollBar_->setValue(scrollBar_->value() - notches * kScrollStep);
    }
}

}  // namespace pelvano
