/*
 * Checks the display settings editor against a real Program with a scripted host, fake skin files
 * and a temporary project folder. Two rules, picture fitting and path shortening, are plain
 * functions and run from tables; the other tests go through the editor. An editor holds its own
 * skin choices, ChangeSkin alters those, and Apply asks first and then moves them and the form
 * into the program and the settings file. Answers and chosen files must be scripted before the
 * call that uses them, and messages pile up in the host over a whole test.
 */
#include "shell/display_settings_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/edit_state.h"
#include "editing/fake_skin_decoder.h"
#include "shell/program.h"
#include "support/connection_steps.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::Utf16File;
using test::WriteFakeSkin;

// Counts the status windows the program asks for.
class StatusHost : public test::ScriptedHost {
public:
    bool ShowStatusWindow() override {
        ++statusWindows;
        return true;
    }
    // Never reset within a test, so the order of the Apply calls decides which value is expected
    // after each of them.
    int statusWindows = 0;
};

// Gives each test a project whose skins are already loaded in program.skins, so a changed or kept
// image can be told by its size. Kind 1 is 11 by 21 pixels, kind 11 is 21 by 31.
class DisplaySettingsEditorTest : public ::testing::Test {
protected:
    DisplaySettingsEditorTest() : program(host, dir / "program") {
        fs::create_directories(dir / "program");
        fs::create_directories(projectDir());
        program.project.projectFolder = projectDir();
        // The decoder goes in before the loop, because ReplaceSkin loads each picture through
        // program.skins.
        program.skins.SetDecoder(std::make_shared<test::FakeSkinDecoder>());
        // Every kind k starts as skin\<k>.bmp in the project folder, 10+k by 20+k pixels.
        for (int k = 0; k < kSkinCount; ++k) {
            const std::u16string name = u"skin\\" + Digits(k) + u".bmp";
            WriteFakeSkin(projectDir() / "skin" / (std::to_string(k) + ".bmp"), 10 + k, 20 + k);
            // EXPECT is used because gtest's ASSERT macros return from the function and do not
            // compile in a constructor.
            EXPECT_TRUE(ReplaceSkin(program, k, name, 1));
        }
    }
    // Widens char by char, which is correct only because decimal digits are plain ASCII.
    static std::u16string Digits(int k) {
        const std::string s = std::to_string(k);
        return std::u16string(s.begin(), s.end());
    }
    fs::path projectDir() const { return dir / "project"; }
    // The fixture sets only the project folder, so this must match the settings file name the
    // program starts with; Apply writes here.
    fs::path file() const { return projectDir() / "tavo_sys.ini"; }

    // Members are built in this order, and program takes both host and a path made from dir, so it
    // has to stay last.
    test::TempDir dir;
    StatusHost host;
    Program program;
};

TEST(DisplaySettingsRules, PreviewFitsThePictureIntoItsFrame) {
    struct Case {
        int w, h, frameW, frameH;
        // Left, top, width and height. In the first case 100 by 50 is centred in 200 by 200,
        // giving left (200-100)/2 = 50 and top (200-50)/2 = 75.
        PreviewRect expected;
    };
    // The longer side picks the scale: 640x320 is cut to width 200, so its height is 320*200/640 =
    // 100 and its top (200-100)/2 = 50. For 300x299 the height 199.33 becomes 199 and the top 1/2
    // becomes 0. When the longer side fits but the shorter one does not, as with 150x120 in
    // 200x100, the picture fills the frame and its proportions are lost.
    const Case cases[] = {
        {100, 50, 200, 200, {50, 75, 100, 50}},   // fits: own size, centred
        {200, 200, 200, 200, {0, 0, 200, 200}},   // exactly the frame
        {640, 320, 200, 200, {0, 50, 200, 100}},  // wide and too wide: frame width
        {300, 299, 200, 200, {0, 0, 200, 199}},   // the height is cut to an integer
        {320, 640, 200, 200, {50, 0, 100, 200}},  // high and too high: frame height
        {386, 386, 200, 100, {50, 0, 100, 100}},  // square counts as high
        {150, 120, 200, 100, {0, 0, 200, 100}},   // wider than high, not too wide: fills
        {150, 180, 100, 200, {0, 0, 100, 200}},   // higher than wide, not too high: fills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " in " << c.frameW << "x" << c.frameH);
        EXPECT_EQ(FitPreview(c.w, c.h, c.frameW, c.frameH), c.expected);
    }
}

