// The reference-pose dialog on a copy of the shipped humanoid model, opened through its
// command and its pose-area popup item: registering at the focused item, replacing,
// deleting, Apply writing the file, closing without Apply, and a file that cannot be written.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/reference_pose_file.h"
#include "editing/motion.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/commands.h"
#include "shell/menu_layout.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_bar.h"
#include "shell/ui/program_dialogs.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

// Opens the reference-pose dialog in a complete editor window over a temporary copy of the
// humanoid project. The fixture loads the project, starts the window and keeps the bytes of the
// pose file as a baseline; its Open arms a timer with the steps for the dialog and then runs the
// menu command, which blocks until the dialog closes. The dialog edits a list of its own, and
// Apply carries it to the program's list and to the file. Checks therefore compare three places:
// the list shown, the program's list and the file.
const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";

template <typename T>
T* Control(QWidget& parent, const char* name) {
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
}

void Click(QWidget& dialog, const char* name) { Control<QPushButton>(dialog, name)->click(); }

// Gives the timer, so that a caller can drop it when the dialog never came.
QTimer* WhenShown(const QString& name, std::function<void(QDialog&)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name) return;
        // Stopped first, so that an event loop entered by act cannot bring a second tick that acts
        // on the same dialog.
        timer->stop();
        timer->deleteLater();
        const QPointer<QDialog> shown(dialog);
        act(*dialog);
        // A failed check returns early; the dialog must end all the same.
        if (shown && shown->isVisible()) shown->reject();
    });
    timer->start();
    return timer;
}

QStringList Items(QDialog& d) {
    QStringList names;
    auto* list = Control<QListWidget>(d, "referencePoseList");
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}

struct Editor {
    Editor() {
        // Apply writes into the project folder, so the tests work on a copy and leave the shipped
        // model as it is.
        fs::copy(kShipped / "models/humanoid", dir.path(), fs::copy_options::recursive);
        host.SetProgram(&program);
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        RegisterProgramDialogs(program, host);
        loaded = LoadProject(program, dir / "humanoid.rpj", true);
        window = StartEditorWindow(program, host);
        // Taken only after loading and window start, so a later difference comes from the dialog.
        fileBefore = test::ReadBytes(dir / "tavo_defpos.ini");
    }
    ~Editor() {
        // Set before the window goes, so that No is the default for a question asked during its
        // destruction.
        host.script.defaultAnswer = MsgAnswer::No;
        window.reset();
    }
    void Open(std::function<void(QDialog&)> act) {
        bool ran = false;
        QPointer<QTimer> waiting =
            WhenShown(QStringLiteral("referencePosesDialog"), [&](QDialog& d) {
                ran = true;
                act(d);
            });
        window->RunCommand(kCmdEditReferencePoses);
        // If the dialog did not appear, the timer would go on polling with references to ran and
        // act, which end with this call. Once the timer has deleted itself the pointer is null and
        // this does nothing.
        delete waiting.data();
        // Without this, a test whose dialog did not appear could pass with none of its inner
        // checks run.
        QVERIFY(ran);
    }
    std::string file() const { return test::ReadBytes(dir / "tavo_defpos.ini"); }

    test::TempDir dir;
    test::ScriptedQtHost host;
    Program program{host, kShipped};
    bool loaded = false;
    std::unique_ptr<MainWindow> window;
    std::string fileBefore;
};

const QStringList kShippedNames = {QString::fromUtf8("ホームポジション"),
                                   QString::fromUtf8("気をつけ"), QString::fromUtf8("しゃがみ"),
                                   QString::fromUtf8("両腕を水平に")};

