// The operation-map dialog's rules: labels per controller type, the list operations on the
// current map, the save check and sequences, and the two analog-condition dialogs.
#include "files/operation_map_editor.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "editor_host.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// The base class supplies the program, the scripted host and the temporary project folder that the
// tests share.
class OperationMapEditorTest : public ::testing::Test, protected test::EditorProject {
protected:
    std::vector<std::u16string> Labels(const OperationMapEditor& editor) {
        std::vector<std::u16string> labels;
        for (const auto& row : editor.Rows()) labels.push_back(row.label);
        return labels;
    }
};

// Rows 17 to 20 switch to maps 0 to 3. A row that would lead to the map being edited reads
// "(disable)", so row 19 is disabled on map 2 and row 17 on map 0.
TEST_F(OperationMapEditorTest, LabelsFollowTheControllerAndTheCurrentMap) {
    OperationMapEditor editor(program, u"", kControllerGamePad);
    EXPECT_EQ(MapRowLabel(program, kControllerGamePad, 0, 19), u"マップ[×]への移行モーション");
    editor.ChooseMap(2);
    EXPECT_EQ(Labels(editor)[19], u"(disable)");
    editor.ChooseMap(0);
    EXPECT_EQ(Labels(editor)[19], u"マップ[×]への移行モーション");
    EXPECT_EQ(Labels(editor)[17], u"(disable)");
    EXPECT_EQ(Labels(editor)[0], u"アイドリング");
    EXPECT_EQ(Labels(editor)[26], u"アナログ4");

    // Gives the record some content, so the byte comparison below can show that changing the
    // controller type alters labels and leaves the stored map alone.
    editor.selection().Select({9});
    host.ChooseFile(dir / "a.txt");
    ASSERT_TRUE(editor.AssignMotion());
    const OperationMap before = editor.record();
    editor.SetControllerType(kControllerPadrix);
    const std::vector<std::u16string> padrix = Labels(editor);
    // This controller has fewer buttons, so some rows are disabled and the circled numbers skip
    // them: row 12 is ④, row 13 is disabled, row 14 is ⑤. The fourth map has no switch position
    // either, so its row and its entry in the map list both read "(disable)".
    const std::pair<int, const char16_t*> expected[] = {
        {9, u"①ボタン"},
        {12, u"④ボタン"},
        {13, u"(disable)"},
        {14, u"⑤ボタン"},
        {16, u"(disable)"},
        {18, u"マップ['B']への移行モーション"},
        {20, u"マップ[(disable)]への移行モーション"}};
    for (const auto& [row, label] : expected) EXPECT_EQ(padrix[row], label) << row;
    EXPECT_EQ(editor.MapChoices()[0], u"SW1='A':");
    EXPECT_EQ(editor.MapChoices()[3], u"(disable):");
    EXPECT_EQ(OperationMapBytes(editor.record()), OperationMapBytes(before));

    editor.SetControllerType(kControllerGamePad);
    editor.SetMapName(u"歩く");
    EXPECT_EQ(editor.MapChoices()[0], u"SELECT+△:歩く");
}

// The arguments are the stored type, whether the board is online, and the type the board reports.
// A report of 1 means the game pad and 2 means Padrix; other values, such as 0 and 9, keep the
// stored type, as does being offline.
TEST(OperationMapControllerType, BoardTypeWinsWhileOnline) {
    EXPECT_EQ(InitialControllerType(kControllerGamePad, true, 2), kControllerPadrix);
    EXPECT_EQ(InitialControllerType(kControllerPadrix, true, 1), kControllerGamePad);
    EXPECT_EQ(InitialControllerType(kControllerPadrix, true, 0), kControllerPadrix);
    EXPECT_EQ(InitialControllerType(kControllerPadrix, false, 1), kControllerPadrix);
    EXPECT_EQ(InitialControllerType(kControllerGamePad, true, 9), kControllerGamePad);
}

