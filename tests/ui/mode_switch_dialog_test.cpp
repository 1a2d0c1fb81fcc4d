// Dialog 149 on the offscreen platform against a virtual board in this process: scripts and
// maps assigned to mode switches, the three overwrite modes written through dialog 148 and
// what the board then runs on its own after a reset, the voice list with its size line at
// the boundary of the voice area, 試聴 without a row, and the close rules.
#include "files/ui/mode_switch_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <set>

#include "board/memory_map.h"
#include "board/ui/progress_dialog.h"
#include "editor_dialog_fixture.h"
#include "shell/commands.h"
#include "shell/ui/program_dialogs.h"

namespace pelvano {
namespace {

using test::Click;
using test::Find;
using test::SelectRows;

// Peek reads the switch entries from here. The checks take byte 0 for switch 0 and byte 4 for
// switch 1, so the entries lie four bytes apart.
constexpr uint32_t kRomSwitchTable = 0x140;
constexpr uint32_t kRomVoiceArea = 0x10000;

// Every slot that opens a dialog builds its own project, so edits and messages do not carry over
// to the next test. The usual course is to script the answers, click, and then compare the ordered
// message ids, the program's table and the board's ROM.
class ModeSwitchDialogTest : public QObject {
    Q_OBJECT

private:
    // A project whose table starts empty, with the dialog open on it.
    struct Open {
        // Emptying comes before the dialog is built on the program: the shipped table already
        // holds scripts, greeting.rsc on switch 0 among them, and the tests need every filled row
        // to be one they assigned.
        Open() {
            f.program.modeVoice = ModeVoiceTable{};
            dialog = std::make_unique<ModeSwitchDialog>(f.program, nullptr);
            dialog->show();
        }
        // Assigns `file` to the selected switch rows.
        void AssignScript(std::initializer_list<int> rows, const char* file) {
            // The button acts on the selected rows and takes the file while the click is being
            // handled, so the selection and the file both have to be in place before it.
            SelectRows(dialog->switchList(), rows);
            f.host.script.ChooseFile(f.File(file));
            Click(*dialog, "assignScriptButton");
        }
        QString Cell(QTreeWidget* list, int row, int column) const {
            return list->topLevelItem(row)->text(column);
        }
        // Has to stay ahead of the dialog: members are destroyed in reverse order, and the dialog
        // refers to f.program, so it must go first.
        test::EditorProject f;
        std::unique_ptr<ModeSwitchDialog> dialog;
    };

private slots:
    void initTestCase() { qputenv("PELVANO_BOARD", "embedded"); }

    void commandAndToolbarButtonOpenTheDialog() {
        test::EditorProject f;
        QVERIFY(!CommandAvailable(f.program, kCmdModeSwitches));
        RegisterProgramDialogs(f.program, f.host);
        QVERIFY(CommandAvailable(f.program, kCmdModeSwitches));
        bool shown = false;
        // Set up ahead of the command, because the dialog is checked and closed from inside
        // HandleCommand. The flag shows that the callback ran; without it a dialog that did not
        // open would pass.
        test::WhenShown(QStringLiteral("modeSwitchDialog"), [&](QWidget& d) {
            shown = true;
            QCOMPARE(d.windowTitle(),
                     QString::fromUtf8("モードスイッチ/音声マップの設定・CPUへの書き込み"));
            Click(d, "closeButton");
        });
        HandleCommand(f.program, kCmdModeSwitches);
        QVERIFY(shown);
    }

