// The whole way of a setting made online into the board's ROM, on screen: the servos are
// corrected (40088), a control period is applied in "CPUの設定" (40101), the mode switches
// are written from dialog 149 (40104) behind dialog 148, the virtual board is reset and the
// editor goes online again: the board and the project's tavo_rom.ini hold what was set.
#include <QLineEdit>
#include <QRadioButton>

#include "base/message_ids.h"
#include "board/board_memory.h"
#include "board/memory_map.h"
#include "board/online_session.h"
#include "board/servo_correction.h"
#include "editing/motion.h"
#include "editor_dialog_fixture.h"
#include "shell/commands.h"
#include "shell/ui/program_dialogs.h"

namespace pelvano {
namespace {

using test::Click;
using test::Find;
using test::WhenShown;

class SettingsLastTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("PELVANO_BOARD", "embedded"); }

    void correctedAndAppliedSettingsLastThroughTheModeSwitchWrite() {
        test::EditorProject f;
        QVERIFY(f.loaded);
        RegisterProgramDialogs(f.program, f.host);
        Program& program = f.program;
        QVERIFY(program.referencePoses.currentValid());
        const ReferencePose reference =
            program.referencePoses.entries[program.referencePoses.current];

        // Online (the fresh board has another robot's name: go on with this project).
        f.host.script.Answer(MsgAnswer::No);
        QVERIFY(Connect(program));
        QVERIFY(program.board.connection.Online());
        Pose pose = GetCurrentPose(program);
        pose.values[0] = static_cast<int16_t>(reference.values[0] + 900);
        StoreCurrentPose(program, pose, 5);
        QTRY_COMPARE(program.board.liveValues[0].load(), pose.values[0]);

        // 40088: the present posture becomes the reference pose.
        const ServoOutput before = program.rom.servoOutputs[0];
        const int16_t live[3] = {pose.values[0], 0, 0};
        const int16_t ref[3] = {reference.values[0], 0, 0};
        const uint16_t corrected = CorrectedBase(before, live, ref);
        QVERIFY(corrected != before.base);
        f.host.script.ClearMessages();
        HandleCommand(program, kCmdCorrectServos);
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgConfirmCorrection, kMsgAppliedToRam}));
        QCOMPARE(program.rom.servoOutputs[0].base, corrected);

        // 40101: a control period applied on page 140.
        WhenShown(QStringLiteral("cpuSettingsDialog"), [&](QWidget& d) {
            auto* period = Find<QLineEdit>(d, "masterClockEdit");
            period->selectAll();
            QTest::keyClicks(period, QStringLiteral("12000"));
            Click(d, "applyButton");
            Click(d, "closeButton");
        });
        f.host.script.ClearMessages();
        HandleCommand(program, kCmdCpuSettings);
        QCOMPARE(f.Ids(), (std::vector<MessageId>{kMsgApply, kMsgAppliedToRam}));
        QCOMPARE(program.rom.masterClock, 12000u);

        // Offline, 40104: the mode switches written into the ROM with the settings.
        QVERIFY(Disconnect(program));
        WhenShown(QStringLiteral("modeSwitchDialog"), [&](QWidget& d) {
            Find<QRadioButton>(d, "modeSwitchesOnlyRadio")->setChecked(true);
            Click(d, "writeButton");
            Click(d, "closeButton");
        });
        f.host.script.ClearMessages();
        HandleCommand(program, kCmdModeSwitches);
        const std::vector<MessageId> ids = f.Ids();
        QString shown;
        for (MessageId id : ids) shown += QString::number(id) + ' ';
        QVERIFY2(std::count(ids.begin(), ids.end(), kMsgRomWriteDone) == 1, qPrintable(shown));

        // The project's file holds the corrected values ...
        RomSettings saved;
        QVERIFY(ReadRomSettingsFile(f.project / "tavo_rom.ini", saved));
        QCOMPARE(saved.masterClock, 12000u);
        QCOMPARE(saved.servoOutputs[0].base, corrected);

        // ... and so does the board after a power cycle, read by the next connection.
        f.board->Reset();
        program.rom = RomSettings{};
        QVERIFY(Connect(program));
        QCOMPARE(program.rom.masterClock, 12000u);
        QCOMPARE(program.rom.servoOutputs[0].base, corrected);
        f.host.script.defaultAnswer = MsgAnswer::No;
        QVERIFY(Disconnect(program));
    }
};

}  // namespace
}  // namespace pelvano

QTEST_MAIN(pelvano::SettingsLastTest)
#include "settings_last_test.moc"
