// The project dialogs' rules with the scripted host: creating a project from a shipped robot
// model (dialog 150) and choosing what to start at a failed start or a name mismatch
// (dialog 155).
#include "shell/new_project.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/text.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/startup_choice.h"
#include "support/any_bytes_decoder.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::AnyBytesDecoder;
using test::ReadBytes;
using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

// The shipped data in the source tree serves both as the program folder and as the expected
// content of created projects.
const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";
const fs::path kHumanoid = kShipped / "models" / "humanoid";

// The names that the created project file must refer to as well, checked through ProjectInfo in
// the first test.
constexpr const char* kSettingsFiles[] = {"tavo_defpos.ini", "tavo_map.ini", "tavo_rom.ini",
                                          "tavo_sld.ini", "tavo_sys.ini"};

// The program runs from the shipped data; every ROM write it asks for is recorded.
class ProjectDialogs : public ::testing::Test {
protected:
    // Model 1 is the humanoid, since entry 0 of ModelItems is the original robot. The final false
    // leaves board initialisation off; tests that need it set the field afterwards.
    NewProjectForm Form(std::u16string name, const fs::path& folder, int model = 1) {
        return {std::move(name), model, PathToText(folder), false};
    }
    bool Create(NewProjectDialogRules& rules, const NewProjectForm& form) {
        return rules.Create(form, runner);
    }
    // Keeps one entry per started instance, with an empty text where no argument was passed, so
    // the size of the result is also the number of instances.
    std::vector<std::u16string> StartedProjects() const {
        std::vector<std::u16string> paths;
        for (const auto& [programFile, arguments] : host.startedInstances) {
            paths.push_back(arguments.empty() ? u"" : arguments[0]);
        }
        return paths;
    }

    // New projects go under dir, while program runs from the shipped folder. host must be declared
    // before program, which is constructed with it.
    TempDir dir;
    test::ScriptedHost host;
    Program program{host, kShipped};
    std::vector<RomWriteRequest> romWrites;
    // Stands in for the board: it stores the request and reports success, so a test can read what
    // would be written. It captures this because romWrites belongs to the fixture.
    RomWriteRunner runner = [this](const RomWriteRequest& r) {
        romWrites.push_back(r);
        return true;
    };
};

TEST_F(ProjectDialogs, CreatesAProjectFromTheHumanoidModel) {
    NewProjectDialogRules rules(program);
    EXPECT_EQ(rules.ModelItems(),
              (std::vector<std::u16string>{u"(オリジナルロボット)", u"小型ヒューマノイド"}));
    EXPECT_EQ(rules.initialRobotName(), u"");

    // The folder does not exist yet, so neither the folder question nor an overwrite question may
    // appear.
    const fs::path folder = dir / "Alpha";
    ASSERT_TRUE(Create(rules, Form(u"Alpha", folder)));
    EXPECT_TRUE(host.messages().empty());

    // The five settings files of the model with its motion and script folders and its robot
    // description, the project file named after the robot, and not the model's own project
    // file.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Alpha.rpj", "humanoid.urdf", "motion", "robot_view.ini",
                                        "script", "tavo_defpos.ini", "tavo_map.ini", "tavo_rom.ini",
                                        "tavo_sld.ini", "tavo_sys.ini"}));
    // Goes down into the motion and script folders too. The relative path carries each model file
    // to its copy, and .rpj files are left out because the new project has its own, written for
    // the new name.
    for (const auto& entry : fs::recursive_directory_iterator(kHumanoid)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".rpj") continue;
        const fs::path relative = entry.path().lexically_relative(kHumanoid);
        EXPECT_EQ(ReadBytes(folder / relative), ReadBytes(entry.path())) << relative;
    }
    for (const char* file : kSettingsFiles) {
        EXPECT_EQ(ReadBytes(folder / file), ReadBytes(kHumanoid / file)) << file;
    }
    ProjectInfo info;
    ASSERT_TRUE(ReadProjectFile(folder / "Alpha.rpj", info));
    EXPECT_EQ(info.robotName, u"Alpha");
    // Bare file names without a folder, so the project file holds nothing that ties it to the
    // model's folder.
    EXPECT_EQ(info.romSettingsFile, u"tavo_rom.ini");
    EXPECT_EQ(info.displaySettingsFile, u"tavo_sys.ini");
    EXPECT_EQ(info.sliderSettingsFile, u"tavo_sld.ini");
    EXPECT_EQ(info.modeVoiceTableFile, u"tavo_map.ini");
    EXPECT_EQ(info.referencePoseFile, u"tavo_defpos.ini");
    EXPECT_EQ(rules.createdProject(), folder / "Alpha.rpj");

    // The new project opens in a new instance, and it loads without a complaint.
    EXPECT_EQ(StartedProjects(), std::vector<std::u16string>{PathToText(folder / "Alpha.rpj")});
    EXPECT_TRUE(romWrites.empty());
    // A separate host, so the check for an empty message list sees only what loading says.
    test::ScriptedHost loadHost;
    Program loaded(loadHost, kShipped);
    // Set before LoadProject, so that skins can be decoded while the project loads.
    loaded.skins.SetDecoder(std::make_shared<AnyBytesDecoder>());
    EXPECT_TRUE(LoadProject(loaded, folder / "Alpha.rpj", false));
    EXPECT_TRUE(loadHost.messages().empty());
    EXPECT_EQ(loaded.project.robotName, u"Alpha");
}

