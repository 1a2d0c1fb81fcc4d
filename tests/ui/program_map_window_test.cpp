// The program map window on a copy of the humanoid with a broken script: the tree lists the
// switches, their motions and the problems; a problem's motion shows its graph and opens at
// the pose concerned.
#include "board/ui/program_map_window.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include "editing/editing_state.h"
#include "editing/motion.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/temp_dir.h"

namespace pelvano {

namespace fs = std::filesystem;

// Checks that a bad link in a motion file shows up in the window and leads back to the pose that
// holds it. The test writes a motion with such a link and a script that names the motion, enters
// the script in the project's table, then loads the project and opens the window. From there it
// picks the problem in the tree and presses the open button, which must put the motion into the
// editing state.
class ProgramMapWindowTest : public QObject {
    Q_OBJECT

private slots:
    void listsProblemsAndOpensTheirMotionAtThePose() {
        test::TempDir dir;
        // The table is rewritten further down, so the test works on a copy and leaves the source
        // tree as it is.
        fs::copy(fs::path(PELVANO_SOURCE_DIR) / "resources", dir / "resources",
                 fs::copy_options::recursive);
        const fs::path project = dir / "resources/models/humanoid";
        std::string poses;
        for (int i = 0; i < 4; ++i) {
            poses += "_POSE:[30]-[";
            for (int a = 0; a < 64; ++a) poses += a ? ",0x0000" : "0x0000";
            // Poses 0 and 2 link to the pose after them and pose 3 to -1. Pose 1 links to 9,
            // outside the indices 0..3 of this motion.
            const int next = i == 1 ? 9 : (i < 3 ? i + 1 : -1);
            poses += "]-[" + std::to_string(next) + "]-[-1]-[[]]\n";
        }
        test::WriteBytes(
            project / "motion/broken.txt",
            test::Utf16File("_MOTION_FORMAT:[ POSEDEF_WORD_N ]\n_ENABLE_AXIS:[64]\n" + poses));
        test::WriteBytes(project / "script/broken.rsc",
                         test::Utf16File("SCRIPT:[[AUTODEMO_V1]]\n\nAUTODEMO:[1]-[[x]]\n\n"
                                         "AUTODEMO_FILE:[1]-[[.\\motion\\broken.txt]]\n"));
        std::string table = test::ReadBytes(project / "tavo_map.ini");
        // substr(2) drops the two-byte order mark at the front of a UTF-16 file. The entry sits
        // inside the table, where no mark precedes it, so a search that included the mark would
        // fail.
        const std::string from = test::Utf16File("MODESW:[3]-[0]-[[]]").substr(2);
        const size_t at = table.find(from);
        QVERIFY(at != std::string::npos);
        table.replace(at, from.size(),
                      test::Utf16File("MODESW:[3]-[1]-[[.\\script\\broken.rsc]]").substr(2));
        test::WriteBytes(project / "tavo_map.ini", table);

        test::ScriptedQtHost host;
        Program program(host, dir / "resources");
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        QVERIFY(LoadProject(program, project / "humanoid.rpj", true));
        ProgramMapWindow window(program, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Four switches and the problems.
        QTreeWidget* tree = window.tree();
        QCOMPARE(tree->topLevelItemCount(), 5);
        QTreeWidgetItem* problems = tree->topLevelItem(4);
        QTreeWidgetItem* outside = nullptr;
        // The problem is looked up by its text, so its position among the others does not matter.
        for (int i = 0; i < problems->childCount(); ++i) {
            if (problems->child(i)->text(1).contains(QStringLiteral("links to pose 9"))) {
                outside = problems->child(i);
            }
        }
        QVERIFY(outside);
        tree->setCurrentItem(outside);
        auto* open = window.findChild<QPushButton*>(QStringLiteral("programMapOpenButton"));
        QVERIFY(open && open->isEnabled());
        QVERIFY(window.graph()->height() >= 4 * 26);
        if (const char* shots = std::getenv("PELVANO_SCREENSHOT_DIR")) {
            QVERIFY(
                window.grab().save(QString::fromUtf8(shots) + QStringLiteral("/program_map.png")));
        }
        open->click();
        QCOMPARE(program.editing.motion.count(), 4);
        QCOMPARE(program.editing.motion.currentIndex, 1);
        // The link still reads 9: opening the motion keeps the value from the file.
        QCOMPARE(program.editing.motion.pose(1).nextPose, 9);
    }
};

}  // namespace pelvano

QTEST_MAIN(pelvano::ProgramMapWindowTest)
#include "program_map_window_test.moc"
