// The CPU settings dialog's rules: what its pages show, the checks of its fields with their
// messages, the servo output switch, the firmware warning, what is remembered, and "適用"
// reaching the board's RAM (read back through the link) or failing with the new values kept.
#include "board/cpu_settings_editor.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "board/board_settings.h"
#include "board/servo_correction.h"
#include "board_fixture.h"

namespace pelvano {
namespace {

using test::BoardLinkTest;

// Fills the live settings with values that pass the checks, so that a test breaking one field
// knows the cause. Version 256 with build 2 is the lowest firmware that gives no warning. Each
// output takes the variable of its own number, which lets the formula texts show which output they
// belong to.
class CpuSettingsEditorTest : public BoardLinkTest {
protected:
    void SetUp() override {
        BoardLinkTest::SetUp();
        program.rom.masterClock = 10000;
        program.rom.batteryAlarm = 6000;
        program.rom.batteryShutdown = 5500;
        program.rom.firmwareVersion = 256;
        program.rom.firmwareBuild = 2;
        for (int k = 0; k < kServoOutputCount; ++k) {
            ServoOutput& s = program.rom.servoOutputs[k];
            s.name = u"S" + Ascii(std::to_string(k));
            s.v0 = static_cast<uint8_t>(k);
            s.base = 22500;
            s.pwmCoefficient = 18000;
            s.lowerLimit = -16384;
            s.upperLimit = 16384;
        }
    }

    // Runs "適用" with the question answered Yes and gives the message ids it showed.
    std::vector<MessageId> Apply(CpuSettingsEditor& editor, const BasicPageForm& basic,
                                 const ServoPageForm& servo,
                                 CpuSettingsEditor::ApplyOutcome* outcome = nullptr) {
        // Clearing first makes the returned ids those of this apply alone, and the answer has to
        // be in place before Apply asks its question.
        host.ClearMessages();
        host.Answer(MsgAnswer::Yes);
        const auto result = editor.Apply(basic, servo);
        if (outcome) *outcome = result;
        return host.messageIds();
    }
};

TEST_F(CpuSettingsEditorTest, PagesShowTheSettingsInTheirFormats) {
    // The top bit stands for the internal amplifier and the low bits for the gain, so 0x82 shows
    // as switched on with gain 2.
    program.rom.amplifier = 0x82;
    program.rom.bootTimer = -1;
    CpuSettingsEditor editor(program);
    const BasicPageForm basic = editor.BasicForm();
    EXPECT_EQ(basic.masterClock, u"10000");
    // Voltages are stored in thousandths, so 6000 shows as 6.0000.
    EXPECT_EQ(basic.batteryAlarm, u"6.0000");
    EXPECT_EQ(basic.batteryShutdown, u"5.5000");
    EXPECT_EQ(basic.bootTimer, -1);
    EXPECT_TRUE(basic.internalAmplifier);
    EXPECT_EQ(basic.amplifierGain, 2);
    // 256 is 0x0100: the upper byte gives the 1 before the point and the lower byte the zeros
    // after it.
    EXPECT_EQ(editor.FirmwareVersionText(), u"ver 1.000");
    EXPECT_EQ(editor.FirmwareBuildText(), u"(2)");

    const std::vector<std::u16string> items = editor.ServoItems();
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items[0], u"CN1-1:S0");
    // Each connector has six outputs, and both numbers count from 1. Output 7 is 1 * 6 + 1, so
    // CN2-2; output 29 is 4 * 6 + 5, so CN5-6.
    EXPECT_EQ(items[7], u"CN2-2:S7");
    EXPECT_EQ(items[29], u"CN5-6:S29");
    const ServoPageForm servo = editor.ServoForm(3);
    EXPECT_EQ(editor.PwmFormulaText(servo), u"PWM = 22500 +18000*limit(x)/0x8000");
    // v[3] comes from the output's own v0. The fixture leaves the x coefficient at its default,
    // hence the +0.
    EXPECT_EQ(editor.XFormulaText(servo), u"x = v[3] +0*v[0]/0x0100*v[0]/0x0100");
}

TEST_F(CpuSettingsEditorTest, FirmwareWarningForOlderThanVersionOneBuildTwo) {
    const struct {
        uint16_t version;
        uint32_t build;
        bool warned;
    } cases[] = {{256, 2, false}, {256, 1, true}, {255, 99, true}, {257, 0, false}, {0, 0, true}};
    // The version decides first, and the build counts only between equal versions: 257 with build
    // 0 passes, while 255 with build 99 is warned about.
    for (const auto& c : cases) {
        program.rom.firmwareVersion = c.version;
        program.rom.firmwareBuild = c.build;
        const std::u16string warning = CpuSettingsEditor(program).FirmwareWarning();
        EXPECT_EQ(!warning.empty(), c.warned) << c.version << "/" << c.build;
        if (c.warned) {
            EXPECT_NE(warning.find(u"'ver.1.000 (2)'"), std::u16string::npos);
            EXPECT_NE(warning.find(SupportPageAddress(program)), std::u16string::npos);
        }
    }
    // Our own documentation, never somebody else's site.
    EXPECT_NE(SupportPageAddress(program).find(u"firmware"), std::u16string::npos);
}

TEST_F(CpuSettingsEditorTest, ChecksRefuseTheFirstBadFieldWithItsMessage) {
    CpuSettingsEditor editor(program);
    const BasicPageForm goodBasic = editor.BasicForm();
    const ServoPageForm goodServo = editor.ServoForm(0);
    // In each case one of the two member pointers is set and picks the page and field that get the
    // bad text; the other is null.
    struct Case {
        std::u16string BasicPageForm::*basicField;
        std::u16string ServoPageForm::*servoField;
        std::u16string text;
        MessageId message;
        SettingsField field;
    };
    // Most limits are those of 16-bit values: 65.536 becomes 65536 thousandths, one too many, and
    // 32768 and -32769 lie just outside the signed range. The master clock has one message for
    // both bad text and bad range, while voltages and servo fields report text that is no number
    // separately.
    const Case cases[] = {
        {&BasicPageForm::masterClock, nullptr, u"65536", kMsgMasterClockRange,
         SettingsField::MasterClock},
        {&BasicPageForm::masterClock, nullptr, u"-1", kMsgMasterClockRange,
         SettingsField::MasterClock},
        {&BasicPageForm::masterClock, nullptr, u"fast", kMsgMasterClockRange,
         SettingsField::MasterClock},
        {&BasicPageForm::batteryAlarm, nullptr, u"65.536", kMsgVoltageRange,
         SettingsField::BatteryAlarm},
        {&BasicPageForm::batteryAlarm, nullptr, u"6.5V", kMsgRomParameterNotNumeric,
         SettingsField::BatteryAlarm},
        {&BasicPageForm::batteryShutdown, nullptr, u"-0.5", kMsgVoltageRange,
         SettingsField::BatteryShutdown},
        {nullptr, &ServoPageForm::base, u"65536", kMsgServoBaseRange, SettingsField::ServoBase},
        {nullptr, &ServoPageForm::pwmCoefficient, u"x", kMsgServoNotNumeric,
         SettingsField::ServoPwmCoefficient},
        {nullptr, &ServoPageForm::xCoefficient, u"32768", kMsgServoCoefficientRange,
         SettingsField::ServoXCoefficient},
        {nullptr, &ServoPageForm::lowerLimit, u"-32769", kMsgServoLimitRange,
         SettingsField::ServoLowerLimit},
        {nullptr, &ServoPageForm::upperLimit, u"40000", kMsgServoLimitRange,
         SettingsField::ServoUpperLimit},
    };
    // Fresh copies of the good forms keep it to one bad field at a time. The question comes before
    // the checks, so kMsgApply is first in the list and a single error follows it.
    for (const Case& c : cases) {
        BasicPageForm basic = goodBasic;
        ServoPageForm servo = goodServo;
        if (c.basicField) basic.*c.basicField = c.text;
        if (c.servoField) servo.*c.servoField = c.text;
        CpuSettingsEditor::ApplyOutcome outcome;
        EXPECT_EQ(Apply(editor, basic, servo, &outcome),
                  (std::vector<MessageId>{kMsgApply, c.message}))
            << ToUtf8(c.text);
        EXPECT_EQ(outcome.result, CpuSettingsEditor::ApplyResult::Invalid);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->field, c.field);
    }
    // The refused applies have not touched the live settings: the fixture's 10000 is still there.
    EXPECT_EQ(program.rom.masterClock, 10000u);