    void listsShowTheTableAndEveryControlIsNamed() {
        test::EditorProject f;
        ModeSwitchDialog dialog(f.program, nullptr);
        dialog.show();
        QTreeWidget* switches = dialog.switchList();
        QCOMPARE(switches->topLevelItemCount(), 10);
        QCOMPARE(switches->headerItem()->text(0), QString::fromUtf8("番号"));
        QCOMPARE(switches->topLevelItem(0)->text(1), QStringLiteral("greeting.rsc"));
        QCOMPARE(switches->topLevelItem(0)->text(2), QString::fromUtf8("オートデモ"));
        QCOMPARE(switches->topLevelItem(2)->text(2), QString::fromUtf8("操作マップ"));
        // Switch rows count from 0 and voice rows from 1: the last of the 10 switches reads 9, the
        // last of the 256 voices reads 256.
        QCOMPARE(switches->topLevelItem(9)->text(0), QStringLiteral("9"));
        QCOMPARE(dialog.voiceList()->topLevelItemCount(), 256);
        QCOMPARE(dialog.voiceList()->topLevelItem(255)->text(0), QStringLiteral("256"));
        QCOMPARE(dialog.voiceList()->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(dialog.sizeLine()->text(), QStringLiteral("total:0 byte  (359424 byte remain.)"));
        QVERIFY(Find<QRadioButton>(dialog, "overwriteAllRadio")->isChecked());
        QCOMPARE(test::UnnamedControls(dialog), QStringList());
        QCOMPARE(dialog.pos(), QPoint(160, 120));
    }

    // A switch given a script and one given a map; each overwrite mode writes its part, and
    // after closing only the written part of the edits stays.
    void eachOverwriteModeWritesItsPart_data() {
        // The two flags say which part has to reach the ROM. The body uses them negated as well: a
        // part that was not written must raise its question at closing and be dropped from the
        // table.
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("switches");
        QTest::addColumn<bool>("voices");
        QTest::newRow("mode switches only") << "modeSwitchesOnlyRadio" << true << false;
        QTest::newRow("voices only") << "voicesOnlyRadio" << false << true;
        QTest::newRow("everything") << "overwriteAllRadio" << true << true;
    }
    void eachOverwriteModeWritesItsPart() {
        QFETCH(QString, radio);
        QFETCH(bool, switches);
        QFETCH(bool, voices);
        Open o;
        test::WriteBytes(o.f.project / "hello.wav", test::PcmWav(1000));
        o.AssignScript({0}, "script/greeting.rsc");
        o.AssignScript({1}, "script/gamepad.rsc");
        QCOMPARE(o.Cell(o.dialog->switchList(), 1, 2), QString::fromUtf8("操作マップ"));
        SelectRows(o.dialog->voiceList(), {0});
        o.f.host.script.ChooseFile(o.f.project / "hello.wav");
        Click(*o.dialog, "assignVoiceButton");
        QCOMPARE(o.Cell(o.dialog->voiceList(), 0, 1), QStringLiteral("hello.wav"));
        QCOMPARE(o.Cell(o.dialog->voiceList(), 0, 2), QStringLiteral("1000 byte"));

        o.dialog->findChild<QRadioButton*>(radio)->setChecked(true);
        o.f.host.script.ClearMessages();
        Click(*o.dialog, "writeButton");
        // 7 asks, 300 tells of another robot's board, 263 reports the end.
        QCOMPARE(o.f.Ids(),
                 (std::vector<MessageId>{kMsgWriteQuestion, kMsgOtherRobotName, kMsgRomWriteDone}));

        const std::vector<uint8_t> table = o.f.board->Peek(kRomSwitchTable, 8);
        // Switch 0 got an auto demo and switch 1 an operation map, which appear in the ROM as 2
        // and 1. Comparing the outcome with the flag checks both directions: after "voices only"
        // that pair must not be there.
        QCOMPARE(table[0] == 2 && table[4] == 1, switches);
        const std::vector<uint8_t> area = o.f.board->Peek(kRomVoiceArea, 8);
        QCOMPARE(area[0] == 0 && area[1] == 1 && area[4] != 0, voices);

        o.f.host.script.ClearMessages();
        // No answer is scripted for the question this may raise; the reply the host gives by
        // itself lets the dialog close.
        o.dialog->reject();
        QVERIFY(!o.dialog->isVisible());
        // Whatever was not written asked before closing.
        if (!voices) QCOMPARE(o.f.Ids(), (std::vector<MessageId>{kMsgVoicesChanged}));
        if (!switches) QCOMPARE(o.f.Ids(), (std::vector<MessageId>{kMsgSwitchesChanged}));
        // The table began empty, so a dropped edit shows as an empty path: after "voices only"
        // switch 0 is empty again and voice 0 keeps hello.wav.
        QCOMPARE(o.f.program.modeVoice.modeSwitches[0].path.empty(), !switches);
        QCOMPARE(o.f.program.modeVoice.voices[0].path.empty(), !voices);
        QCOMPARE(o.f.program.editorDialogs.overwriteMode == OverwriteMode::All,
                 radio == QLatin1String("overwriteAllRadio"));
    }

    // After everything was written, the board reset into switch 0 plays the script's
    // motions in order, and reset into switch 1 idles and answers a pad button.
    void boardRunsWhatWasWrittenAfterAReset() {
        Open o;
        o.AssignScript({0}, "script/greeting.rsc");
        o.AssignScript({1}, "script/gamepad.rsc");
        Click(*o.dialog, "writeButton");
        QCOMPARE(o.f.Ids().back(), kMsgRomWriteDone);
        const std::map<uint32_t, std::string> names = o.f.MotionNames();

        const std::unique_ptr<vboard::Board> demo = o.f.ResetInto(0);
        std::vector<std::string> played;
        // Five steps are enough to see the loop: the home position plays once, then the bow and
        // the wave come twice in the same order.
        for (int i = 0; i < 5; ++i) played.push_back(test::NextMotion(*demo, names));
        QCOMPARE(played, (std::vector<std::string>{"ホームポジション.txt", "おじぎ.txt",
                                                   "手を振る.txt", "おじぎ.txt", "手を振る.txt"}));

        const std::unique_ptr<vboard::Board> pad = o.f.ResetInto(1);
        QCOMPARE(test::NextMotion(*pad, names), std::string("ホームポジション.txt"));
        vboard::ControllerState right;
        // Buttons are bits counted from 0 and the rows of the map count from 1, so bit 4 belongs
        // to row 5.
        right.buttons = 1u << 4;  // row 5, "右"
        pad->SetController(right);
        QCOMPARE(test::NextMotion(*pad, names), std::string("右へ歩く.txt"));
        QCOMPARE(pad->Running().errorCode, uint16_t{0});
    }

    // The size line at the voice area's size: one byte below remains, at it is over, and
    // unticking a voice brings it back below; a write of voices over the size is refused.
    void sizeLineAtTheVoiceAreaBoundary_data() {
        QTest::addColumn<int>("large");
        QTest::addColumn<QString>("line");
        // small.wav adds 44 bytes: 359379 + 44 = 359423 leaves 1 of 359424, while 359380 + 44
        // fills the area exactly, and that already counts as over.
        QTest::newRow("one byte below") << 359379 << "total:359423 byte  (1 byte remain.)";
        QTest::newRow("exactly the area") << 359380 << "total:359424 byte  (0 byte over.)";
    }
    void sizeLineAtTheVoiceAreaBoundary() {
        QFETCH(int, large);
        QFETCH(QString, line);
        Open o;
        test::WriteBytes(o.f.project / "large.wav", test::PcmWav(static_cast<uint32_t>(large)));
        test::WriteBytes(o.f.project / "small.wav", test::PcmWav(44));
        SelectRows(o.dialog->voiceList(), {0});
        o.f.host.script.ChooseFile(o.f.project / "large.wav");
        Click(*o.dialog, "assignVoiceButton");
        SelectRows(o.dialog->voiceList(), {1});
        o.f.host.script.ChooseFile(o.f.project / "small.wav");
        Click(*o.dialog, "assignVoiceButton");
        QCOMPARE(o.dialog->sizeLine()->text(), line);

        const bool over = line.endsWith(QLatin1String("over.)"));
        Find<QRadioButton>(*o.dialog, "voicesOnlyRadio")->setChecked(true);
        o.f.host.script.ClearMessages();
        Click(*o.dialog, "writeButton");
        // Index 1 is the message right after the first: the refusal when the total is over,
        // otherwise the write has gone on to the robot name. at() throws on a shorter list instead
        // of reading past its end.
        QCOMPARE(o.f.Ids().at(1), over ? kMsgVoicesTooLarge : kMsgOtherRobotName);

        o.dialog->voiceList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        // Now large.wav alone counts: 359424 - 359379 = 45 bytes remain in the first data row, 44
        // in the second.
        QCOMPARE(o.dialog->sizeLine()->text(),
                 QStringLiteral("total:%1 byte  (%2 byte remain.)").arg(large).arg(359424 - large));
        // The tick reaches the program's table at once, without a write or a close.
        QVERIFY(!o.f.program.modeVoice.voices[1].enabled);
    }

    // A long write of voices moves the bar through many positions; "中止" while the voices are
    // programmed breaks the write off (268), and as the voices were not written closing asks.
    void longVoiceWriteMovesTheBarAndCanBeCancelled_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("to the end") << false;
        QTest::newRow("cancelled") << true;
    }
    void longVoiceWriteMovesTheBarAndCanBeCancelled() {
        QFETCH(bool, cancel);
        Open o;
        for (int v = 0; v < 3; ++v) {
            const std::string name = "voice" + std::to_string(v) + ".wav";
            // 110000 + 110001 + 110002 = 330003 bytes, below the 359424 of the area, so the write
            // is accepted and is still long enough to move the bar.
            test::WriteBytes(o.f.project / name, test::PcmWav(110000 + static_cast<uint32_t>(v)));
            SelectRows(o.dialog->voiceList(), {v});
            o.f.host.script.ChooseFile(o.f.project / name);
            Click(*o.dialog, "assignVoiceButton");
        }
        Find<QRadioButton>(*o.dialog, "voicesOnlyRadio")->setChecked(true);
        QString statusWhenCancelled;
        // Runs inside the write click, while the progress dialog is the owner window. The
        // percentage and the status text hold the cancel back until voices are being programmed,
        // and cancelled() keeps a later call from clicking a second time.
        o.f.host.onProgress = [&](int percent) {
            auto* progress = qobject_cast<ProgressDialog*>(o.f.host.ownerWindow());
            if (!cancel || !progress || progress->cancelled() || percent < 40) return;
            if (!progress->statusText()->text().startsWith(QString::fromUtf8("CPUのROMへ音声"))) {
                return;
            }
            statusWhenCancelled = progress->statusText()->text();
            // QVERIFY returns from the enclosing function, here the lambda: a failure is recorded,
            // but the test body goes on.
            QVERIFY(progress->cancelButton()->isEnabled());
            progress->cancelButton()->click();
        };
        o.f.host.script.ClearMessages();
        Click(*o.dialog, "writeButton");
        o.f.host.onProgress = nullptr;

        const std::vector<int> bar = o.f.host.Bar();
        // The set drops repeated positions. The cancelled run needs 20 different ones as well,
        // which it can reach because it goes on to at least 40 percent.
        std::set<int> positions(bar.begin(), bar.end());
        QVERIFY2(positions.size() >= 20, qPrintable(QString::number(positions.size())));
        QCOMPARE(o.f.Ids(),
                 (std::vector<MessageId>{kMsgWriteQuestion, kMsgOtherRobotName,
                                         cancel ? kMsgRomWriteAborted : kMsgRomWriteDone}));
        const std::vector<uint8_t> area = o.f.board->Peek(kRomVoiceArea + 4, 4);
        if (!cancel) QVERIFY(area != std::vector<uint8_t>(4, 0xFF));
        QVERIFY(o.dialog->editor().voicesModified() == cancel);
        // Shows that the cancel branch was really reached, and that it stayed out of the other
        // run.
        QCOMPARE(statusWhenCancelled.isEmpty(), !cancel);
    }