TEST(DisplaySettingsRules, LongPathsAreShortenedInTheMiddle) {
    const std::u16string folder(120, u'a');
    struct Case {
        std::u16string path;
        size_t limit;
        std::u16string expected;
    };
    // The limit counts the dots too. With limit 20, "\name.bmp" takes 9 and "..." takes 3, which
    // leaves 8 for the start, "C:\one\t". In the last case the file name alone is too long, so the
    // folder is dropped and the name keeps its first 17 characters before the dots.
    const Case cases[] = {
        {u".\\skin\\a.bmp", 118, u".\\skin\\a.bmp"},
        {u"C:\\one\\two\\three\\name.bmp", 20, u"C:\\one\\t...\\name.bmp"},
        {u"..\\" + folder + u"\\pose.bmp", 118,
         u"..\\" + std::u16string(103, u'a') + u"...\\pose.bmp"},
        {u"x\\" + folder + u".bmp", 20, std::u16string(17, u'a') + u"..."},
    };
    for (const Case& c : cases) {
        const std::u16string shown = ElidePath(c.path, c.limit);
        EXPECT_EQ(shown, c.expected);
        EXPECT_LE(shown.size(), c.limit);
    }
}

TEST_F(DisplaySettingsEditorTest, OpensWithTheLiveSettings) {
    program.display.toolbarButtons[3] = true;
    program.display.toolbarButtons[23] = true;
    // kStateNoSplitToggle has the opposite sense of its form field: with the bit set,
    // doubleClickTogglesBorder must come out false.
    program.edit.flags.store(kStateShowToolbar | kStateMotionBackground | kStateDisabledKeep |
                             kStateNoSplitToggle);
    DisplaySettingsEditor editor(program);
    const DisplaySettingsForm form = editor.InitialForm();
    EXPECT_TRUE(form.toolbarItems[3]);
    EXPECT_TRUE(form.toolbarItems[23]);
    // Shows that no button besides 3 and 23 is ticked.
    EXPECT_EQ(std::count(form.toolbarItems.begin(), form.toolbarItems.end(), true), 2);
    EXPECT_TRUE(form.showToolbar);
    EXPECT_FALSE(form.statusWindowOnConnect);
    EXPECT_FALSE(form.poseBackground);
    EXPECT_TRUE(form.motionBackground);
    EXPECT_FALSE(form.doubleClickTogglesBorder);
    EXPECT_EQ(form.policy, DisabledSliderPolicy::Keep);

    // Menu texts without their mnemonics; the reference-pose button and the spins by name.
    EXPECT_EQ(editor.ToolbarItemText(0), u"新規");
    EXPECT_EQ(editor.ToolbarItemText(10), u"基準ポーズに合わせる");
    EXPECT_EQ(editor.ToolbarItemText(22), u"ループ回数");
    EXPECT_EQ(editor.ToolbarItemText(23), u"再生時間オーバーライド");
    for (int i = 0; i < kToolbarListItems; ++i) {
        EXPECT_FALSE(editor.ToolbarItemText(i).empty()) << i;
        EXPECT_EQ(editor.ToolbarItemText(i).find(u'&'), std::u16string::npos) << i;
    }

    // The kinds tested here speak of the pose area for 0 and 5 and of the motion area for 6, 7 and
    // 11, so the checks sit on both sides of the step from 5 to 6.
    EXPECT_EQ(editor.KindName(0), u"ポーズエリアの背景");
    EXPECT_EQ(editor.KindName(11), u"モーションエリアのシグナル");
    EXPECT_TRUE(editor.KindDescription(0).starts_with(u"ポーズエリアの背景画像です。"));
    EXPECT_TRUE(editor.KindDescription(6).starts_with(u"モーションエリアの背景画像です。"));
    EXPECT_NE(editor.KindDescription(5).find(u"ポーズエリアの画面構成"), std::u16string::npos);
    EXPECT_NE(editor.KindDescription(7).find(u"モーションエリアの画面構成"), std::u16string::npos);
    EXPECT_EQ(editor.PathLabel(4), u"skin\\4.bmp");
    // ASSERT, because the next check dereferences the pointer. The width 14 is 10+4, which ties
    // the preview to kind 4's own file.
    ASSERT_NE(editor.Preview(4), nullptr);
    EXPECT_EQ(editor.Preview(4)->width, 14);
}

