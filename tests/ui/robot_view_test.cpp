// The robot view on the shipped humanoid: its description read, forward kinematics against
// hand-computed places (mirrored sliders turning the left side the same way as the right), a
// broken description shown as such, the view following a motion the virtual board plays, and
// screenshots of the reference poses.
#include "editing/ui/robot_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "base/project_file.h"
#include "board/playback.h"
#include "editing/motion.h"
#include "editing/ui/urdf_reader.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/temp_dir.h"

namespace pelvano {

namespace {

namespace fs = std::filesystem;

int LinkOf(const RobotDescription& robot, const char* name) {
    for (size_t i = 0; i < robot.links.size(); ++i) {
        if (robot.links[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool Near(Vec3 a, Vec3 b) {
    return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 && std::abs(a.z - b.z) < 1e-6;
}

QByteArray Describe(Vec3 v) {
    return QByteArray::number(v.x) + " " + QByteArray::number(v.y) + " " + QByteArray::number(v.z);
}

// A copy of the shipped humanoid, loaded; the editor may write into it.
struct Humanoid {
    Humanoid() {
        fs::copy(fs::path(PELVANO_SOURCE_DIR) / "resources", dir / "resources",
                 fs::copy_options::recursive);
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        loaded = LoadProject(program, dir / "resources/models/humanoid/humanoid.rpj", true);
    }
    void Set(int axis, int value) {
        Pose pose = GetCurrentPose(program);
        pose.values[axis] = static_cast<int16_t>(value);
        ApplyPoseEdit(program, pose, 18, false);
    }
    test::TempDir dir;
    test::ScriptedQtHost host;
    Program program{host, dir / "resources"};
    bool loaded = false;
};

}  // namespace

class RobotViewTest : public QObject {
    Q_OBJECT

private slots:
    void forwardKinematicsMatchesHandComputedPlaces() {
        Humanoid h;
        QVERIFY(h.loaded);
        RobotView view(h.program, nullptr);
        QVERIFY2(view.robot().has_value(), view.problem().c_str());
        const RobotDescription& robot = *view.robot();
        const int right = LinkOf(robot, "r_forearm");
        const int left = LinkOf(robot, "l_forearm");
        const int foot = LinkOf(robot, "r_foot");
        QVERIFY(right >= 0 && left >= 0 && foot >= 0);

        for (int a = 0; a < 20; ++a) h.Set(a, 0);
        // At rest: torso 0.015 up, shoulders 0.1 above it and 0.075 aside, forearms 0.065
        // below them; the foot below hip (0.02), thigh block (0.01), thigh and shin (0.075).
        view.Refresh();
        QVERIFY(Near(view.linkFrames()[right].t, {0, -0.075, 0.05}));
        QVERIFY(Near(view.linkFrames()[left].t, {0, 0.075, 0.05}));
        QVERIFY(Near(view.linkFrames()[foot].t, {0, -0.03, -0.18}));

        // Both shoulders pitched 90 degrees forward: the right slider +9000, the mirrored left
        // one -9000. The forearms then stand 0.065 in front of the shoulders.
        h.Set(2, 9000);
        h.Set(5, -9000);
        view.Refresh();
        QVERIFY2(Near(view.linkFrames()[right].t, {0.065, -0.075, 0.115}),
                 Describe(view.linkFrames()[right].t).constData());
        QVERIFY2(Near(view.linkFrames()[left].t, {0.065, 0.075, 0.115}),
                 Describe(view.linkFrames()[left].t).constData());
        // The right knee bent 90 degrees: the foot goes back by the shin's length.
        h.Set(11, 9000);
        view.Refresh();
        QVERIFY2(Near(view.linkFrames()[foot].t, {-0.075, -0.03, -0.105}),
                 Describe(view.linkFrames()[foot].t).constData());
        QVERIFY(!view.ghostShown());
    }

    void brokenDescriptionsSayWhy() {
        struct Case {
            const char* xml;
            const char* problem;
        };
        const Case cases[] = {
            {"<html/>", "not a URDF"},
            {"<robot><link name='a'/><joint name='j' type='revolute'><parent link='a'/>"
             "<child link='b'/></joint></robot>",
             "names a link"},
            {"<robot><link name='a'/><link name='b'/>"
             "<joint name='j' type='fixed'><parent link='a'/><child link='b'/></joint>"
             "<joint name='k' type='fixed'><parent link='b'/><child link='a'/></joint></robot>",
             "loop"},
            {"<robot><link name='a'>", ""},
        };
        for (const Case& c : cases) {
            std::string error;
            QVERIFY(!ReadUrdf(QByteArray(c.xml), &error));
            QVERIFY2(error.find(c.problem) != std::string::npos, error.c_str());
        }
        Humanoid h;
        fs::remove(h.program.ProjectFolder() / "robot_view.ini");
        RobotView view(h.program, nullptr);
        QVERIFY(!view.robot());
        QVERIFY(!view.problem().empty());
    }

    // A joint map of the user's own, chosen in the dock, is kept in the project file and
    // used from then on; this one turns only the head.
    void aChosenDescriptionIsKeptInTheProject() {
        Humanoid h;
        QVERIFY(h.loaded);
        h.program.startup.projectPath = h.program.ProjectFolder() / "humanoid.rpj";
        const fs::path own = h.program.ProjectFolder() / "view" / "head_only.ini";
        fs::create_directories(own.parent_path());
        test::WriteBytes(own, test::Utf16File("ROBOTVIEW:[[ROBOTVIEW_V1]]\n"
                                              "URDF:[[..\\humanoid.urdf]]\n"
                                              "JOINT:[0]-[[neck]]-[1]-[0]-[100]\n"));
        QMainWindow window;
        RobotViewDock dock(h.program, &window);
        h.host.script.ChooseFile(own);
        auto* choose = dock.findChild<QToolButton*>(QStringLiteral("robotViewChooseButton"));
        QVERIFY(choose);
        choose->click();
        QCOMPARE(h.program.project.robotViewFile, std::u16string(u".\\view\\head_only.ini"));
        QVERIFY2(dock.view()->robot().has_value(), dock.view()->problem().c_str());
        // The right shoulder no longer moves the arm; the project file names the map.
        const int right = LinkOf(*dock.view()->robot(), "r_forearm");
        dock.view()->Refresh();
        const Vec3 before = dock.view()->linkFrames()[right].t;
        h.Set(2, 9000);
        dock.view()->Refresh();
        QVERIFY(Near(dock.view()->linkFrames()[right].t, before));
        ProjectInfo info;
        QVERIFY(ReadProjectFile(h.program.startup.projectPath, info));
        QCOMPARE(info.robotViewFile, h.program.project.robotViewFile);
        QCOMPARE(info.robotName, h.program.project.robotName);
    }

    void followsAMotionTheBoardPlays() {
        Humanoid h;
        QVERIFY(h.loaded);
        // Head to 60 degrees and back, slowly enough to be seen on the way.
        Pose pose = GetCurrentPose(h.program);
        PoseChain chain;
        for (int i = 0; i < 3; ++i) {
            pose.values[0] = static_cast<int16_t>(i == 1 ? 6000 : 0);
            pose.time = 40;
            pose.nextPose = static_cast<int16_t>(i < 2 ? i + 1 : -1);
            chain.push_back(pose);
        }
        InstallMotion(h.program, std::move(chain));
        h.host.script.defaultAnswer = MsgAnswer::No;  // keep the board's robot name
        HandleCommand(h.program, kCmdOnline);
        QVERIFY(h.program.board.connection.Online());
        RobotView view(h.program, nullptr);
        QVERIFY(view.robot());
        HandleCommand(h.program, kCmdPlay);
        std::set<int> seen;
        bool ghost = false;
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QTest::qWait(10);
            view.Refresh();
            seen.insert(view.shownValues()[0]);
            ghost = ghost || view.ghostShown();
            if (!MotionPlaying(h.program) && seen.size() > 5) break;
        }
        // The head went through many places on the way up to 60 degrees, as the board moved it.
        QVERIFY2(seen.size() > 5, qPrintable(QString::number(seen.size())));
        QVERIFY(*seen.rbegin() > 3000);
        QVERIFY(ghost);
        HandleCommand(h.program, kCmdOnline);
        QVERIFY(!h.program.board.connection.Online());
    }

    void screenshotsOfTheReferencePoses() {
        Humanoid h;
        QVERIFY(h.loaded);
        QMainWindow window;
        RobotViewDock dock(h.program, &window);
        window.resize(420, 460);
        dock.show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const char* dir = std::getenv("PELVANO_SCREENSHOT_DIR");
        int shots = 0;
        for (int i = 0; i < kReferencePoseCount && shots < 3; ++i) {
            const ReferencePose& ref = h.program.referencePoses.entries[i];
            if (!ref.inUse) continue;
            Pose pose = GetCurrentPose(h.program);
            for (int a = 0; a < AXIS_COUNT; ++a) {
                if (ref.axisEnabled[a]) pose.values[a] = ref.values[a];
            }
            ApplyPoseEdit(h.program, pose, 18, false);
            dock.view()->Refresh();
            const QImage shot = dock.grab().toImage();
            QVERIFY(!shot.isNull());
            // Something besides the background was drawn.
            QVERIFY(shot.pixelColor(shot.width() / 2, shot.height() / 2) !=
                    shot.pixelColor(4, shot.height() - 4));
            if (dir) {
                QVERIFY(shot.save(QString::fromUtf8(dir) +
                                  QStringLiteral("/robot_view_%1.png").arg(shots)));
            }
            ++shots;
        }
        QVERIFY(shots > 0);
    }
};

}  // namespace pelvano

QTEST_MAIN(pelvano::RobotViewTest)
#include "robot_view_test.moc"
