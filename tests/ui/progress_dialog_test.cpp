// The progress dialog 148 on the offscreen platform: its own buttons, and the dialog as the
// Qt side of the host's progress calls during real ROM writes against an in-process virtual
// board — "閉じる" disabled until the end, "中止" while starting up (message 355, the run ends
// unwritten) and while writing (the write breaks off with message 268), the close box.
#include "board/ui/progress_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "base/message_ids.h"
#include "base/messages.h"
#include "board/rom_work.h"
#include "board/rom_writer.h"
#include "scripted_qt_host.h"
#include "shell/program.h"
#include "support/temp_dir.h"
#include "tqlib/tqlib.h"
#include "vboard/board.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kHumanoid = fs::path(PELVANO_SOURCE_DIR) / "resources/models/humanoid";

// What the progress dialog showed at one moment of a run.
struct DialogState {
    bool visible = false;
    bool closeEnabled = false;
    bool cancelEnabled = false;
    bool ownsMessages = false;
    int percent = -1;
    QString status;
};

// A scripted Qt host that lets a test act on the GUI thread when a message box is asked for
// or the bar first moves (both come from the writer thread).
class ActingHost : public test::ScriptedQtHost {
public:
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override {
        if (onMessage) RunOnUiThread([&] { onMessage(id); });
        return test::ScriptedQtHost::ShowMessageBox(id, text, icon, buttons, owner);
    }
    void ProgressBar(int percent) override {
        QtHost::ProgressBar(percent);
        if (onFirstBar && !barMoved.exchange(true)) RunOnUiThread(onFirstBar);
    }

    ProgressDialog* dialog() const { return qobject_cast<ProgressDialog*>(ownerWindow()); }
    DialogState State() const {
        DialogState s;
        if (ProgressDialog* d = dialog()) {
            s.visible = d->isVisible();
            s.closeEnabled = d->closeButton()->isEnabled();
            s.cancelEnabled = d->cancelButton()->isEnabled();
            s.ownsMessages = true;
            s.percent = d->progressBar()->value();
            s.status = d->statusText()->text();
        }
        return s;
    }

    std::function<void(MessageId)> onMessage;
    std::function<void()> onFirstBar;
    std::atomic<bool> barMoved{false};
};

class ProgressDialogTest : public QObject {
    Q_OBJECT

private:
    // A program whose board is a fast in-process virtual board, or none that answers.
    struct Run {
        explicit Run(bool boardPresent) {
            host.SetProgram(&program);
            host.script.defaultAnswer = MsgAnswer::Yes;
            host.SetOwnerWindow(&mainWindow);
            tq::TqOptions options;
            options.replyTimeout = 20ms;
            options.sendAttempts = 1;
            if (boardPresent) {
                vboard::BoardConfig config;
                config.eraseBlockTime = 300us;
                config.programPageTime = 30us;
                board = std::make_shared<vboard::Board>(config);
                program.board.UseLink(std::make_unique<tq::TqLink>(options, board));
            } else {
                options.board = "unix:" + (dir / "no-board").string();
                program.board.UseLink(std::make_unique<tq::TqLink>(options));
            }
            program.board.pause = [](std::chrono::milliseconds) {};
            fs::copy_file(kHumanoid / "tavo_rom.ini", dir / "tavo_rom.ini");
        }
        int Write() {
            return RunRomWrite(program, BoardInitialisationRequest(dir / "tavo_rom.ini", u"Alpha"));
        }
        std::vector<MessageId> Ids() const { return host.script.messageIds(); }

