// The auto-demo dialog's rules: the list operations, the loop buttons, and the save, open
// and close sequences with their questions.
#include "files/auto_demo_editor.h"

#include <gtest/gtest.h>

#include "base/message_ids.h"
#include "base/text.h"
#include "editor_host.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::Utf16File;
using test::WriteBytes;

// EditorProject supplies the folder, the program and the scripted host. The host plays the user:
// answers and file choices are queued before the call that will ask for them, and the questions
// asked are recorded for checking afterwards.
class AutoDemoEditorTest : public ::testing::Test, protected test::EditorProject {
protected:
    // A script of `count` entries m0.txt, m1.txt ... with loop count 1, read by the editor.
    void WriteScript(const std::string& name, int count, const std::string& startup = "s.txt") {
        // The entry count in the AUTODEMO line stays 0 whatever `count` is, so these tests also
        // depend on the reader counting the AUTODEMO_FILE lines instead.
        std::string text = "SCRIPT:[[AUTODEMO_V1]]\n\nAUTODEMO:[0]-[[memo]]\n";
        text += "STARTUPMOT_FILE:[[" + startup + "]]\n\n";
        for (int i = 0; i < count; ++i) {
            text += "AUTODEMO_FILE:[1]-[[m" + std::to_string(i) + ".txt]]\n";
        }
        WriteBytes(dir / name, Utf16File(text));
    }

    // Reduces the script to its motion paths, so that one comparison covers both the order and the
    // content of the list.
    static std::vector<std::u16string> Motions(const AutoDemoEditor& editor) {
        std::vector<std::u16string> paths;
        for (const AutoDemoEntry& entry : editor.script().entries) paths.push_back(entry.motion);
        return paths;
    }
};

TEST_F(AutoDemoEditorTest, ChosenFilesGoInAtTheFocusInReverseOrder) {
    WriteScript("demo.rsc", 2);
    AutoDemoEditor editor(program, u"demo.rsc");
    editor.selection().SetFocus(1);
    // Each pushed list is one answer of the file dialog. Nothing is written to disk for these
    // names, so the editor must take them without opening them.
    host.multiChoices.push_back({dir / "new" / "a.txt", dir / "new" / "b.txt", dir / "c.txt"});
    ASSERT_TRUE(editor.AddMotions());

    // The files go in one by one at row 1, each pushing the previous one down: a, then b above it,
    // then c on top. So c, b, a end up between m0 and m1.
    EXPECT_EQ(Motions(editor),
              (std::vector<std::u16string>{u"m0.txt", u".\\c.txt", u".\\new\\b.txt",
                                           u".\\new\\a.txt", u"m1.txt"}));
    // Added entries start with a loop count of 1.
    EXPECT_EQ(editor.script().entries[1].loops, 1);
    // The row shows the bare file name, while the script keeps the path with its folder.
    EXPECT_EQ(editor.Rows()[2].fileName, u"b.txt");
    EXPECT_TRUE(editor.modified());
    const FileDialogRequest& request = host.fileRequests.back();
    EXPECT_EQ(request.title, u"モーションファイルの追加（複数のファイルを選択できます）");
    EXPECT_EQ(request.pattern, u"*.txt");
    EXPECT_EQ(request.folder, dir.path());

    // Without a focus they go in at the top; a cancelled dialog changes nothing.
    editor.selection().SetFocus(std::nullopt);
    host.multiChoices.push_back({dir / "top.txt"});
    ASSERT_TRUE(editor.AddMotions());
    EXPECT_EQ(Motions(editor).front(), u".\\top.txt");
    EXPECT_FALSE(editor.AddMotions());
    // Two entries from the script, three from the first dialog and one from the second. The last
    // call found no queued choice, which counts as a cancelled dialog.
    EXPECT_EQ(Motions(editor).size(), 6u);
}

