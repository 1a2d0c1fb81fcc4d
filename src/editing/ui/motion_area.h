// The motion area: the right pane of the main window, one row per pose drawn from the skins
// into a back buffer. The rules (layout, hit tests, spins, knob, band, wheel, scrolling) are
// MotionAreaModel's; this widget draws, forwards its mouse events and runs the repeat timer.
#pragma once

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include "editing/motion_area_model.h"
#include "editing/ui/area_support.h"

class QScrollBar;

namespace pelvano {

class Program;

class MotionArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContextMenu = 112;

    MotionArea(Program& program, QWidget* parent);
    ~MotionArea() override;

    Program& program() const { return program_; }

    // A repaint; `layout` asks for a full relayout first (the host's redraw request).
    void Redraw(bool layout);
    // Wheel notches forwarded by the main window, with the key state of the wheel message.
    void Wheel(int notches, Qt::KeyboardModifiers modifiers,
               Qt::MouseButtons buttons = Qt::NoButton);
    // One tick of the spin repeat timer; the timer calls it, and tests drive it directly.
    void RepeatTimerFired();
    bool repeatTimerActive() const { return repeatTimer_.isActive(); }
    int repeatTimerInterval() const { return repeatTimer_.interval(); }

    MotionAreaModel& model() { return model_; }
    // The drawing area inside the border, left of the scroll bar (widget coordinates).
    QRect clientRect() const;
    QScrollBar* scrollBar() const { return scrollBar_; }
    // What the last paint drew; the client area is its top-left part.
    const QImage& backBuffer() const { return backBuffer_; }

signals:
    // A right click: the main window shows menu 112 at `globalPos`.
    void contextMenuRequested(int menuId, QPoint globalPos);
    // A double click on empty space, which belongs to the main window (it toggles the split).
    void doubleClickForMainWindow();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Brings the back buffer up to date: the band erased, the rows drawn, the band drawn.
    void RenderBackBuffer();
    bool MakeBackBuffer(QSize size);
    void SyncScrollBar();
    // Ends a spin hold, a knob drag or a band as a release of the button would.
    void EndHold();
    // Schedules a paint of the rows (not of the scroll bar beside them).
    void UpdateClient();
    QPoint ToClient(QPointF widgetPos) const;

    Program& program_;
    MotionAreaModel model_;
    QImage backBuffer_;
    QScrollBar* scrollBar_ = nullptr;
    QTimer repeatTimer_;
    WheelNotches wheel_;
    bool syncingScrollBar_ = false;
};

}  // namespace pelvano