        test::TempDir dir;
        ActingHost host;
        Program program{host, fs::path(PELVANO_SOURCE_DIR) / "resources"};
        std::shared_ptr<vboard::Board> board;
        QWidget mainWindow;
    };

private slots:
    void buttonsFollowTheRun() {
        test::ScriptedQtHost host;
        Program program(host, fs::path(PELVANO_SOURCE_DIR) / "resources");
        ProgressDialog dialog(program, nullptr);
        dialog.show();
        QCOMPARE(dialog.objectName(), QStringLiteral("progressDialog"));
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("CPUボードへのデータ書き込み"));
        QCOMPARE(dialog.findChild<QPushButton*>("closeButton")->text(),
                 QString::fromUtf8("閉じる"));
        QCOMPARE(dialog.findChild<QPushButton*>("stopButton")->text(), QString::fromUtf8("中止"));
        QVERIFY(dialog.findChild<QLabel*>("progressStatusText"));
        QProgressBar* bar = dialog.findChild<QProgressBar*>("progressBar");
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);

        dialog.SetStatusText(MessageText(program, kMsgFirmwareRestarting));
        QCOMPARE(dialog.statusText()->text(),
                 QString::fromUtf8("CPUボードの再起動中...\n"
                                   "※絶対にCPUボードのリセットスイッチを押さないでください"));
        dialog.SetPercent(130);
        QCOMPARE(bar->value(), 100);
        dialog.SetPercent(-5);
        QCOMPARE(bar->value(), 0);

        // While "中止" is disabled nothing cancels, and nothing closes the dialog before the end.
        QVERIFY(!dialog.closeButton()->isEnabled());
        dialog.SetCancelEnabled(false);
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.close());
        QVERIFY(!dialog.cancelled());
        QVERIFY(dialog.isVisible());

        // Escape and the close box are "中止" while it is enabled; the dialog stays.
        dialog.SetCancelEnabled(true);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.cancelled());
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());

        dialog.Finish();
        QVERIFY(dialog.closeButton()->isEnabled());
        QVERIFY(!dialog.cancelButton()->isEnabled());
        QVERIFY(!dialog.isVisible());
        dialog.SetCancelEnabled(true);
        QVERIFY(!dialog.cancelButton()->isEnabled());

        if (qEnvironmentVariableIsSet("PELVANO_RENDER_DIR")) {
            dialog.Finish();
            ProgressDialog shown(program, nullptr);
            shown.SetStatusText(MessageText(program, kMsgWritingSwitches));
            shown.SetPercent(40);
            shown.show();
            QVERIFY(QTest::qWaitForWindowExposed(&shown));
            QVERIFY(
                shown.grab().save(qEnvironmentVariable("PELVANO_RENDER_DIR") + "/dialog_148.png"));
        }
    }

    void completedWriteEnablesCloseAtTheEnd() {
        Run run(true);
        DialogState atDone;
        QPointer<ProgressDialog> dialog;
        run.host.onMessage = [&](MessageId id) {
            if (id != kMsgRomWriteDone) return;
            atDone = run.host.State();
            dialog = run.host.dialog();
        };
        QCOMPARE(run.Write(), 1);
        QCOMPARE(run.Ids(), std::vector<MessageId>{kMsgRomWriteDone});

        // Up to the final message the dialog shows the run with "閉じる" disabled.
        QVERIFY(atDone.visible && atDone.ownsMessages);
        QVERIFY(!atDone.closeEnabled);
        QVERIFY(atDone.cancelEnabled);
        QCOMPARE(atDone.percent, 100);
        QCOMPARE(atDone.status,
                 QString::fromStdU16String(MessageText(run.program, kMsgWritingSwitches)));

        // At the end "閉じる" is enabled, "中止" disabled, the dialog gone and the previous
        // owner of message boxes back.
        QVERIFY(dialog);
        QVERIFY(dialog->runEnded());
        QVERIFY(dialog->closeButton()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(run.host.ownerWindow(), &run.mainWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);

        // The progress calls no longer reach a dialog.
        run.host.ProgressText(u"after");
        QVERIFY(!run.host.ProgressCancelled());
    }

    void cancelWhileStartingUpEndsTheRunUnwritten() {
        Run run(false);
        DialogState atFirstQuestion;
        bool asked = false;
        run.host.onMessage = [&](MessageId id) {
            if (id != kMsgBoardNotFound || asked) return;
            asked = true;
            atFirstQuestion = run.host.State();
            QTest::mouseClick(run.host.dialog()->cancelButton(), Qt::LeftButton);
        };
        QCOMPARE(run.Write(), 0);
        const std::vector<MessageId> ids = run.Ids();
        QCOMPARE(std::count(ids.begin(), ids.end(), kMsgStartTimedOut), 1);
        QCOMPARE(std::count(ids.begin(), ids.end(), kMsgRomWriteDone), 0);
        QCOMPARE(std::count(ids.begin(), ids.end(), kMsgRomWriteAborted), 0);
        QCOMPARE(ids.front(), kMsgBoardNotFound);
        QVERIFY(atFirstQuestion.visible && atFirstQuestion.ownsMessages);
        QVERIFY(!atFirstQuestion.closeEnabled);
        QVERIFY(atFirstQuestion.cancelEnabled);
        QCOMPARE(run.host.ownerWindow(), &run.mainWindow);
    }

    void closeBoxWhileWritingBreaksTheWriteOff() {
        Run run(true);
        bool closed = true;
        bool visibleAfterClose = false;
        run.host.onFirstBar = [&] {
            ProgressDialog* dialog = run.host.dialog();
            closed = dialog->close();
            visibleAfterClose = dialog->isVisible();
        };
        QCOMPARE(run.Write(), 0);
        QVERIFY(!closed);
        QVERIFY(visibleAfterClose);
        QCOMPARE(run.Ids(), std::vector<MessageId>{kMsgRomWriteAborted});
        QVERIFY(!run.program.board.writerRunning.load());
        QCOMPARE(run.host.ownerWindow(), &run.mainWindow);
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::ProgressDialogTest)
#include "progress_dialog_test.moc"
