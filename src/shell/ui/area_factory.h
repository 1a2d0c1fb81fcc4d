// Makes the two editing areas of the main window and hooks them to it: their popup-menu
// requests, the double clicks they pass on to the split, and the host's repaint requests.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

namespace pelvano {

class Program;

struct EditingArea {
    QWidget* widget = nullptr;
    std::function<void(bool)> redraw;  // the host's repaint request; `layout` relays out
};

struct AreaHooks {
    std::function<void(int menuId, QPoint globalPos)> contextMenu;
    std::function<void()> doubleClick;
};

EditingArea CreatePoseArea(Program& program, QWidget* parent, const AreaHooks& hooks);
EditingArea CreateMotionArea(Program& program, QWidget* parent, const AreaHooks& hooks);

}  // namespace pelvano
