// What the pose-area and motion-area tests share: the shipped humanoid project loaded with the
// editor's own skin decoder, the area shown on the offscreen platform, and synthetic mouse and
// wheel events, each followed by a synchronous paint (the hit tests use the layout of the last
// paint).
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <memory>

#include "files/ui/qt_image_decoder.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/scripted_host.h"

namespace pelvano::test {

template <typename Area>
struct AreaTestDriver {
    static inline const std::filesystem::path kShipped =
        std::filesystem::path(PELVANO_SOURCE_DIR) / "resources";

    AreaTestDriver() {
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        loaded = LoadProject(program, kShipped / "models/humanoid/humanoid.rpj", true);
    }

    // Makes the area at `width` x `height`, shows it and paints it once.
    void Show(int width, int height) {
        area = std::make_unique<Area>(program, nullptr);
        area->resize(width, height);
        area->show();
        exposed = QTest::qWaitForWindowExposed(area.get());
        Paint();
    }

    void Paint() { area->repaint(); }

    void Press(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(area.get(), Qt::LeftButton, mods, at);
        Paint();
    }
    // A move with the left button held (what a drag sends).
    void DragTo(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(area->mapToGlobal(at)),
                         Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(area.get(), &move);
        Paint();
    }
    void Release(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseRelease(area.get(), Qt::LeftButton, mods, at);
        Paint();
    }
    void Click(QPoint at, Qt::KeyboardModifiers mods = {}) {
        Press(at, mods);
        Release(at, mods);
    }
    void WheelAt(QPoint at, int notches, Qt::KeyboardModifiers mods = {}) {
        QWheelEvent wheel(QPointF(at), QPointF(area->mapToGlobal(at)), QPoint(),
                          QPoint(0, notches * 120), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.get(), &wheel);
        Paint();
    }

    ScriptedHost host;
    Program program{host, kShipped};
    bool loaded = false;
    bool exposed = false;
    std::unique_ptr<Area> area;
};

}  // namespace pelvano::test