TEST_F(OperationMapEditorTest, ListOperationsActOnTheSelectedRowsOfTheCurrentMap) {
    OperationMapEditor editor(program, u"", kControllerGamePad);
    // With no row selected the command reports it and stops, leaving the map unmodified.
    EXPECT_FALSE(editor.AssignMotion());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNoRowSelected});
    EXPECT_FALSE(editor.modified());

    editor.ChooseMap(1);
    editor.selection().Select({2, 3});
    // One chosen file goes to both selected rows. It is stored relative to the project folder with
    // a leading ".\", while the list shows just the file name.
    host.ChooseFile(dir / "m" / "walk.txt");
    ASSERT_TRUE(editor.AssignMotion());
    ASSERT_TRUE(editor.SetAccept(true));
    editor.selection().Select({3});
    ASSERT_TRUE(editor.SetInterrupt(true));
    // This refers to the live record, so the checks further down see each later edit without
    // fetching the map again.
    const ControllerMap& map = editor.record().maps[1];
    EXPECT_EQ(map.rows[2].motion, u".\\m\\walk.txt");
    EXPECT_EQ(map.rows[3].interrupt, 1);
    EXPECT_EQ(map.rows[2].interrupt, 0);
    EXPECT_EQ(editor.record().maps[0].rows[2].motion, u"");
    const auto rows = editor.Rows();
    EXPECT_EQ(rows[2].fileName, u"walk.txt");
    EXPECT_EQ(rows[2].accept, u"○有効");
    EXPECT_EQ(rows[2].interrupt, u"×無効");
    // Row 4 has no motion, so its flag column is blank and does not show the "disabled" mark.
    EXPECT_EQ(rows[4].accept, u"");

    // Rows move with their motion and flags; the labels stay.
    editor.selection().Select({3, 26});
    EXPECT_FALSE(editor.MoveDown());
    editor.selection().Select({3});
    ASSERT_TRUE(editor.MoveDown());
    EXPECT_EQ(map.rows[4].motion, u".\\m\\walk.txt");
    EXPECT_EQ(map.rows[4].interrupt, 1);
    EXPECT_EQ(map.rows[3].motion, u"");
    EXPECT_EQ(editor.Rows()[4].label, u"左");
    // The same rule at the top: row 0 cannot go up, so row 4 does not move either.
    editor.selection().Select({0, 4});
    EXPECT_FALSE(editor.MoveUp());

    // After the move the two motions sit in rows 2 and 4. Removing clears the motion and flags in
    // place and does not close the gap, because a row's position decides which input it belongs
    // to.
    editor.selection().Select({2, 4});
    ASSERT_TRUE(editor.RemoveSelected());
    EXPECT_EQ(map.rows[2].motion, u"");
    EXPECT_EQ(map.rows[2].accept, 0);
    EXPECT_EQ(map.rows[4].interrupt, 0);
    EXPECT_TRUE(editor.modified());
}

TEST_F(OperationMapEditorTest, SaveCheckNeedsAnIdlingMotionInEveryEnabledMap) {
    // A new map starts with map 0 enabled and no idling motion in row 0, so the first save fails
    // at once. The check runs before the save question, which is why just one message appears.
    OperationMapEditor editor(program, u"", kControllerGamePad);
    editor.SetFileName(u"map.rsc");
    EXPECT_FALSE(editor.Save());
    ASSERT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNoIdleMotion});
    EXPECT_EQ(host.messages()[0].text,
              u"SELECT+△のマップにアイドリングモーションを割り当ててください。");
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Error);

    // One box per map without an idling motion.
    editor.ChooseMap(2);
    editor.SetMapEnabled(true);
    editor.ChooseMap(3);
    editor.SetMapEnabled(true);
    host.ClearMessages();
    EXPECT_FALSE(editor.SaveCheck());
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgNoIdleMotion, kMsgNoIdleMotion, kMsgNoIdleMotion}));
    // The boxes come in map order, 0, 2, 3, so the second one names map 2, the × map.
    EXPECT_EQ(host.messages()[1].text,
              u"SELECT+×のマップにアイドリングモーションを割り当ててください。");

    // Unticking the boxes counts at once; with no map left, message 308 and nothing written.
    for (int k : {0, 2, 3}) {
        editor.ChooseMap(k);
        editor.SetMapEnabled(false);
    }
    host.ClearMessages();
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNoMapEnabled});
    EXPECT_FALSE(fs::exists(dir / "map.rsc"));

    // The loop above ended on map 3, so that is the map enabled here and given its idling motion.
    // Maps without the tick need none, so the save now passes.
    editor.SetMapEnabled(true);
    editor.selection().Select({0});
    host.ChooseFile(dir / "idle.txt");
    ASSERT_TRUE(editor.AssignMotion());
    host.ClearMessages();
    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgSaveQuestion});
    OperationMap read;
    ASSERT_TRUE(ReadOperationMap(dir.path(), u"map.rsc", read));
    EXPECT_EQ(read.maps[3].rows[0].motion, u".\\idle.txt");
    EXPECT_EQ(read.maps[3].enabled, 1);
    EXPECT_EQ(read.maps[0].enabled, 0);
    EXPECT_EQ(editor.ResultPath(), u"map.rsc");
    EXPECT_FALSE(editor.modified());
}

