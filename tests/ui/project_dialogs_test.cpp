// Dialogs 150 (new project) and 155 (start-up choice) on the offscreen platform, driven by
// their control ids: creating a project from the shipped humanoid model, the failed-start
// flow (message 243, then 155, then 150 when the user chose to create), opening a recent
// project, and the robot pre-selected after a board-name mismatch.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "base/paths.h"
#include "base/project_file.h"
#include "base/ui/qt_text.h"
#include "scripted_qt_host.h"
#include "shell/commands.h"
#include "shell/main_window_rules.h"
#include "shell/program.h"
#include "shell/ui/new_project_dialog.h"
#include "shell/ui/startup_choice_dialog.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

// Runs the new-project and start-up choice dialogs against a scripted host and checks the folders
// written, the messages asked for and the instances launched. A test first arms a polling timer
// with what to do in a dialog, then makes the call that opens it; that call blocks in the dialog's
// own event loop, where the timer fires. The callbacks pass what they saw to locals that the test
// reads after the call returns. Each test builds its own fixture, so no temporary folder or
// recorded message carries over.
const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";

// Sends folder requests to the script, so a path queued with script.ChooseFile before a click on
// the browse button comes back as the chosen folder.
class FolderHost : public test::ScriptedQtHost {
public:
    std::optional<fs::path> ChooseFolder(std::u16string_view title,
                                         const fs::path& start) override {
        return script.ChooseFolder(title, start);
    }
};

// Finds a descendant by object name and type. A missing control, or one of another type, ends the
// whole test program through qFatal, so callers use the result without a null check.
template <typename T>
T* Control(QWidget& dialog, const char* id) {
    T* control = dialog.findChild<T*>(QString::fromLatin1(id));
    if (!control) qFatal("no control %s", id);
    return control;
}

