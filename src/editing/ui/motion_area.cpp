/*
 * Shows the motion as rows and passes mouse, wheel and scroll-bar input to model_, which decides
 * what it means. The input handlers change the model and schedule an update; the rows are drawn
 * later, when paintEvent has RenderBackBuffer bring the back buffer up to date and copies it
 * inside the border. The buffer persists between paints, so only the rows in the model's paint
 * plan are redrawn, and a rubber band drawn into it by XOR must be taken out at the next render. A
 * single-shot timer steps a held spin until a release or EndHold stops it.
 */
#include "editing/ui/motion_area.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <array>

#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/motion.h"
#include "editing/skin_store.h"
#include "editing/ui/area_accessibility.h"
#include "editing/ui/area_support.h"
#include "shell/program.h"

namespace pelvano {

namespace {

constexpr QSize kFirstBackBuffer(1024, 768);
constexpr int kBorder = 1;
const QColor kDarkGrey(64, 64, 64);
const QColor kBorderColour(96, 96, 96);

// The motion-area skins for one paint, valid while the skins are held.
struct SkinImages {
    // Indexed by skin kind, so it has room for all twelve, but only the motion kinds 6-11 are
    // filled; the rest stay null.
    std::array<QImage, kSkinCount> image;

    explicit SkinImages(const SkinDCs& skins) {
        for (int kind = kSkinMotionBackground; kind <= kSkinMotionSignal; ++kind) {
            image[static_cast<size_t>(kind)] = SkinQImage(skins[kind]);
        }
    }
    const QImage& operator[](int kind) const { return image[static_cast<size_t>(kind)]; }
};

void Blit(QPainter& p, int x, int y, const QImage& image, const QRect& source) {
    // A skin that is not loaded leaves its part of the row out.
    if (!image.isNull()) p.drawImage(QPoint(x, y), image, source);
}

void Blit(QPainter& p, int x, int y, const QImage& image) {
    if (!image.isNull()) p.drawImage(QPoint(x, y), image);
}

// The band between its two corners, both inside it.
QRect BandQRect(const BandRect& band) {
    // A drag can go in any direction, so the corners are sorted first: (30, 10) and (12, 25) give
    // left 12, top 10, width 19 and height 16.
    return QRect(QPoint(std::min(band.x0, band.x1), std::min(band.y0, band.y1)),
                 QPoint(std::max(band.x0, band.x1), std::max(band.y0, band.y1)));
}

// The digits skin is a strip of glyphs of equal width. With a width of 8, glyph 5 is taken from x
// 40, and the third place is drawn at x + 16.
void DrawCounter(QPainter& p, int x, int y, const QImage& digits, int digitWidth,
                 CounterGlyphs glyphs) {
    for (int k = 0; k < 3; ++k) {
        Blit(p, x + k * digitWidth, y, digits,
             QRect(glyphs.glyph[k] * digitWidth, 0, digitWidth, digits.height()));
    }
}

// One row, in the order the parts overlap: lamp, bar, counters and spins, knob, highlight.
void DrawRow(QPainter& p, const SkinImages& skins, const MotionSkinSizes& s, const PoseNode& node,
             int number, bool current, int y) {
    // The horizontal positions come from the node's cached layout; only y depends on scrolling.
    const RowLayoutCache& c = node.layout;
    const int half = s.signalHalf();
    const QImage& digits = skins[kSkinMotionDigits];
    const QImage& spin = skins[kSkinMotionSpin];
    const int d = s.digitWidth();
    // The lamp skin holds two pictures side by side: the current row takes the one starting at
    // `half`, other rows the one at 0.
    Blit(p, c.signalX, y, skins[kSkinMotionSignal],
         QRect(current ? half : 0, 0, half, s.signalHeight));
    Blit(p, c.barX, y, skins[kSkinMotionSlider]);
    DrawCounter(p, c.numberX, y, digits, d, CounterGlyphsFor(number, false));
    DrawCounter(p, c.timeX, y, digits, d, CounterGlyphsFor(node.pose().time, false));
    Blit(p, c.timeSpinX, y, spin);
    DrawCounter(p, c.nextX, y, digits, d, CounterGlyphsFor(node.pose().nextPose, true));
    Blit(p, c.nextSpinX, y, spin);
    DrawCounter(p, c.breakX, y, digits, d, CounterGlyphsFor(node.pose().breakPose, true));
    Blit(p, c.breakSpinX, y, spin);
    Blit(p, c.knobX, y, skins[kSkinMotionKnob]);
    // The bar has just been drawn again, so the inversion meets fresh pixels instead of cancelling
    // the highlight of the previous paint.
    if (node.isSelected()) XorFill(p, QRect(c.barX, y, s.sliderWidth, s.sliderHeight));
}

}  // namespace

MotionArea::MotionArea(Program& program, QWidget* parent)
    : QWidget(parent), program_(program), model_(program) {
    setObjectName(QStringLiteral("motwin"));
    setWindowTitle(QStringLiteral("motwindow"));
    // Qt then does not clear the widget before a paint, so the client picture, the border and the
    // scroll bar have to cover it between them.
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallAreaAccessibility();
    setCursor(Qt::ArrowCursor);

    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setObjectName(QStringLiteral("motionAreaScrollBar"));
    scrollBar_->setSingleStep(MotionAreaModel::kLineStep);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        // SyncScrollBar also sets the value, which emits this signal; without the test a paint
        // could scroll the model and schedule another paint.
        if (syncingScrollBar_) return;
        model_.Scroll(ScrollAction::Track, value);
        UpdateClient();
    });

    // Single-shot because the delay changes between steps; each firing starts the next one.
    repeatTimer_.setSingleShot(true);
    connect(&repeatTimer_, &QTimer::timeout, this, &MotionArea::RepeatTimerFired);

    MakeBackBuffer(kFirstBackBuffer);
    RequestMotionAreaLayout(program_);
}