    void buttonsWithoutTheRowsTheyNeed() {
        Open o;
        for (const char* button : {"assignScriptButton", "removeScriptButton", "editScriptButton",
                                   "newAutoDemoButton", "newOperationMapButton"}) {
            // Qt keeps the selection and the current item apart, so both are cleared, and again
            // for each button.
            o.dialog->switchList()->clearSelection();
            o.dialog->switchList()->setCurrentItem(nullptr);
            o.f.host.script.ClearMessages();
            Click(*o.dialog, button);
            QCOMPARE(o.f.Ids(), (std::vector<MessageId>{kMsgNoSwitchSelected}));
        }
        o.f.host.script.ClearMessages();
        // The four ids compared below follow the order of the clicks: two rows where one script is
        // to be edited, one row without a file, no voice row at all, and voice row 7 without a
        // voice.
        SelectRows(o.dialog->switchList(), {3, 4});
        Click(*o.dialog, "editScriptButton");
        SelectRows(o.dialog->switchList(), {3});
        Click(*o.dialog, "editScriptButton");
        o.dialog->voiceList()->setCurrentItem(nullptr);
        Click(*o.dialog, "previewVoiceButton");
        SelectRows(o.dialog->voiceList(), {7});
        Click(*o.dialog, "previewVoiceButton");
        QCOMPARE(o.f.Ids(), (std::vector<MessageId>{kMsgOneSwitchOnly, kMsgNoFileAssigned,
                                                    kMsgNoVoiceToPreview, kMsgNoVoiceToPreview}));
        QVERIFY(o.f.host.script.soundsPlayed.empty());

        test::WriteBytes(o.f.project / "script/odd.rsc", "SCRIPT:[[OTHER]]\n");
        o.f.host.script.ClearMessages();
        o.AssignScript({3}, "script/odd.rsc");
        QCOMPARE(o.f.Ids(), (std::vector<MessageId>{kMsgUnsupportedScript}));
        QVERIFY(o.Cell(o.dialog->switchList(), 3, 1).isEmpty());
    }

