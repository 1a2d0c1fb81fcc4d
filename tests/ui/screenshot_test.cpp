// Renders the editor on the shipped humanoid project to PNG files for review: the main window
// at its default 880 x 640, the two areas, the File and Pose menus, and the window online
// with the virtual board. The files go to <build>/screenshots.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <filesystem>
#include <memory>

#include "base/resource_choice.h"
#include "board/online_session.h"
#include "editing/motion.h"
#include "editing/motion_edit.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_bar.h"
#include "shell/ui/pane_frame.h"
#include "shell/ui/tool_bar.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";

class Screenshots : public QObject {
    Q_OBJECT

private:
    QString Out(const QString& name) const {
        const QString dir = QStringLiteral(PELVANO_PROGRAM_DIR "/../screenshots");
        QDir().mkpath(dir);
        return QDir(dir).absoluteFilePath(name);
    }

    void Save(QWidget* widget, const QString& name) {
        QVERIFY(widget);
        const QString file = Out(name);
        QVERIFY2(widget->grab().save(file), qPrintable(file));
        qInfo("wrote %s", qPrintable(file));
    }

    // A menu of the menu bar, opened the way a click opens it.
    // The tooltip of a toolbar button as it shows when the pointer rests on it.
    void SaveTooltip(MainWindow& window, int commandId, const QString& name) {
        QToolButton* button = window.toolBar()->button(commandId);
        QVERIFY(button);
        QToolTip::showText(button->mapToGlobal(QPoint(4, 20)), button->toolTip(), button);
        QWidget* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
        }
        QVERIFY(tip);
        Save(tip, name);
        QToolTip::hideText();
    }

    void SaveMenu(MainWindow& window, int popup, const QString& name) {
        QMenu* menu = window.menus()->actions().at(popup)->menu();
        QVERIFY(menu);
        menu->popup(window.mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        Save(menu, name);
        menu->hide();
    }

private slots:
    void mainWindow() {
        test::ScriptedQtHost host;
        Program program(host, kShipped);
        host.SetProgram(&program);
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        QVERIFY(LoadProject(program, kShipped / "models/humanoid/humanoid.rpj", true));
        // A short motion, so the motion area shows rows with links and times.
        for (int i = 0; i < 5; ++i) SplitPose(program);
        std::unique_ptr<MainWindow> window = StartEditorWindow(program, host);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(!window->paneFrame()->animating());
        Save(window.get(), QStringLiteral("main_window.png"));
        Save(window->poseArea(), QStringLiteral("pose_area.png"));
        Save(window->motionArea(), QStringLiteral("motion_area.png"));
        Save(window->toolBar(), QStringLiteral("toolbar.png"));
        SaveMenu(*window, 0, QStringLiteral("menu_file.png"));
        SaveMenu(*window, 3, QStringLiteral("menu_pose.png"));
        SaveTooltip(*window, kCmdSplitPose, QStringLiteral("tooltip_split.png"));

        // Online with the embedded virtual board: the live knobs follow the board. A fresh
        // board has another robot name; No to message 241 keeps the connection.
        host.script.Answer(MsgAnswer::No);
        window->RunCommand(kCmdOnline);
        if (program.board.connection.Online()) {
            window->RunCommand(kCmdServo);
            SelectPose(program, 2, SelectHow::Number, SendMode::DragTime);
            QTest::qWait(600);
            Save(window.get(), QStringLiteral("main_window_online.png"));
            window->RunCommand(kCmdOnline);
        } else {
            qWarning("the virtual board did not answer; no online screenshot");
        }
        host.script.defaultAnswer = MsgAnswer::No;
        window->close();
    }

    // The English library switches every menu, button and tooltip.
    void mainWindowInEnglish() {
        test::ScriptedQtHost host;
        Program program(host, kShipped);
        host.SetProgram(&program);
        std::unique_ptr<ResourceModule> english =
            LoadLanguageLibrary(PELVANO_PROGRAM_DIR, u"libpelvano_strings_en.so");
        QVERIFY(english);
        program.SetResources(std::move(english));
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        QVERIFY(LoadProject(program, kShipped / "models/humanoid/humanoid.rpj", true));
        std::unique_ptr<MainWindow> window = StartEditorWindow(program, host);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(!window->paneFrame()->animating());
        Save(window.get(), QStringLiteral("main_window_en.png"));
        SaveMenu(*window, 2, QStringLiteral("menu_motion_en.png"));
        SaveTooltip(*window, kCmdSplitPose, QStringLiteral("tooltip_split_en.png"));
        window->close();
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::Screenshots)
#include "screenshot_test.moc"