TEST_F(DisplaySettingsEditorTest, ChangingASkinOutsideTheProjectAsks) {
    // Both new pictures have sizes no starting skin has, so a preview shows which file was loaded.
    WriteFakeSkin(projectDir() / "skin" / "new.bmp", 77, 66);
    WriteFakeSkin(dir / "elsewhere" / "far.bmp", 55, 44);
    DisplaySettingsEditor editor(program);

    // Inside the project folder: no question, a project-relative path.
    host.ChooseFile(projectDir() / "skin" / "new.bmp");
    ASSERT_TRUE(editor.ChangeSkin(2));
    EXPECT_TRUE(host.messages().empty());
    // A newly chosen path gets a leading ".\", while the starting skins keep the form they were
    // given, such as skin\2.bmp.
    EXPECT_EQ(editor.Skin(2).path, u".\\skin\\new.bmp");
    EXPECT_EQ(editor.Skin(2).baseFlag, 1);
    EXPECT_EQ(editor.Preview(2)->width, 77);
    const FileDialogRequest& request = host.fileRequests.back();
    EXPECT_EQ(request.title, u"スキン画像の変更");
    EXPECT_EQ(request.pattern, u"*.bmp");
    EXPECT_EQ(request.folder, projectDir());
    EXPECT_TRUE(request.mustExist);

    // Outside it, answered No: nothing changes.
    program.display.skins[5].baseFlag = 0;
    DisplaySettingsEditor second(program);
    host.ChooseFile(dir / "elsewhere" / "far.bmp");
    host.Answer(MsgAnswer::No);
    EXPECT_FALSE(second.ChangeSkin(5));
    // The list holds one message because the change inside the project asked nothing and nothing
    // has been cleared.
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgOutsideProject});
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(second.Skin(5).path, u"skin\\5.bmp");
    EXPECT_EQ(second.Skin(5).baseFlag, 0);

    // Answered Yes: the climbing path with base flag 1.
    host.ChooseFile(dir / "elsewhere" / "far.bmp");
    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(second.ChangeSkin(5));
    // One step up from the project folder to its parent, then down into elsewhere.
    EXPECT_EQ(second.Skin(5).path, u"..\\elsewhere\\far.bmp");
    EXPECT_EQ(second.Skin(5).baseFlag, 1);
    EXPECT_EQ(second.Preview(5)->height, 44);

    // Cancelled: nothing.
    host.CancelFileDialog();
    EXPECT_FALSE(second.ChangeSkin(6));
    EXPECT_EQ(program.display.skins[5].path, u"skin\\5.bmp");  // live settings untouched
}

TEST_F(DisplaySettingsEditorTest, ApplySetsEverythingAndWritesTheFile) {
    WriteFakeSkin(projectDir() / "skin" / "wide.bmp", 90, 30);
    // kStateModified has no field in the form; it is set here to show that Apply leaves such bits
    // alone.
    program.edit.flags.store(kStateShowToolbar | kStateNoSplitToggle | kStateModified);
    DisplaySettingsEditor editor(program);
    host.ChooseFile(projectDir() / "skin" / "wide.bmp");
    ASSERT_TRUE(editor.ChangeSkin(6));

    // The form carries no skins. The choice made by ChangeSkin stays in the editor, and Apply
    // takes it from there.
    DisplaySettingsForm form = editor.InitialForm();
    // Ticked out of order on purpose: the file must list them ascending, as 0,7,10,22,23.
    for (int i : {23, 10, 0, 22, 7}) form.toolbarItems[static_cast<size_t>(i)] = true;
    form.showToolbar = false;
    form.statusWindowOnConnect = true;
    form.poseBackground = true;
    form.doubleClickTogglesBorder = true;
    form.policy = DisabledSliderPolicy::Ask;
    host.Answer(MsgAnswer::Yes);
    EXPECT_EQ(editor.Apply(form), DisplaySettingsEditor::ApplyResult::Applied);

    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgApply});
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Question);
    // The toolbar bit goes, the no-toggle bit goes because double-click is now on, and the
    // modified bit survives.
    EXPECT_EQ(program.edit.flags.load(),
              kStateShowStatusWindow | kStatePoseBackground | kStateDisabledAsk | kStateModified);
    EXPECT_EQ(host.toolbarRebuilds, 1);
    EXPECT_EQ(host.poseLayouts, 1);
    EXPECT_EQ(host.motionLayouts, 1);
    EXPECT_EQ(program.display.skins[6].path, u".\\skin\\wide.bmp");
    EXPECT_EQ(program.skins.slot(kSkinMotionBackground).image->width, 90);
    // Checked again after a failed load below, since the replacing state must end in both cases.
    EXPECT_FALSE(program.skins.replacing());
    EXPECT_EQ(host.statusWindows, 0);  // offline

    std::string expected =
        "_TOOLBAR_ENABLE:[0]-[0,7,10,22,23]\n"
        "_STATUSWINDOW_ENABLE:[1]-[120]-[120]\n"
        "_WALLPAPER_ENABLE:[1]-[0]\n"
        "\n";
    // Only kind 6 has the new path with ".\"; the other lines repeat the starting paths unchanged.
    for (int k = 0; k < kSkinCount; ++k) {
        expected +=
            "_SKINDATA_FILEPATH:[" + std::to_string(k) + "]-[1]-[[" +
            (k == 6 ? std::string(".\\skin\\wide.bmp") : "skin\\" + std::to_string(k) + ".bmp") +
            "]]\n";
    }
    EXPECT_EQ(ReadBytes(file()), Utf16File(expected));
}

