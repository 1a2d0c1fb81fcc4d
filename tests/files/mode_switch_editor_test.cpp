// The mode-switch and voice dialog's rules: the live and committed tables, the buttons of
// both lists, the write with its three overwrite modes, and closing.
#include "files/mode_switch_editor.h"

#include <gtest/gtest.h>

#include "editing/editing_state.h"
#include "editor_host.h"
#include "files/voice_file.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunTool;
using test::Utf16File;
using test::WriteBytes;

// Drives the mode-switch and voice dialog without a window: the fixture puts wave files and
// scripts of known size and kind into the project folder and fills program.modeVoice. Each test
// builds a ModeSwitchEditor over that program, works on its rows, and compares message ids, write
// requests and table contents with what the host and the fixture recorded. The editor's outward
// calls end in lambdas that store their arguments and return what the test has set. Table entries
// and the voice files they name must be in place before the editor is built, because its
// constructor already checks them.
class ModeSwitchEditorTest : public ::testing::Test, protected test::EditorProject {
protected:
    void SetUp() override {
        // A fatal failure here, for instance when sox is not installed, makes gtest skip the test
        // body.
        ASSERT_TRUE(RunTool("sox -n -r 8000 -c 1 -b 16 '" + (dir / "tone.wav").string() +
                            "' synth 0.1 sine 440"));
        // Floating-point samples are the form AssignVoice has to refuse.
        ASSERT_TRUE(RunTool("sox -n -r 8000 -c 1 -e floating-point -b 32 '" +
                            (dir / "float.wav").string() + "' synth 0.1 sine 440"));
        // Together 300000 bytes, the total that the tests start from unless they write b.wav anew.
        Voice("a.wav", 100000);
        Voice("b.wav", 200000);
        // The mark in the first line decides a script's kind; the one in odd.rsc is neither of the
        // two kinds, so AssignScript turns that file down.
        WriteBytes(dir / "demo.rsc", Utf16File("SCRIPT:[[AUTODEMO_V1]]\n\n"));
        WriteBytes(dir / "map.rsc", Utf16File("SCRIPT:[[PROPOMAP_V1]]\n\n"));
        WriteBytes(dir / "odd.rsc", Utf16File("SCRIPT:[[SOMETHING_V2]]\n\n"));

        ModeVoiceTable& table = program.modeVoice;
        table.modeSwitches[0] = {u"demo.rsc", kScriptAutoDemo};
        table.modeSwitches[1] = {u"map.rsc", kScriptOperationMap};
        table.voices[0] = {u"a.wav", 1};
        table.voices[1] = {u"b.wav", 1};
        table.voices[2] = {u"gone.wav", 1};  // cleared by the check on opening
        // Copied before an editor opens, so it still holds gone.wav; tests compare against it or
        // use it to reset the table.
        original = table;

        // Both script editors note their prefix and the path they were given, so a test can tell
        // which one ran. They read editorResult at the time of the call, so it can be changed
        // between two calls.
        actions.editAutoDemo = [this](std::u16string_view path) {
            edited.push_back(u"demo:" + std::u16string(path));
            return editorResult;
        };
        actions.editOperationMap = [this](std::u16string_view path) {
            edited.push_back(u"map:" + std::u16string(path));
            return editorResult;
        };
        // The table is copied during the call, because Write may still change or commit it
        // afterwards. requests and writtenTables grow together and share their index.
        actions.runRomWrite = [this](const RomWriteRequest& request) {
            requests.push_back(request);
            writtenTables.push_back(program.modeVoice);
            return writeSucceeds;
        };
    }

    // A PCM file of exactly `size` bytes: the sox tone with trailing bytes.
    void Voice(const std::string& name, size_t size) {
        std::string bytes = ReadBytes(dir / "tone.wav");
        // Sizes are counted from the file's length, not from the wave header: the tone has 0.1 s x
        // 8000 = 800 samples, or 1600 bytes, yet a.wav counts as 100000. A size below the tone's
        // own, such as 1000, cuts into the samples.
        bytes.resize(size, '\0');
        WriteBytes(dir / name, bytes);
    }

