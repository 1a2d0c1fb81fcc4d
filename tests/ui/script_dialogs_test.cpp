// Dialogs 113 (auto-demo) and 128 with 160/161 (operation map) on the offscreen platform: a
// script built from the mode-switch dialog and handed back to its switch, the list buttons,
// the close sequence with the save dialog cancelled, a map whose save fails keeping its
// edits, the controller labels, the condition dialogs with their checks and the live value
// they read from the virtual board while online without holding up the screen.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "board/online_session.h"
#include "editor_dialog_fixture.h"
#include "files/auto_demo_script.h"
#include "files/operation_map.h"
#include "files/ui/auto_demo_dialog.h"
#include "files/ui/condition_dialogs.h"
#include "files/ui/mode_switch_dialog.h"
#include "files/ui/operation_map_dialog.h"
#include "shell/commands.h"

namespace pelvano {
namespace {

using test::Click;
using test::Find;
using test::SelectRows;

// Reads one column top to bottom over the top-level rows, so a test can compare order and content
// in a single check; an empty tree gives an empty list.
QStringList Column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        texts << list->topLevelItem(r)->text(column);
    return texts;
}

// Each slot builds its own EditorProject, so queued answers and the message log of one test do not
// reach the next. Answers and file choices are queued before the click or close that uses them,
// since the dialog asks for them while that call is still running.
class ScriptDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // "オートデモの新規作成" on switch 3: three motions chosen at once land in reverse order,
    // the loop buttons, a start-up motion, saved under a name, and the switch gets the file.
    void newAutoDemoFromTheModeSwitchDialog() {
        test::EditorProject f;
        // The one click on addMotionButton further down has to receive all three queued files.
        f.host.filesPerChoice = 3;
        ModeSwitchDialog modes(f.program, nullptr);
        modes.show();
        SelectRows(modes.switchList(), {3});
        bool shown = false;
        // The handler must be in place before newAutoDemoButton is clicked: the checks right after
        // that click rely on the dialog having been filled, saved and closed by the time it
        // returns. The flag shown tells a dialog that never opened from one that passed.
        test::WhenShown(QStringLiteral("autoDemoDialog"), [&](QWidget& d) {
            shown = true;
            auto& dialog = static_cast<AutoDemoDialog&>(d);
            QCOMPARE(dialog.pos(), QPoint(220, 200));
            QCOMPARE(test::UnnamedControls(dialog), QStringList());
            for (const char* m :
                 {"motion/おじぎ.txt", "motion/ばんざい.txt", "motion/足踏み.txt"}) {
                f.host.script.ChooseFile(f.File(m));
            }
            Click(dialog, "addMotionButton");
            QTreeWidget* list = dialog.motionList();
            QCOMPARE(Column(list, 0), (QStringList{QString::fromUtf8("足踏み.txt"),
                                                   QString::fromUtf8("ばんざい.txt"),
                                                   QString::fromUtf8("おじぎ.txt")}));
            QCOMPARE(Column(list, 1), (QStringList{"1", "1", "1"}));
            // Column 0 has the bare file name, while column 2 has the path from the project
            // folder, with a leading dot and backslashes.
            QCOMPARE(list->topLevelItem(0)->text(2), QString::fromUtf8(".\\motion\\足踏み.txt"));
            SelectRows(list, {0});
            Click(dialog, "fewerLoopsButton");
            Click(dialog, "fewerLoopsButton");
            SelectRows(list, {2});
            Click(dialog, "moreLoopsButton");
            // Row 0 goes down twice from 1 and ends at 無限, the endless loop; row 2 goes up once
            // from 1 to 2. Row 1 was never selected and stays at 1.
            QCOMPARE(Column(list, 1), (QStringList{QString::fromUtf8("無限"), "1", "2"}));
            Click(dialog, "motionDownButton");  // the last row: nothing moves
            SelectRows(list, {0});
            Click(dialog, "motionDownButton");
            QCOMPARE(list->topLevelItem(1)->text(1), QString::fromUtf8("無限"));
            // The selection travels with the moved motion, so clicking again would move the same
            // motion and not the one that took its place.
            QVERIFY(list->topLevelItem(1)->isSelected());

            f.host.script.ChooseFile(f.File("motion/ホームポジション.txt"));
            Click(dialog, "startupBrowseButton");
            QCOMPARE(Find<QLabel>(dialog, "startupMotionLabel")->text(),
                     QString::fromUtf8("ホームポジション.txt"));
            QTest::keyClicks(Find<QLineEdit>(dialog, "memoEdit"), QStringLiteral("demo"));
            QTest::keyClicks(Find<QLineEdit>(dialog, "fileNameEdit"),
                             QStringLiteral("script\\new.rsc"));
            // Empties the log so that the comparison after the save sees only what the save itself
            // asked.
            f.host.script.ClearMessages();
            Click(dialog, "saveButton");
            QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgSaveQuestion}));
            // Closing the dialog ends the handler's work and lets the click in the mode-switch
            // dialog go on to put the new file on switch 3.
            Click(dialog, "closeButton");
        });
        Click(modes, "newAutoDemoButton");
        QVERIFY(shown);
        QCOMPARE(modes.switchList()->topLevelItem(3)->text(1), QStringLiteral("new.rsc"));
        QCOMPARE(modes.switchList()->topLevelItem(3)->text(2), QString::fromUtf8("オートデモ"));

        AutoDemoScript script;
        // The script is read back from disk, so these checks cover what was written and not what
        // the dialog still held.
        QVERIFY(ReadAutoDemoScript(f.project, u"script\\new.rsc", script));
        QCOMPARE(script.memo, std::u16string(u"demo"));
        QCOMPARE(script.startupMotion, std::u16string(u".\\motion\\ホームポジション.txt"));
        QCOMPARE(script.entries.size(), size_t{3});
        // Entries follow the list after the move: ばんざい with 1 loop, 足踏み endless, おじぎ with 2. The
        // endless motion began in row 0 and was moved down once, hence index 1.
        QCOMPARE(script.entries[1].loops, kLoopForever);
        QCOMPARE(script.entries[2].loops, 2);
    }

    // Editing the shipped script and closing with Yes: the save dialog is cancelled, so the
    // dialog closes without writing and the file is as it was.
    void closeWithYesAndTheSaveDialogCancelled() {
        test::EditorProject f;
        // The raw bytes are kept for the comparison at the end, so even a rewrite with the same
        // meaning but other bytes would be noticed.
        const std::string before = test::ReadBytes(f.File("script/greeting.rsc"));
        AutoDemoDialog dialog(f.program, nullptr, u".\\script\\greeting.rsc");
        dialog.show();
        QCOMPARE(dialog.motionList()->topLevelItemCount(), 2);
        QCOMPARE(Find<QLineEdit>(dialog, "memoEdit")->text(),
                 QString::fromUtf8("あいさつ：おじぎをして手を振る"));
        QCOMPARE(Find<QLineEdit>(dialog, "memoEdit")->maxLength(), 127);
        SelectRows(dialog.motionList(), {0});
        Click(dialog, "removeMotionButton");
        QCOMPARE(dialog.motionList()->topLevelItemCount(), 1);
        // Two replies for one close: Yes goes to the save question, and the cancel goes to the
        // file dialog that Yes leads to.
        f.host.script.Answer(MsgAnswer::Yes);
        f.host.script.CancelFileDialog();
        dialog.close();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgSaveQuestion}));
        // The recorded request proves that the file dialog was really reached; without this check,
        // a close that skipped it would look the same.
        QCOMPARE(f.host.script.fileRequests.back().filterName, std::u16string(u"rsc"));
        QVERIFY(test::ReadBytes(f.File("script/greeting.rsc")) == before);
        // The result is still the path the dialog was opened with, although the edited list was
        // never written.
        QCOMPARE(dialog.editor().ResultPath(), std::u16string(u".\\script\\greeting.rsc"));
    }

    // An empty path opens the dialog on a new map. The save is checked twice, and each time a
    // single message names what is wanted.
    void newMapSavedAtOnceWantsAnIdlingMotion() {
        test::EditorProject f;
        OperationMapDialog dialog(f.program, nullptr, u"");
        dialog.show();
        QCOMPARE(test::UnnamedControls(dialog), QStringList());
        QVERIFY(Find<QCheckBox>(dialog, "useMapCheck")->isChecked());
        QCOMPARE(dialog.rowList()->topLevelItemCount(), 27);
        QCOMPARE(Find<QComboBox>(dialog, "mapChooser")->itemText(0),
                 QString::fromUtf8("SELECT+△:"));
        Click(dialog, "saveButton");
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgNoIdleMotion}));

        // Without any map in use the check asks for one.
        Find<QCheckBox>(dialog, "useMapCheck")->click();
        // With the map out of use its rows and the assign button are disabled, so nothing can be
        // assigned to it.
        QVERIFY(!dialog.rowList()->isEnabled());
        QVERIFY(!Find<QPushButton>(dialog, "assignMotionButton")->isEnabled());
        f.host.script.ClearMessages();
        Click(dialog, "saveButton");
        // Only the missing map is reported, although no idling motion has been assigned either.
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgNoMapEnabled}));
        f.host.script.defaultAnswer = MsgAnswer::No;
    }

    // Padrix relabels the rows and the chooser without touching assignments; in map 2 the
    // row of the move to map 2 reads "(disable)".
    void controllerLabelsAndTheMapsOwnMoveRow() {
        test::EditorProject f;
        OperationMapDialog dialog(f.program, nullptr, u".\\script\\gamepad.rsc");
        dialog.show();
        QTreeWidget* list = dialog.rowList();
        QCOMPARE(list->topLevelItem(9)->text(0), QString::fromUtf8("×"));
        QCOMPARE(list->topLevelItem(0)->text(2), QString::fromUtf8("○有効"));
        QCOMPARE(list->topLevelItem(0)->text(3), QString::fromUtf8("×無効"));
        // Taken before the controller changes, to show afterwards that the file column is the same
        // under the new labels.
        const QStringList files = Column(list, 1);
        Find<QRadioButton>(dialog, "padrixRadio")->click();
        QCOMPARE(list->topLevelItem(9)->text(0), QString::fromUtf8("①ボタン"));
        QCOMPARE(Find<QComboBox>(dialog, "mapChooser")->itemText(0).left(7),
                 QString::fromUtf8("SW1='A'"));
        QCOMPARE(Column(list, 1), files);
        // The controller type is kept with the program's dialog settings, not in the map, which
        // fits the map still counting as unmodified at the end.
        QCOMPARE(f.program.editorDialogs.controllerType, kControllerPadrix);
        Find<QRadioButton>(dialog, "gamePadRadio")->click();
        QComboBox* chooser = Find<QComboBox>(dialog, "mapChooser");
        chooser->setCurrentIndex(2);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so the test emits it to act as that user.
        emit chooser->activated(2);
        QCOMPARE(list->topLevelItem(19)->text(0), QStringLiteral("(disable)"));
        chooser->setCurrentIndex(0);
        emit chooser->activated(0);
        QCOMPARE(list->topLevelItem(19)->text(0), QString::fromUtf8("マップ[×]への移行モーション"));
        // Neither relabelling the rows nor looking at another map counts as an edit.
        QVERIFY(!dialog.editor().modified());
    }

    // A save into a folder that does not exist: message 901, the dialog stays with its edits.
    void failedSaveKeepsTheEdits() {
        test::EditorProject f;
        OperationMapDialog dialog(f.program, nullptr, u".\\script\\gamepad.rsc");
        dialog.show();
        // Both the assign button and the interrupt button work on the selected row, so row 9 has
        // to be selected first.
        SelectRows(dialog.rowList(), {9});
        f.host.script.ChooseFile(f.File("motion/ばんざい.txt"));
        Click(dialog, "assignMotionButton");
        Click(dialog, "interruptOnButton");
        QCOMPARE(dialog.rowList()->topLevelItem(9)->text(1), QString::fromUtf8("ばんざい.txt"));
        QLineEdit* name = Find<QLineEdit>(dialog, "fileNameEdit");
        // The field already holds text from the opened map, and keyClicks types into what is
        // there, so it is cleared first.
        name->clear();
        QTest::keyClicks(name, QStringLiteral("missing\\folder\\map.rsc"));
        Click(dialog, "saveButton");
        // The question comes first and the failure second: the write is tried only after the
        // question has been answered.
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgSaveQuestion, kMsgSaveFailed}));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.editor().modified());
        QCOMPARE(dialog.rowList()->topLevelItem(9)->text(3), QString::fromUtf8("○有効"));
        // Closing still asks, so the edits are not lost unasked.
        f.host.script.ClearMessages();
        // Cancel keeps the dialog open with its edits; the No queued for the second close gives
        // them up and lets it go.
        f.host.script.Answer(MsgAnswer::Cancel);
        dialog.close();
        QVERIFY(dialog.isVisible());
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgSaveQuestion}));
        f.host.script.Answer(MsgAnswer::No);
        dialog.close();
        QVERIFY(!dialog.isVisible());
    }

    // Qt Test runs the slot of the same name once for each row here. The threshold is an int16_t,
    // so 32768 is the first value above its limit of 32767; kMsgNone marks text that must be
    // accepted.
    void thresholdDialogChecksItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MessageId>("message");
        QTest::newRow("letter") << "12a" << kMsgNotANumber;
        QTest::newRow("too large") << "32768" << kMsgOutOfRange;
        QTest::newRow("valid") << "-120" << kMsgNone;
    }
    void thresholdDialogChecksItsText() {
        QFETCH(QString, text);
        QFETCH(MessageId, message);
        test::EditorProject f;
        OperationMapDialog map(f.program, nullptr, u"");
        map.show();
        // The controls ending in 1 belong to conditions[1], and entry 2 of the type list is stored
        // as kConditionAtOrBelow.
        Find<QComboBox>(map, "conditionType1")->setCurrentIndex(2);
        Find<QSpinBox>(map, "conditionVariable1")->setValue(241);
        bool shown = false;
        test::WhenShown(QStringLiteral("thresholdDialog"), [&](QWidget& d) {
            shown = true;
            QCOMPARE(d.pos(), QPoint(300, 300));
            QCOMPARE(test::UnnamedControls(d), QStringList());
            QVERIFY(d.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
            auto& dialog = static_cast<ThresholdDialog&>(d);
            dialog.thresholdEdit()->setText(text);
            Click(d, "okButton");
            if (message != kMsgNone) {
                QVERIFY(d.isVisible());
                // Refused text stays in the field fully selected, so typing replaces it at once.
                QCOMPARE(dialog.thresholdEdit()->selectedText(), text);
                // A refused OK leaves the dialog open, so it has to be cancelled for the click
                // that opened it to return.
                Click(d, "cancelButton");
            }
        });
        Click(map, "conditionDetailButton1");
        QVERIFY(shown);
        QCOMPARE(f.Ids(),
                 message != kMsgNone ? std::vector<MessageId>{message} : std::vector<MessageId>{});
        const AnalogCondition& c = map.editor().current().conditions[1];
        QCOMPARE(c.variable, uint8_t{241});
        QCOMPARE(c.type, kConditionAtOrBelow);
        // Variable and type were set in the map dialog and hold either way; only the threshold
        // depends on OK. After a refusal and Cancel it is still the 0 of a new map.
        QCOMPARE(c.threshold, message != kMsgNone ? int16_t{0} : int16_t{-120});
        f.host.script.defaultAnswer = MsgAnswer::No;
    }

    // Trigger 0x05 with mask 0x0f is kept as 1295.
    void bitPatternDialogSetsTriggerAndMask() {
        test::EditorProject f;
        OperationMapDialog map(f.program, nullptr, u"");
        map.show();
        // The type decides which dialog the detail button opens: entry 3 leads to the bit pattern,
        // entry 2 to the threshold.
        Find<QComboBox>(map, "conditionType0")->setCurrentIndex(3);
        test::WhenShown(QStringLiteral("bitPatternDialog"), [&](QWidget& d) {
            auto& dialog = static_cast<BitPatternDialog&>(d);
            QCOMPARE(test::UnnamedControls(d), QStringList());
            Find<QRadioButton>(d, "bit0OnRadio")->click();
            Find<QRadioButton>(d, "bit2OnRadio")->click();
            for (const char* bit :
                 {"bit0ValidCheck", "bit1ValidCheck", "bit2ValidCheck", "bit3ValidCheck"}) {
                Find<QCheckBox>(d, bit)->click();
            }
            // Bit 7 is on the left and bit 0 on the right, with o for a bit that is on. Bits 0 and
            // 2 give 1 + 4 = 0x05.
            QCOMPARE(dialog.triggerLine()->text(), QStringLiteral("xxxx_xoxo (0x05)"));
            QVERIFY(dialog.valueLine()->text().isEmpty());  // offline
            Click(d, "okButton");
        });
        Click(map, "conditionDetailButton0");
        // The trigger takes the high byte and the mask the low one: bits 0 to 3 valid make 0x0f,
        // and 5 * 256 + 15 = 1295.
        QCOMPARE(map.editor().current().conditions[0].threshold, int16_t{1295});
        QVERIFY(map.editor().modified());
        f.host.script.defaultAnswer = MsgAnswer::No;
    }

    // While online the dialog shows the board's live value and follows it; the screen keeps
    // answering while the link is held elsewhere.
    void liveValueFollowsTheBoardWhileOnline() {
        test::EditorProject f;
        f.host.script.Answer(MsgAnswer::No);  // stay connected to the board of another name
        QVERIFY(Connect(f.program));
        QVERIFY(BoardOnline(f.program));
        OperationMapDialog map(f.program, nullptr, u"");
        map.show();
        Find<QComboBox>(map, "conditionType0")->setCurrentIndex(1);
        Find<QSpinBox>(map, "conditionVariable0")->setValue(241);  // the pad's digital inputs
        vboard::ControllerState pad;
        pad.buttons = 0x1234;
        f.board->SetController(pad);
        ThresholdDialog dialog(f.program, map.editor(), 0, &map);
        dialog.show();
        // The value arrives from the board some time after the dialog is shown, so the check
        // repeats until it matches or 5 seconds pass. 0x1234 is 4660.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.liveValue()->text(), QStringLiteral("4660"), 5000);
        pad.buttons = 0x8001;
        f.board->SetController(pad);
        // The 16 bits are shown as a signed number: 0x8001 is 32769, and 32769 - 65536 = -32767.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.liveValue()->text(), QStringLiteral("-32767"), 5000);

        {
            // Holds the link for this block only; it is released at the closing brace, before the
            // test disconnects.
            LinkGuard held;
            while (!held.TryTake(f.program.board)) QTest::qWait(1);
            QElapsedTimer clock;
            clock.start();
            QTest::qWait(450);  // the screen's timer runs meanwhile
            // Were the dialog to wait for the held link, the 450 ms wait would not come back in
            // time; the wide limit leaves room for a slow machine.
            QVERIFY(clock.elapsed() < 2000);
            // With no new reading possible, the last value stays on show.
            QCOMPARE(dialog.liveValue()->text(), QStringLiteral("-32767"));
        }
        // The dialog is closed before the connection ends, so it is not left following a board
        // that has gone.
        dialog.reject();
        QVERIFY(Disconnect(f.program));
        f.host.script.defaultAnswer = MsgAnswer::No;
    }
};

}  // namespace
}  // namespace pelvano

// Supplies a main with a QApplication, which widgets need, and runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(pelvano::ScriptDialogsTest)
#include "script_dialogs_test.moc"
