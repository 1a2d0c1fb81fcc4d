/*
 * Divides its area between a toolbar and two panes by a split ratio, and turns mouse input into
 * changes of that ratio or into wheel events for a pane. The layout uses current_, while
 * program_.sliders.window holds the values the animation aims at. A drag brings both to the same
 * ratio at once; a toggle leaves current_ behind, and Tick moves it step by step, rearming the
 * one-shot timer until it arrives. Geometry is set in Relayout alone, so whatever changes the
 * ratio, a pane or the toolbar calls it afterwards.
 */
#include "shell/ui/pane_frame.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "editing/edit_state.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace pelvano {

namespace {

// The first layout waits for the window to settle; animation steps follow each other quickly.
constexpr int kFirstLayoutMs = 30;
constexpr int kAnimationStepMs = 3;
// The frame's own background shows only as the split bar.
const QColor kBarColour(0xc0, 0xc0, 0xc0);

}  // namespace

// Starts at the stored ratio, so the first layout needs no animation from a default.
PaneFrame::PaneFrame(Program& program, QWidget* parent)
    : QWidget(parent), program_(program), current_(program.sliders.window.splitRatio) {
    setObjectName(QStringLiteral("paneFrame"));
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hovering over the bar.
    setMouseTracking(true);
    connect(&timer_, &QTimer::timeout, this, &PaneFrame::Tick);
    timer_.setSingleShot(true);
    timer_.start(kFirstLayoutMs);
}

// Either pane may be null. The old filters come off before the new ones go on, so passing the same
// pane again leaves it with its filter.
void PaneFrame::SetPanes(QWidget* poseArea, QWidget* motionArea) {
    for (QWidget* old : {poseArea_.data(), motionArea_.data()}) {
        if (old) old->removeEventFilter(this);
    }
    poseArea_ = poseArea;
    motionArea_ = motionArea;
    for (QWidget* pane : {poseArea, motionArea}) {
        if (pane) pane->installEventFilter(this);
    }
    Relayout();
}

void PaneFrame::SetToolBar(QWidget* toolBar) {
    toolBar_ = toolBar;
    Relayout();
}

// The fraction is cut off: a width of 801 at ratio 0.5 gives 400.
int PaneFrame::splitPosition() const { return static_cast<int>(width() * current_); }

void PaneFrame::Relayout() {
    const bool showToolbar = (GetStateFlags(program_) & kStateShowToolbar) != 0;
    // Stays 0 for a missing or hidden toolbar, which gives its strip to the panes.
    int toolbarHeight = 0;
    if (toolBar_) {
        toolBar_->setVisible(showToolbar);
        if (showToolbar) {
            toolbarHeight = toolBar_->minimumHeight();
            toolBar_->setGeometry(0, 0, width(), toolbarHeight);
        }
    }
    const PaneLayout layout = LayoutPanes(width(), height(), toolbarHeight, current_);
    auto place = [](QWidget* pane, const PaneRect& r) {
        if (pane) pane->setGeometry(r.x, r.y, r.width, r.height);
    };
    place(poseArea_, layout.poseArea);
    place(motionArea_, layout.motionArea);
}

void PaneFrame::resizeEvent(QResizeEvent* event) {
    constexpr Qt::WindowStates kNotNormal =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    // Minimised, maximised and full-screen sizes are not stored, so the stored size remains that
    // of the normal window.
    if ((window()->windowState() & kNotNormal) == 0) {
        program_.sliders.window.clientWidth = width();
        program_.sliders.window.clientHeight = height();
    }
    Relayout();
    QWidget::resizeEvent(event);
}

void PaneFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBarColour);
}

void PaneFrame::mouseMoveEvent(QMouseEvent* event) {
    const int x = qRound(event->position().x());
    if (!dragging_) {
        setCursor(OnSplitBar(x, splitPosition()) ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    WindowValues& window = program_.sliders.window;
    // DragSplit has the last word on the ratio, so current_ is read back from the window values
    // instead of taking the pointer's ratio.
    DragSplit(window, SplitRatioAt(x, width()));
    current_ = window.splitRatio;
    Relayout();
}

void PaneFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (!OnSplitBar(qRound(event->position().x()), splitPosition())) return;
    dragging_ = true;
    setCursor(Qt::SplitHCursor);
}

void PaneFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void PaneFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ToggleSplit();
}

void PaneFrame::ToggleSplit() {
    if (ToggleMotionArea(program_)) timer_.start(kAnimationStepMs);
}

void PaneFrame::Tick() {
    const bool done = StepSplitAnimation(current_, SplitAnimationTarget(program_.sliders.window));
    Relayout();
    if (!done) timer_.start(kAnimationStepMs);
}

void PaneFrame::wheelEvent(QWheelEvent* event) {
    ForwardWheel(*event, event->position());
    event->accept();
}

// Returning true keeps the pane from seeing the original event. The forwarded copy passes through
// this filter too, and without the forwarding_ test it would be sent on again without end.
bool PaneFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || forwarding_) return false;
    auto* pane = qobject_cast<QWidget*>(watched);
    if (pane != poseArea_ && pane != motionArea_) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    ForwardWheel(*wheel, pane->mapTo(this, wheel->position()));
    return true;
}

void PaneFrame::ForwardWheel(const QWheelEvent& event, QPointF pos) {
    if (MotionPlaying(program_)) return;
    // Only x decides: with the split at 600, x 599 goes to the pose area and 600 to the motion
    // area.
    QWidget* target = pos.x() < splitPosition() ? poseArea_.data() : motionArea_.data();
    if (!target) return;
    // A wheel event's position cannot be changed, so a new event is built with the position in the
    // target's coordinates; the global position stays as it was.
    QWheelEvent forwarded(target->mapFrom(this, pos), event.globalPosition(), event.pixelDelta(),
                          event.angleDelta(), event.buttons(), event.modifiers(), event.phase(),
                          event.inverted(), event.source());
    forwarding_ = true;
    QCoreApplication::sendEvent(target, &forwarded);
    forwarding_ = false;
}

}  // namespace pelvano
