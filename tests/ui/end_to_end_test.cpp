// The editor's whole flow driven through its own menus, toolbar, keys and areas on the
// offscreen platform, against the virtual board in this process: a project created from the
// humanoid model with dialog 150 (the board initialised behind dialog 148), a motion edited,
// saved and read back, the editor online with the live knobs following the board, a motion
// played with the current row following the board to its end, stopped, and the editor
// offline again. Also the firmware command behind dialog 148, a board question answered
// while the user-interface thread waits for the connection, and closing while a motion plays.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/command_names.h"
#include "base/ui/qt_text.h"
#include "board/playback.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/motion.h"
#include "editing/ui/motion_area.h"
#include "editing/ui/pose_area.h"
#include "files/ui/qt_image_decoder.h"
#include "scripted_qt_host.h"
#include "shell/commands.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/ui/main_window.h"
#include "shell/ui/menu_bar.h"
#include "shell/ui/pane_frame.h"
#include "shell/ui/program_dialogs.h"
#include "shell/ui/tool_bar.h"
#include "support/temp_dir.h"
#include "tqlib/tqlib.h"
#include "vboard/board.h"
#include "vboard/firmware_image.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The shipped data, copied once into a temporary folder: the editor writes the project's
// settings files back, and none of that may reach the source tree.
const fs::path& Shipped() {
    static const test::TempDir copy;
    static const fs::path root = [] {
        const fs::path target = copy / "resources";
        fs::copy(fs::path(PELVANO_SOURCE_DIR) / "resources", target, fs::copy_options::recursive);
        return target;
    }();
    return root;
}
const fs::path kShipped = Shipped();
const fs::path kHumanoid = kShipped / "models/humanoid/humanoid.rpj";
constexpr int kTimeout = 15000;  // ms; generous, the board runs in real time
constexpr int kHead = 0;         // slider "頭", -9000..9000 in steps of 100

// The scripted host, except that the message ids in `realBoxes` are shown as real message
// boxes on the user-interface thread, as the editor shows them.
class E2eHost : public test::ScriptedQtHost {
public:
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override {
        if (realBoxes.contains(id)) {
            realShown << id;
            return QtHost::ShowMessageBox(id, text, icon, buttons, owner);
        }
        return ScriptedQtHost::ShowMessageBox(id, text, icon, buttons, owner);
    }
    QSet<int> realBoxes;
    QList<int> realShown;
};

// Names of the visible top-level windows seen while it runs, sampled every few ms.
class WindowWatch {
public:
    WindowWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible()) seen << w->objectName();
            }
        });
        timer_.start(5);
    }
    QSet<QString> seen;

private:
    QTimer timer_;
};

// Acts on the modal dialog `name` once it is the active modal widget; `act` must end it.
void WhenShown(const QString& name, std::function<void(QWidget&)> act) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name) return;
        timer->stop();
        timer->deleteLater();
        act(*modal);
    });
    timer->start(5);
}

template <typename T>
T* Control(QWidget& parent, const char* name) {
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
}

void SaveForReview(QWidget* widget, const char* name) {
    if (!qEnvironmentVariableIsSet("PELVANO_RENDER_DIR")) return;
    widget->grab().save(qEnvironmentVariable("PELVANO_RENDER_DIR") + '/' + name);
}

// One run of the editor on one project, linked to `board` as PELVANO_BOARD's embedded
// transport would link it, its dialogs registered as main() registers them.
struct Editor {
    Editor(const fs::path& project, std::shared_ptr<vboard::Board> board) : vb(std::move(board)) {
        host.SetProgram(&program);
        program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
        program.board.UseLink(std::make_unique<tq::TqLink>(tq::TqOptions::FromEnvironment(), vb));
        RegisterProgramDialogs(program, host);
        loaded = LoadProject(program, project, true);
        if (!loaded) return;
        window = StartEditorWindow(program, host);
        if (!window) return;
        window->activateWindow();
        exposed = QTest::qWaitForWindowActive(window.get());
    }
    ~Editor() {
        host.script.defaultAnswer = MsgAnswer::No;
        if (window) window->close();
        window.reset();
        Shutdown(program, false);
    }