TEST_F(ProjectDialogs, BoardInitialisationWritesTheNewSettingsWithoutANameCheck) {
    // Set before the rules object is built; initialRobotName then offers this name, where the test
    // above gets an empty one.
    program.startup.suggestedRobotName = u"Beta";
    NewProjectDialogRules rules(program);
    EXPECT_EQ(rules.initialRobotName(), u"Beta");
    NewProjectForm form = Form(u"Beta", dir / "Beta");
    form.initialiseBoard = true;
    host.Answer(MsgAnswer::Ok);
    ASSERT_TRUE(Create(rules, form));
    ASSERT_EQ(host.messageIds(), std::vector<MessageId>{kMsgInitialiseBoard});
    EXPECT_EQ(host.messages()[0].buttons, MsgButtons::OkCancel);
    // ASSERT, because the next line takes the first element.
    ASSERT_EQ(romWrites.size(), 1u);
    const RomWriteRequest& r = romWrites[0];
    EXPECT_TRUE(r.writeSettings);
    // The request covers the settings alone. With checkRobotName false it does not ask for the
    // board's name to be compared with the new one.
    EXPECT_FALSE(r.writeMotions || r.writeVoices || r.checkRobotName);
    // The file is the copy in the new project, not the one in the shipped model, so the copy has
    // to come before the write.
    EXPECT_EQ(r.settingsFile, dir / "Beta" / "tavo_rom.ini");
    EXPECT_TRUE(r.mapFile.empty());
    EXPECT_EQ(r.robotName, u"Beta");
    EXPECT_EQ(StartedProjects().size(), 1u);

    // Cancelled at message 235: no write, and the project still opens.
    host.ClearMessages();
    host.Answer(MsgAnswer::Cancel);
    form = Form(u"Gamma", dir / "Gamma");
    form.initialiseBoard = true;
    ASSERT_TRUE(Create(rules, form));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgInitialiseBoard});
    // romWrites and the started instances are not cleared between the two halves: the count
    // staying at 1 means no new write, while the instances go from 1 to 2.
    EXPECT_EQ(romWrites.size(), 1u);
    EXPECT_EQ(StartedProjects().size(), 2u);
}