    static bool SameTable(const ModeVoiceTable& a, const ModeVoiceTable& b) {
        // Compares the written form, so two tables are equal when they would be saved as the same
        // bytes.
        return ModeVoiceTableBytes(a) == ModeVoiceTableBytes(b);
    }

    ModeVoiceTable original;
    ModeSwitchActions actions;
    std::vector<std::u16string> edited;
    // An empty result stands for a script editor closed without a file.
    std::u16string editorResult;
    std::vector<RomWriteRequest> requests;
    std::vector<ModeVoiceTable> writtenTables;
    // Set to false, it makes the recorded ROM write report failure; the request is recorded all
    // the same.
    bool writeSucceeds = true;
};

TEST_F(ModeSwitchEditorTest, OpeningChecksTheVoicesAndClosingRestoresTheTable) {
    ModeSwitchEditor editor(program, actions);
    // Opening reports gone.wav, which no test file provides, and empties its row; the two files
    // that exist raise no message.
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgVoiceNotOpened});
    EXPECT_EQ(editor.live().voices[2].path, u"");
    EXPECT_EQ(editor.voiceTotal(), 300000);
    EXPECT_EQ(editor.VoiceRows()[1].size, u"200000 byte");
    EXPECT_EQ(editor.VoiceRows()[1].number, u"2");
    EXPECT_EQ(editor.VoiceRows()[3].size, u"");
    EXPECT_EQ(editor.SwitchRows()[0].kind, u"オートデモ");
    EXPECT_EQ(editor.SwitchRows()[1].kind, u"操作マップ");
    EXPECT_EQ(editor.SwitchRows()[2].fileName, u"");

    editor.switchSelection().Select({0});
    ASSERT_TRUE(editor.RemoveScripts());
    // A second edit, in the other list, so that closing has to ask about both.
    editor.SetVoiceEnabled(0, false);
    host.ClearMessages();

    // No keeps the dialog open with its edits; the Yes queued below then lets the second Close
    // discard them.
    host.Answer(MsgAnswer::No);
    EXPECT_FALSE(editor.Close());
    EXPECT_EQ(editor.live().modeSwitches[0].path, u"");  // still open, still edited
    host.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(editor.Close());
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgBothChanged, kMsgBothChanged}));
    // Even the voice the check cleared is back.
    EXPECT_TRUE(SameTable(program.modeVoice, original));
}

TEST_F(ModeSwitchEditorTest, CloseAsksTheQuestionOfWhatChanged) {
    struct Case {
        bool switches, voices;
        std::vector<MessageId> asked;
    };
    // The first case also shows that the check's own removal of gone.wav does not count as an
    // edit: with no further change, closing asks nothing.
    const Case cases[] = {{false, false, {}},
                          {true, false, {kMsgSwitchesChanged}},
                          {false, true, {kMsgVoicesChanged}},
                          {true, true, {kMsgBothChanged}}};
    for (const Case& c : cases) {
        // Each round starts from the full table again, since the editor works directly on
        // program.modeVoice.
        program.modeVoice = original;
        ModeSwitchEditor editor(program, actions);
        // Row 9 and voice row 5 are empty, yet removing or unticking them still marks their list
        // as modified.
        editor.switchSelection().Select({9});
        if (c.switches) {
            ASSERT_TRUE(editor.RemoveScripts());
        }
        if (c.voices) editor.SetVoiceEnabled(5, false);
        host.ClearMessages();
        host.Answer(MsgAnswer::Yes);
        EXPECT_TRUE(editor.Close());
        EXPECT_EQ(host.messageIds(), c.asked) << c.switches << c.voices;
    }
}