TEST_F(DisplaySettingsEditorTest, DeclinedApplyChangesNothing) {
    program.edit.flags.store(kStateShowToolbar);
    DisplaySettingsEditor editor(program);
    WriteFakeSkin(projectDir() / "other.bmp", 5, 5);
    host.ChooseFile(projectDir() / "other.bmp");
    ASSERT_TRUE(editor.ChangeSkin(1));
    DisplaySettingsForm form = editor.InitialForm();
    form.toolbarItems.fill(true);
    form.showToolbar = false;
    host.Answer(MsgAnswer::No);
    EXPECT_EQ(editor.Apply(form), DisplaySettingsEditor::ApplyResult::Declined);
    EXPECT_EQ(program.edit.flags.load(), kStateShowToolbar);
    EXPECT_EQ(program.display.skins[1].path, u"skin\\1.bmp");
    // 11 is 10+1, the starting picture; the declined one is 5 wide.
    EXPECT_EQ(program.skins.slot(1).image->width, 11);
    EXPECT_EQ(host.toolbarRebuilds, 0);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(DisplaySettingsEditorTest, OnlineApplyOpensTheStatusWindowWhenSwitchedOn) {
    ASSERT_TRUE(test::StepOnline(program.board.connection));
    // Off has to come first: the counter is never reset, so 0 and then 1 proves that only the
    // second pass opened the window.
    for (bool on : {false, true}) {
        DisplaySettingsEditor editor(program);
        DisplaySettingsForm form = editor.InitialForm();
        form.statusWindowOnConnect = on;
        host.Answer(MsgAnswer::Yes);
        EXPECT_EQ(editor.Apply(form), DisplaySettingsEditor::ApplyResult::Applied);
        EXPECT_EQ(host.statusWindows, on ? 1 : 0);
    }
}

TEST_F(DisplaySettingsEditorTest, FailuresAfterApplyAreReported) {
    DisplaySettingsEditor editor(program);
    WriteFakeSkin(projectDir() / "gone.bmp", 5, 5);
    host.ChooseFile(projectDir() / "gone.bmp");
    ASSERT_TRUE(editor.ChangeSkin(3));
    // Removed after ChangeSkin accepted it and before Apply, so the load can fail only during
    // Apply.
    fs::remove(projectDir() / "gone.bmp");
    // The settings file cannot be created: a folder stands in its place.
    fs::create_directories(file());

    host.Answer(MsgAnswer::Yes);
    // A skin that fails to load does not stop the write: both failures are reported in this order,
    // and the result names the write failure.
    EXPECT_EQ(editor.Apply(editor.InitialForm()), DisplaySettingsEditor::ApplyResult::WriteFailed);
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgApply, kMsgSkinLoadFailed, kMsgSaveFailed}));
    EXPECT_NE(host.messages()[1].text.find(u"gone.bmp"), std::u16string::npos);
    // The slot ends up empty; the picture it held before is not kept.
    EXPECT_FALSE(program.skins.slot(3).image.has_value());
    EXPECT_FALSE(program.skins.replacing());
}

}  // namespace
}  // namespace pelvano
