// The robot view: the robot drawn in 3D from its description and the joint values, offline
// from the current pose, online from the board's live axis values as its own interpolation
// moves them, with the target pose as a ghost while the two differ. Drawn with QPainter as
// shaded, depth-sorted faces, so it works on every platform and offscreen. The mouse rotates,
// the wheel zooms, a double click resets.
#pragma once

#include <QDockWidget>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "editing/robot_model.h"
#include "editing/robot_view_state.h"

class QMainWindow;

namespace pelvano {

class Program;

class RobotView : public QWidget {
    Q_OBJECT
public:
    enum class Side { Front, Side, Top, Default };

    RobotView(Program& program, QWidget* parent);

    // Reads the project's joint map and robot description again.
    void Reload();
    void SetSide(Side side);
    // What is drawn: the values of the board while online, else of the current pose.
    const std::array<int16_t, AXIS_COUNT>& shownValues() const { return shown_; }
    bool ghostShown() const { return ghost_; }
    const std::optional<RobotDescription>& robot() const { return robot_; }
    const std::string& problem() const { return problem_; }
    // The places of the links as drawn last (robot frame).
    const std::vector<Frame>& linkFrames() const { return frames_; }
    // Takes the values in now (the timer does this every 50 ms while shown).
    void Refresh();

    QSize sizeHint() const override { return {320, 360}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void DrawRobot(QPainter& painter, const std::vector<Frame>& frames, double alpha);

    Program& program_;
    std::optional<RobotDescription> robot_;
    JointMap map_;
    std::string problem_;
    double reach_ = 0.3;  // the robot's size, for fitting it into the view
    Vec3 centre_;         // the middle of the robot at rest
    double yaw_ = 0, pitch_ = 0, zoom_ = 1;
    QPoint dragFrom_;
    std::array<int16_t, AXIS_COUNT> shown_{};
    std::array<int16_t, AXIS_COUNT> target_{};
    bool ghost_ = false;
    std::vector<Frame> frames_;
    QTimer timer_;
};

// The dockable window around the view, with the front/side/top and reset buttons.
class RobotViewDock : public QDockWidget {
    Q_OBJECT
public:
    RobotViewDock(Program& program, QMainWindow* window);
    // Keeps whether it was open and its size for the next run, when they changed.
    ~RobotViewDock() override;
    RobotView* view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lets the user pick a joint map of their own for this project.
    void ChooseDescription();

    Program& program_;
    RobotView* view_;
    RobotViewState read_;
    RobotViewState state_;
    bool placed_ = false;
};

}  // namespace pelvano