TEST_F(ModeSwitchEditorTest, WritingModeSwitchesOnlyKeepsThemAndDropsTheVoiceEdits) {
    ModeSwitchEditor editor(program, actions, OverwriteMode::ModeSwitchesOnly);
    editor.switchSelection().Select({0, 1});
    // Both selected rows move one down: demo.rsc from 0 to 1 and map.rsc from 1 to 2.
    ASSERT_TRUE(editor.MoveSwitchesDown());
    editor.voiceSelection().Select({0});
    ASSERT_TRUE(editor.RemoveVoices());
    host.ClearMessages();

    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(editor.Write());
    EXPECT_EQ(host.messages()[0].id, kMsgWriteQuestion);
    ASSERT_EQ(requests.size(), 1u);
    // Mode switches travel as settings plus motions; the voice flag stays off in this mode.
    EXPECT_TRUE(requests[0].writeSettings);
    EXPECT_TRUE(requests[0].writeMotions);
    EXPECT_FALSE(requests[0].writeVoices);
    EXPECT_TRUE(requests[0].checkRobotName);
    EXPECT_TRUE(requests[0].settingsFile.empty());
    EXPECT_TRUE(requests[0].mapFile.empty());
    // The board gets the table as it stands in the dialog.
    EXPECT_EQ(writtenTables[0].modeSwitches[1].path, u"demo.rsc");
    // The table handed over is the live one, so the removed voice is absent from it even though
    // voices are not being written.
    EXPECT_EQ(writtenTables[0].voices[0].path, u"");
    // Write commits just the list it covers; the voice edit stays pending, and Close asks about it
    // and then takes it back.
    EXPECT_FALSE(editor.modeSwitchesModified());
    EXPECT_TRUE(editor.voicesModified());

    host.ClearMessages();
    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(editor.Close());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgVoicesChanged});
    EXPECT_EQ(program.modeVoice.modeSwitches[1].path, u"demo.rsc");
    EXPECT_EQ(program.modeVoice.modeSwitches[2].path, u"map.rsc");
    EXPECT_EQ(program.modeVoice.voices[0].path, u"a.wav");
}

TEST_F(ModeSwitchEditorTest, TooManyVoiceBytesStopTheWriteWithMessage322) {
    // 100000 + 259424 = 359424 bytes. A total that merely equals the area is already refused,
    // which is why the message speaks of 0 bytes over.
    Voice("b.wav", 259424);  // with a.wav exactly the voice area
    for (OverwriteMode mode : {OverwriteMode::VoicesOnly, OverwriteMode::All}) {
        program.modeVoice = original;
        ModeSwitchEditor editor(program, actions, mode);
        editor.switchSelection().Select({0});
        ASSERT_TRUE(editor.RemoveScripts());
        // Row 3 has no file, so this marks the voices as modified without changing the total.
        editor.SetVoiceEnabled(3, false);
        host.ClearMessages();
        host.Answer(MsgAnswer::Yes);
        // The size is tested after the question is answered but before anything is sent, so no
        // request is recorded and neither list is committed, even with OverwriteMode::All.
        EXPECT_FALSE(editor.Write());
        EXPECT_TRUE(requests.empty());
        ASSERT_EQ(host.messageIds(),
                  (std::vector<MessageId>{kMsgWriteQuestion, kMsgVoicesTooLarge}));
        EXPECT_EQ(host.messages()[1].text,
                  u"指定された音声ファイルの合計サイズが大きすぎます。\r\nファイルの合計サイズ\t359"
                  u"424byte\r\n"
                  u"CPUボードの音声データ書き込み領域のサイズ\t359424byte\r\n(0byteのオーバー)");
        EXPECT_TRUE(editor.voicesModified());
        EXPECT_TRUE(editor.modeSwitchesModified());
        EXPECT_EQ(editor.SizeLine(), u"total:359424 byte  (0 byte over.)");
        host.ClearMessages();
        host.Answer(MsgAnswer::Yes);
        ASSERT_TRUE(editor.Close());
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgBothChanged});
    }
}