MotionArea::~MotionArea() = default;

// Replaces the buffer and loses what was drawn, so the caller has to request a layout. On failure
// the buffer stays null and RenderBackBuffer draws nothing.
bool MotionArea::MakeBackBuffer(QSize size) {
    backBuffer_ = QImage(size, QImage::Format_RGB32);
    if (!backBuffer_.isNull()) {
        backBuffer_.fill(kDarkGrey);
        return true;
    }
    ReportNoBackBuffer(program_);
    return false;
}

// In widget coordinates, with the border and the scroll bar taken off: a widget of 300 × 200 with
// a bar 16 wide gives 282 × 198. Too small a widget gives 0, not a negative size.
QRect MotionArea::clientRect() const {
    const int barWidth = scrollBar_->sizeHint().width();
    return QRect(kBorder, kBorder, std::max(0, width() - 2 * kBorder - barWidth),
                 std::max(0, height() - 2 * kBorder));
}

// Widget position (1, 1) becomes (0, 0). The result is not clamped, so a drag outside the area
// gives negative or large values.
QPoint MotionArea::ToClient(QPointF widgetPos) const {
    return widgetPos.toPoint() - clientRect().topLeft();
}

void MotionArea::Redraw(bool layout) {
    if (layout) RequestMotionAreaLayout(program_);
    UpdateClient();
}

void MotionArea::Wheel(int notches, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    // Turns short of a full notch arrive as 0 and cause no repaint.
    if (notches == 0) return;
    model_.Wheel(notches, MouseKeysOf(buttons, modifiers));
    UpdateClient();
}

void MotionArea::RepeatTimerFired() {
    // Performs one step and returns the delay before the next; 0 or less ends the repetition. The
    // press handler calls this directly, so the first step does not wait for the timer.
    const int interval = model_.RepeatStep();
    if (interval > 0) {
        repeatTimer_.start(interval);
    } else {
        repeatTimer_.stop();
    }
    UpdateClient();
}

// Touches the scroll bar only when something changed, so a paint does not repaint it.
void MotionArea::SyncScrollBar() {
    syncingScrollBar_ = true;
    const int limit = model_.scrollLimit();
    if (scrollBar_->maximum() != limit || scrollBar_->minimum() != 0) {
        // The range goes before the value, because the scroll bar clamps to its range: growing
        // from 100 to 200 with position 150, the other order would stop at 100. A shrinking range
        // can change the value by itself, which the flag also covers.
        scrollBar_->setRange(0, limit);
    }
    const int page = std::max(1, model_.page());
    if (scrollBar_->pageStep() != page) scrollBar_->setPageStep(page);
    scrollBar_->setValue(model_.scrollPos());
    // Stays on screen when nothing can scroll, greyed.
    if (scrollBar_->isEnabled() != (limit > 0)) scrollBar_->setEnabled(limit > 0);
    syncingScrollBar_ = false;
}

void MotionArea::UpdateClient() { update(clientRect()); }

void MotionArea::RenderBackBuffer() {
    if (backBuffer_.isNull()) return;
    // While the skins are being replaced nothing new is drawn; the layout request stays
    // pending, so the first paint afterwards draws everything.
    std::optional<SkinDCs> held = program_.skins.AcquireSkinDCs();
    // `held` must live to the end of the function, since the images below point into the store's
    // pixels.
    if (!held) return;
    const SkinImages skins(*held);
    model_.SetSkinSizes(MotionSkinSizes::From(*held));
    const MotionSkinSizes& s = model_.skinSizes();

    QPainter p(&backBuffer_);
    // Drawing the old band again removes it, but only while the pixels beneath are as it left
    // them. It therefore goes before any row is redrawn; afterwards it would leave inverted lines
    // behind.
    if (std::optional<BandRect>& old = model_.drawnBand()) {
        XorOutline(p, BandQRect(*old));
        old.reset();
    }
    const MotionPaintPlan plan = model_.BeginPaint();
    // Follows BeginPaint, so the bar shows the limit and position this paint is drawn with.
    SyncScrollBar();

    const int cw = model_.clientWidth(), ch = model_.clientHeight();
    if (plan.full) {
        // The grey remains visible where the background is switched off or has no bitmap.
        p.fillRect(QRect(0, 0, cw, ch), kDarkGrey);
        const QImage& background = skins[kSkinMotionBackground];
        if ((GetStateFlags(program_) & kStateMotionBackground) && !background.isNull()) {
            const QRect view(0, 0, cw, ch);
            // Tiles downwards: a background 100 high in a client of 250 is drawn at 0, 100 and
            // 200. Each tile only extends its right edge, since the next one continues below.
            for (int y = 0; y <= ch; y += background.height()) {
                DrawPictureWithEdges(p, view, background, QPoint(0, y), false);
            }
        }
    }
    const Motion& motion = program_.editing.motion;
    for (int row : plan.rows) {
        DrawRow(p, skins, s, *motion.node(row), row, row == motion.currentIndex,
                model_.RowClientTop(row));
    }
    // Drawn last, over the finished rows, and recorded so that the next render can remove exactly
    // this rectangle.
    if (std::optional<BandRect> band = model_.band()) {
        XorOutline(p, BandQRect(*band));
        model_.drawnBand() = band;
    }
}