TEST_F(OperationMapEditorTest, OpenAndCloseSequences) {
    // Unlike a new map in the editor, a default record has no map enabled. Map 1 gets a tick and
    // an idling motion so that later saves pass the check.
    OperationMap stored;
    stored.maps[1].enabled = 1;
    stored.maps[1].rows[0].motion = u"idle.txt";
    ASSERT_TRUE(WriteOperationMap(dir.path(), u"map.rsc", stored));
    const std::string before = ReadBytes(dir / "map.rsc");

    OperationMapEditor editor(program, u"map.rsc", kControllerGamePad);
    EXPECT_EQ(editor.ResultPath(), u"map.rsc");
    EXPECT_EQ(editor.record().maps[0].enabled, 0);
    editor.ChooseMap(1);
    editor.SetMapName(u"changed");

    // The renamed map counts as unsaved, so opening asks first. No abandons the command; Yes goes
    // on to the file dialog, and loading drops the new name and returns to map 0.
    host.Answer(MsgAnswer::No);
    EXPECT_FALSE(editor.Open());
    host.Answer(MsgAnswer::Yes);
    host.ChooseFile(dir / "map.rsc");
    ASSERT_TRUE(editor.Open());
    EXPECT_EQ(host.fileRequests.back().folder, dir.path());
    EXPECT_EQ(editor.currentMap(), 0);
    EXPECT_EQ(editor.record().maps[1].name, u"");
    EXPECT_FALSE(editor.modified());

    editor.ChooseMap(1);
    editor.SetMapName(u"changed");
    host.ClearMessages();
    host.Answer(MsgAnswer::Yes);  // 203
    host.ChooseFile(dir / "map.rsc");
    host.Answer(MsgAnswer::No);  // 202
    // Declining to replace the existing file cancels the closing as well, and the file keeps its
    // bytes.
    EXPECT_FALSE(editor.Close());
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgSaveQuestion, kMsgReplaceFile}));
    EXPECT_EQ(ReadBytes(dir / "map.rsc"), before);

    // A save check that fails on closing keeps the dialog open.
    editor.SetMapEnabled(false);
    host.ClearMessages();
    host.Answer(MsgAnswer::Yes);
    host.ChooseFile(dir / "other.rsc");
    EXPECT_FALSE(editor.Close());
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgSaveQuestion, kMsgNoMapEnabled}));

    editor.SetMapEnabled(true);
    host.Answer(MsgAnswer::Yes);
    host.ChooseFile(dir / "other.rsc");
    EXPECT_TRUE(editor.Close());
    OperationMap read;
    ASSERT_TRUE(ReadOperationMap(dir.path(), u"other.rsc", read));
    EXPECT_EQ(read.maps[1].name, u"changed");
    // A name picked in the dialog becomes a project-relative path with ".\", whereas the name
    // given to the constructor was returned unchanged.
    EXPECT_EQ(editor.ResultPath(), u".\\other.rsc");
}