class ReferencePoseDialogTest : public QObject {
    Q_OBJECT

private slots:
    void commandAndPopupItemOpenTheDialog() {
        Editor e;
        QVERIFY(e.loaded && e.window);
        const QString id = QStringLiteral("editReferencePosesAction");
        QAction* item = e.window->findChild<QAction*>(id);
        QVERIFY(item && item->isEnabled());
        // The pose area's popup: the item is enabled and choosing it opens the dialog.
        QTimer::singleShot(20, [id] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* popupItem = menu->findChild<QAction*>(id);
            QVERIFY(popupItem && popupItem->isEnabled());
            menu->setActiveAction(popupItem);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        bool ran = false;
        WhenShown(QStringLiteral("referencePosesDialog"), [&](QDialog& d) {
            ran = true;
            QCOMPARE(d.windowTitle(), QString::fromUtf8("基準ポーズの設定"));
            QCOMPARE(d.pos(), QPoint(160, 120));
            QCOMPARE(Items(d), kShippedNames);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        e.window->ShowContextMenu(kPoseAreaMenu, e.window->mapToGlobal(QPoint(100, 100)));
        QVERIFY(ran);
    }

    void registerReplaceDeleteAndApply() {
        Editor e;
        Pose pose = GetCurrentPose(e.program);
        // Gives each axis a different value, -50 for axis 0, -40 for axis 1, 0 for axis 5, so a
        // value stored at the wrong axis shows.
        for (int i = 0; i < AXIS_COUNT; ++i) pose.values[i] = static_cast<int16_t>(i * 10 - 50);
        StoreCurrentPose(e.program, pose, 18);
        e.program.referencePoses.current = 2;  // しゃがみ
        e.Open([&](QDialog& d) {
            auto* list = Control<QListWidget>(d, "referencePoseList");
            auto* name = Control<QLineEdit>(d, "poseNameEdit");
            // An empty name is refused.
            Click(d, "registerButton");
            QCOMPARE(e.host.script.messageIds(), std::vector<MessageId>{kMsgEnterName});
            // With the second item focused the new pose goes second.
            list->setCurrentRow(1);
            name->setText(QStringLiteral("Wave"));
            Click(d, "registerButton");
            QCOMPARE(Items(d), (QStringList{kShippedNames[0], QStringLiteral("Wave"),
                                            kShippedNames[1], kShippedNames[2], kShippedNames[3]}));
            // Without a focused item at the end.
            name->setText(QStringLiteral("Last"));
            // The test does not clear the focus: it relies on the registration above leaving no
            // item focused. Were one focused, Last would be inserted before it.
            Click(d, "registerButton");
            QCOMPARE(Items(d).back(), QStringLiteral("Last"));
            // Replace asks first; No keeps the entry.
            e.host.script.Answer(MsgAnswer::No);
            list->setCurrentRow(0);
            Click(d, "replaceButton");
            QCOMPARE(e.host.script.messageIds().back(), kMsgReplace);
            // Delete the selected items.
            list->clearSelection();
            // The list is now six long: the home position, Wave, the three other shipped poses and
            // Last. Rows 2 and 4 are the second and fourth shipped poses.
            list->item(2)->setSelected(true);
            list->item(4)->setSelected(true);
            Click(d, "deleteButton");
            QCOMPARE(Items(d), (QStringList{kShippedNames[0], QStringLiteral("Wave"),
                                            kShippedNames[2], QStringLiteral("Last")}));
            QCOMPARE(e.file(), e.fileBefore);  // nothing is written before Apply
            e.host.script.ClearMessages();
            Click(d, "applyButton");
            QCOMPARE(e.host.script.messageIds(), std::vector<MessageId>{kMsgApply});
            QVERIFY(d.isVisible());
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        const ReferencePoseList& refs = e.program.referencePoses;
        // Four shipped, two registered, two deleted.
        QCOMPARE(refs.countInUse(), 4);
        QCOMPARE(refs.entries[1].name, std::u16string(u"Wave"));
        // The index follows the pose: inserting Wave at 1 moved it from 2 to 3, and deleting row 2
        // brought it back to 2. The changes behind it have no effect.
        QCOMPARE(refs.current, 2);  // しゃがみ is still the current pose, now third
        // Disabled sliders are not part of a registered pose.
        for (int i = 0; i < AXIS_COUNT; ++i) {
            const bool enabled = e.program.sliders.defs[i].enabled();
            QCOMPARE(refs.entries[1].axisEnabled[i], enabled);
            QCOMPARE(refs.entries[1].values[i], enabled ? pose.values[i] : int16_t{0});
        }
        // Serialising the program's list again gives the bytes expected from Apply, so list and
        // file are compared whole.
        auto memory = TextOpenMemory();
        WriteReferencePoseRecords(*memory, refs);
        QCOMPARE(e.file(), memory->bytes());
        // The text is DEFPOS:[[Wave]] in UTF-16LE, 15 characters of two bytes. The length 30 is
        // needed because the first zero byte would otherwise end the string after the D.
        QVERIFY(e.file().find(std::string("D\0E\0F\0P\0O\0S\0:\0[\0[\0W\0a\0v\0e\0]\0]\0", 30)) !=
                std::string::npos);
    }

    void closingWithoutApplyKeepsListAndFile() {
        Editor e;
        const ReferencePoseList before = e.program.referencePoses;
        e.Open([&](QDialog& d) {
            Control<QLineEdit>(d, "poseNameEdit")->setText(QStringLiteral("Dropped"));
            Click(d, "registerButton");
            Control<QListWidget>(d, "referencePoseList")->item(0)->setSelected(true);
            Click(d, "deleteButton");
            // The window position is kept even though the edits are dropped; the second opening
            // checks both.
            d.move(300, 200);
            Click(d, "closeButton");
        });
        // Registering, deleting and closing with unapplied changes ask nothing.
        QVERIFY(e.host.script.messageIds().empty());
        QCOMPARE(e.program.referencePoses.countInUse(), before.countInUse());
        QCOMPARE(e.program.referencePoses.entries[0].name, before.entries[0].name);
        QCOMPARE(e.file(), e.fileBefore);
        e.Open([&](QDialog& d) {
            QCOMPARE(d.pos(), QPoint(300, 200));
            QCOMPARE(Items(d), kShippedNames);
            Click(d, "closeButton");
        });
    }

    void aFileThatCannotBeWrittenIsReported() {
        Editor e;
        // A folder where the file should be: the save cannot replace it.
        fs::remove(e.dir / "tavo_defpos.ini");
        fs::create_directory(e.dir / "tavo_defpos.ini");
        e.Open([&](QDialog& d) {
            Control<QLineEdit>(d, "poseNameEdit")->setText(QStringLiteral("New"));
            Click(d, "registerButton");
            Click(d, "applyButton");
            Click(d, "closeButton");
        });
        QCOMPARE(e.host.script.messageIds(), (std::vector<MessageId>{kMsgApply, kMsgSaveFailed}));
        QVERIFY(e.host.script.messages().back().text.find(u"tavo_defpos.ini") !=
                std::u16string::npos);
        // The list is applied all the same; the next Apply can save it.
        QCOMPARE(e.program.referencePoses.countInUse(), 5);
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::ReferencePoseDialogTest)
#include "reference_pose_dialog_test.moc"
