// The status window on the offscreen platform: opened through the host from a board thread,
// placed inside the work area, redrawn from the live status at each tick (text and voltage
// bar as the status model gives them) and gone, with its running flag, once offline.
#include "board/ui/status_window.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <thread>

#include "board/status_model.h"
#include "scripted_qt_host.h"
#include "shell/program.h"
#include "support/connection_steps.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

StatusWindow* OpenWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<StatusWindow*>(w); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

class StatusWindowTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheBoardAndGoesWhenOffline() {
        test::ScriptedQtHost host;
        Program program(host, fs::path(PELVANO_SOURCE_DIR) / "resources");
        host.SetProgram(&program);
        program.project.robotName = u"Alpha";
        program.rom.batteryAlarm = 6000;
        program.rom.batteryShutdown = 5500;
        program.display.statusWindowX = -300;  // off the left edge
        program.display.statusWindowY = 40;
        BoardStatus status;
        status.voltage = 8192;
        status.controllerType = 1;
        program.board.status.Set(status);
        QVERIFY(test::StepOnline(program.board.connection));

        // The connection thread asks for the window; it is made on the GUI thread.
        bool opened = false;
        std::thread connection([&] { opened = OpenStatusWindow(program); });
        QTRY_VERIFY(OpenWindow());
        connection.join();
        QVERIFY(opened);
        QVERIFY(program.online.statusWindow.running.load());
        QPointer<StatusWindow> window = OpenWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("status window"));
        QCOMPARE(window->size(), QSize(kStatusWindowWidth, kStatusWindowHeight));
        const QRect work = window->screen()->availableGeometry();
        QCOMPARE(window->frameGeometry().left(), work.left());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // A tick takes the live values; the paint shows the model's picture.
        status.voltage = 5800;
        program.board.status.Set(status);
        program.board.lastErrorCode = 8;
        window->Tick();
        const StatusPicture& picture = window->picture();
        QCOMPARE(QString::fromStdU16String(picture.lines.at(0).text),
                 QStringLiteral("model name = 'Alpha'  err_code=0x08 adr=0x00000000"));
        QVERIFY(picture.bar);
        QCOMPARE(picture.bar->length, 5800 * 400 / 16384);
        QVERIFY(picture.bar->fill == kStatusYellow);
        const QImage image = window->grab().toImage();
        QCOMPARE(image.pixelColor(VoltageBar::kLeft + 10, 52), QColor(255, 255, 0));
        QCOMPARE(image.pixelColor(picture.bar->shutdownX, 52), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(VoltageBar::kLeft + picture.bar->length + 40, 52),
                 QColor(Qt::white));
        if (qEnvironmentVariableIsSet("PELVANO_RENDER_DIR")) {
            QVERIFY(image.save(qEnvironmentVariable("PELVANO_RENDER_DIR") + "/status_window.png"));
        }

        // Offline: the next tick ends the window and a later connection may open it again.
        QVERIFY(test::StepOffline(program.board.connection));
        window->Tick();
        QTRY_VERIFY(!window);
        QVERIFY(!program.online.statusWindow.running.load());
        QCOMPARE(program.display.statusWindowX, work.left());
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::StatusWindowTest)
#include "status_window_test.moc"
