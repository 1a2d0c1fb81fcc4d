// Dialog 139 on the offscreen platform against the virtual board in this process: opened by
// command 40101 (message 9 offline), its pages filled from the board's settings, the checks
// of "適用" with their messages and selected fields, the values reaching board RAM, the servo
// output switch that keeps its output when the page fails, the firmware warning, what is
// remembered and what is dropped on closing, and the expansion devices through dialogs 147
// and the detail dialogs.
#include "board/ui/cpu_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdlib>

#include "board/memory_map.h"
#include "board/ui/device_detail_dialog.h"
#include "board/ui/device_list_page.h"
#include "editing/motion.h"
#include "settings_dialog_support.h"
#include "shell/commands.h"

namespace pelvano {
namespace {

using test::Find;
using test::SettingsSession;
using test::WhenShown;

// Delivered synchronously: if the button opens a modal dialog, that dialog's event loop runs
// inside this call. A test therefore registers its WhenShown handler before it clicks.
void Click(QWidget& dialog, const char* button) {
    QTest::mouseClick(Find<QPushButton>(dialog, button), Qt::LeftButton);
}

// Replaces the field's text the way a user would. The selection makes the first key overwrite the
// old content, and real key events also raise textEdited, which QLineEdit does not send for
// setText().
void Type(QWidget& dialog, const char* edit, const QString& text) {
    auto* e = Find<QLineEdit>(dialog, edit);
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Each slot builds its own SettingsSession and goes online before a dialog is made, so no settings
// or remembered dialog state pass from one test to the next. Edits go into the dialog's working
// copy, dialog.editor().working(); the tests compare that copy, program.rom and the board's memory
// to show how far a value has got.
class CpuSettingsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The command counts as available offline as well. Running it there gives exactly one message,
    // and only after GoOnline() does the same command open the dialog.
    void opensThroughItsCommandOnlyOnline() {
        SettingsSession s;
        QVERIFY(CommandAvailable(s.program, kCmdCpuSettings));
        HandleCommand(s.program, kCmdCpuSettings);
        QCOMPARE(s.host.script.messageIds(), std::vector<MessageId>{kMsgNotOnline});

        QVERIFY(s.GoOnline());
        bool seen = false;
        // Registered before HandleCommand(), which returns only after the dialog has closed. The
        // handler must therefore close the dialog itself.
        WhenShown("cpuSettingsDialog", [&](QWidget& dialog) {
            seen = true;
            auto* tabs = Find<QTabWidget>(dialog, "settingsTabs");
            QCOMPARE(tabs->count(), 3);
            QCOMPARE(tabs->tabText(0), QStringLiteral("CPUの設定"));
            QCOMPARE(tabs->tabText(1), QStringLiteral("サーボモータ出力"));
            QCOMPARE(tabs->tabText(2), QStringLiteral("拡張機器"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("CPUの設定"));
            // The virtual board's defaults, as read when going online.
            QCOMPARE(Find<QLineEdit>(dialog, "masterClockEdit")->text(), QStringLiteral("10000"));
            // Volts with four decimals for a value kept in millivolts: 6000 reads 6.0000.
            QCOMPARE(Find<QLineEdit>(dialog, "batteryAlarmEdit")->text(), QStringLiteral("6.0000"));
            QCOMPARE(Find<QLabel>(dialog, "firmwareVersionText")->text(),
                     QStringLiteral("ver 1.000"));
            QCOMPARE(Find<QLabel>(dialog, "firmwareBuildText")->text(), QStringLiteral("(2)"));
            QVERIFY(Find<QLabel>(dialog, "firmwareWarningText")->text().isEmpty());
            Click(dialog, "closeButton");
        });
        HandleCommand(s.program, kCmdCpuSettings);
        // The checks above run only if the dialog appeared, so without this flag a command that
        // opened nothing would pass.
        QVERIFY(seen);
    }

    // The session is built with 1, while the default session of the test above shows build (2) and
    // no warning. The dialog is not shown here, as its constructor already fills the label.
    void firmwareWarningForBuildOne() {
        SettingsSession s(1);
        QVERIFY(s.GoOnline());
        CpuSettingsDialog dialog(s.program, nullptr);
        const QString warning = Find<QLabel>(dialog, "firmwareWarningText")->text();
        QVERIFY(warning.contains(QStringLiteral("'ver.1.000 (2)'")));
        QVERIFY(warning.contains(QStringLiteral("firmware")));
    }

    // Has two halves: values that "適用" must refuse, each in a dialog of its own, then accepted
    // values followed into program.rom, into board RAM and back into the field.
    void applyChecksFieldsAndReachesBoardRam() {
        SettingsSession s;
        QVERIFY(s.GoOnline());
        CpuSettingsDialog dialog(s.program, nullptr);
        dialog.show();
        auto& script = s.host.script;

        // One refused input: the field, the text typed into it and the exact messages in order.
        struct Case {
            const char* edit;
            QString text;
            std::vector<MessageId> messages;
        };
        // 65.536 V would be 65536 mV, one more than a 16-bit word holds; "6.5V" is no number
        // because of its unit; 70000 does not fit in 16 bits either. kMsgApply comes first in each
        // list because the confirmation is asked before the fields are checked.
        const Case refused[] = {
            {"batteryAlarmEdit", QStringLiteral("65.536"), {kMsgApply, kMsgVoltageRange}},
            {"batteryShutdownEdit",
             QStringLiteral("6.5V"),
             {kMsgApply, kMsgRomParameterNotNumeric}},
            {"masterClockEdit", QStringLiteral("70000"), {kMsgApply, kMsgMasterClockRange}},
        };
        for (const Case& c : refused) {
            // A new dialog for each case, because a bad text left from the case before could be
            // the one that gets refused.
            CpuSettingsDialog fresh(s.program, nullptr);
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            Type(fresh, c.edit, c.text);
            script.ClearMessages();
            // Answers the confirmation. With No the field checks would not be reached.
            script.Answer(MsgAnswer::Yes);
            Click(fresh, "applyButton");
            QCOMPARE(script.messageIds(), c.messages);
            auto* edit = Find<QLineEdit>(fresh, c.edit);
            // QWidget::focusWidget() gives the focus child within the dialog, so this holds even
            // if the window is not the active one.
            QCOMPARE(fresh.focusWidget(), edit);
            // The whole text is selected, so the user's next key replaces the refused value.
            QCOMPARE(edit->selectedText(), c.text);
        }

        // 65.535 V is the top of the range and lands as 65535 mV on the board.
        Type(dialog, "batteryAlarmEdit", QStringLiteral("65.535"));
        Type(dialog, "masterClockEdit", QStringLiteral("12000"));
        Find<QCheckBox>(dialog, "voiceOutputCheck")->setChecked(true);
        Find<QSpinBox>(dialog, "amplifierGainSpin")->setValue(2);
        Find<QSpinBox>(dialog, "interpolationAxisSpin")->setValue(3);
        Find<QComboBox>(dialog, "interpolationCombo")->setCurrentIndex(2);
        script.ClearMessages();
        script.Answer(MsgAnswer::Yes);
        Click(dialog, "applyButton");
        // The extra parentheses keep the comma between the two ids from being read as a macro
        // argument separator.
        QCOMPARE(script.messageIds(), (std::vector<MessageId>{kMsgApply, kMsgAppliedToRam}));
        QCOMPARE(s.program.rom.batteryAlarm, 65535);
        // The board is read directly, which shows that the values left the program's own copy. The
        // clock is the word at +8, and the byte at +12 reads 1 with the voice box ticked.
        QCOMPARE(s.PeekU16(board::kBasicSettings), 65535);
        QCOMPARE(s.PeekU16(board::kBasicSettings + 8), 12000);
        QCOMPARE(s.vb->Peek(board::kBasicSettings + 12, 1)[0], 1);
        // One byte per axis: axis 3 chosen in the spin box is the byte at +3, and the combo index
        // 2 is the value stored there.
        QCOMPARE(s.vb->Peek(board::kInterpolation + 3, 1)[0], 2);
        // Applying writes the stored value back into the field, so the typed 65.535 comes back
        // with four decimals.
        QCOMPARE(Find<QLineEdit>(dialog, "batteryAlarmEdit")->text(), QStringLiteral("65.5350"));
    }

    // The output being left must pass its checks before another one is loaded. The test first
    // fails that check, then passes it, and at last closes the dialog without applying.
    void servoSwitchKeepsItsOutputWhenThePageFails() {
        SettingsSession s;
        QVERIFY(s.GoOnline());
        // This state outlives the dialog and is read by its constructor, so it has to be set
        // before the dialog is made.
        s.program.settingsDialog.servoOutput = 2;
        CpuSettingsDialog dialog(s.program, nullptr);
        dialog.show();
        auto* combo = Find<QComboBox>(dialog, "servoOutputCombo");
        QCOMPARE(combo->currentIndex(), 2);
        QCOMPARE(combo->count(), 30);
        // Combo index and servoOutputs index are the same number, while the connector label counts
        // from one: index 2 is CN1-3.
        QVERIFY(combo->itemText(2).startsWith(QStringLiteral("CN1-3:")));
        // Base plus swing: with limit(x) at 0x4000, half of 0x8000, the formula gives 22500 + 9000
        // = 31500.
        QCOMPARE(Find<QLabel>(dialog, "pwmFormulaText")->text(),
                 QStringLiteral("PWM = 22500 +18000*limit(x)/0x8000"));

        dialog.tabs()->setCurrentIndex(1);
        Type(dialog, "servoBaseEdit", QStringLiteral("70000"));
        // The formula follows the raw text while it is typed, even out of range. The range is
        // checked only when the output is left or the page applied.
        QCOMPARE(Find<QLabel>(dialog, "pwmFormulaText")->text(),
                 QStringLiteral("PWM = 70000 +18000*limit(x)/0x8000"));
        s.host.script.ClearMessages();
        combo->setCurrentIndex(7);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the test sends it itself.
        emit combo->activated(7);
        QCOMPARE(s.host.script.messageIds(), std::vector<MessageId>{kMsgServoBaseRange});
        // The combo already stood at 7 when the check failed. It has to go back to 2, or the
        // fields of output 2 would be shown under the name of output 7.
        QCOMPARE(combo->currentIndex(), 2);
        QCOMPARE(dialog.editor().selectedServo(), 2);
        QCOMPARE(dialog.focusWidget(), Find<QLineEdit>(dialog, "servoBaseEdit"));

        Type(dialog, "servoBaseEdit", QStringLiteral("23000"));
        // QTest::keyClicks() sends Latin-1 characters, so the Japanese name is set directly.
        Find<QLineEdit>(dialog, "servoNameEdit")->setText(QStringLiteral("左肘"));
        combo->setCurrentIndex(7);
        emit combo->activated(7);
        QCOMPARE(combo->currentIndex(), 7);
        // A switch that succeeds stores the fields of the output being left: the name shows in its
        // list entry and the base is in the working copy, though not yet in program.rom.
        QCOMPARE(combo->itemText(2), QStringLiteral("CN1-3:左肘"));
        QCOMPARE(dialog.editor().working().servoOutputs[2].base, 23000);

        // "サーボモータON/OFF" sends the main window's servo command.
        Click(dialog, "servoPowerButton");
        // The word changes some time after the click, so the check is repeated while the event
        // loop runs. The same button switches on and then off.
        QTRY_COMPARE(s.PeekU16(board::kServoPower), 1);
        Click(dialog, "servoPowerButton");
        QTRY_COMPARE(s.PeekU16(board::kServoPower), 0);

        // Closing drops what was not applied and remembers page, output and place.
        dialog.move(150, 90);
        dialog.reject();
        // The 23000 existed only in the working copy and went with it; the program still has the
        // base read from the board.
        QCOMPARE(s.program.rom.servoOutputs[2].base, 22500);
        QCOMPARE(s.program.settingsDialog.page, 1);
        QCOMPARE(s.program.settingsDialog.servoOutput, 7);
        QVERIFY(s.program.settingsDialog.position);
        // Page and place are taken up in the constructor, so the second dialog need not be shown.
        CpuSettingsDialog again(s.program, nullptr);
        QCOMPARE(again.tabs()->currentIndex(), 1);
        QCOMPARE(again.pos(), dialog.pos());
    }

    // The whole round of add, change, move and delete happens in the working copy. The last check
    // shows that program.rom never got a device.
    void devicesAreAddedEditedMovedAndDeleted() {
        SettingsSession s;
        QVERIFY(s.GoOnline());
        CpuSettingsDialog dialog(s.program, nullptr);
        dialog.show();
        dialog.tabs()->setCurrentIndex(2);
        DeviceListPage* page = dialog.devicePage();
        QTableWidget* list = page->list();
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(list->columnWidth(0), 100);
        QCOMPARE(list->columnWidth(1), 100);

        // 追加 → dialog 147: OK only after the details ended with OK.
        auto addDevice = [&](int typeItem, const std::function<void(QWidget&)>& details) {
            // typeItem and details are captured by value, so the handler keeps its own copies
            // until the entry dialog shows, while the test's locals are used by reference.
            WhenShown("deviceEntryDialog", [&, typeItem, details](QWidget& entry) {
                QVERIFY(!Find<QPushButton>(entry, "okButton")->isEnabled());
                // A new entry offers the first type.
                QCOMPARE(Find<QComboBox>(entry, "deviceTypeCombo")->currentIndex(), 0);
                Find<QComboBox>(entry, "deviceTypeCombo")->setCurrentIndex(typeItem);
                if (details) {
                    // Has to be registered before the details button is clicked, since that click
                    // lasts as long as the detail dialog. Any type item other than 0 is expected
                    // to open the digital I/O dialog.
                    WhenShown(typeItem == 0 ? "gyroSensorDialog" : "digitalIoDialog", details);
                    Click(entry, "deviceDetailsButton");
                }
                if (Find<QPushButton>(entry, "okButton")->isEnabled()) {
                    Click(entry, "okButton");
                }
                // Ends the entry dialog if OK stayed disabled or was refused. Without this the
                // click on the add button would not return.
                if (entry.isVisible()) Click(entry, "cancelButton");
            });
            Click(*page, "addDeviceButton");
        };
        addDevice(0, [](QWidget& d) {
            QCOMPARE(Find<QSpinBox>(d, "statusVariableSpin")->value(), 128);
            QCOMPARE(Find<QComboBox>(d, "busAddressCombo")->currentText(), QStringLiteral("0x90"));
            QCOMPARE(Find<QLineEdit>(d, "channelOffsetEdit4")->text(), QStringLiteral("1655"));
            Click(d, "okButton");
        });
        addDevice(2, [](QWidget& d) {
            Find<QComboBox>(d, "busAddressCombo")->setCurrentIndex(3);
            Click(d, "okButton");
        });
        QCOMPARE(list->rowCount(), 2);
        // Address item 3, chosen in the detail dialog, is listed as 0x46.
        QCOMPARE(list->item(1, 1)->text(), QStringLiteral("0x46"));
        QCOMPARE(list->item(1, 2)->text(), QStringLiteral("135"));

        // The undefined device has no details: message 208, and no OK.
        s.host.script.ClearMessages();
        WhenShown("deviceEntryDialog", [&](QWidget& entry) {
            Find<QComboBox>(entry, "deviceTypeCombo")->setCurrentIndex(4);
            Click(entry, "deviceDetailsButton");
            QVERIFY(!Find<QPushButton>(entry, "okButton")->isEnabled());
            Click(entry, "cancelButton");
        });
        Click(*page, "addDeviceButton");
        QCOMPARE(s.host.script.messageIds(), std::vector<MessageId>{kMsgDeviceNotSupported});
        QCOMPARE(list->rowCount(), 2);

        // 変更 with a refused detail field: message 176, the field selected.
        list->selectRow(0);
        // Two handlers, one inside the other: the outer waits for the entry dialog and, before
        // clicking, registers the inner one for the detail dialog. Each click returns when the
        // dialog it opened has ended.
        WhenShown("deviceEntryDialog", [&](QWidget& entry) {
            WhenShown("gyroSensorDialog", [&](QWidget& d) {
                Type(d, "channelGainEdit1", QStringLiteral("40000"));
                s.host.script.ClearMessages();
                Click(d, "okButton");
                QCOMPARE(s.host.script.messageIds(), std::vector<MessageId>{kMsgOutOfRange});
                QCOMPARE(d.focusWidget(), Find<QLineEdit>(d, "channelGainEdit1"));
                // The refused OK left the detail dialog open, so the field can be corrected and OK
                // pressed again.
                Type(d, "channelGainEdit1", QStringLiteral("300"));
                Click(d, "okButton");
            });
            Click(entry, "deviceDetailsButton");
            Click(entry, "okButton");
        });
        Click(*page, "changeDeviceButton");
        // The change lands in the working copy: device 0 is the selected row, and channel 1 is the
        // number at the end of channelGainEdit1.
        QCOMPARE(GetAnalogChannel(dialog.editor().working().devices[0], 1).gain, 300);

        list->selectRow(0);
        Click(*page, "moveDeviceDownButton");
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("KB-QD570(デジタル入出力)"));
        // The selection moves with the gyro from row 0 to row 1, so a repeated click or the delete
        // below acts on the same device.
        QCOMPARE(list->currentRow(), 1);
        Click(*page, "moveDeviceDownButton");  // the last row stays last
        QCOMPARE(list->currentRow(), 1);
        Click(*page, "deleteDeviceButton");
        QCOMPARE(list->rowCount(), 1);
        list->selectRow(0);
        Click(*page, "deleteDeviceButton");
        QCOMPARE(list->rowCount(), 0);
        // Nothing reached the program's settings without "適用".
        QCOMPARE(PresentDeviceCount(s.program.rom), 0);
    }

    // Follows one gyro from the working copy to the board and back as live readings, through rest,
    // movement and a lost connection. The device is put straight into slot 0, without the list
    // page.
    void liveValuesFollowTheBoardsSensor() {
        SettingsSession s;
        QVERIFY(s.GoOnline());
        CpuSettingsDialog dialog(s.program, nullptr);
        RomSettings& working = dialog.editor().working();
        working.devices[0] = DefaultDevice(kDeviceGyro);
        auto detail = MakeDeviceDetailDialog(s.program, working, 0, kDeviceGyro, nullptr, &dialog);
        detail->show();
        auto* accelX = Find<QLabel>(*detail, "channelValueText0");
        // The number in the name is the channel: 0 is acceleration X, 4 is gyro X.
        auto* gyroX = Find<QLabel>(*detail, "channelValueText4");
        auto* state = Find<QLabel>(*detail, "connectionStateText");
        // Not on the board yet: the status variable still reads 0 ("OK"), the values are read.
        QTRY_COMPARE(state->text(), QStringLiteral("OK"));

        // "適用" puts the device table on the board, which then serves the sensor.
        s.host.script.ClearMessages();
        Click(*detail, "applyButton");
        // This button of the detail dialog applies without a confirmation, unlike the one of the
        // settings dialog, so one message is all that may come.
        QCOMPARE(s.host.script.messageIds(), std::vector<MessageId>{kMsgDeviceAppliedToRam});
        QCOMPARE(PresentDeviceCount(s.program.rom), 1);
        QTRY_VERIFY(std::abs(accelX->text().toInt()) <= 2);  // offset 2048: level at rest

        // The robot leans: acceleration X follows, the gyro moves while it does.
        Pose lean;
        lean.values.fill(4000);
        QueuePoseForBoard(s.program, lean, 60);
        int gyroPeak = 0;
        // The comma expression first updates the peak, then tests the acceleration, on every
        // retry. The gyro shows movement only while the robot is moving, so its largest value must
        // be gathered during the wait; a reading taken afterwards could be near zero again.
        QTRY_VERIFY_WITH_TIMEOUT((gyroPeak = std::max(gyroPeak, std::abs(gyroX->text().toInt())),
                                  accelX->text().toInt() >= 240),
                                 5000);
        QVERIFY(gyroPeak > 5);
        QCOMPARE(state->text(), QStringLiteral("OK"));

        // Unplugged, the reads fail: a clear state, and the dialog stays responsive.
        s.vb->SetPlugged(false);
        s.host.script.defaultAnswer = MsgAnswer::No;  // no reconnection
        // Either end is accepted, as it depends on timing whether the failed read shows first or
        // the connection has already gone offline.
        QTRY_VERIFY_WITH_TIMEOUT(state->text() == QStringLiteral("読み取れません") ||
                                     !s.program.board.connection.Online(),
                                 5000);
        // The last number must not stay in the label once reads fail, as it would pass for a live
        // value.
        QTRY_COMPARE(accelX->text(), QStringLiteral("--------"));
        detail->reject();
    }

    // Nine gyros fit and a tenth does not. The detail dialog still accepts it; the refusal comes
    // at OK in the entry dialog.
    void ramCheckRefusesOneDeviceTooMany() {
        SettingsSession s;
        QVERIFY(s.GoOnline());
        // Set before the dialog is made, so that its working copy starts with all nine.
        for (int i = 0; i < 9; ++i) s.program.rom.devices[i] = DefaultDevice(kDeviceGyro);
        CpuSettingsDialog dialog(s.program, nullptr);
        dialog.show();
        QCOMPARE(dialog.devicePage()->list()->rowCount(), 9);
        s.host.script.ClearMessages();
        bool stayedOpen = false;
        WhenShown("deviceEntryDialog", [&](QWidget& entry) {
            Find<QComboBox>(entry, "deviceTypeCombo")->setCurrentIndex(0);
            WhenShown("gyroSensorDialog", [](QWidget& d) { Click(d, "okButton"); });
            Click(entry, "deviceDetailsButton");
            Click(entry, "okButton");
            // Read right after OK, before the cancel below closes the dialog, and checked once the
            // add click has returned.
            stayedOpen = entry.isVisible();
            Click(entry, "cancelButton");
        });
        Click(*dialog.devicePage(), "addDeviceButton");
        QCOMPARE(s.host.script.messageIds(), std::vector<MessageId>{kMsgDeviceRamFull});
        QVERIFY(stayedOpen);
        QCOMPARE(dialog.devicePage()->list()->rowCount(), 9);
    }
};

}  // namespace
}  // namespace pelvano

// Creates the application object and runs the private slots in the order they are declared. The
// .moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(pelvano::CpuSettingsDialogTest)
#include "cpu_settings_dialog_test.moc"