TEST_F(ProjectDialogs, NameAndFolderChecksInOrder) {
    // Fixes the limit and the order of the checks. Fifteen characters pass and sixteen fail,
    // counted as characters and not bytes, as the Japanese name shows. The length is judged before
    // an empty folder, and an empty name before an empty folder. A name may hold none of the nine
    // listed characters; a folder may hold backslash, slash and colon, since C:\Robots\ok needs
    // them, but none of the other six.
    struct Case {
        std::u16string name, folder;
        MessageId message;
    } cases[] = {
        {u"ABCDEFGHIJKLMNO", u"/tmp/p", kMsgNone},
        {u"ロボット十五文字のなまえですよね", u"/tmp/p", kMsgNameTooLong},  // 16 characters
        {u"ABCDEFGHIJKLMNOP", u"", kMsgNameTooLong},  // before the empty folder
        {u"", u"/tmp/p", kMsgNameEmpty},
        {u"", u"", kMsgNameEmpty},
        {u"a\\b", u"/tmp/p", kMsgBadCharacters},
        {u"a/b", u"/tmp/p", kMsgBadCharacters},
        {u"a:b", u"/tmp/p", kMsgBadCharacters},
        {u"a*b", u"/tmp/p", kMsgBadCharacters},
        {u"a\"b", u"/tmp/p", kMsgBadCharacters},
        {u"a?b", u"/tmp/p", kMsgBadCharacters},
        {u"a<b", u"/tmp/p", kMsgBadCharacters},
        {u"a>b", u"/tmp/p", kMsgBadCharacters},
        {u"a|b", u"/tmp/p", kMsgBadCharacters},
        {u"ok", u"", kMsgNoFolder},
        {u"ok", u"C:\\Robots\\ok", kMsgNone},  // a drive letter and backslashes
        {u"ok", u"/tmp/a*", kMsgBadCharacters},
        {u"ok", u"/tmp/a?", kMsgBadCharacters},
        {u"ok", u"/tmp/a|b", kMsgBadCharacters},
        {u"ok", u"/tmp/\"a\"", kMsgBadCharacters},
        {u"ok", u"/tmp/<a>", kMsgBadCharacters},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckNewProjectFields(c.name, c.folder), c.message)
            << ToUtf8(c.name) << " | " << ToUtf8(c.folder);
    }

    // A failed check shows its message with its icon, keeps the dialog open, creates nothing.
    NewProjectDialogRules rules(program);
    // The icon differs by message: forbidden characters are an error, an empty name only a
    // warning.
    const struct {
        std::u16string name;
        MessageId message;
        MsgIcon icon;
    } shown[] = {{u"a:b", kMsgBadCharacters, MsgIcon::Error},
                 {u"", kMsgNameEmpty, MsgIcon::Warning}};
    // The same rules object serves both passes, so a refused Create must leave it usable for the
    // next try.
    for (const auto& s : shown) {
        host.ClearMessages();
        EXPECT_FALSE(Create(rules, Form(s.name, dir / "x")));
        ASSERT_EQ(host.messageIds(), std::vector<MessageId>{s.message});
        EXPECT_EQ(host.messages()[0].icon, s.icon);
    }
    // The field checks come before any work on disk, so a refused form does not even create the
    // folder.
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_TRUE(host.startedInstances.empty());
    // The text lists the same nine characters that the table above refuses in a robot name.
    EXPECT_EQ(MessageText(program, kMsgBadCharacters),
              u"ロボットの名前、及びプロジェクトの作成場所には、以下の文字は使えません。\r\n"
              u"\\ / : * \" ? < > |");
}

TEST_F(ProjectDialogs, AnExistingFolderIsUsedOnlyWhenTheUserAgrees) {
    const fs::path folder = dir / "Alpha";
    fs::create_directories(folder);
    NewProjectDialogRules rules(program);

    // The question comes even for an empty folder: its existence is enough, not what is in it.
    host.Answer(MsgAnswer::No);
    EXPECT_FALSE(Create(rules, Form(u"Alpha", folder)));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgFolderExists});
    EXPECT_TRUE(fs::is_empty(folder));

    host.ClearMessages();
    host.Answer(MsgAnswer::Yes);
    EXPECT_TRUE(Create(rules, Form(u"Alpha", folder)));
    // One message only. An empty folder has nothing to overwrite, so agreeing to use it leads
    // straight to the copy.
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgFolderExists});
    EXPECT_TRUE(fs::exists(folder / "Alpha.rpj"));
}

TEST_F(ProjectDialogs, OverwriteQuestionsDecideFileByFile) {
    const fs::path folder = dir / "Alpha";
    fs::create_directories(folder);
    // The old contents differ from the model's files, so the bytes show afterwards which answer
    // was applied to which file.
    WriteBytes(folder / "tavo_rom.ini", "old rom");
    WriteBytes(folder / "tavo_sld.ini", "old sliders");
    NewProjectDialogRules rules(program);

    // 236 Yes; then tavo_rom.ini: No keeps the old file; tavo_sld.ini: Yes replaces it.
    host.Answer(MsgAnswer::Yes);
    host.Answer(MsgAnswer::No);
    host.Answer(MsgAnswer::Yes);
    ASSERT_TRUE(Create(rules, Form(u"Alpha", folder)));
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgFolderExists, kMsgOverwriteInProject,
                                                         kMsgOverwriteInProject}));
    // Entry 0 is the folder question, so entry 1 is the first overwrite question, and it must name
    // tavo_rom.ini.
    EXPECT_EQ(host.messages()[1].text,
              MessageText(program, kMsgOverwriteInProject, {std::u16string_view(u"tavo_rom.ini")}));
    EXPECT_EQ(host.messages()[1].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(ReadBytes(folder / "tavo_rom.ini"), "old rom");
    EXPECT_EQ(ReadBytes(folder / "tavo_sld.ini"), ReadBytes(kHumanoid / "tavo_sld.ini"));
    // This file was not in the folder beforehand, so it is copied without a question; that is why
    // three answers are enough.
    EXPECT_EQ(ReadBytes(folder / "tavo_map.ini"), ReadBytes(kHumanoid / "tavo_map.ini"));

    // Cancel stops the copy: the dialog stays, no project file, no new instance.
    TempDir other;
    // The temporary folder already exists, so the first answer goes to the folder question and the
    // second to this file.
    WriteBytes(other / "tavo_map.ini", "old map");
    host.ClearMessages();
    host.Answer(MsgAnswer::Yes);
    host.Answer(MsgAnswer::Cancel);
    EXPECT_FALSE(Create(rules, Form(u"Beta", other.path())));
    EXPECT_EQ(host.messageIds(),
              (std::vector<MessageId>{kMsgFolderExists, kMsgOverwriteInProject}));
    EXPECT_EQ(ReadBytes(other / "tavo_map.ini"), "old map");
    EXPECT_FALSE(fs::exists(other / "Beta.rpj"));
    // Still the one instance started for Alpha above; the cancelled copy adds none.
    EXPECT_EQ(StartedProjects().size(), 1u);
}

