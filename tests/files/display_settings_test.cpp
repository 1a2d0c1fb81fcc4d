/*
 * Checks the display settings file in both directions: how the program's flags, toolbar buttons,
 * status window position and skins are written, and how reading them back replaces the old state
 * and loads the skin images. The fixture sets up separate program and project folders, a decoder
 * for small fake images and a host that records messages. Most tests write a settings file, call
 * ReadDisplaySettings and then look at the flags, the skin slots and the messages. Missing skins
 * are reported but do not make the read fail, while an unreadable settings file does.
 */
#include "files/display_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text.h"
#include "editing/fake_skin_decoder.h"
#include "files/display_settings_json.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::Utf16File;
using test::WriteBytes;
using test::WriteFakeSkin;

// The expected message texts are spelled out here, so a changed wording in the program fails the
// test. The %s is filled with the path of the skin.
const std::u16string k132 = u"以下のスキン画像ファイルの読み込みに失敗しました\r\n[[ %s ]]";
const std::u16string k14 = u"必要数のスキン画像ファイルを読み込めていません";
const std::u16string k296 =
    u"いくつかのスキンデータの読み込みにおいて、ファイルが見つからないなどの不具合が発生しました。"
    u"\r\nこの状態で起動した場合、画面の表示がおかしくなる場合があります。\r\n"
    u"使用するスキンファイルの設定で正しいファイルを指定しなおして、問題を解決してください";

class DisplaySettingsTest : public ::testing::Test {
protected:
    // Program takes the host and a path built from `dir`, so both members are declared before it.
    // Members are built in the order of their declaration.
    DisplaySettingsTest() : program(host, dir / "program") {
        fs::create_directories(programDir());
        fs::create_directories(projectDir());
        program.project.projectFolder = projectDir();
        program.project.displaySettingsFile = u"tavo_sys.ini";
        // The fake decoder reads the files WriteFakeSkin makes, so no real images are needed.
        program.skins.SetDecoder(std::make_shared<test::FakeSkinDecoder>());
    }

    fs::path programDir() const { return dir / "program"; }
    fs::path projectDir() const { return dir / "project"; }
    void WriteSettings(std::string_view text) {
        WriteBytes(projectDir() / "tavo_sys.ini", Utf16File(text));
    }
    // Skin lines for the given kinds, each naming skin\<kind>.bmp in the project folder,
    // with the files made (kind k is 10+k by 20+k pixels).
    std::string SkinLines(const std::vector<int>& kinds) {
        // Each kind gets its own size, so a test can tell by width or height which file ended up
        // in a slot: kind 6 is 16 by 26. The 1 in each line selects the project folder as the
        // base.
        std::string lines;
        for (int k : kinds) {
            WriteFakeSkin(projectDir() / "skin" / (std::to_string(k) + ".bmp"), 10 + k, 20 + k);
            lines += "_SKINDATA_FILEPATH:[" + std::to_string(k) + "]-[1]-[[skin\\" +
                     std::to_string(k) + ".bmp]]\n";
        }
        return lines;
    }
    static std::vector<int> AllKinds() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
    // Gives the indices of the switched-on buttons in ascending order, whatever order the file
    // listed them in.
    std::vector<int> ButtonsOn() const {
        std::vector<int> on;
        for (int i = 0; i < kToolbarButtonCount; ++i) {
            if (program.display.toolbarButtons[static_cast<size_t>(i)]) on.push_back(i);
        }
        return on;
    }
    // The flags are atomic, so one load gives a consistent set of bits to compare.
    int32_t Flags() const { return program.edit.flags.load(); }

    test::TempDir dir;
    test::ScriptedHost host;
    Program program;
};

