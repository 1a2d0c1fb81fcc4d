// The display settings dialog and the version dialog on the offscreen platform, opened through
// their commands in the main window of a copy of the shipped humanoid project: Apply writing
// the toolbar, skins and flags (byte for byte), a skin outside the project answered No, the
// close button leaving everything as it was, the keyboard, the loading policy Ask in force
// afterwards, and the version lines with the built-in block and without one.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/ui/qt_text.h"
#include "editing/edit_state.h"
#include "files/display_settings.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_bar.h"
#include "shell/ui/program_dialogs.h"
#include "shell/ui/tool_bar.h"
#include "shell/ui/version_dialog.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";

template <typename T>
T* Control(QWidget& dialog, const char* name) {
    // Searches all descendants by type and object name. A missing control ends the whole program
    // through qFatal(), so callers use the result without a null check.
    T* control = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
}

// Acts on the modal dialog `name` once it shows; `act` must end it.
void WhenShown(const QString& name, std::function<void(QDialog&)> act) {
    // A modal dialog blocks the code that opened it, so a timer has to act from within the
    // dialog's event loop. It belongs to the application and polls every 5 ms until the wanted
    // dialog is the active modal one.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Another modal dialog, or none, just means waiting for the next tick.
        if (!dialog || dialog->objectName() != name) return;
        // Stopped before `act` runs, since `act` may process events and a further tick would start
        // it a second time. The timer is inside its own signal here, hence deleteLater().
        timer->stop();
        timer->deleteLater();
        act(*dialog);
    });
    timer->start();
}

// The humanoid project copied into a temporary folder, loaded, its main window shown and the
// program's dialogs registered as the editor registers them.
struct Editor {
    // The order matters: the files are copied before they are loaded, the skin decoder is set
    // before LoadProject() needs it for the images, and the dialogs are registered before the
    // window can run their commands.
    Editor() {
        fs::copy(kShipped / "models/humanoid", project(), fs::copy_options::recursive);
        host.SetProgram(&program);
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        loaded = LoadProject(program, project() / "humanoid.rpj", true);
        RegisterProgramDialogs(program, host);
        window = StartEditorWindow(program, host);
    }
    // Questions that come up while the window closes and that no script answers get No, so nothing
    // is left waiting.
    ~Editor() {
        host.script.defaultAnswer = MsgAnswer::No;
        window.reset();
    }
    fs::path project() const { return dir / "humanoid"; }
    fs::path settingsFile() const { return project() / "tavo_sys.ini"; }
    // A copy of a shipped skin at `file`.
    void CopySkin(const char* shipped, const fs::path& file) const {
        // The target's folder may not exist yet. copy_file() throws if the target file itself is
        // already there.
        fs::create_directories(file.parent_path());
        fs::copy_file(kShipped / "skins" / shipped, file);
    }

    // Declaration order counts: the program is built with the host, and members are destroyed in
    // reverse, so the window goes before the program, the program before the host, and the folder
    // with the files last.
    test::TempDir dir;
    test::ScriptedQtHost host;
    Program program{host, kShipped};
    std::unique_ptr<MainWindow> window;
    bool loaded = false;
};

QTableWidget* ToolbarList(QDialog& dialog) {
    return Control<QTableWidget>(dialog, "toolbarButtonList");
}