TEST_F(ModeSwitchEditorTest, AFailedWriteGivesTheVoicesTheirCommittedStateBack) {
    writeSucceeds = false;
    ModeSwitchEditor editor(program, actions, OverwriteMode::All);
    editor.switchSelection().Select({1});
    ASSERT_TRUE(editor.RemoveScripts());
    editor.voiceSelection().Select({1});
    ASSERT_TRUE(editor.RemoveVoices());
    host.Answer(MsgAnswer::Yes);
    EXPECT_FALSE(editor.Write());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].writeSettings && requests[0].writeMotions && requests[0].writeVoices);
    // The two lists part ways on failure: the mode switches count as committed although the write
    // returned false, while the voices remain modified and go back to their old state on closing.
    EXPECT_FALSE(editor.modeSwitchesModified());
    EXPECT_TRUE(editor.voicesModified());

    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(editor.Close());
    EXPECT_EQ(program.modeVoice.modeSwitches[1].path, u"");  // mode switches stay committed
    EXPECT_EQ(program.modeVoice.voices[1].path, u"b.wav");
    // The restored voices are those from before the opening check, so the entry it cleared returns
    // too.
    EXPECT_EQ(program.modeVoice.voices[2].path, u"gone.wav");
}

TEST_F(ModeSwitchEditorTest, WritingVoicesAloneCommitsThemAndRenumbersTheMotion) {
    program.rom.voiceVariable = 5;
    Pose pose;
    pose.voiceName = u"b.wav";
    // Voice numbers start at 1, so row 1, b.wav, is number 2. The pose holds it on axis 5, the
    // voice variable set above.
    pose.values[5] = 2;
    program.editing.motion.InsertNodes(0, {pose});

    ModeSwitchEditor editor(program, actions, OverwriteMode::VoicesOnly);
    editor.voiceSelection().Select({1});
    ASSERT_TRUE(editor.MoveVoicesUp());
    EXPECT_EQ(editor.VoiceRows()[0].fileName, u"b.wav");
    // The selection travels with the moved row, so a repeated move acts on the same voice.
    EXPECT_EQ(editor.voiceSelection().Selected(), std::vector<int>{0});
    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(editor.Write());
    EXPECT_FALSE(requests[0].writeSettings || requests[0].writeMotions);
    EXPECT_TRUE(requests[0].writeVoices);
    // b.wav is now in row 0, so the pose that names it gets number 1 in place of 2.
    EXPECT_EQ(program.editing.motion.pose(0).values[5], 1);

    ASSERT_TRUE(editor.Close());  // nothing left unwritten: no question
    EXPECT_EQ(program.modeVoice.voices[0].path, u"b.wav");
    EXPECT_EQ(program.modeVoice.voices[2].path, u"");  // the check's removal was written
}

TEST_F(ModeSwitchEditorTest, AssigningScriptsChecksTheirKind) {
    ModeSwitchEditor editor(program, actions);
    host.ClearMessages();
    EXPECT_FALSE(editor.AssignScript());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNoSwitchSelected});

    // One chosen file goes to every selected row, here 4 and 6.
    editor.switchSelection().Select({4, 6});
    host.ChooseFile(dir / "odd.rsc");
    EXPECT_FALSE(editor.AssignScript());
    EXPECT_EQ(host.messages().back().id, kMsgUnsupportedScript);
    EXPECT_EQ(editor.live().modeSwitches[4].path, u"");
    EXPECT_FALSE(editor.modeSwitchesModified());
    EXPECT_EQ(host.fileRequests.back().title, u"ファイルの割り当て");
    EXPECT_EQ(host.fileRequests.back().pattern, u"*.rsc");

    host.ChooseFile(dir / "map.rsc");
    ASSERT_TRUE(editor.AssignScript());
    for (int row : {4, 6}) {
        // Stored relative to the project folder with a leading dot and backslash; the list row
        // shows the bare file name.
        EXPECT_EQ(editor.live().modeSwitches[row].path, u".\\map.rsc");
        EXPECT_EQ(editor.live().modeSwitches[row].kind, kScriptOperationMap);
    }
    EXPECT_EQ(editor.SwitchRows()[6].fileName, u"map.rsc");
    EXPECT_TRUE(editor.modeSwitchesModified());
}