TEST_F(ProjectDialogs, FailedCopiesAreReportedAndKeepTheDialogOpen) {
    // The folder's parent does not exist: only the last level is made, so nothing is copied.
    NewProjectDialogRules rules(program);
    // Two levels are missing here, missing and Alpha. Creating only the last one fails, and this
    // is reported as a failed copy.
    EXPECT_FALSE(Create(rules, Form(u"Alpha", dir / "missing" / "Alpha")));
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgCopyFailed});
    EXPECT_EQ(host.messages()[0].icon, MsgIcon::Error);

    // No robot-model list: nothing to copy from.
    TempDir emptyProgram;
    // Needs its own program, because the fixture's runs from the shipped folder, which has a model
    // list.
    test::ScriptedHost h;
    Program p(h, emptyProgram.path());
    NewProjectDialogRules none(p);
    // Even the entry for the original robot is gone, so that one comes from the list too.
    EXPECT_TRUE(none.ModelItems().empty());
    // Model 0 is chosen although the list is empty; Create must report this as a failed copy and
    // not use the index.
    EXPECT_FALSE(none.Create(Form(u"Alpha", dir / "Alpha", 0), runner));
    EXPECT_EQ(h.messageIds(), std::vector<MessageId>{kMsgCopyFailed});
    EXPECT_FALSE(fs::exists(dir / "Alpha" / "Alpha.rpj"));
    EXPECT_TRUE(h.startedInstances.empty());
}

TEST_F(ProjectDialogs, BrowseProposesAFolderNamedAfterTheRobot) {
    NewProjectDialogRules rules(program);
    // The scripted choice here is the parent folder. Browse adds a last level to it, "Newrobot"
    // when no robot name has been entered.
    host.ChooseFile(dir / "Robots");
    EXPECT_EQ(rules.Browse(u"", u""), PathToText(dir / "Robots" / "Newrobot"));
    host.ChooseFile(dir / "Robots");
    // The proposed folder takes at most 14 characters of the name, so the O is dropped, although a
    // robot name of 15 passes the field check.
    EXPECT_EQ(rules.Browse(u"ABCDEFGHIJKLMNO", u""), PathToText(dir / "Robots" / "ABCDEFGHIJKLMN"));
    host.CancelFileDialog();
    // A cancelled dialog gives no value, which differs from an empty path and lets the caller
    // leave its field alone.
    EXPECT_EQ(rules.Browse(u"A", u"/somewhere/A"), std::nullopt);
}

// Dialog 155 with two recent projects.
class StartupChoice : public ProjectDialogs {
protected:
    // The base fixture is complete before this body runs, so dir and program can be used. The
    // recent list is filled directly, without a log file; Alpha is entry 0 and Beta entry 1.
    StartupChoice() {
        alpha = MakeProject("Alpha");
        beta = MakeProject("Beta");
        program.recentProjects[0] = {u"Alpha", PathToText(alpha), true};
        program.recentProjects[1] = {u"Beta", PathToText(beta), true};
    }
    fs::path MakeProject(const std::string& name) {
        const fs::path folder = dir / name;
        fs::create_directories(folder);
        // Each project names a settings file of its own, such as rom_Beta.ini, so a ROM request
        // shows which project it was built from. That settings file itself is not created.
        WriteBytes(folder / (name + ".rpj"),
                   Utf16File("MODELNAME:[[" + name + "]]\nROMINI:[[rom_" + name + ".ini]]\n"));
        return folder / (name + ".rpj");
    }
    fs::path alpha, beta;
};