    // "いいえ" to the question ends the apply before any check.
    host.ClearMessages();
    host.Answer(MsgAnswer::No);
    BasicPageForm bad = goodBasic;
    // Out of range on purpose: had the checks run, the result would be Invalid and not Declined.
    bad.masterClock = u"99999";
    EXPECT_EQ(editor.Apply(bad, goodServo).result, CpuSettingsEditor::ApplyResult::Declined);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgApply});
}

// Follows values from the form texts into the live settings, on to board RAM, and back over the
// link into a separate record, so a value lost at either stage shows up.
TEST_F(CpuSettingsEditorTest, AppliedValuesReachBoardRam) {
    CpuSettingsEditor editor(program);
    BasicPageForm basic = editor.BasicForm();
    basic.masterClock = u"20000";
    // The highest voltage that passes: 65.535 becomes 65535, the largest 16-bit value.
    basic.batteryAlarm = u"65.535";
    basic.batteryShutdown = u"5.8";
    basic.bootTimer = 50;
    basic.voiceOutput = true;
    basic.voiceVariable = 40;
    basic.internalAmplifier = true;
    basic.amplifierGain = 3;
    // SetInterpolation works on the selected axis, so the selection has to come first.
    editor.SelectAxis(5);
    editor.SetInterpolation(kInterpolationLinear);
    ServoPageForm servo = editor.ServoForm(0);
    servo.name = u"右肩ピッチ";
    servo.base = u"23000";
    servo.upperLimit = u"12000";

    CpuSettingsEditor::ApplyOutcome outcome;
    EXPECT_EQ(Apply(editor, basic, servo, &outcome),
              (std::vector<MessageId>{kMsgApply, kMsgAppliedToRam}));
    EXPECT_EQ(outcome.result, CpuSettingsEditor::ApplyResult::Applied);
    EXPECT_EQ(program.rom.batteryAlarm, 65535);
    EXPECT_EQ(program.rom.batteryShutdown, 5800);
    // 0x80 for the internal amplifier plus gain 3.
    EXPECT_EQ(program.rom.amplifier, 0x83);
    EXPECT_EQ(program.rom.servoOutputs[0].name, u"右肩ピッチ");

    // What the board now runs with, read back through the link.
    RomSettings back;
    {
        // The link must be held while the settings are read; the block gives it back before the
        // peek below.
        LinkGuard guard;
        ASSERT_EQ(WaitForLink(board(), guard), 1);
        ASSERT_TRUE(ReadBoardSettings(board(), back));
    }
    EXPECT_EQ(back.masterClock, 20000u);
    EXPECT_EQ(back.batteryAlarm, 65535);
    EXPECT_EQ(back.batteryShutdown, 5800);
    EXPECT_EQ(back.voiceOutput, 1);
    EXPECT_EQ(back.voiceVariable, 40);
    EXPECT_EQ(back.amplifier, 0x83);
    EXPECT_EQ(back.interpolation[5], kInterpolationLinear);
    EXPECT_EQ(back.servoOutputs[0].base, 23000);
    EXPECT_EQ(back.servoOutputs[0].upperLimit, 12000);
    // Looked up in RAM directly, because ReadBoardSettings takes the boot timer from the board's
    // ROM and `back` would not show the 50.
    EXPECT_EQ(PeekU16(board::kBasicSettings + 6), 50);  // the boot timer in RAM
}