TEST_F(ModeSwitchEditorTest, EditAndNewRunTheScriptEditors) {
    ModeSwitchEditor editor(program, actions);
    host.ClearMessages();
    // Three refusals in turn: two rows selected, no row selected, and a selected row without a
    // file. None of them reaches a script editor.
    editor.switchSelection().Select({0, 1});
    EXPECT_FALSE(editor.EditScript());
    editor.switchSelection().Select({});
    EXPECT_FALSE(editor.EditScript());
    editor.switchSelection().Select({5});
    EXPECT_FALSE(editor.EditScript());
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgOneSwitchOnly, kMsgNoSwitchSelected,
                                                         kMsgNoFileAssigned}));
    EXPECT_TRUE(edited.empty());

    editor.switchSelection().Select({1});
    editorResult = u"map.rsc";
    EXPECT_FALSE(editor.EditScript());  // the same path back: nothing changed
    EXPECT_FALSE(editor.modeSwitchesModified());
    editor.switchSelection().Select({0});
    editorResult = u"renamed.rsc";
    ASSERT_TRUE(editor.EditScript());
    // The row's stored kind picks the editor: row 1 is an operation map, row 0 an auto demo.
    EXPECT_EQ(edited, (std::vector<std::u16string>{u"map:map.rsc", u"demo:demo.rsc"}));
    EXPECT_EQ(editor.live().modeSwitches[0].path, u"renamed.rsc");
    EXPECT_TRUE(editor.modeSwitchesModified());

    host.ClearMessages();
    // Row 0 is still selected, but the New commands go by the focused row, and selecting does not
    // set the focus.
    EXPECT_FALSE(editor.NewOperationMap());  // no focused row
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNoSwitchSelected});
    editor.switchSelection().SetFocus(8);
    editorResult = u"";
    EXPECT_FALSE(editor.NewAutoDemo());  // closed without a file
    editorResult = u"new map.rsc";
    ASSERT_TRUE(editor.NewOperationMap());
    // A new script is started by calling the editor with an empty path.
    EXPECT_EQ(edited.back(), u"map:");
    EXPECT_EQ(editor.live().modeSwitches[8].path, u"new map.rsc");
    EXPECT_EQ(editor.live().modeSwitches[8].kind, kScriptOperationMap);
}

TEST_F(ModeSwitchEditorTest, AssigningVoicesRefusesDuplicatesAndUnsupportedFiles) {
    program.modeVoice.voices[0].path = u".\\a.wav";  // as the file dialog gives them
    program.modeVoice.voices[1].path = u".\\b.wav";
    ModeSwitchEditor editor(program, actions);
    editor.voiceSelection().SetFocus(1);
    host.ClearMessages();

    for (const char* name : {"a.wav", "b.wav"}) {  // the target's own file counts too
        host.ChooseFile(dir / name);
        EXPECT_FALSE(editor.AssignVoice()) << name;
    }
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgVoiceAlreadyListed, kMsgVoiceAlreadyListed}));
    EXPECT_FALSE(editor.voicesModified());

    host.ClearMessages();
    host.ChooseFile(dir / "float.wav");
    EXPECT_FALSE(editor.AssignVoice());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgUnsupportedVoice});
    EXPECT_EQ(editor.live().voices[1].path, u".\\b.wav");

    // Unticked first, to show that assigning a file ticks the row again.
    editor.SetVoiceEnabled(3, false);
    editor.voiceSelection().SetFocus(3);
    Voice("c.wav", 5000);
    host.ChooseFile(dir / "c.wav");
    ASSERT_TRUE(editor.AssignVoice());
    EXPECT_EQ(editor.live().voices[3].path, u".\\c.wav");
    EXPECT_EQ(editor.live().voices[3].enabled, 1);
    // 100000 + 200000 + 5000.
    EXPECT_EQ(editor.voiceTotal(), 305000);
    EXPECT_EQ(host.fileRequests.back().pattern, u"*.wav;*.pcm");
}