TEST_F(AutoDemoEditorTest, LoopButtonsStayWithinForeverAnd127) {
    // The counts cover both ends of the range, -1 for forever and 127, together with 0 and an
    // ordinary value in between.
    WriteBytes(dir / "loops.rsc", Utf16File("AUTODEMO_FILE:[127]-[[a]]\nAUTODEMO_FILE:[0]-[[b]]\n"
                                            "AUTODEMO_FILE:[-1]-[[c]]\nAUTODEMO_FILE:[5]-[[d]]\n"));
    struct Case {
        bool more;
        std::vector<int> loops;
        std::vector<std::u16string> shown;
    };
    // More turns 0 into 1 and forever into 0, and leaves 127 alone. Fewer turns 0 into forever and
    // leaves forever alone.
    const Case cases[] = {
        {true, {127, 1, 0, 6}, {u"127", u"1", u"0", u"6"}},
        {false, {126, -1, -1, 4}, {u"126", u"無限", u"無限", u"4"}},
    };
    for (const Case& c : cases) {
        AutoDemoEditor editor(program, u"loops.rsc");
        editor.selection().Select({0, 1, 2, 3});
        // One row at its limit does not stop the others, and the call reports true because at
        // least one count changed.
        ASSERT_TRUE(c.more ? editor.MoreLoops() : editor.FewerLoops());
        for (size_t i = 0; i < c.loops.size(); ++i) {
            EXPECT_EQ(editor.script().entries[i].loops, c.loops[i]) << c.more << i;
            EXPECT_EQ(editor.Rows()[i].loops, c.shown[i]) << c.more << i;
        }
    }
    // A count that cannot move further changes nothing.
    AutoDemoEditor editor(program, u"loops.rsc");
    editor.selection().Select({0});
    EXPECT_FALSE(editor.MoreLoops());
    editor.selection().Select({2});
    EXPECT_FALSE(editor.FewerLoops());
    EXPECT_FALSE(editor.modified());
}

TEST_F(AutoDemoEditorTest, SelectedRowsMoveAsABlockUnlessAtTheEdge) {
    WriteScript("demo.rsc", 5);
    AutoDemoEditor editor(program, u"demo.rsc");
    const std::vector<std::u16string> start = Motions(editor);

    // Row 0 cannot go up, so row 3 must stay as well. Moving it alone would change the distance
    // between the selected rows.
    editor.selection().Select({0, 3});
    EXPECT_FALSE(editor.MoveUp());
    editor.selection().Select({1, 4});
    EXPECT_FALSE(editor.MoveDown());
    EXPECT_EQ(Motions(editor), start);
    EXPECT_FALSE(editor.modified());

    editor.selection().Select({2, 3});
    editor.selection().SetFocus(3);
    ASSERT_TRUE(editor.MoveUp());
    EXPECT_EQ(Motions(editor),
              (std::vector<std::u16string>{u"m0.txt", u"m2.txt", u"m3.txt", u"m1.txt", u"m4.txt"}));
    // The selection and the focus travel with the entries, so pressing the button again moves the
    // same motions.
    EXPECT_EQ(editor.selection().Selected(), (std::vector<int>{1, 2}));
    EXPECT_EQ(editor.selection().focus(), 2);
    // The block goes from rows 1 and 2 to rows 3 and 4, the last two. The entries it passes, m1
    // and m4, close up above it in their old order.
    ASSERT_TRUE(editor.MoveDown());
    ASSERT_TRUE(editor.MoveDown());
    EXPECT_EQ(Motions(editor),
              (std::vector<std::u16string>{u"m0.txt", u"m1.txt", u"m4.txt", u"m2.txt", u"m3.txt"}));
    EXPECT_EQ(editor.selection().Selected(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(editor.modified());

    // The rows are now m0, m1, m4, m2, m3, so rows 0 and 2 are m0 and m4. The indices refer to the
    // list before removal: taking out row 0 first and then row 2 would remove m2 instead.
    editor.selection().Select({0, 2});
    ASSERT_TRUE(editor.RemoveSelected());
    EXPECT_EQ(Motions(editor), (std::vector<std::u16string>{u"m1.txt", u"m2.txt", u"m3.txt"}));
    EXPECT_FALSE(editor.selection().Any());
}

TEST_F(AutoDemoEditorTest, SavingWithoutStartupMotionAsksAndWritesAnEmptyPath) {
    AutoDemoEditor editor(program, u"");
    editor.SetFileName(u"demo.rsc");
    // Setting a name is not enough. The result path stays empty until a save has succeeded.
    EXPECT_EQ(editor.ResultPath(), u"");

    // Answers are used in the order they are queued: first the save question, then the warning
    // about the missing start-up motion.
    host.Answer(MsgAnswer::Yes);
    host.Answer(MsgAnswer::No);  // 298: keep editing
    EXPECT_FALSE(editor.Save());
    EXPECT_FALSE(fs::exists(dir / "demo.rsc"));

    host.Answer(MsgAnswer::Yes);
    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(editor.Save());
    // The second attempt asks both questions again, so a refusal is not remembered. The replace
    // question is absent because the file does not exist yet.
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgSaveQuestion, kMsgNoStartupMotion,
                                                         kMsgSaveQuestion, kMsgNoStartupMotion}));
    EXPECT_EQ(host.messages()[1].icon, MsgIcon::Warning);
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Question);
    // With no entries the count is 0, and the memo and start-up lines are still written with empty
    // brackets.
    EXPECT_EQ(ReadBytes(dir / "demo.rsc"),
              Utf16File("SCRIPT:[[AUTODEMO_V1]]\n\nAUTODEMO:[0]-[[]]\nSTARTUPMOT_FILE:[[]]\n\n"));
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.ResultPath(), u"demo.rsc");
}