TEST_F(OperationMapEditorTest, ThresholdDialogAcceptsOnly16BitNumbers) {
    OperationMapEditor editor(program, u"", kControllerGamePad);
    editor.SetConditionType(1, kConditionAtOrBelow);
    // The variable number is limited to 255 and not wrapped, which would give 44.
    editor.SetConditionVariable(1, 300);
    EXPECT_EQ(editor.current().conditions[1].variable, 255);
    ASSERT_EQ(editor.ConditionDetail(1), OperationMapEditor::ConditionDialog::Threshold);
    EXPECT_EQ(editor.ConditionDetail(0), OperationMapEditor::ConditionDialog::None);

    ThresholdConditionEditor dialog(program, editor, 1);
    EXPECT_EQ(dialog.variable(), 255);
    EXPECT_EQ(dialog.ComparisonText(), u"以下");
    EXPECT_EQ(dialog.InitialText(), u"0");
    struct Case {
        const char16_t* text;
        MessageId message;  // 0: accepted
        int16_t stored;
    };
    // Leading blanks and a plus sign are accepted, and a fraction is dropped, so 12.9 stores 12.
    // Exponents and trailing letters are not numbers. A value with too many digits for any integer
    // type still reports the range message.
    const Case cases[] = {
        {u"32768", kMsgOutOfRange, 0},  {u"12a", kMsgNotANumber, 0},
        {u"-32769", kMsgOutOfRange, 0}, {u"1e3", kMsgNotANumber, 0},
        {u" -32768", kMsgNone, -32768}, {u"+32767", kMsgNone, 32767},
        {u"12.9", kMsgNone, 12},        {u"99999999999999999999", kMsgOutOfRange, 0},
    };
    for (const Case& c : cases) {
        // Resetting to 0 lets a rejected text show that it stored nothing; without this the last
        // case would still see the 12 from the case before it.
        editor.SetConditionThreshold(1, 0);
        host.ClearMessages();
        EXPECT_EQ(dialog.Accept(c.text), c.message == kMsgNone) << ToUtf8(c.text);
        if (c.message != kMsgNone) {
            EXPECT_EQ(host.messageIds(), std::vector<MessageId>{c.message}) << ToUtf8(c.text);
        }
        EXPECT_EQ(editor.current().conditions[1].threshold, c.stored) << ToUtf8(c.text);
    }
    EXPECT_EQ(ThresholdConditionEditor::ValueText(-5), u"-5");
}

TEST_F(OperationMapEditorTest, BitPatternDialogKeepsTriggerAndMaskInTheThreshold) {
    OperationMapEditor editor(program, u"", kControllerGamePad);
    editor.SetConditionType(2, kConditionBitPattern);
    // The high byte is the trigger and the low byte the mask. The cast is needed because 0x8A0F
    // exceeds the signed 16-bit range.
    editor.SetConditionThreshold(2, static_cast<int16_t>(0x8A0F));
    ASSERT_EQ(editor.ConditionDetail(2), OperationMapEditor::ConditionDialog::BitPattern);

    BitPatternConditionEditor dialog(editor, 2);
    EXPECT_EQ(dialog.trigger(), 0x8A);
    EXPECT_EQ(dialog.mask(), 0x0F);
    // 0x8A has bits 7, 3 and 1 set, so this empties the trigger; adding bits 0 and 2 then makes
    // 0x05.
    for (int bit : {7, 3, 1}) dialog.SetTriggerBit(bit, false);
    dialog.SetTriggerBit(0, true);
    dialog.SetTriggerBit(2, true);
    EXPECT_EQ(dialog.TriggerLine(), u"xxxx_xoxo (0x05)");
    // Lines show bit 7 first, with o for a set bit and x for a clear one. Just the low byte
    // counts, so 0x1B7 prints as 0xb7. Masking it with 0x0F leaves 0x07.
    EXPECT_EQ(BitPatternConditionEditor::ValueLine(0x1B7), u"oxoo_xooo (0xb7)");
    EXPECT_EQ(dialog.MaskedLine(0xB7), u"xxxx_xooo (0x07)");
    dialog.Accept();
    // 0x05 * 256 + 0x0F = 1280 + 15 = 1295.
    EXPECT_EQ(editor.current().conditions[2].threshold, 1295);

    // A trigger with bit 7 set survives the file's signed threshold field.
    BitPatternConditionEditor again(editor, 2);
    again.SetTriggerBit(7, true);
    again.SetValidBit(7, true);
    again.Accept();
    editor.SetFileName(u"bits.rsc");
    // Write does not run the save check: map 0 is enabled here without an idling motion, which
    // Save would refuse.
    ASSERT_TRUE(editor.Write());
    OperationMap read;
    ASSERT_TRUE(ReadOperationMap(dir.path(), u"bits.rsc", read));
    // The stored number is negative, so it is compared as unsigned to match the hex pattern.
    EXPECT_EQ(static_cast<uint16_t>(read.maps[0].conditions[2].threshold), 0x858F);
}

}  // namespace
}  // namespace pelvano