TEST_F(StartupChoice, WithoutASuggestionCreatingIsChosen) {
    StartupChoiceRules rules(program);
    EXPECT_EQ(rules.RecentItems(), (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    EXPECT_FALSE(rules.openExisting());
    EXPECT_FALSE(rules.existingControlsEnabled());
    // -1 means that no recent project is selected, and the path stays empty with it.
    EXPECT_EQ(rules.selected(), -1);
    EXPECT_EQ(rules.path(), u"");
    // For a new project, Ok only returns the choice: it shows no message and starts no instance,
    // so creating is left to the caller.
    EXPECT_EQ(rules.Ok(runner), kChoiceCreateProject);
    EXPECT_TRUE(host.messages().empty());
    EXPECT_TRUE(host.startedInstances.empty());

    // A suggestion no recent project carries changes nothing.
    program.startup.suggestedRobotName = u"Gamma";
    // A second rules object is built because the suggestion was changed after the first one had
    // been constructed.
    StartupChoiceRules other(program);
    EXPECT_FALSE(other.openExisting());
    EXPECT_EQ(other.selected(), -1);
}

TEST_F(StartupChoice, TheBoardsRobotIsPreselectedAndOpened) {
    program.startup.suggestedRobotName = u"Beta";
    StartupChoiceRules rules(program);
    EXPECT_TRUE(rules.openExisting());
    EXPECT_TRUE(rules.existingControlsEnabled());
    // The suggested name is matched against the recent list; Beta is entry 1, and the path follows
    // the selection.
    EXPECT_EQ(rules.selected(), 1);
    EXPECT_EQ(rules.path(), PathToText(beta));
    // A later selection overrides the suggestion: Ok opens the path now shown, Alpha's, although
    // the board suggested Beta.
    rules.SelectRecent(0);
    EXPECT_EQ(rules.path(), PathToText(alpha));
    EXPECT_EQ(rules.Ok(runner), kChoiceNone);
    EXPECT_EQ(StartedProjects(), std::vector<std::u16string>{PathToText(alpha)});
    EXPECT_TRUE(romWrites.empty());
}

TEST_F(StartupChoice, OpeningNeedsAPathAndAReadableProjectToInitialise) {
    StartupChoiceRules rules(program);
    rules.SetOpenExisting(true);
    // No value means the dialog stays open, unlike kChoiceNone, which is returned once the project
    // has been started.
    EXPECT_EQ(rules.Ok(runner), std::nullopt);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgNoPath});

    // Browsing fills the path field; an unreadable project keeps the dialog open.
    const fs::path gone = dir / "gone.rpj";
    host.ChooseFile(gone);
    rules.Browse();
    EXPECT_EQ(rules.path(), PathToText(gone));
    EXPECT_EQ(host.fileRequests.back().pattern, u"*.rpj");
    // Initialising needs the project's settings file and robot name, so Ok must read the project
    // before anything is written or started. The flag stays set for the readable project below.
    rules.initialiseBoard = true;
    host.ClearMessages();
    EXPECT_EQ(rules.Ok(runner), std::nullopt);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgProjectUnreadable});
    EXPECT_TRUE(romWrites.empty());
    EXPECT_TRUE(host.startedInstances.empty());

    // A readable one: message 235 with OK only, the write with that project's settings and
    // name, then the new instance.
    host.ChooseFile(beta);
    rules.Browse();
    host.ClearMessages();
    EXPECT_EQ(rules.Ok(runner), kChoiceNone);
    ASSERT_EQ(host.messageIds(), std::vector<MessageId>{kMsgInitialiseBoard});
    // Only OK is offered here, while creating a project shows the same message with a Cancel
    // button. No answer is scripted for it.
    EXPECT_EQ(host.messages()[0].buttons, MsgButtons::Ok);
    ASSERT_EQ(romWrites.size(), 1u);
    EXPECT_TRUE(romWrites[0].writeSettings);
    EXPECT_FALSE(romWrites[0].writeMotions || romWrites[0].writeVoices);
    // Built from the project's own folder and its ROMINI entry; the name in the next check comes
    // from MODELNAME.
    EXPECT_EQ(romWrites[0].settingsFile, dir / "Beta" / "rom_Beta.ini");
    EXPECT_EQ(romWrites[0].robotName, u"Beta");
    EXPECT_EQ(StartedProjects(), std::vector<std::u16string>{PathToText(beta)});
}

}  // namespace
}  // namespace pelvano
