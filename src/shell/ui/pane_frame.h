// The client area of the main window: the toolbar on top, the pose area on the left and the
// motion area on the right with a two-pixel split bar between them. The bar is dragged
// (ratio 0.05-0.95) or double-clicked (the motion area is minimised or restored, moving in
// steps that halve the remaining distance). Wheel turns over the client area go to the area
// the pointer's x falls in, and to neither while a motion plays.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "shell/main_window_rules.h"

namespace pelvano {

class Program;

class PaneFrame : public QWidget {
    Q_OBJECT
public:
    PaneFrame(Program& program, QWidget* parent);

    void SetPanes(QWidget* poseArea, QWidget* motionArea);
    void SetToolBar(QWidget* toolBar);
    QWidget* toolBar() const { return toolBar_; }

    // The ratio the panes are laid out with; it follows the target while the split animates.
    double currentRatio() const { return current_; }
    bool animating() const { return timer_.isActive(); }
    int splitPosition() const;
    // Lays the toolbar and the panes out again (the toolbar shows with StateFlags 0x4000).
    void Relayout();
    // The split toggle a double click asks for (on the bar, or passed on by an area).
    void ToggleSplit();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();
    // Sends a wheel turn at client position `pos` on to the area under it.
    void ForwardWheel(const QWheelEvent& event, QPointF pos);

    Program& program_;
    QPointer<QWidget> poseArea_;
    QPointer<QWidget> motionArea_;
    QPointer<QWidget> toolBar_;
    QTimer timer_;
    double current_ = 0.6;
    bool dragging_ = false;
    bool forwarding_ = false;
};

}  // namespace pelvano