// Each test has its own Editor and so its own copy of the project, which it may write to. The
// dialogs run modally inside RunCommand(), so the handler is registered first and reports back
// through locals that are checked after the command returns.
class DisplaySettingsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void bothCommandsAreEnabled() {
        Editor e;
        QVERIFY(e.loaded && e.window);
        for (int command : {kCmdDisplaySettings, kCmdVersion}) {
            // Stays false if no menu action carries the command, so a missing menu entry fails the
            // same way as a disabled one.
            bool enabled = false;
            for (QAction* a : e.window->menus()->findChildren<QAction*>()) {
                if (ChoiceOf(a).commandId == command) enabled = a->isEnabled();
            }
            QVERIFY2(enabled, qPrintable(QString::number(command)));
        }
    }

    // Changes something on each of the three tabs, applies once, and then checks the result in the
    // settings file, the state flags, the toolbar, the loaded skin and the handling of an old
    // motion file.
    void applyWritesTheToolbarSkinsAndFlags() {
        Editor e;
        QVERIFY(e.loaded && e.window);
        e.CopySkin("pose_spin.bmp", e.project() / "skins" / "my_spin.bmp");
        bool done = false;
        WhenShown("displaySettingsDialog", [&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QString::fromUtf8("画面表示の設定"));
            // While the dialog is open it is the owner for further windows such as message boxes.
            // After closing, the main window must be the owner again, which is checked below.
            QCOMPARE(e.host.ownerWindow(), &dialog);
            auto* tabs = Control<QTabWidget>(dialog, "displaySettingsTabs");
            QCOMPARE(tabs->count(), 3);
            QCOMPARE(tabs->tabText(0), QString::fromUtf8("ツールバー"));
            QCOMPARE(tabs->tabText(1), QString::fromUtf8("スキン画像"));
            QCOMPARE(tabs->tabText(2), QString::fromUtf8("その他"));
            QCOMPARE(tabs->currentIndex(), 0);

            // The shipped project shows every button; untick all but 23, 4 and 0.
            QTableWidget* list = ToolbarList(dialog);
            QCOMPARE(list->rowCount(), 24);
            QCOMPARE(list->item(10, 0)->text(), QString::fromUtf8("基準ポーズに合わせる"));
            QCOMPARE(list->item(22, 0)->text(), QString::fromUtf8("ループ回数"));
            QVERIFY(!list->item(0, 0)->icon().isNull());
            for (int i = 0; i < 24; ++i) {
                QCOMPARE(list->item(i, 0)->checkState(), Qt::Checked);
                if (i != 23 && i != 4 && i != 0) list->item(i, 0)->setCheckState(Qt::Unchecked);
            }
            // The space bar ticks the current item.
            list->setFocus();
            // Row 21 was unticked by the loop, so the space bar ticks it again. That leaves rows
            // 0, 4, 21 and 23, the list expected in the file.
            list->setCurrentCell(21, 0);
            QTest::keyClick(list, Qt::Key_Space);
            QCOMPARE(list->item(21, 0)->checkState(), Qt::Checked);
            Control<QCheckBox>(dialog, "statusWindowCheck")->setChecked(true);

            tabs->setCurrentIndex(1);
            auto* kind = Control<QComboBox>(dialog, "skinKindCombo");
            QCOMPARE(kind->count(), 12);
            QCOMPARE(kind->currentIndex(), 0);
            // The combo index is the skin kind itself.
            kind->setCurrentIndex(kSkinPoseSpin);
            auto* path = Control<QLabel>(dialog, "skinPathLabel");
            QCOMPARE(path->accessibleName(), QStringLiteral("skins\\pose_spin.bmp"));
            QVERIFY(Control<QLabel>(dialog, "skinDescriptionLabel")
                        ->text()
                        .startsWith(QString::fromUtf8("※このスキン画像を変更すると")));
            // Queues the file that the chooser opened by the button will return, so it must come
            // before the click.
            e.host.script.ChooseFile(e.project() / "skins" / "my_spin.bmp");
            QTest::mouseClick(Control<QPushButton>(dialog, "changeSkinButton"), Qt::LeftButton);
            // A file inside the project is kept relative to the project folder, marked by the
            // leading ".\", while a shipped skin has no such prefix. The same spelling is expected
            // in the settings file.
            QCOMPARE(path->accessibleName(), QStringLiteral(".\\skins\\my_spin.bmp"));
            const QImage spin(PathToQString(e.project() / "skins" / "my_spin.bmp"));
            // The expected size is read from the file itself, so the test holds if the shipped
            // image changes.
            QCOMPARE(Control<QLabel>(dialog, "skinSizeLabel")->text(),
                     QStringLiteral("%1 \u00D7 %2").arg(spin.width()).arg(spin.height()));
            Control<QCheckBox>(dialog, "poseBackgroundCheck")->setChecked(false);

            tabs->setCurrentIndex(2);
            auto* policy = Control<QComboBox>(dialog, "disabledSliderPolicyCombo");
            QCOMPARE(policy->count(), 3);
            QCOMPARE(policy->itemText(2), QString::fromUtf8("確認ダイアログを表示する"));
            QCOMPARE(policy->currentIndex(), 0);
            // Item 2 is the Ask policy, seen below as kStateDisabledAsk.
            policy->setCurrentIndex(2);
            // The flag has the opposite sense of the box: unticking it sets kStateNoSplitToggle.
            Control<QCheckBox>(dialog, "doubleClickCheck")->setChecked(false);

            e.host.script.Answer(MsgAnswer::Yes);
            QTest::mouseClick(Control<QPushButton>(dialog, "applyButton"), Qt::LeftButton);
            QVERIFY(dialog.isVisible());  // Apply keeps the dialog open
            done = true;
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // Returns only after the handler has closed the dialog with Escape.
        e.window->RunCommand(kCmdDisplaySettings);
        QVERIFY(done);
        QCOMPARE(e.host.script.messageIds(), std::vector<MessageId>{kMsgApply});
        QCOMPARE(e.host.ownerWindow(), e.window.get());

        // Written out in full, so order, line breaks and the blank line count too. The wallpaper
        // line reads pose off, motion on.
        std::string expected =
            "_TOOLBAR_ENABLE:[1]-[0,4,21,23]\n"
            "_STATUSWINDOW_ENABLE:[1]-[120]-[120]\n"
            "_WALLPAPER_ENABLE:[0]-[1]\n"
            "\n";
        // The position in this list is the skin kind written to the file, so the order must stay
        // that of the kinds.
        const char* shipped[] = {"pose_background",   "pose_slider",    "pose_knob",
                                 "pose_spin",         "pose_reference", "pose_knob_shadow",
                                 "motion_background", "motion_slider",  "motion_knob",
                                 "motion_spin",       "motion_digits",  "motion_signal"};
        for (int k = 0; k < kSkinCount; ++k) {
            // The first number is the kind, the second tells a replaced skin (1) from a shipped
            // one (0). For k = 0 the line is
            // _SKINDATA_FILEPATH:[0]-[0]-[[skins\pose_background.bmp]].
            expected +=
                "_SKINDATA_FILEPATH:[" + std::to_string(k) + "]-" +
                (k == kSkinPoseSpin ? std::string("[1]-[[.\\skins\\my_spin.bmp]]")
                                    : "[0]-[[skins\\" + std::string(shipped[k]) + ".bmp]]") +
                "\n";
        }
        QCOMPARE(test::ReadBytes(e.settingsFile()), test::Utf16File(expected));

        const int32_t flags = GetStateFlags(e.program);
        // The mask also names kStatePoseBackground and kStateDisabledKeep, which are missing from
        // the expected value, so the check covers flags that must be off as well as those that
        // must be on.
        QCOMPARE(flags & (kStateShowToolbar | kStateShowStatusWindow | kStatePoseBackground |
                          kStateMotionBackground | kStateDisabledAsk | kStateDisabledKeep |
                          kStateNoSplitToggle),
                 kStateShowToolbar | kStateShowStatusWindow | kStateMotionBackground |
                     kStateDisabledAsk | kStateNoSplitToggle);
        // The toolbar was built again with the chosen buttons.
        ToolBar* bar = e.window->toolBar();
        QVERIFY(bar->button(kCmdNewMotion));
        QVERIFY(bar->button(kCmdRedo));
        QVERIFY(bar->button(kCmdOnline));
        QVERIFY(!bar->button(kCmdOpenMotion));
        // Row 22, the loop count, was left unticked.
        QVERIFY(!bar->model().loop);
        QVERIFY(bar->model().override);
        // Applying also swaps the skin in the running program: the slot points to the project's
        // file and holds a decoded image.
        QCOMPARE(e.program.skins.slot(kSkinPoseSpin).file, e.project() / "skins" / "my_spin.bmp");
        QVERIFY(e.program.skins.slot(kSkinPoseSpin).image);
        QVERIFY(!e.program.skins.replacing());

        // Ask is in force: a motion saved while sliders that are enabled now were disabled
        // asks before it is loaded.
        std::string values;
        // One word for each of the 64 axes, separated by commas with none in front of the first.
        for (int i = 0; i < 64; ++i) values += i ? ",0X0000" : "0X0000";
        const fs::path motion = e.project() / "older.txt";
        test::WriteBytes(motion, test::Utf16File("_MOTION_FORMAT:[ POSEDEF_WORD_N ]\n"
                                                 "_ENABLE_AXIS:[64]\n_POSE:[10]-[" +
                                                 values + "]-[-1]-[-1]-[[]]\n"));
        e.host.script.ChooseFile(motion);
        e.host.script.Answer(MsgAnswer::No);
        e.window->RunCommand(kCmdOpenMotion);
        // The script was not cleared, so the list still begins with the confirmation from the
        // dialog.
        QCOMPARE(e.host.script.messageIds(),
                 (std::vector<MessageId>{kMsgApply, kMsgDisabledSliders}));
    }

    // Changes settings on all three tabs but declines to apply, then compares file, flags,
    // settings, loaded skin and toolbar with the state before.
    void closeLeavesTheSettingsAndTheFileAlone() {
        Editor e;
        QVERIFY(e.loaded && e.window);
        const std::string file = test::ReadBytes(e.settingsFile());
        const int32_t flags = GetStateFlags(e.program);
        // A copy, not a reference, as it has to keep the values from before the dialog.
        const DisplaySettings settings = e.program.display;
        // The same image goes outside and inside the project folder, so only the place can explain
        // the different handling.
        e.CopySkin("motion_knob.bmp", e.dir / "outside" / "knob.bmp");
        e.CopySkin("motion_knob.bmp", e.project() / "knob.bmp");
        WhenShown("displaySettingsDialog", [&](QDialog& dialog) {
            auto* tabs = Control<QTabWidget>(dialog, "displaySettingsTabs");
            tabs->setCurrentIndex(1);
            auto* kind = Control<QComboBox>(dialog, "skinKindCombo");
            kind->setCurrentIndex(kSkinMotionKnob);
            auto* path = Control<QLabel>(dialog, "skinPathLabel");
            const QString shipped = path->accessibleName();

            // Outside the project folder, answered No: the path stays.
            e.host.script.ChooseFile(e.dir / "outside" / "knob.bmp");
            e.host.script.Answer(MsgAnswer::No);
            QTest::mouseClick(Control<QPushButton>(dialog, "changeSkinButton"), Qt::LeftButton);
            // One question only, and it is about the place of the file. The No discards the choice
            // before the path label changes.
            QCOMPARE(e.host.script.messageIds(), std::vector<MessageId>{kMsgOutsideProject});
            QCOMPARE(path->accessibleName(), shipped);

            // Inside it, then everything else changed too; Enter asks to apply, No declines.
            e.host.script.ChooseFile(e.project() / "knob.bmp");
            QTest::mouseClick(Control<QPushButton>(dialog, "changeSkinButton"), Qt::LeftButton);
            QCOMPARE(path->accessibleName(), QStringLiteral(".\\knob.bmp"));
            Control<QCheckBox>(dialog, "motionBackgroundCheck")->setChecked(false);
            ToolbarList(dialog)->item(3, 0)->setCheckState(Qt::Unchecked);
            Control<QComboBox>(dialog, "disabledSliderPolicyCombo")->setCurrentIndex(1);
            // Queued for the confirmation that Enter brings up through the default button. After
            // the No the dialog stays open with its changes, and Escape then drops them.
            e.host.script.Answer(MsgAnswer::No);
            kind->setFocus();
            QTest::keyClick(kind, Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        e.window->RunCommand(kCmdDisplaySettings);
        // The file inside the project raised no question, so only the outside file and the
        // declined Apply are listed.
        QCOMPARE(e.host.script.messageIds(),
                 (std::vector<MessageId>{kMsgOutsideProject, kMsgApply}));
        QCOMPARE(test::ReadBytes(e.settingsFile()), file);
        QCOMPARE(GetStateFlags(e.program), flags);
        QCOMPARE(e.program.display.skins[kSkinMotionKnob].path,
                 settings.skins[kSkinMotionKnob].path);
        // The slot still names the file in the shipped folder, so choosing a skin in the dialog
        // does not load it into the program before Apply.
        QCOMPARE(e.program.skins.slot(kSkinMotionKnob).file,
                 kShipped / "skins" / "motion_knob.bmp");
        // The undo button is still there although a toolbar row was unticked in the dialog.
        QVERIFY(e.window->toolBar()->button(kCmdUndo));

        // The next opening shows the tab it closed on, where it was.
        int tab = -1;
        WhenShown("displaySettingsDialog", [&](QDialog& dialog) {
            tab = Control<QTabWidget>(dialog, "displaySettingsTabs")->currentIndex();
            dialog.reject();
        });
        e.window->RunCommand(kCmdDisplaySettings);
        QCOMPARE(tab, 1);
    }

    // Each label is checked in two forms: its visible text has the value alone, while the property
    // "line" has the whole line with caption and tabs.
    void versionDialogShowsTheBuiltInBlock() {
        Editor e;
        QVERIFY(e.loaded && e.window);
        QStringList lines;
        WhenShown("versionDialog", [&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QString::fromUtf8("バージョン情報"));
            QCOMPARE(e.host.ownerWindow(), &dialog);
            // The order of the names fixes the meaning of lines[0] to lines[4] below.
            for (const char* name : {"productVersionText", "productNameText", "companyNameText",
                                     "copyrightText", "commentsText"}) {
                lines << Control<QLabel>(dialog, name)->property("line").toString();
            }
            QCOMPARE(Control<QLabel>(dialog, "productVersionText")->text(),
                     QStringLiteral(PELVANO_VERSION));
            QCOMPARE(Control<QLabel>(dialog, "productVersionTextCaption")->text(),
                     QString::fromUtf8("バージョン"));
            QTest::keyClick(&dialog, Qt::Key_Return);  // OK is the default
        });
        e.window->RunCommand(kCmdVersion);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QString::fromUtf8("バージョン\t") + QStringLiteral(PELVANO_VERSION));
        // The product name is the one line without a caption.
        QCOMPARE(lines[1], QStringLiteral("Pelvano"));
        QVERIFY(lines[2].startsWith(QString::fromUtf8("会社名\t\t")));
        QVERIFY(lines[3].startsWith(QString::fromUtf8("著作権\t\tCopyright")));
        QVERIFY(lines[4].startsWith(QString::fromUtf8("コメント\t\t")));
        QCOMPARE(e.host.ownerWindow(), e.window.get());
    }

    void versionDialogWithoutABlockKeepsTheTemplateTexts() {
        Editor e;
        QVERIFY(e.loaded && e.window);
        // Takes the place of the version dialog registered by the Editor constructor and passes a
        // null block. The menu command then reaches this function by the same path as the usual
        // dialog.
        e.host.SetDialog(kDlgVersion, [&e](QWidget* owner) {
            return RunVersionDialog(e.program, nullptr, owner);
        });
        QStringList texts;
        WhenShown("versionDialog", [&](QDialog& dialog) {
            for (const char* name : {"productVersionText", "productNameText", "companyNameText",
                                     "copyrightText", "commentsText"}) {
                texts << Control<QLabel>(dialog, name)->text();
            }
            QTest::mouseClick(Control<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        });
        e.window->RunCommand(kCmdVersion);
        // With no block to read, nothing replaces the texts the labels were created with. The full
        // list also shows that the handler ran, since it would be empty otherwise.
        QCOMPARE(texts,
                 (QStringList{QString::fromUtf8("プロダクトバージョン"),
                              QString::fromUtf8("製品名"), QString::fromUtf8("会社名"),
                              QString::fromUtf8("コピーライト"), QString::fromUtf8("コメント")}));
    }
};

}  // namespace
}  // namespace pelvano

// Provides the QApplication that WhenShown() uses as the parent of its timers, so no dialog code
// may run before the slots start.
QTEST_MAIN(pelvano::DisplaySettingsDialogTest)
#include "display_settings_dialog_test.moc"