TEST_F(AutoDemoEditorTest, AnExistingFileIsReplacedOnlyAfterMessage202) {
    WriteScript("demo.rsc", 1);
    const std::string before = ReadBytes(dir / "demo.rsc");
    AutoDemoEditor editor(program, u"demo.rsc");
    editor.SetMemo(u"changed");

    // Yes to saving, then No to replacing the file.
    host.Answer(MsgAnswer::Yes);
    host.Answer(MsgAnswer::No);
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(ReadBytes(dir / "demo.rsc"), before);
    EXPECT_EQ(host.messages().back().text,
              u"demo.rsc\r\nこのファイルは存在します。上書きしますか?");

    // An empty name asks for the file first; a file chosen there is confirmed as well.
    editor.SetFileName(u"");
    host.ClearMessages();
    host.ChooseFile(dir / "demo.rsc");
    host.Answer(MsgAnswer::Yes);
    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(editor.Save());
    // The save question comes before the file dialog and is not repeated after it.
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgSaveQuestion, kMsgReplaceFile}));
    // The choice is an absolute path, and the editor keeps it relative to the project folder.
    EXPECT_EQ(editor.fileName(), u".\\demo.rsc");
    // The dialog's own overwrite question is switched off, since message 202 asks the same thing
    // and the user would have to answer twice.
    EXPECT_FALSE(host.fileRequests.back().confirmOverwrite);
    AutoDemoScript read;
    ASSERT_TRUE(ReadAutoDemoScript(dir.path(), u"demo.rsc", read));
    EXPECT_EQ(read.memo, u"changed");
}