bool MotionArea::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint at = ToClient(help->pos());
        ShowTooltip(*this, *help, model_.TooltipText(at.x(), at.y()));
        return true;
    }
    // A release that never comes (a message box took the mouse, the area was disabled for
    // playback or hidden) must not leave a spin stepping on its own.
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate || type == QEvent::Hide ||
        (type == QEvent::EnabledChange && !isEnabled())) {
        EndHold();
    }
    return QWidget::event(event);
}

// Treats the lost mouse as a release, which ends a knob drag or a band as well as a spin. When
// idle the model is not told, so hiding the area with no button held changes nothing.
void MotionArea::EndHold() {
    repeatTimer_.stop();
    if (model_.state() == MotionAreaState::Idle) return;
    model_.LeftButtonUp();
    UpdateClient();
}

void MotionArea::paintEvent(QPaintEvent* /*event*/) {
    // If the skins are being replaced, the buffer is left as it was and the previous picture is
    // shown.
    RenderBackBuffer();
    QPainter p(this);
    const QRect client = clientRect();
    p.drawImage(client.topLeft(), backBuffer_, QRect(QPoint(0, 0), client.size()));
    p.setPen(kBorderColour);
    // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size, so
    // it is shrunk by one to stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MotionArea::resizeEvent(QResizeEvent* /*event*/) {
    const int barWidth = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - kBorder - barWidth, kBorder, barWidth,
                            std::max(0, height() - 2 * kBorder));
    const QRect client = clientRect();
    model_.SetClientSize(client.width(), client.height());
    // An image cannot have a zero side: it would come back null and be reported as a failed back
    // buffer, ending the program. An empty client therefore keeps the old buffer.
    if (client.width() > 0 && client.height() > 0) {
        // The old buffer's band is gone with it.
        model_.drawnBand().reset();
        // The new buffer is plain grey, so everything has to be laid out and drawn again.
        if (MakeBackBuffer(client.size())) RequestMotionAreaLayout(program_);
        UpdateClient();
    }
}

void MotionArea::mousePressEvent(QMouseEvent* event) {
    const QPoint at = ToClient(event->position());
    if (event->button() == Qt::LeftButton) {
        // Stops any repetition still running before the model learns of the new press.
        repeatTimer_.stop();
        const bool spin = model_.LeftButtonDown(at.x(), at.y(),
                                                MouseKeysOf(event->buttons(), event->modifiers()));
        // A spin steps once at the press, again after 500 ms, then every 50 ms.
        if (spin) RepeatTimerFired();
        UpdateClient();
    } else if (event->button() == Qt::RightButton) {
        // The menu takes the mouse; a spin held meanwhile would go on stepping.
        EndHold();
        emit contextMenuRequested(kContextMenu, event->globalPosition().toPoint());
    }
}

void MotionArea::mouseMoveEvent(QMouseEvent* event) {
    const MotionAreaState state = model_.state();
    // Other states do not follow the pointer; returning here also saves a repaint for each move.
    if (state != MotionAreaState::KnobDrag && state != MotionAreaState::BandSelect) return;
    const QPoint at = ToClient(event->position());
    model_.MouseMove(at.x(), at.y(), MouseKeysOf(event->buttons(), event->modifiers()));
    UpdateClient();
}

void MotionArea::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go of another button leaves a drag or a held spin running.
    if (event->button() != Qt::LeftButton) return;
    model_.LeftButtonUp();
    repeatTimer_.stop();
    UpdateClient();
}

// The second press of a double click is no new press: the row under it is not clicked again.
void MotionArea::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class is not called, as it would forward the event to mousePressEvent.
    if (event->button() != Qt::LeftButton) return;
    if (model_.LeftDoubleClick()) emit doubleClickForMainWindow();
}

void MotionArea::wheelEvent(QWheelEvent* event) {
    // Two turns of 60 make one notch: the first gives 0 and is remembered, the second completes
    // the 120.
    Wheel(wheel_.Take(event->angleDelta().y()), event->modifiers(), event->buttons());
    event->accept();
}

}  // namespace pelvano
