// Settings made online last: a servo correction and a setting applied in the CPU settings
// dialog live in the program's settings and the board's RAM; a ROM write puts them into the
// ROM and the project's tavo_rom.ini, so after a reset of the board and a new connection both
// the board and the file hold them.
#include <gtest/gtest.h>

#include "board/cpu_settings_editor.h"
#include "board/rom_writer.h"
#include "board/servo_correction.h"
#include "online_fixture.h"

namespace pelvano::test {
namespace {

namespace fs = std::filesystem;
using namespace board;

class SettingsLastTest : public OnlineTest {};

TEST_F(SettingsLastTest, CorrectionAndAppliedSettingsSurviveAWriteAndAReset) {
    const fs::path project = dir.path() / "robot";
    fs::create_directories(project);
    program.project.projectFolder = project;
    program.project.romSettingsFile = u"tavo_rom.ini";
    program.project.modeVoiceTableFile = u"tavo_map.ini";
    ReferencePose& ref = program.referencePoses.entries[0];
    ref.inUse = true;
    ref.name = u"zero";
    ref.axisEnabled.fill(true);
    program.referencePoses.current = 0;

    // Online with the robot standing at 1000 on every axis.
    GoOnline();
    host.OnUi([&] {
        Pose pose = GetCurrentPose(program);
        pose.values.fill(1000);
        StoreCurrentPose(program, pose, 5);
    });
    ASSERT_TRUE(WaitFor([&] { return program.board.liveValues[29].load() == 1000; }));

    // The correction moves every base (22,500 + 1000 x 18,000 / 32,768), then the dialog
    // applies a control period and a battery alarm.
    host.Answer(MsgAnswer::Yes);
    host.OnUi([&] { CorrectServoPositions(program); });
    ASSERT_EQ(program.rom.servoOutputs[5].base, 23049);
    host.Answer(MsgAnswer::Yes);
    host.OnUi([&] {
        CpuSettingsEditor editor(program);
        BasicPageForm basic = editor.BasicForm();
        basic.masterClock = u"12000";
        basic.batteryAlarm = u"6.25";
        ServoPageForm servo = editor.ServoForm(editor.selectedServo());
        EXPECT_EQ(editor.Apply(basic, servo).result, CpuSettingsEditor::ApplyResult::Applied);
    });
    EXPECT_EQ(PeekU32(kBasicSettings + 8), 12000u);

    // Offline, the ROM write takes the program's settings into the ROM and the project.
    ASSERT_TRUE(Disconnect(program));
    host.ClearMessages();
    host.Answer(MsgAnswer::Yes);
    RomWriteRequest request;
    request.writeSettings = true;
    ASSERT_EQ(RunRomWrite(program, request), 1) << ::testing::PrintToString(host.messageIds());

    // A power cycle: the board boots from its ROM ...
    vb->Reset();
    EXPECT_EQ(PeekU32(kBasicSettings + 8), 12000u);
    EXPECT_EQ(PeekU16(kBasicSettings), 6250);
    auto record = vb->Peek(ServoRecordAddress(5), 16);
    EXPECT_EQ(record[4] | (record[5] << 8), 23049);

    // ... and a new connection reads them back; the project's file holds them too.
    program.rom = RomSettings{};
    GoOnline();
    EXPECT_EQ(program.rom.masterClock, 12000u);
    EXPECT_EQ(program.rom.batteryAlarm, 6250);
    for (int k = 0; k < kServoOutputCount; ++k) EXPECT_EQ(program.rom.servoOutputs[k].base, 23049);
    RomSettings saved;
    ASSERT_TRUE(ReadRomSettingsFile(project / "tavo_rom.ini", saved));
    EXPECT_EQ(saved.masterClock, 12000u);
    EXPECT_EQ(saved.batteryAlarm, 6250);
    EXPECT_EQ(saved.servoOutputs[29].base, 23049);
}

}  // namespace
}  // namespace pelvano::test