    // The QAction of a menu command, triggered as a click on the item triggers it.
    void Menu(int commandId) {
        QAction* a =
            window->findChild<QAction*>(QString::fromStdString(CommandActionName(commandId)));
        QVERIFY2(a, qPrintable(QString::number(commandId)));
        QVERIFY2(a->isEnabled(), qPrintable(QString::number(commandId)));
        a->trigger();
    }
    void Button(int commandId) {
        QToolButton* b = window->toolBar()->button(commandId);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(window.get(), key, mods);
    }

    PoseArea* poseArea() const { return static_cast<PoseArea*>(window->poseArea()); }
    MotionArea* motionArea() const { return static_cast<MotionArea*>(window->motionArea()); }
    const SliderGeometry& geo(int axis) const { return poseArea()->model().layout().slider(axis); }
    Motion& motion() { return program.editing.motion; }
    int value(int axis) { return motion().currentNode()->pose().values[static_cast<size_t>(axis)]; }
    std::vector<Pose> poses() {
        std::vector<Pose> out;
        for (const auto& node : motion().nodes()) out.push_back(node->pose());
        return out;
    }

    // A click on the upper half of a slider's spin: one step up (sixteen with Shift).
    void SpinUp(int axis, Qt::KeyboardModifiers mods = {}) {
        const QPoint at = poseArea()->ToWidget({geo(axis).spinX + 8, geo(axis).spinY + 3});
        QTest::mouseClick(poseArea(), Qt::LeftButton, mods, at);
    }
    // A click on the number of motion row `row`.
    void ClickRow(int row) {
        MotionArea* area = motionArea();
        area->repaint();
        const RowLayoutCache& c = motion().node(row)->layout;
        const QPoint at = area->clientRect().topLeft() +
                          QPoint(c.numberX + 5, area->model().RowClientTop(row) + 5);
        QTest::mouseClick(area, Qt::LeftButton, {}, at);
    }

    // The live knob of every shown slider sits where its knob is: the board holds the pose.
    bool LiveKnobsOnTheKnobs() const {
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            const SliderGeometry& g = geo(axis);
            if (g.shown && (!g.live || g.liveKnobX != g.knobX)) return false;
        }
        return true;
    }
    // Variable `axis` on the board (the axis value the board's last period left there).
    int BoardVariable(int axis) {
        const std::vector<uint8_t> b = vb->Peek(0x200800 + 2 * static_cast<uint32_t>(axis), 2);
        return static_cast<int16_t>(b[0] | (b[1] << 8));
    }

    // The rows whose lamp the motion area's last paint drew lit.
    std::vector<int> LitRows() {
        const MotionSkinSizes& s = motionArea()->model().skinSizes();
        if (litLamp.isNull()) {
            litLamp = QImage(PathToQString(kShipped / "skins/motion_signal.bmp"))
                          .convertToFormat(QImage::Format_RGB32)
                          .copy(s.signalHalf(), 0, s.signalHalf(), s.signalHeight);
        }
        std::vector<int> lit;
        for (int row = 0; row < motion().count(); ++row) {
            if (!motionArea()->model().RowVisible(row)) continue;
            const RowLayoutCache& c = motion().node(row)->layout;
            const QRect lamp(c.signalX, motionArea()->model().RowClientTop(row), s.signalHalf(),
                             s.signalHeight);
            if (motionArea()->backBuffer().copy(lamp) == litLamp) lit.push_back(row);
        }
        return lit;
    }

    QWidget* StatusWindow() const {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("statusWindow") && w->isVisible()) return w;
        }
        return nullptr;
    }

    std::shared_ptr<vboard::Board> vb;
    E2eHost host;
    Program program{host, kShipped};
    std::unique_ptr<MainWindow> window;
    bool loaded = false;
    bool exposed = false;
    QImage litLamp;
};