    void movesKeepTheSelectionOnTheMovedRows() {
        Open o;
        o.AssignScript({2}, "script/greeting.rsc");
        o.AssignScript({3}, "script/gamepad.rsc");
        SelectRows(o.dialog->switchList(), {2, 3});
        Click(*o.dialog, "switchUpButton");
        QCOMPARE(o.Cell(o.dialog->switchList(), 1, 1), QStringLiteral("greeting.rsc"));
        QCOMPARE(o.Cell(o.dialog->switchList(), 2, 1), QStringLiteral("gamepad.rsc"));
        QVERIFY(o.dialog->switchList()->topLevelItem(1)->isSelected());
        QVERIFY(!o.dialog->switchList()->topLevelItem(3)->isSelected());
        // Row 0 is at the top, so the selected block cannot move; greeting.rsc in row 1 must not
        // change places with the selected row above it.
        SelectRows(o.dialog->switchList(), {0, 1});
        Click(*o.dialog, "switchUpButton");
        QCOMPARE(o.Cell(o.dialog->switchList(), 1, 1), QStringLiteral("greeting.rsc"));
    }

    // Closing after both lists changed asks 320: No keeps the dialog, Yes leaves the table
    // as it was before the dialog opened.
    void closingWithUnwrittenEdits() {
        test::EditorProject f;
        // Has to be a copy, since the dialog edits the program's own table while it is open.
        const ModeVoiceTable before = f.program.modeVoice;
        test::WriteBytes(f.project / "hello.wav", test::PcmWav(100));
        ModeSwitchDialog dialog(f.program, nullptr);
        dialog.show();
        SelectRows(dialog.switchList(), {0});
        Click(dialog, "removeScriptButton");
        SelectRows(dialog.voiceList(), {4});
        f.host.script.ChooseFile(f.project / "hello.wav");
        Click(dialog, "assignVoiceButton");
        f.host.script.ClearMessages();
        f.host.script.Answer(MsgAnswer::No);
        dialog.close();
        QVERIFY(dialog.isVisible());
        f.host.script.Answer(MsgAnswer::Yes);
        // Escape is a second way out besides close(), and both must ask. The two ids below show
        // one question for each attempt.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgBothChanged, kMsgBothChanged}));
        for (int k = 0; k < kModeSwitchCount; ++k) {
            QVERIFY(f.program.modeVoice.modeSwitches[k].path == before.modeSwitches[k].path);
        }
        for (int v = 0; v < kVoiceCount; ++v) {
            QVERIFY(f.program.modeVoice.voices[v].path == before.voices[v].path);
        }
    }
};

}  // namespace
}  // namespace pelvano

// Supplies main with a QApplication for the widgets. The moc file is included in this source
// because the Q_OBJECT class is defined here and not in a header.
QTEST_MAIN(pelvano::ModeSwitchDialogTest)
#include "mode_switch_dialog_test.moc"