TEST_F(CpuSettingsEditorTest, ARefusedApplyKeepsTheNewValues) {
    board().onlineWanted = false;  // the board takes no batch
    CpuSettingsEditor editor(program);
    BasicPageForm basic = editor.BasicForm();
    basic.masterClock = u"15000";
    CpuSettingsEditor::ApplyOutcome outcome;
    EXPECT_EQ(Apply(editor, basic, editor.ServoForm(0), &outcome),
              (std::vector<MessageId>{kMsgApply, kMsgNotAppliedToRam}));
    EXPECT_EQ(outcome.result, CpuSettingsEditor::ApplyResult::NotApplied);
    // The new value stays in the live settings although the board took nothing. NotApplied thus
    // differs from Invalid, where the live settings keep their old values.
    EXPECT_EQ(program.rom.masterClock, 15000u);
    EXPECT_EQ(host.messages().back().icon, MsgIcon::Warning);
}

TEST_F(CpuSettingsEditorTest, ServoSwitchKeepsTheOldOutputWhenItsPageFails) {
    CpuSettingsEditor editor(program);
    ServoPageForm page = editor.ServoForm(0);
    page.base = u"70000";
    // Takes the output to go to and the page being left, here output 0 with a base above 65535.
    // The error leaves both the selection and the working copy as they were.
    const auto error = editor.SelectServo(4, page);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, kMsgServoBaseRange);
    EXPECT_EQ(editor.selectedServo(), 0);
    EXPECT_EQ(editor.working().servoOutputs[0].base, 22500);

    page.base = u"21000";
    page.name = u"首";
    // An empty result means success: the page is stored in the working copy and the switch is
    // made.
    EXPECT_FALSE(editor.SelectServo(4, page));
    EXPECT_EQ(editor.selectedServo(), 4);
    EXPECT_EQ(editor.working().servoOutputs[0].base, 21000);
    EXPECT_EQ(editor.ServoItems()[0], u"CN1-1:首");
    // The live settings only change on "適用".
    EXPECT_EQ(program.rom.servoOutputs[0].base, 22500);
}

// The first editor is gone at the end of the block and the second is built from the same program,
// so whatever carries over must have been kept there by Remember.
TEST_F(CpuSettingsEditorTest, PageAxisAndOutputAreRememberedNotTheEdits) {
    {
        CpuSettingsEditor editor(program);
        editor.SelectAxis(70);  // held to the last axis
        EXPECT_EQ(editor.selectedAxis(), 63);
        editor.SelectAxis(9);
        // This edit goes to the first editor's working copy and is lost with it, since no Apply
        // follows; axis 9 therefore shows 0 again below.
        editor.SetInterpolation(kInterpolationSwitchAtEnd);
        ASSERT_FALSE(editor.SelectServo(12, editor.ServoForm(0)));
        editor.Remember(2);
    }
    CpuSettingsEditor again(program);
    EXPECT_EQ(program.settingsDialog.page, 2);
    EXPECT_EQ(again.selectedAxis(), 9);
    EXPECT_EQ(again.selectedServo(), 12);
    // Closed without "適用": the edit is gone.
    EXPECT_EQ(again.SelectedInterpolation(), 0);
}

}  // namespace
}  // namespace pelvano