// A script name the project stored may lead anywhere (a shared project too): the editor reads
// the script there, but writes it only after message 980 names the file and is answered Yes.
// A file the user picks in the save dialog is theirs to write.
TEST_F(AutoDemoEditorTest, AStoredNameOutsideTheProjectIsWrittenOnlyAfterAsking) {
    // The project moves one level down, so that `dir` itself lies outside it and can hold the
    // victim file.
    const fs::path project = dir / "robot";
    fs::create_directories(project / "script");
    // Must be set before an editor is built, because the editor resolves the stored name against
    // this folder when it reads the script.
    program.project.projectFolder = project;
    WriteScript("victim.rsc", 1);
    const std::string before = ReadBytes(dir / "victim.rsc");
    fs::create_symlink(dir / "victim.rsc", project / "script" / "planted.rsc");
    struct Case {
        const char* what;
        std::u16string stored;
        fs::path named;  // what message 980 names
    };
    // Three ways out of the folder. The link case looks like an inside path by its text, so it is
    // found only by following the link, and the message names the link and not its target.
    const Case cases[] = {
        {"leads up out of the folder", u"..\\victim.rsc", dir / "victim.rsc"},
        {"absolute", FromUtf8((dir / "victim.rsc").string()), dir / "victim.rsc"},
        {"a link inside that leads out", u"script\\planted.rsc", project / "script/planted.rsc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearMessages();
        AutoDemoEditor editor(program, c.stored);
        ASSERT_EQ(editor.script().entries.size(), 1u);  // read as usual
        editor.SetMemo(u"edited");
        host.Answer(MsgAnswer::Yes);  // 203
        host.Answer(MsgAnswer::Yes);  // 202: it exists
        host.Answer(MsgAnswer::No);   // 980
        EXPECT_FALSE(editor.Save());
        // The outside question comes last, after the replace question, so the Yes to message 202
        // does not cover it.
        ASSERT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgSaveQuestion, kMsgReplaceFile,
                                                             kMsgWriteOutsideProject}));
        EXPECT_EQ(host.messages()[2].icon, MsgIcon::Warning);
        EXPECT_NE(host.messages()[2].text.find(FromUtf8(c.named.string())), std::u16string::npos)
            << ToUtf8(host.messages()[2].text);
        // Read through the real path, so a write through the link would show up here too.
        EXPECT_EQ(ReadBytes(dir / "victim.rsc"), before);
        EXPECT_TRUE(editor.modified());
    }

    // Answered Yes, the stored file is written.
    AutoDemoEditor editor(program, u"..\\victim.rsc");
    editor.SetMemo(u"edited");
    // From here on, questions without a queued answer get Yes. The list of message ids is then the
    // only proof of what was asked.
    host.defaultAnswer = MsgAnswer::Yes;
    ASSERT_TRUE(editor.Save());
    AutoDemoScript read;
    ASSERT_TRUE(ReadAutoDemoScript(project, u"..\\victim.rsc", read));
    EXPECT_EQ(read.memo, u"edited");

    // The save dialog's choice outside the folder asks nothing more.
    host.ClearMessages();
    editor.SetMemo(u"again");
    host.ChooseFile(dir / "chosen.rsc");
    ASSERT_TRUE(editor.BrowseAndSave());
    // With Yes as the default answer, an outside question would pass unnoticed, so the whole list
    // is compared.
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgSaveQuestion});
    EXPECT_TRUE(fs::exists(dir / "chosen.rsc"));
}

TEST_F(AutoDemoEditorTest, CloseSequence) {
    WriteScript("demo.rsc", 1);
    const std::string before = ReadBytes(dir / "demo.rsc");
    {
        AutoDemoEditor editor(program, u"demo.rsc");
        EXPECT_TRUE(editor.Close());  // unchanged: no question
        EXPECT_TRUE(host.messages().empty());
    }
    struct Case {
        const char* what;
        // Used in order by the save question and then the replace question.
        std::vector<MsgAnswer> answers;
        bool chooseFile;
        bool closes;
        bool written;
    };
    // A cancelled save dialog and a refused replacement differ: the first closes the editor
    // without writing, the second keeps it open with the edits.
    const Case cases[] = {
        {"cancel keeps the dialog", {MsgAnswer::Cancel}, false, false, false},
        {"no closes without writing", {MsgAnswer::No}, false, true, false},
        {"yes, save dialog cancelled", {MsgAnswer::Yes}, false, true, false},
        {"yes, existing file refused", {MsgAnswer::Yes, MsgAnswer::No}, true, false, false},
        {"yes, existing file replaced", {MsgAnswer::Yes, MsgAnswer::Yes}, true, true, true},
    };
    for (const Case& c : cases) {
        // The last case rewrites the file, so each round starts from the saved bytes again.
        WriteBytes(dir / "demo.rsc", before);
        AutoDemoEditor editor(program, u"demo.rsc");
        editor.SetMemo(u"edited");
        for (MsgAnswer answer : c.answers) host.Answer(answer);
        // Without a queued choice the save dialog counts as cancelled, which is what the third
        // case needs.
        if (c.chooseFile) host.ChooseFile(dir / "demo.rsc");
        EXPECT_EQ(editor.Close(), c.closes) << c.what;
        // The edited memo makes a rewritten file differ from the old one, so a change in the bytes
        // means that a write took place.
        EXPECT_EQ(ReadBytes(dir / "demo.rsc") != before, c.written) << c.what;
    }
}