TEST_F(DisplaySettingsTest, WritesTheFileByteForByte) {
    // Switched on out of order; the file lists them as 0, 3, 22.
    program.display.toolbarButtons[22] = true;
    program.display.toolbarButtons[0] = true;
    program.display.toolbarButtons[3] = true;
    program.display.statusWindowX = 200;
    program.display.statusWindowY = -5;
    for (int k = 0; k < kSkinCount; ++k) {
        program.display.skins[static_cast<size_t>(k)] =
            SkinSetting{k == 0 ? u"skin\\背景.bmp" : u"", k == 0 ? 1 : 0};
    }
    // The toolbar bit gives the 1 in the first line and the motion background bit the second field
    // of the wallpaper line. The modified bit has no place in the file.
    program.edit.flags.store(kStateShowToolbar | kStateMotionBackground | kStateModified);

    ASSERT_TRUE(WriteDisplaySettings(program));
    std::string expected =
        "_TOOLBAR_ENABLE:[1]-[0,3,22]\n"
        "_STATUSWINDOW_ENABLE:[0]-[200]-[-5]\n"
        "_WALLPAPER_ENABLE:[0]-[1]\n"
        "\n"
        "_SKINDATA_FILEPATH:[0]-[1]-[[skin\\背景.bmp]]\n";
    // Every kind gets a line even without a path, so the file has the same number of skin lines
    // whatever is set.
    for (int k = 1; k < kSkinCount; ++k) {
        expected += "_SKINDATA_FILEPATH:[" + std::to_string(k) + "]-[0]-[[]]\n";
    }
    EXPECT_EQ(ReadBytes(projectDir() / "tavo_sys.ini"), Utf16File(expected));

    // No buttons at all: an empty list.
    EXPECT_EQ(
        DisplaySettingsBytes(DisplaySettings{}, 0).rfind(Utf16File("_TOOLBAR_ENABLE:[0]-[]\n"), 0),
        0u);
}

TEST_F(DisplaySettingsTest, RoundTripKeepsEverySettingAndLoadsAllSkins) {
    WriteSettings(
        "_TOOLBAR_ENABLE:[1]-[1,2,23,24]\n_STATUSWINDOW_ENABLE:[1]-[300]-[40]\n"
        "_WALLPAPER_ENABLE:[1]-[0]\n\n" +
        SkinLines(AllKinds()));
    ASSERT_TRUE(ReadDisplaySettings(program));
    const std::string before = ReadBytes(projectDir() / "tavo_sys.ini");
    const int32_t flags = Flags();
    // The first field of the wallpaper line belongs to the pose background, the second to the
    // motion background.
    EXPECT_EQ(flags, kStateShowToolbar | kStateShowStatusWindow | kStatePoseBackground);
    EXPECT_EQ(ButtonsOn(), (std::vector<int>{1, 2, 23, 24}));
    EXPECT_EQ(program.skins.LoadedCount(), kSkinCount);
    // Kind 11 is 10 + 11 = 21 pixels wide, so the last slot holds its own image.
    EXPECT_EQ(program.skins.slot(11).image->width, 21);
    EXPECT_TRUE(host.messages().empty());

    ASSERT_TRUE(WriteDisplaySettings(program));
    // Writing what was just read gives the same bytes, so opening and saving a project leaves the
    // file unchanged.
    EXPECT_EQ(ReadBytes(projectDir() / "tavo_sys.ini"), before);
    ASSERT_TRUE(ReadDisplaySettings(program));
    EXPECT_EQ(Flags(), flags);
    EXPECT_EQ(program.display.statusWindowX, 300);
    EXPECT_EQ(program.display.statusWindowY, 40);
}

