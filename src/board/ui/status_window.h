// The status window "status window": what the board reports while online, 472 x 200 on a
// white ground, redrawn every 33 ms from a copy of the live status taken at that tick. It
// lives on the GUI thread (Qt widgets must), driven by its own timer; it only draws the
// picture the status model gives and goes by itself when the connection ends.
#pragma once

#include <QTimer>
#include <QWidget>

#include "board/status_model.h"

namespace pelvano {

class Program;

class StatusWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the window over `mainWindow` at the remembered position held inside the work
    // area, and gives the main window the focus back. GUI thread; the caller holds the
    // running flag (OpenStatusWindow), which the window clears when it goes.
    static StatusWindow* Open(Program& program, QWidget* mainWindow);

    StatusWindow(Program& program, QWidget* mainWindow);
    ~StatusWindow() override;

    // One timer tick: the status copied, the window repainted, closed when no longer online.
    void Tick();
    const StatusPicture& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    ScreenRect WorkArea() const;

    Program& program_;
    QTimer timer_;
    StatusPicture picture_;
};

}  // namespace pelvano