TEST_F(AutoDemoEditorTest, AFailedWriteIsReportedAndKeepsTheEdits) {
    AutoDemoEditor editor(program, u"");
    // The folder in this name does not exist and saving does not create it, so the write fails
    // after the questions are answered.
    editor.SetFileName(u"no folder\\demo.rsc");
    editor.SetMemo(u"edited");
    host.defaultAnswer = MsgAnswer::Yes;
    EXPECT_FALSE(editor.Save());
    EXPECT_EQ(host.messages().back().id, kMsgSaveFailed);
    EXPECT_EQ(host.messages().back().text,
              u"ファイルの保存に失敗しました。\r\nno folder\\demo.rsc");
    EXPECT_TRUE(editor.modified());
    // A failed save must not hand the caller a path to a script that was not written.
    EXPECT_EQ(editor.ResultPath(), u"");

    host.ChooseFile(dir / "no folder" / "demo.rsc");
    EXPECT_FALSE(editor.Close());  // stays open rather than dropping the edits
}

TEST_F(AutoDemoEditorTest, OpeningAnotherScriptAsksFirstWhenModified) {
    WriteScript("a.rsc", 1);
    WriteScript("b.rsc", 3, "start b.txt");
    AutoDemoEditor editor(program, u"a.rsc");
    editor.SetMemo(u"edited");

    host.Answer(MsgAnswer::No);
    EXPECT_FALSE(editor.Open());
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgDiscardAndOpen});
    // No stops the sequence before the file dialog appears.
    EXPECT_TRUE(host.fileRequests.empty());

    host.Answer(MsgAnswer::Yes);
    host.ChooseFile(dir / "b.rsc");
    ASSERT_TRUE(editor.Open());
    // An empty folder in the request means the editor suggests none, unlike the dialog for adding
    // motions, which starts in the project folder.
    EXPECT_TRUE(host.fileRequests.back().folder.empty());
    EXPECT_EQ(editor.fileName(), u".\\b.rsc");
    EXPECT_EQ(editor.script().entries.size(), 3u);
    EXPECT_EQ(editor.StartupLabel(), u"start b.txt");
    // The edits to a.rsc are gone with its script, so the newly read one starts out unmodified.
    EXPECT_FALSE(editor.modified());
}

TEST_F(AutoDemoEditorTest, StartupMotionIsStoredRelativeToTheProject) {
    AutoDemoEditor editor(program, u"");
    // A folder next to the project. The path is stored with "..\\" in front, and the file itself
    // is not created here, which mustExist being false allows for.
    host.ChooseFile(dir.path().parent_path() / "shared" / "wake.txt");
    ASSERT_TRUE(editor.ChooseStartupMotion());
    EXPECT_FALSE(host.fileRequests.back().mustExist);
    EXPECT_EQ(editor.script().startupMotion, u"..\\shared\\wake.txt");
    EXPECT_EQ(editor.StartupLabel(), u"wake.txt");
    EXPECT_TRUE(editor.modified());
}

}  // namespace
}  // namespace pelvano