// The table's reader takes a key anywhere in a line for a record of its own: a name holding
// one would not survive a write and a read (and could erase another entry), so it is refused.
TEST_F(ModeSwitchEditorTest, NamesTheTableCannotHoldAreRefused) {
    ModeSwitchEditor editor(program, actions);
    // Row 2 was emptied by the opening check, so it must still be empty after each refusal.
    editor.voiceSelection().SetFocus(2);
    editor.switchSelection().SetFocus(4);
    for (const char* name : {"x MODESW:[2].wav", "VOICE:[0].wav", "a[[b.wav", "c]]d.wav"}) {
        SCOPED_TRACE(name);
        Voice(name, 1000);
        host.ClearMessages();
        host.ChooseFile(dir / name);
        EXPECT_FALSE(editor.AssignVoice());
        EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNameNotStorable});
        EXPECT_EQ(editor.live().voices[2].path, u"");
    }
    // The round trip the refusal protects.
    ModeVoiceTable table;
    table.modeSwitches[2] = {u"demo.rsc", kScriptAutoDemo};
    // On reading back, the key inside this voice name is taken for a record of mode switch 2 and
    // displaces demo.rsc.
    table.voices[5].path = u"x MODESW:[2].wav";
    ModeVoiceTable back;
    ReadModeVoiceTableFrom(*TextOpenBytes(ModeVoiceTableBytes(table)), back);
    EXPECT_NE(back.modeSwitches[2].path, u"demo.rsc");
    // Returns the first part that cannot be stored, or an empty text for a name that can.
    EXPECT_EQ(UnstorableTablePart(u"x MODESW:[2].wav"), u"MODESW:");
    EXPECT_EQ(UnstorableTablePart(u".\\voice\\hello.wav"), u"");
}

TEST_F(ModeSwitchEditorTest, UntickingAVoiceLowersTheTotal) {
    Voice("b.wav", 300000);
    ModeSwitchEditor editor(program, actions);
    // 100000 + 300000 = 400000, which is 40576 above the area of 359424; without a.wav, 59424
    // bytes remain.
    EXPECT_EQ(editor.SizeLine(), u"total:400000 byte  (40576 byte over.)");
    editor.SetVoiceEnabled(0, false);
    EXPECT_EQ(editor.voiceTotal(), 300000);
    EXPECT_EQ(editor.SizeLine(), u"total:300000 byte  (59424 byte remain.)");
    EXPECT_FALSE(editor.live().voices[0].enabled);
    EXPECT_TRUE(editor.voicesModified());
    editor.SetVoiceEnabled(0, true);
    EXPECT_EQ(editor.voiceTotal(), 400000);
}

TEST_F(ModeSwitchEditorTest, PreviewPlaysTheFocusedVoice) {
    ModeSwitchEditor editor(program, actions);
    host.ClearMessages();
    // No row has the focus yet. This and a focused row without a file give the same message.
    EXPECT_FALSE(editor.PreviewVoice());
    editor.voiceSelection().SetFocus(2);  // cleared by the check
    EXPECT_FALSE(editor.PreviewVoice());
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgNoVoiceToPreview, kMsgNoVoiceToPreview}));
    editor.voiceSelection().SetFocus(1);
    ASSERT_TRUE(editor.PreviewVoice());
    ASSERT_EQ(host.soundsPlayed.size(), 1u);
    // The stored name is relative, so it is joined to the project folder before it is played.
    EXPECT_EQ(host.soundsPlayed[0], dir / "b.wav");
}

}  // namespace
}  // namespace pelvano