vboard::BoardConfig QuickFlash() {
    vboard::BoardConfig config;
    config.eraseBlockTime = 300us;
    config.programPageTime = 30us;
    return config;
}

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void createEditSaveGoOnlinePlayAndGoOffline() {
        test::TempDir dir;
        auto board = std::make_shared<vboard::Board>(QuickFlash());
        const fs::path projectFolder = dir / "Robo";
        const fs::path projectFile = projectFolder / "Robo.rpj";

        // --- a new project from the humanoid model, the board initialised with it ---
        {
            Editor first(kHumanoid, board);
            QVERIFY(first.loaded && first.exposed);
            WindowWatch watch;
            bool filled = false;
            WhenShown(QStringLiteral("newProjectDialog"), [&](QWidget& dialog) {
                Control<QLineEdit>(dialog, "robotNameEdit")->setText(QStringLiteral("Robo"));
                Control<QComboBox>(dialog, "robotModelCombo")->setCurrentIndex(1);
                Control<QLineEdit>(dialog, "projectFolderEdit")
                    ->setText(PathToQString(projectFolder));
                Control<QCheckBox>(dialog, "initialiseBoardCheck")->setChecked(true);
                SaveForReview(&dialog, "e2e_dialog_150.png");
                filled = true;
                QTest::mouseClick(Control<QAbstractButton>(dialog, "createButton"), Qt::LeftButton);
            });
            first.Menu(kCmdNewProject);
            QVERIFY(filled);
            // 235 asks to connect the board; the write behind dialog 148 reports 263.
            QCOMPARE(first.host.script.messageIds(),
                     (std::vector<MessageId>{kMsgInitialiseBoard, kMsgRomWriteDone}));
            QVERIFY(watch.seen.contains(QStringLiteral("progressDialog")));
            QCOMPARE(first.host.script.startedInstances.size(), size_t{1});
            QCOMPARE(ToQString(first.host.script.startedInstances[0].second.at(0)),
                     PathToQString(projectFile));
            // The open project is not the new one: it opens in the instance just started.
            QCOMPARE(first.program.project.robotName, std::u16string(u"Humanoid20"));
        }
        // The user presses the board's reset switch: it boots from the ROM just written.
        board->Reset();

        // --- the new instance on the new project ---
        Editor e(projectFile, board);
        QVERIFY(e.loaded && e.exposed);
        QCOMPARE(e.window->windowTitle(),
                 QStringLiteral("Robo -Pelvano for KB-TQ220-  [新しいモーション]"));

        // A slider edited with its spin, poses added with the keys and a row click.
        QCOMPARE(e.value(kHead), 0);
        e.SpinUp(kHead);
        QCOMPARE(e.value(kHead), 100);
        QVERIFY(e.window->windowTitle().endsWith(QStringLiteral(" *")));
        e.Key(Qt::Key_Insert, Qt::ShiftModifier);  // duplicate
        e.Key(Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(e.motion().count(), 3);
        QCOMPARE(e.motion().currentIndex, 2);
        // Sixteen steps, and the value falls on a multiple of them.
        e.SpinUp(kHead, Qt::ShiftModifier);
        QCOMPARE(e.value(kHead), 1600);
        e.ClickRow(1);
        QCOMPARE(e.motion().currentIndex, 1);
        e.Key(Qt::Key_Insert);  // split: halfway between rows 1 and 2
        QCOMPARE(e.motion().count(), 4);
        QCOMPARE(e.motion().pose(2).values[kHead], int16_t(850));
        e.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.motion().count(), 3);
        e.Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(e.motion().count(), 4);

        // Saved, a new motion, and the file read back.
        const std::vector<Pose> edited = e.poses();
        const fs::path motionFile = projectFolder / "walk.txt";
        e.host.script.ChooseFile(motionFile);
        e.Menu(kCmdSaveAs);
        QVERIFY(fs::exists(motionFile));
        QCOMPARE(e.window->windowTitle(),
                 QStringLiteral("Robo -Pelvano for KB-TQ220-  [walk.txt]"));
        e.Key(Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(e.motion().count(), 1);
        e.host.script.ChooseFile(motionFile);
        e.Key(Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(e.poses(), edited);
        QVERIFY(e.host.script.messageIds().empty());

        // --- online, with the status window the display settings ask for ---
        SetStateFlags(e.program, kStateShowStatusWindow, true);
        e.Button(kCmdOnline);
        QVERIFY(e.program.board.connection.Online());
        QVERIFY(e.window->toolBar()->button(kCmdOnline)->isChecked());
        QVERIFY(e.window->menus()->action(kCmdOnline)->isChecked());
        // The board carries the new project's name: no question.
        QVERIFY(e.host.script.messageIds().empty());
        QTRY_VERIFY_WITH_TIMEOUT(e.StatusWindow() != nullptr, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(e.LiveKnobsOnTheKnobs(), kTimeout);
        // Owned by the main window, so that the window manager keeps it above; the
        // Communication menu's check item hides and shows it.
        QCOMPARE(e.StatusWindow()->windowHandle()->transientParent(), e.window->windowHandle());
        QAction* statusItem = e.window->menus()->action(kCmdStatusWindow);
        QVERIFY(statusItem->isChecked());
        e.Menu(kCmdStatusWindow);
        QVERIFY(e.StatusWindow() == nullptr);
        QVERIFY(!statusItem->isChecked());
        e.Menu(kCmdStatusWindow);
        QTRY_VERIFY_WITH_TIMEOUT(e.StatusWindow() != nullptr, kTimeout);
        QVERIFY(statusItem->isChecked());

        // An edit goes to the robot; the live knob follows the board there.
        e.SpinUp(kHead, Qt::ShiftModifier);
        const int moved = e.value(kHead);
        QTRY_COMPARE_WITH_TIMEOUT(e.BoardVariable(kHead), moved, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(e.LiveKnobsOnTheKnobs(), kTimeout);
        SaveForReview(e.window.get(), "e2e_online.png");
        SaveForReview(e.StatusWindow(), "e2e_status_window.png");

        // --- played: the current row follows the board to the end ---
        e.ClickRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(e.LiveKnobsOnTheKnobs(), kTimeout);
        std::vector<int> rows;
        std::vector<int> boardPoses;
        e.Button(kCmdPlay);
        QVERIFY(e.window->playbackLocked());
        QVERIFY(!e.poseArea()->isEnabled());
        QVERIFY(e.window->toolBar()->button(kCmdStop)->isEnabled());
        QDeadlineTimer deadline(kTimeout);
        while (MotionPlaying(e.program) && !deadline.hasExpired()) {
            QTest::qWait(5);
            const std::vector<int> lit = e.LitRows();
            if (lit.size() == 1 && (rows.empty() || rows.back() != lit[0])) rows.push_back(lit[0]);
            const int played = board->Running().poseIndex;
            if (played >= 0 && (boardPoses.empty() || boardPoses.back() != played)) {
                boardPoses.push_back(played);
            }
        }
        QVERIFY(!MotionPlaying(e.program));
        QTRY_VERIFY_WITH_TIMEOUT(!e.window->playbackLocked(), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(e.LitRows(), std::vector<int>{3}, kTimeout);
        QCOMPARE(boardPoses, (std::vector<int>{0, 1, 2, 3}));
        QCOMPARE(rows, (std::vector<int>{0, 1, 2, 3}));
        QCOMPARE(e.motion().currentIndex, 3);
        QVERIFY(e.poseArea()->isEnabled());
        QVERIFY(e.host.script.messageIds().empty());

        // --- played again and stopped on the way ---
        e.ClickRow(0);
        e.Button(kCmdPlay);
        QTRY_VERIFY_WITH_TIMEOUT(e.LitRows() == std::vector<int>{1}, kTimeout);
        e.Button(kCmdStop);
        QTRY_VERIFY_WITH_TIMEOUT(!MotionPlaying(e.program), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!board->Running().playing, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!e.window->playbackLocked(), kTimeout);
        QCOMPARE(e.LitRows(), std::vector<int>{e.motion().currentIndex});
        QVERIFY(e.program.board.connection.Online());

        // --- offline: the status window goes and the live knobs with it ---
        e.Button(kCmdOnline);
        QVERIFY(!e.program.board.connection.Online());
        QVERIFY(!e.window->toolBar()->button(kCmdOnline)->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(e.StatusWindow() == nullptr, kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!e.geo(kHead).live, kTimeout);
        QVERIFY(!statusItem->isEnabled());
        QVERIFY(e.host.script.messageIds().empty());
    }

    // The firmware command runs behind dialog 148 and writes the ROM again behind it.
    void firmwareUpdateRunsBehindTheProgressDialog() {
        test::TempDir dir;
        auto board = std::make_shared<vboard::Board>(QuickFlash());
        Editor e(kHumanoid, board);
        QVERIFY(e.loaded && e.exposed);
        const std::vector<uint8_t> code(4096, 0x5A);
        const std::vector<uint8_t> image = vboard::MakeFirmwareImage(0x0203, 77, code);
        const fs::path file = dir / "firmware.bin";
        test::WriteBytes(file, std::string(image.begin(), image.end()));

        WindowWatch watch;
        e.host.script.Answer(MsgAnswer::Yes);  // 331: update this board?
        e.host.script.ChooseFile(file);
        e.Menu(kCmdFirmwareUpdate);
        // 331, 332 with the new version, then the ROM written again (263).
        QCOMPARE(
            e.host.script.messageIds(),
            (std::vector<MessageId>{kMsgFirmwareQuestion, kMsgFirmwareDone, kMsgRomWriteDone}));
        QVERIFY(ToQString(e.host.script.messages()[1].text).contains(QStringLiteral("(77)")));
        QVERIFY(watch.seen.contains(QStringLiteral("progressDialog")));
        QCOMPARE(board->Running().present, true);
        // Nothing of the dialog is left, and the window takes commands again.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QVERIFY(!(w->objectName() == QLatin1String("progressDialog") && w->isVisible()));
        }
        QVERIFY(e.window->menus()->action(kCmdOnline)->isEnabled());
    }

    // Message 241 is asked by the connection thread while the user-interface thread waits in
    // Connect: the box shows and is answered, nothing deadlocks, No keeps the connection. Its
    // buttons read as the message names them.
    void boardQuestionWhileTheWindowWaits() {
        auto board = std::make_shared<vboard::Board>(QuickFlash());  // named "KB-TQ220"
        Editor e(kHumanoid, board);
        QVERIFY(e.loaded && e.exposed);
        e.host.realBoxes = {241};
        QStringList buttons;
        WhenShown(QString(), [&](QWidget& box) {
            auto* message = qobject_cast<QMessageBox*>(&box);
            QVERIFY(message);
            for (QAbstractButton* b : message->buttons()) buttons << b->text();
            SaveForReview(message, "e2e_message_241.png");
            message->button(QMessageBox::No)->click();
        });
        e.Button(kCmdOnline);
        QCOMPARE(e.host.realShown, QList<int>{241});
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"いいえ(&N)", "はい(&Y)", "キャンセル"}));
        QVERIFY(e.program.board.connection.Online());
        QTRY_VERIFY_WITH_TIMEOUT(e.LiveKnobsOnTheKnobs(), kTimeout);
        e.Button(kCmdOnline);
        QVERIFY(!e.program.board.connection.Online());
    }

    // Closing the window while a motion plays: the playback stops, the connection ends and
    // its thread is joined, as at the end of a run.
    void closingWhilePlayingDisconnects() {
        auto board = std::make_shared<vboard::Board>(QuickFlash());
        auto e = std::make_unique<Editor>(kHumanoid, board);
        QVERIFY(e->loaded && e->exposed);
        e->host.script.Answer(MsgAnswer::No);  // 241: keep the connection
        e->Key(Qt::Key_Insert, Qt::ShiftModifier);
        e->SpinUp(kHead, Qt::ShiftModifier);
        e->ClickRow(0);
        e->Button(kCmdOnline);
        QVERIFY(e->program.board.connection.Online());
        e->Button(kCmdPlay);
        // Well into the motion: the play thread follows the board and asks for repaints.
        QTRY_COMPARE_WITH_TIMEOUT(board->Running().poseIndex, 1, kTimeout);

        e->host.script.Answer(MsgAnswer::No);  // 5: do not save the changed motion
        QVERIFY(e->window->close());
        QVERIFY(!e->window->isVisible());
        // Meanwhile the board threads ask for repaints; those are served only after the
        // window has gone.
        std::this_thread::sleep_for(100ms);
        e->window.reset();
        QVERIFY(Shutdown(e->program, false));
        QVERIFY(!e->program.board.connection.Online());
        QVERIFY(e->program.board.connection.State() == ConnectionState::Offline);
        QVERIFY(!e->program.online.worker().running());
        QVERIFY(!e->program.playback.worker().running());
        QTRY_VERIFY_WITH_TIMEOUT(!board->Running().playing, kTimeout);
        QCOMPARE(e->host.script.messageIds(),
                 (std::vector<MessageId>{kMsgNameMismatch, kMsgDataChanged}));
        e.reset();
    }
};

}  // namespace pelvano

QTEST_MAIN(pelvano::EndToEndTest)
#include "end_to_end_test.moc"