TEST_F(DisplaySettingsTest, ToolbarButtonList) {
    struct Case {
        const char* line;
        bool shown;
        std::vector<int> buttons;
    };
    // Button 24 is accepted and 25 is dropped, as are -1 and the empty item between two commas.
    // Any value other than 0 shows the toolbar, as the 7 does. A list without its closing bracket
    // gives no buttons.
    const Case cases[] = {
        {"_TOOLBAR_ENABLE:[1]-[0,3,25,22]", true, {0, 3, 22}},
        {"_TOOLBAR_ENABLE:[0]-[]", false, {}},  // an empty list is no button 0
        {"_TOOLBAR_ENABLE:[7]-[24,-1,,7]", true, {7, 24}},
        {"_TOOLBAR_ENABLE:", false, {}},  // missing fields read as 0
        {"_TOOLBAR_ENABLE:[1]-[5", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteSettings(std::string(c.line) + "\n" + SkinLines(AllKinds()));
        // All cases read into the same program, so a button left on by the case before would show
        // up in the next list.
        ASSERT_TRUE(ReadDisplaySettings(program));
        EXPECT_EQ((Flags() & kStateShowToolbar) != 0, c.shown);
        EXPECT_EQ(ButtonsOn(), c.buttons);
    }
}

TEST_F(DisplaySettingsTest, ReadingClearsTheEditStateAndTheOldSettings) {
    // A mix of edit state and display bits. Reading must replace them all, not just add the bits
    // found in the file.
    program.edit.flags.store(kStateServoOn | kStateModified | kStateDisabledAsk |
                             kStateDisabledKeep | kStateNoSplitToggle | kStateShowToolbar);
    program.edit.sendTime = 70;
    program.edit.currentMotionFile = "walk.txt";
    program.display.toolbarButtons[5] = true;
    program.display.statusWindowX = 999;
    // The file written below has no line for kind 3, so this old path goes only if the reader
    // clears the skins first.
    program.display.skins[3] = SkinSetting{u"old.bmp", 1};

    // Several keys on one line are all handled; a short status line reads its position as 0.
    WriteSettings("_WALLPAPER_ENABLE:[0]-[1] _STATUSWINDOW_ENABLE:[1]\n\n" +
                  SkinLines({0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_TRUE(ReadDisplaySettings(program));

    // Policy back to Replace, double-click toggle on again, servo and modified bits gone.
    EXPECT_EQ(Flags(), kStateMotionBackground | kStateShowStatusWindow);
    // The edit values go together with the flags, although the settings file says nothing about
    // them.
    EXPECT_EQ(program.edit.sendTime, 0);
    EXPECT_TRUE(program.edit.currentMotionFile.empty());
    EXPECT_TRUE(ButtonsOn().empty());
    EXPECT_EQ(program.display.statusWindowX, 0);
    EXPECT_EQ(program.display.statusWindowY, 0);
    EXPECT_TRUE(program.display.skins[3].path.empty());
    // The slot has to be empty as well as the path, or the old picture would stay in use without a
    // setting.
    EXPECT_FALSE(program.skins.slot(3).image);
}

TEST_F(DisplaySettingsTest, BaseFlagChoosesProgramOrProjectFolder) {
    // The same relative name exists in both folders with different widths, so the width alone
    // shows which file was loaded.
    WriteFakeSkin(programDir() / "skins" / "bg.bmp", 640, 640);
    WriteFakeSkin(projectDir() / "skins" / "bg.bmp", 320, 300);
    const std::string others = SkinLines({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});

    // Base 0 takes the path from the program folder, base 1 further down from the project folder.
    WriteSettings("_SKINDATA_FILEPATH:[0]-[0]-[[skins\\bg.bmp]]\n" + others);
    ASSERT_TRUE(ReadDisplaySettings(program));
    ASSERT_TRUE(program.skins.slot(0).image);
    EXPECT_EQ(program.skins.slot(0).image->width, 640);

    WriteSettings("_SKINDATA_FILEPATH:[0]-[1]-[[skins\\bg.bmp]]\n" + others);
    ASSERT_TRUE(ReadDisplaySettings(program));
    ASSERT_TRUE(program.skins.slot(0).image);
    EXPECT_EQ(program.skins.slot(0).image->width, 320);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(DisplaySettingsTest, MissingSkinsAreReported) {
    const fs::path missing = projectDir() / "skin" / "gone.bmp";
    struct Case {
        std::string name;
        std::string skins;
        std::vector<MessageId> ids;
    };
    // A line whose file cannot be loaded gives one error each. If a slot is still empty at the
    // end, the error about too few skins follows, and the closing warning appears after any of
    // these problems.
    const Case cases[] = {
        {"eleven lines",
         SkinLines({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         {kMsgSkinsMissing, kMsgSomeSkinsMissing}},
        {"one file missing",
         SkinLines({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) +
             "_SKINDATA_FILEPATH:[11]-[1]-[[skin\\gone.bmp]]\n",
         {kMsgSkinLoadFailed, kMsgSkinsMissing, kMsgSomeSkinsMissing}},
        // Twelve successful loads, but kind 0 twice and kind 11 never: still too few skins.
        {"a kind twice",
         SkinLines({0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         {kMsgSkinsMissing, kMsgSomeSkinsMissing}},
        // A failed line replaced by a good one later: every slot filled, a warning only.
        {"failed then fixed",
         "_SKINDATA_FILEPATH:[4]-[1]-[[skin\\gone.bmp]]\n" + SkinLines(AllKinds()),
         {kMsgSkinLoadFailed, kMsgSomeSkinsMissing}},
        {"kinds out of range ignored",
         SkinLines(AllKinds()) + "_SKINDATA_FILEPATH:[12]-[1]-[[skin\\gone.bmp]]\n"
                                 "_SKINDATA_FILEPATH:[-1]-[1]-[[skin\\gone.bmp]]\n",
         {}},
        {"empty file", "", {kMsgSkinsMissing, kMsgSomeSkinsMissing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ClearMessages();
        WriteSettings(c.skins);
        // The read succeeds in each case, since the other settings are usable without the skins.
        ASSERT_TRUE(ReadDisplaySettings(program));
        EXPECT_EQ(host.messageIds(), c.ids);
    }

    // The texts and icons, for the case of one missing file.
    host.ClearMessages();
    WriteSettings(cases[1].skins);
    ASSERT_TRUE(ReadDisplaySettings(program));
    auto messages = host.messages();
    ASSERT_EQ(messages.size(), 3u);
    // The message shows the full path after joining it to the base folder, not the relative name
    // from the file.
    EXPECT_EQ(messages[0].text, FormatText(k132, {PathToText(missing)}));
    EXPECT_EQ(messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages[1].text, k14);
    EXPECT_EQ(messages[1].icon, MsgIcon::Error);
    EXPECT_EQ(messages[2].text, k296);
    EXPECT_EQ(messages[2].icon, MsgIcon::Warning);
    // The one missing file leaves its own slot empty and the other eleven stay loaded.
    EXPECT_EQ(program.skins.LoadedCount(), 11);
}

TEST_F(DisplaySettingsTest, SkinsFailCleanlyWithoutADecoderOrWithABrokenOne) {
    const std::string lines = SkinLines(AllKinds());
    // Must come after SkinLines, which has just made a good file under this name and would
    // overwrite the broken one.
    WriteBytes(projectDir() / "skin" / "3.bmp", "LIE 5000 5000");
    WriteSettings(lines);
    ASSERT_TRUE(ReadDisplaySettings(program));
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgSkinLoadFailed, kMsgSkinsMissing, kMsgSomeSkinsMissing}));
    EXPECT_FALSE(program.skins.slot(3).image);

    host.ClearMessages();
    // The settings and the files stay the same. Without a decoder all twelve loads fail, each with
    // its own message, and then the two closing messages follow once.
    program.skins.SetDecoder(nullptr);
    ASSERT_TRUE(ReadDisplaySettings(program));
    std::vector<MessageId> expected(kSkinCount, kMsgSkinLoadFailed);
    expected.push_back(kMsgSkinsMissing);
    expected.push_back(kMsgSomeSkinsMissing);
    EXPECT_EQ(host.messageIds(), expected);
    // Slots filled by the first read are emptied too, so a failed load does not leave the earlier
    // image behind.
    EXPECT_EQ(program.skins.LoadedCount(), 0);
}

TEST_F(DisplaySettingsTest, UnreadableFileFailsWithoutAMessage) {
    // No settings file has been written in this test. The bit set here shows that the edit state
    // is cleared even when the read fails.
    program.edit.flags.store(kStateModified);
    EXPECT_FALSE(ReadDisplaySettings(program));
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(Flags(), 0);

    // An empty name fails in the same way as a missing file.
    program.project.displaySettingsFile.clear();
    EXPECT_FALSE(ReadDisplaySettings(program));
}

TEST_F(DisplaySettingsTest, FailedWriteIsReported) {
    // The folder does not exist and the writer does not create it.
    program.project.projectFolder = dir / "no such folder";
    EXPECT_FALSE(WriteDisplaySettings(program));
    // Before a project is loaded there is no folder to write to (not the working folder).
    program.project.projectFolder.clear();
    EXPECT_FALSE(WriteDisplaySettings(program));
}

TEST_F(DisplaySettingsTest, ReplaceSkinUpdatesTheSettingAndTheBitmap) {
    WriteSettings(SkinLines(AllKinds()));
    ASSERT_TRUE(ReadDisplaySettings(program));
    WriteFakeSkin(programDir() / "new.bmp", 7, 8);

    // ReplaceSkin changes the slots, so it is called between WaitAndBlock and Unblock, once for
    // both replacements.
    program.skins.WaitAndBlock();
    // The last argument is the base flag: 0 finds new.bmp in the program folder.
    EXPECT_TRUE(ReplaceSkin(program, 2, u"new.bmp", 0));
    // Slot 5 held a good image until now. A failed replacement still stores the new path and
    // leaves the slot empty, so the setting and the picture do not contradict each other.
    EXPECT_FALSE(ReplaceSkin(program, 5, u"missing.bmp", 1));
    program.skins.Unblock();

    EXPECT_EQ(program.display.skins[2].path, u"new.bmp");
    EXPECT_EQ(program.display.skins[2].baseFlag, 0);
    // The new file is 7 by 8 pixels, while the old image of kind 2 was 22 high.
    EXPECT_EQ(program.skins.slot(2).image->height, 8);
    EXPECT_EQ(program.display.skins[5].path, u"missing.bmp");
    EXPECT_FALSE(program.skins.slot(5).image);
}

TEST_F(DisplaySettingsTest, JsonShowsFlagsButtonsAndLoadedSkins) {
    WriteSettings("_TOOLBAR_ENABLE:[1]-[4]\n_STATUSWINDOW_ENABLE:[0]-[1]-[2]\n" +
                  SkinLines({0, 6}));
    ASSERT_TRUE(ReadDisplaySettings(program));
    // The flags are passed separately because the display record does not hold the shown or hidden
    // state of the toolbar.
    nlohmann::json settings = ToJson(program.display, Flags());
    EXPECT_EQ(settings["toolbarShown"], true);
    // Only the indices of the buttons that are on are listed, not one value for each button.
    EXPECT_EQ(settings["toolbarButtons"], nlohmann::json::array({4}));
    EXPECT_EQ(settings["statusWindowPosition"], nlohmann::json::array({1, 2}));
    EXPECT_EQ(settings["skins"][6]["path"], "skin\\6.bmp");

    nlohmann::json skins = ToJson(program.skins);
    // The array has an entry for each kind, loaded or not, so its index is the kind.
    ASSERT_EQ(skins.size(), 12u);
    EXPECT_EQ(skins[6]["loaded"], true);
    // Kind 6 was made 10 + 6 by 20 + 6 pixels.
    EXPECT_EQ(skins[6]["width"], 16);
    EXPECT_EQ(skins[6]["height"], 26);
    // The slot reports the resolved path on disk, while the settings above keep the relative one
    // from the file.
    EXPECT_EQ(skins[6]["file"], (projectDir() / "skin" / "6.bmp").string());
    EXPECT_EQ(skins[1]["loaded"], false);
}

}  // namespace
}  // namespace pelvano