// A click near the left end, where a radio button or check box has its indicator.
void Click(QWidget& dialog, const char* id) {
    QAbstractButton* button = Control<QAbstractButton>(dialog, id);
    // Qt takes a click on a radio button or check box only over its indicator and label; the
    // centre of one stretched wider than its text can miss both.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Acts on the modal dialog `name` once it shows; `act` must end it.
void WhenShown(const QString& name, std::function<void(QDialog&)> act) {
    // Must be armed before the call that opens the dialog, which does not return until the dialog
    // ends.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        // A dialog with another name is left alone and the timer keeps ticking, so timers for two
        // successive dialogs can wait side by side.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name) return;
        // Stopped before act runs: act may enter an event loop of its own, where a further tick
        // would find the same dialog and act on it twice.
        timer->stop();
        // Direct deletion here would destroy the running lambda together with its captured act;
        // deleteLater waits until control is back in the event loop.
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// A failed save is recorded as a test failure, but QVERIFY returns from this helper alone and the
// calling test goes on.
void SaveForReview(QWidget& widget, const char* name) {
    if (!qEnvironmentVariableIsSet("PELVANO_RENDER_DIR")) return;
    QVERIFY(widget.grab().save(qEnvironmentVariable("PELVANO_RENDER_DIR") + '/' + name));
}

class ProjectDialogsTest : public QObject {
    Q_OBJECT

private:
    // The program runs from the shipped data; the dialogs are registered as the main window
    // registers them, and every run of one is counted.
    struct Fixture {
        Fixture() {
            // The program takes the host in its constructor, so the link back from host to program
            // can only be made once both exist.
            host.SetProgram(&program);
            // The callbacks capture this, so a fixture must stay where it was built and not be
            // copied or moved.
            host.SetDialog(kDlgStartupChoice, [this](QWidget* owner) {
                ++startupChoiceRuns;
                return RunStartupChoiceDialog(program, owner);
            });
            host.SetDialog(kDlgNewProject, [this](QWidget* owner) {
                ++newProjectRuns;
                return RunNewProjectDialog(program, owner);
            });
            // Only the paths are entered; no project file is created at them. The rows of the
            // recent list follow these indexes, Alpha at 0 and Beta at 1.
            program.recentProjects[0] = {u"Alpha", PathToText(dir / "a" / "Alpha.rpj"), true};
            program.recentProjects[1] = {u"Beta", PathToText(dir / "b" / "Beta.rpj"), true};
        }
        std::vector<std::u16string> Started() const {
            std::vector<std::u16string> paths;
            for (const auto& [file, arguments] : host.script.startedInstances) {
                paths.push_back(arguments.empty() ? u"" : arguments[0]);
            }
            return paths;
        }

        // The order matters: program is built with host and so comes after it, and on destruction
        // program goes first and the folder last.
        test::TempDir dir;
        FolderHost host;
        Program program{host, kShipped};
        int startupChoiceRuns = 0;
        int newProjectRuns = 0;
    };

    // Fills dialog 150 for robot `name` in `folder` with the humanoid model and creates it.
    static void CreateHumanoid(QDialog& dialog, const QString& name, const fs::path& folder) {
        Control<QLineEdit>(dialog, "robotNameEdit")->setText(name);
        Control<QComboBox>(dialog, "robotModelCombo")->setCurrentIndex(1);
        Control<QLineEdit>(dialog, "projectFolderEdit")->setText(PathToQString(folder));
        Click(dialog, "createButton");
    }

private slots:
    void createsAProjectFromTheHumanoidModel() {
        Fixture f;
        QWidget owner;
        // A known previous owner, so the check after the dialog's scope can tell that it was put
        // back.
        f.host.SetOwnerWindow(&owner);
        {
            NewProjectDialog dialog(f.program, nullptr);
            dialog.show();
            QCOMPARE(f.host.ownerWindow(), &dialog);
            QCOMPARE(dialog.windowTitle(), QString::fromUtf8("プロジェクトの新規作成"));
            auto* models = Control<QComboBox>(dialog, "robotModelCombo");
            QCOMPARE(models->count(), 2);
            QCOMPARE(models->itemText(0), QString::fromUtf8("(オリジナルロボット)"));
            QCOMPARE(models->itemText(1), QString::fromUtf8("小型ヒューマノイド"));
            QCOMPARE(models->currentIndex(), 0);
            QVERIFY(Control<QLineEdit>(dialog, "robotNameEdit")->text().isEmpty());
            QVERIFY(!Control<QCheckBox>(dialog, "initialiseBoardCheck")->isChecked());

            // Browsing names the folder after the robot.
            f.host.script.ChooseFile(f.dir.path());
            Click(dialog, "browseButton");
            QCOMPARE(Control<QLineEdit>(dialog, "projectFolderEdit")->text(),
                     PathToQString(f.dir / "Newrobot"));
            QTest::keyClicks(Control<QLineEdit>(dialog, "robotNameEdit"), "Alpha");
            f.host.script.ChooseFile(f.dir.path());
            // The second browse starts again from the chosen folder: the field becomes Alpha
            // directly below it, not Alpha inside the earlier Newrobot.
            Click(dialog, "browseButton");
            QCOMPARE(Control<QLineEdit>(dialog, "projectFolderEdit")->text(),
                     PathToQString(f.dir / "Alpha"));
            models->setCurrentIndex(1);
            SaveForReview(dialog, "dialog_150.png");

            // A name the checks refuse keeps the dialog open.
            Control<QLineEdit>(dialog, "robotNameEdit")->setText("Al:pha");
            Click(dialog, "createButton");
            QCOMPARE(f.host.script.messageIds(), std::vector<MessageId>{kMsgBadCharacters});
            QVERIFY(dialog.isVisible());
            // The folder field still reads Alpha from the browse, so its absence on disk shows
            // that the refusal came before anything was created there.
            QVERIFY(!fs::exists(f.dir / "Alpha"));

            Control<QLineEdit>(dialog, "robotNameEdit")->setText("Alpha");
            Click(dialog, "createButton");
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.createdProject(), f.dir / "Alpha" / "Alpha.rpj");
        }
        QCOMPARE(f.host.ownerWindow(), &owner);
        QCOMPARE(f.host.script.messageIds(), std::vector<MessageId>{kMsgBadCharacters});
        ProjectInfo info;
        QVERIFY(ReadProjectFile(f.dir / "Alpha" / "Alpha.rpj", info));
        QCOMPARE(info.robotName, std::u16string(u"Alpha"));
        QVERIFY(fs::exists(f.dir / "Alpha" / "tavo_sld.ini"));
        QVERIFY(!fs::exists(f.dir / "Alpha" / "humanoid.rpj"));
        QCOMPARE(f.Started(), std::vector<std::u16string>{PathToText(f.dir / "Alpha/Alpha.rpj")});
    }

    void failedStartCreatesANewProject() {
        Fixture f;
        bool checked = false;
        // Both timers are armed up front, because RunFailedStart returns only after the second
        // dialog has ended.
        WhenShown("startupChoiceDialog", [&](QDialog& dialog) {
            // An empty suggestion: "create" chosen and the rest disabled, recent projects or not.
            QVERIFY(Control<QRadioButton>(dialog, "createProjectRadio")->isChecked());
            QVERIFY(!Control<QRadioButton>(dialog, "openProjectRadio")->isChecked());
            for (const char* id :
                 {"projectFileEdit", "browseButton", "recentProjectList", "initialiseBoardCheck"}) {
                QVERIFY2(!Control<QWidget>(dialog, id)->isEnabled(), id);
            }
            QCOMPARE(Control<QListWidget>(dialog, "recentProjectList")->count(), 2);
            checked = true;
            Click(dialog, "okButton");
        });
        WhenShown("newProjectDialog",
                  [&](QDialog& dialog) { CreateHumanoid(dialog, "Gamma", f.dir / "Gamma"); });
        RunFailedStart(f.program);
        QVERIFY(checked);
        QCOMPARE(f.host.script.messageIds(), std::vector<MessageId>{kMsgNoStartableProject});
        QCOMPARE(f.startupChoiceRuns, 1);
        QCOMPARE(f.newProjectRuns, 1);
        QVERIFY(fs::exists(f.dir / "Gamma" / "Gamma.rpj"));
        QCOMPARE(f.Started(), std::vector<std::u16string>{PathToText(f.dir / "Gamma/Gamma.rpj")});
    }

    void failedStartOpensARecentProject() {
        Fixture f;
        WhenShown("startupChoiceDialog", [&](QDialog& dialog) {
            Click(dialog, "openProjectRadio");
            for (const char* id :
                 {"projectFileEdit", "browseButton", "recentProjectList", "initialiseBoardCheck"}) {
                QVERIFY2(Control<QWidget>(dialog, id)->isEnabled(), id);
            }
            auto* list = Control<QListWidget>(dialog, "recentProjectList");
            QCOMPARE(list->item(1)->text(), QStringLiteral("Beta"));
            list->setCurrentRow(1);
            QCOMPARE(Control<QLineEdit>(dialog, "projectFileEdit")->text(),
                     PathToQString(f.dir / "b" / "Beta.rpj"));
            QVERIFY(Control<QLineEdit>(dialog, "projectFileEdit")->isReadOnly());
            SaveForReview(dialog, "dialog_155.png");
            Click(dialog, "okButton");
        });
        RunFailedStart(f.program);
        QCOMPARE(f.newProjectRuns, 0);
        QCOMPARE(f.Started(), std::vector<std::u16string>{PathToText(f.dir / "b/Beta.rpj")});

        // Cancel starts nothing.
        WhenShown("startupChoiceDialog", [](QDialog& dialog) { Click(dialog, "cancelButton"); });
        RunFailedStart(f.program);
        // Counts and launches add up over both runs of this fixture: two choices shown, and the
        // one launch from the first.
        QCOMPARE(f.startupChoiceRuns, 2);
        QCOMPARE(f.newProjectRuns, 0);
        QCOMPARE(f.Started().size(), size_t(1));
    }

    void nameMismatchSuggestsTheBoardsRobot() {
        Fixture f;
        WhenShown("startupChoiceDialog", [&](QDialog& dialog) {
            // The suggested name Beta equals the entry at index 1, so open is preselected with row
            // 1 and its path already filled in.
            QVERIFY(Control<QRadioButton>(dialog, "openProjectRadio")->isChecked());
            QCOMPARE(Control<QListWidget>(dialog, "recentProjectList")->currentRow(), 1);
            QCOMPARE(Control<QLineEdit>(dialog, "projectFileEdit")->text(),
                     PathToQString(f.dir / "b" / "Beta.rpj"));
            // Switching to "create" disables the rest again; the new project takes the name.
            Click(dialog, "createProjectRadio");
            QVERIFY(!Control<QWidget>(dialog, "recentProjectList")->isEnabled());
            Click(dialog, "okButton");
        });
        QString suggested;
        WhenShown("newProjectDialog", [&](QDialog& dialog) {
            suggested = Control<QLineEdit>(dialog, "robotNameEdit")->text();
            Click(dialog, "cancelButton");
        });
        // Enters the flow past the failed-start message, which is why the message list is expected
        // to be empty below.
        RunProjectChoice(f.program, u"Beta");
        QCOMPARE(suggested, QStringLiteral("Beta"));
        QVERIFY(f.Started().empty());
        QVERIFY(f.host.script.messageIds().empty());
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::ProjectDialogsTest)
#include "project_dialogs_test.moc"
