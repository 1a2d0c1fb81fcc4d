/*
 * Runs project loading, start and shutdown against real files in temporary folders, with a
 * scripted host standing in for message boxes, file dialogs and new processes. A start takes the
 * path from the command line, else from the recent-project log, else the temporary project under
 * the program folder, then loads it and logs it where needed. Most tests build a complete project,
 * damage or remove one part, and compare the result, the messages and the log. A skin decoder must
 * be set before loading, because the skin files hold no real pictures. Tests that need a second
 * run build another Program on the same program folder, so that only the files carry over.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/messages.h"
#include "base/paths.h"
#include "base/slider_file.h"
#include "base/text.h"
#include "editing/editing_state.h"
#include "shell/program.h"
#include "shell/recent_projects.h"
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

// Only a quote at the very start counts: the path then runs to the next quote or, if there is
// none, to the end. Without a leading quote the text is taken as it is, so quotes further in
// belong to the path.
TEST(CommandLine, QuotesAreRemovedAndBlanksKept) {
    struct Case {
        std::u16string line, path;
    } cases[] = {
        {u"", u""},
        {u"\"/home/u/My Robots/a b.rpj\"", u"/home/u/My Robots/a b.rpj"},
        {u"/home/u/My Robots/a b.rpj", u"/home/u/My Robots/a b.rpj"},
        {u"C:\\Robots\\x y.rpj", u"C:\\Robots\\x y.rpj"},
        {u"\"\"", u""},
        {u"\"", u""},
        {u"\"/never closed.rpj", u"/never closed.rpj"},
        {u"a \"b\".rpj", u"a \"b\".rpj"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectPathFromCommandLine(c.line), c.path) << ToUtf8(c.line);
    }
    // Words the shell split are one path again.
    EXPECT_EQ(ProjectPathFromCommandLine(CommandLineText({"/home/u/My", "Robots/a", "b.rpj"})),
              u"/home/u/My Robots/a b.rpj");
    // No arguments give an empty text, which the start code treats as no project given.
    EXPECT_EQ(CommandLineText({}), u"");
}

// Holds one program in a folder of its own. Projects are built beside that folder, except for the
// temporary project, which has to lie inside it.
class Startup : public ::testing::Test {
protected:
    // The decoder accepts any content, since the skins written below are just two bytes long. The
    // program folder is made here because the log file is written straight into it.
    Startup() {
        program.skins.SetDecoder(std::make_shared<AnyBytesDecoder>());
        fs::create_directories(programFolder);
    }

    // A complete project: the project file, the five settings files, twelve skins.
    fs::path MakeProject(const fs::path& folder, const std::string& robot,
                         const std::string& sliderFile = "tavo_sld.ini") {
        // Also creates the project folder itself, so the files below can be written without a
        // further call.
        fs::create_directories(folder / "skins");
        std::string sys = "_TOOLBAR_ENABLE:[1]-[0,1]\n\n";
        for (int k = 0; k < 12; ++k) {
            std::string name = "skin" + std::to_string(k) + ".bmp";
            WriteBytes(folder / "skins" / name, "BM");
            // The paths in the settings text use a backslash, while the files are created with the
            // platform's own separator. Loading has to bring the two together for the skins to be
            // found.
            sys += "_SKINDATA_FILEPATH:[" + std::to_string(k) + "]-[1]-[[skins\\" + name + "]]\n";
        }
        WriteBytes(folder / "tavo_sys.ini", Utf16File(sys));
        // The file goes under the name the caller chose, and the project file below points to the
        // same name. The window width of 900 is what the loading tests look for.
        WriteBytes(folder / sliderFile,
                   Utf16File("_WINDOW_SIZW:[900]-[700]\n_NUMBER:[00]\n_AXISNAME:[[head]]\n"
                             "_DIVISION:[-100]-[100]-[1]\n"));
        // The pose value is hexadecimal: 0x0032 is 50 for axis 0, which the first loading test
        // finds again in the new motion.
        WriteBytes(folder / "tavo_defpos.ini",
                   Utf16File("MAINDEFPOS_NUM:[0]\nDEFPOS:[[stand]]\nAXISENABLE:[0]\n"
                             "DEFPOS_VALUE:[0x0032]\n"));
        // An empty file is enough for the ROM settings and the mode-switch table. They count as
        // loaded, so a warning appears only when such a file is missing.
        WriteBytes(folder / "tavo_rom.ini", Utf16File(""));
        WriteBytes(folder / "tavo_map.ini", Utf16File(""));
        // The file and the robot inside it share one name, so two projects for the same robot need
        // different folders.
        fs::path rpj = folder / (robot + ".rpj");
        WriteBytes(rpj, Utf16File("MODELNAME:[[" + robot +
                                  "]]\nROMINI:[[tavo_rom.ini]]\nSYSINI:[[tavo_sys.ini]]\n"
                                  "MAPINI:[[tavo_map.ini]]\nDEFPOSINI:[[tavo_defpos.ini]]\n"
                                  "SLDINI:[[" +
                                  sliderFile + "]]\n"));
        return rpj;
    }

    std::vector<MessageId> Ids() const { return host.messageIds(); }

    TempDir dir;
    // Must stand after dir and before program, because members are initialised in this order and
    // program takes the path in its constructor.
    fs::path programFolder = dir / "program";
    test::ScriptedHost host;
    Program program{host, programFolder};
};

TEST_F(Startup, LoadsEveryFileQuietlyWhenAllAreThere) {
    fs::path rpj = MakeProject(dir / "alpha", "Alpha");
    LoadReport report;
    // Quiet mode is off, so the empty message list below means that nothing failed and not that
    // messages were held back.
    ASSERT_TRUE(LoadProject(program, rpj, false, &report));
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(report.projectFile && report.displaySettings && report.sliders &&
                report.referencePoses && report.romSettings && report.modeVoiceTable);
    EXPECT_EQ(program.project.robotName, u"Alpha");
    // Compares the folders on disk instead of their spelling, so a different but equal way of
    // writing the path passes.
    EXPECT_TRUE(fs::equivalent(program.ProjectFolder(), dir / "alpha"));
    EXPECT_EQ(program.sliders.window.clientWidth, 900);
    EXPECT_EQ(program.skins.LoadedCount(), 12);
    EXPECT_FALSE(program.skins.replacing());
    // A new motion of one pose from the current reference pose.
    ASSERT_EQ(program.editing.motion.count(), 1);
    // The value from the reference pose file, 0x0032, has become the value of the first axis in
    // the new motion.
    EXPECT_EQ(program.editing.motion.node(0)->pose().values[0], 50);
}

// The project file, the display settings and the sliders are fatal and end the load at the first
// failure, so with both settings missing only the display file is named. The other three files
// give a warning each and loading goes on. Their order follows the load, not the order in which a
// case removes them.
TEST_F(Startup, FatalAndWarningFailuresShowTheirMessagesInOrder) {
    struct Case {
        const char* name;
        std::vector<const char*> remove;
        bool loads;
        std::vector<std::pair<MessageId, std::u16string>> messages;
    } cases[] = {
        {"project file", {"Alpha.rpj"}, false, {{kMsgProjectUnreadable, u""}}},
        {"display settings",
         {"tavo_sys.ini"},
         false,
         {{kMsgSettingsUnreadableFatal, u"tavo_sys.ini"}}},
        {"display before sliders",
         {"tavo_sys.ini", "tavo_sld.ini"},
         false,
         {{kMsgSettingsUnreadableFatal, u"tavo_sys.ini"}}},
        {"sliders", {"tavo_sld.ini"}, false, {{kMsgSettingsUnreadableFatal, u"tavo_sld.ini"}}},
        {"reference poses",
         {"tavo_defpos.ini"},
         true,
         {{kMsgSettingsUnreadable, u"tavo_defpos.ini"}}},
        {"rom settings", {"tavo_rom.ini"}, true, {{kMsgSettingsUnreadable, u"tavo_rom.ini"}}},
        {"mode-switch table", {"tavo_map.ini"}, true, {{kMsgSettingsUnreadable, u"tavo_map.ini"}}},
        {"all three warnings",
         {"tavo_map.ini", "tavo_rom.ini", "tavo_defpos.ini"},
         true,
         {{kMsgSettingsUnreadable, u"tavo_defpos.ini"},
          {kMsgSettingsUnreadable, u"tavo_rom.ini"},
          {kMsgSettingsUnreadable, u"tavo_map.ini"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir projectDir;
        fs::path rpj = MakeProject(projectDir.path(), "Alpha");
        for (const char* file : c.remove) fs::remove(projectDir / file);
        // A new host and program for each case, so messages and loaded data from the former case
        // cannot slip into this one.
        test::ScriptedHost h;
        Program p(h, programFolder);
        p.skins.SetDecoder(std::make_shared<AnyBytesDecoder>());
        EXPECT_EQ(LoadProject(p, rpj, false), c.loads);
        std::vector<test::RecordedMessage> shown = h.messages();
        // Stops the test on a wrong count, since the loop below indexes both lists with the same
        // k.
        ASSERT_EQ(shown.size(), c.messages.size());
        for (size_t k = 0; k < shown.size(); ++k) {
            const auto& [id, file] = c.messages[k];
            EXPECT_EQ(shown[k].id, id);
            EXPECT_EQ(shown[k].icon,
                      id == kMsgSettingsUnreadable ? MsgIcon::Warning : MsgIcon::Error);
            EXPECT_EQ(shown[k].buttons, MsgButtons::Ok);
            // A message without a file name is built without arguments. The text is compared with
            // what MessageText gives, so this test checks the choice of message and the next test
            // its wording.
            EXPECT_EQ(shown[k].text, file.empty()
                                         ? MessageText(p, id)
                                         : MessageText(p, id, {std::u16string_view(file)}));
            // The file name can be looked for only if the program has a text for this message.
            if (!file.empty() && !p.ResString(id).empty()) {
                EXPECT_NE(shown[k].text.find(u"[ " + file + u" ]"), std::u16string::npos);
            }
        }
        // Holds after a fatal failure as well: a load that stops early must not leave the skins in
        // the middle of a replacement.
        EXPECT_FALSE(p.skins.replacing());
    }
}

// Compares whole texts, including the line breaks and the file name between brackets, so any
// change to the wording or to the place of the inserted name shows up here.
TEST_F(Startup, MessageTextsAreTheProgramsOwn) {
    EXPECT_EQ(MessageText(program, kMsgProjectUnreadable),
              u"指定されたロボットのプロジェクトファイルの読み込みができません");
    EXPECT_EQ(
        MessageText(program, kMsgSettingsUnreadableFatal, {std::u16string_view(u"tavo_sld.ini")}),
        u"以下の設定ファイルの読み込みに失敗しました\r\n[ tavo_sld.ini ]\r\n"
        u"このファイルが正しく読み込めない場合プログラムを起動することができません。");
    EXPECT_EQ(
        MessageText(program, kMsgSettingsUnreadable, {std::u16string_view(u"tavo_map.ini")}),
        u"以下の設定ファイルの読み込みに失敗しました\r\n[ tavo_map.ini ]\r\n"
        u"このファイルが正しく読み込めない場合プログラムの動作に何らかの影響を与える場合があり"
        u"ます。");
    // The empty recent-project and reference-pose menus.
    EXPECT_EQ(MessageText(program, kMsgNoRecentProjects),
              u"最近開いたロボットプロジェクトはありません");
    EXPECT_EQ(MessageText(program, kMsgNoReferencePoseEntry), u"(基準ポーズが登録されていません)");
}

TEST_F(Startup, AnotherSliderFileIsStillReportedUnderTheFixedName) {
    fs::path rpj = MakeProject(dir / "alpha", "Alpha", "custom_sliders.ini");
    fs::remove(dir / "alpha" / "custom_sliders.ini");
    EXPECT_FALSE(LoadProject(program, rpj, false));
    EXPECT_EQ(Ids(), std::vector<MessageId>{kMsgSettingsUnreadableFatal});
    // The fatal message names tavo_sld.ini although the project points to custom_sliders.ini. The
    // name in the text is fixed and does not come from the project file.
    EXPECT_EQ(host.messages()[0].text, MessageText(program, kMsgSettingsUnreadableFatal,
                                                   {std::u16string_view(u"tavo_sld.ini")}));
}

TEST_F(Startup, ProjectWithoutSliderLineFailsWithTheSliderMessage) {
    fs::path rpj = MakeProject(dir / "alpha", "Alpha");
    // The slider file still lies in the folder, but the project no longer names it. Loading does
    // not fall back to the usual name and fails as if the file were missing. The missing lines for
    // the other settings add no warnings, because the load ends first.
    WriteBytes(rpj, Utf16File("MODELNAME:[[Alpha]]\nSYSINI:[[tavo_sys.ini]]\n"));
    EXPECT_FALSE(LoadProject(program, rpj, false));
    EXPECT_EQ(Ids(), std::vector<MessageId>{kMsgSettingsUnreadableFatal});
}

// Quiet mode changes what is shown, not what is returned: missing optional files still load, while
// a missing slider file or project file still fails.
TEST_F(Startup, QuietModeShowsNothing) {
    fs::path rpj = MakeProject(dir / "alpha", "Alpha");
    fs::remove(dir / "alpha" / "tavo_map.ini");
    fs::remove(dir / "alpha" / "tavo_defpos.ini");
    EXPECT_TRUE(LoadProject(program, rpj, true));
    fs::remove(dir / "alpha" / "tavo_sld.ini");
    EXPECT_FALSE(LoadProject(program, rpj, true));
    EXPECT_FALSE(LoadProject(program, dir / "nothing.rpj", true));
    EXPECT_TRUE(Ids().empty());
}

TEST_F(Startup, WithNothingGivenTheTemporaryProjectIsLoadedQuietlyAndLogged) {
    // The temporary project is looked for as temp/temp.rpj in the program folder, so the folder
    // and robot names here are not free to choose.
    MakeProject(programFolder / "temp", "temp");
    ASSERT_TRUE(LoadStartupProject(program, u""));
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(program.startup.temporaryProject);
    EXPECT_FALSE(program.startup.failedStart);
    EXPECT_TRUE(fs::equivalent(program.startup.projectPath, programFolder / "temp" / "temp.rpj"));
    // The entry is asserted as in use before its name is read. A successful start puts the
    // temporary project into the list like any other.
    ASSERT_TRUE(program.recentProjects[0].inUse);
    EXPECT_EQ(program.recentProjects[0].robotName, u"temp");
}

TEST_F(Startup, MissingTemporaryProjectIsAFailedStartWithoutMessages) {
    EXPECT_FALSE(LoadStartupProject(program, u""));
    EXPECT_TRUE(program.startup.failedStart);
    EXPECT_TRUE(Ids().empty());
    // A failed start must not create a log, or the next start would find an entry for a project
    // that never opened.
    EXPECT_FALSE(fs::exists(programFolder / "rpjlog.dat"));
}

TEST_F(Startup, ProjectFromTheLogIsOpenedAndTheLogNotRewritten) {
    fs::path beta = MakeProject(dir / "beta", "Beta");
    // The first entry points to a file that does not exist, so the choice has to pass over it and
    // take the second.
    const std::string log = Utf16File("ROBOT_LOG[[Gone]]-[[/no/such.rpj]]\nROBOT_LOG[[Beta]]-[[" +
                                      beta.string() + "]]\n");
    WriteBytes(programFolder / "rpjlog.dat", log);
    StartupProject choice = ChooseStartupProject(program, u"");
    EXPECT_EQ(choice.source, ProjectSource::RecentLog);
    EXPECT_EQ(choice.path, beta);
    ASSERT_TRUE(LoadStartupProject(program, u""));
    EXPECT_EQ(program.project.robotName, u"Beta");
    EXPECT_FALSE(program.startup.temporaryProject);
    // The bytes are unchanged, dead entry included. A project that came from the log is not logged
    // again.
    EXPECT_EQ(ReadBytes(programFolder / "rpjlog.dat"), log);
}

TEST_F(Startup, CommandLineWinsAndTwoProjectsOfOneRobotLeaveOnlyTheSecond) {
    fs::path first = MakeProject(dir / "one place", "Gamma");
    fs::path second = MakeProject(dir / "other place", "Gamma");
    // The folder name has a blank, so this path is quoted. The second one below is passed without
    // quotes and must survive with its blank too.
    ASSERT_TRUE(LoadStartupProject(program, u"\"" + PathToText(first) + u"\""));
    test::ScriptedHost h;
    // Stands for the next run: it shares only the program folder, and with it the log, with the
    // first program.
    Program next(h, programFolder);
    next.skins.SetDecoder(std::make_shared<AnyBytesDecoder>());
    ASSERT_TRUE(LoadStartupProject(next, PathToText(second)));
    EXPECT_FALSE(next.startup.temporaryProject);
    // One line is left. The new entry replaces the old one because the robot name is the same,
    // although the paths differ.
    EXPECT_EQ(ReadBytes(programFolder / "rpjlog.dat"),
              Utf16File("ROBOT_LOG[[Gamma]]-[[" + second.string() + "]]\n"));
}

TEST_F(Startup, RelativeCommandLinePathIsOpenedAndLoggedAbsolute) {
    MakeProject(dir / "rel", "Rel");
    // The working folder belongs to the whole process, so it is put back right after the call and
    // before any check can end the test early.
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    StartupProject choice = ChooseStartupProject(program, u"rel/Rel.rpj");
    fs::current_path(old);
    EXPECT_EQ(choice.source, ProjectSource::CommandLine);
    EXPECT_TRUE(choice.path.is_absolute());
    // By now the working folder is the old one again, so "rel/Rel.rpj" would no longer lead to the
    // project. Loading works because the choice was made absolute while the folder was still
    // right.
    ASSERT_TRUE(LoadProject(program, choice.path, false));
    EXPECT_TRUE(program.ProjectFolder().is_absolute());
    EXPECT_TRUE(fs::equivalent(program.ProjectFolder(), dir / "rel"));
}

TEST_F(Startup, FailedProjectFromTheCommandLineIsNotLogged) {
    // A usable temporary project is present, to show that a project named on the command line and
    // failing to load is not replaced by it.
    MakeProject(programFolder / "temp", "temp");
    fs::path broken = MakeProject(dir / "broken", "Broken");
    fs::remove(dir / "broken" / "tavo_sld.ini");
    EXPECT_FALSE(LoadStartupProject(program, PathToText(broken)));
    EXPECT_TRUE(program.startup.failedStart);
    EXPECT_EQ(Ids(), std::vector<MessageId>{kMsgSettingsUnreadableFatal});
    EXPECT_FALSE(fs::exists(programFolder / "rpjlog.dat"));
}

TEST_F(Startup, LaunchPassesTheAbsolutePathAsOneArgumentToOurOwnProgram) {
    const fs::path old = fs::current_path();
    fs::current_path(dir.path());
    // Read back from the system and not taken from dir, because the system may spell the folder
    // differently, for instance with links resolved.
    const fs::path here = fs::current_path();
    // Names with blanks, quotes and shell characters, and one that looks like an option. The first
    // must arrive as a single argument without being split or interpreted; the second must start
    // with its folder, so that it cannot be read as an option.
    for (const char* given : {"my robot \"x\"; rm -rf ~.rpj", "-platform offscreen.rpj"}) {
        ASSERT_TRUE(LaunchInstance(program, given));
    }
    fs::current_path(old);
    ASSERT_EQ(host.startedInstances.size(), 2u);
    EXPECT_EQ(host.startedInstances[0].first, RunningProgramFolder() / "pelvano");
    EXPECT_EQ(host.startedInstances[0].second,
              (std::vector<std::u16string>{PathToText(here / "my robot \"x\"; rm -rf ~.rpj")}));
    EXPECT_EQ(host.startedInstances[1].second,
              (std::vector<std::u16string>{PathToText(here / "-platform offscreen.rpj")}));
    // The new instance's command-line rule gives the same path back.
    EXPECT_EQ(ProjectPathFromCommandLine(host.startedInstances[0].second[0]),
              PathToText(here / "my robot \"x\"; rm -rf ~.rpj"));

    // The host now refuses to start a process, and the refusal must come back as false.
    host.instanceStarts = false;
    EXPECT_FALSE(LaunchInstance(program, "/a.rpj"));
    EXPECT_FALSE(LaunchInstance(program, ""));
}

TEST_F(Startup, OpenProjectCommandAsksForAnRpjInTheProjectFolder) {
    // The trailing slash is deliberate input: the dialog gets the project folder exactly as it is
    // stored.
    program.project.projectFolder = dir / "alpha/";
    host.ChooseFile("/robots/b.rpj");
    // With false the chosen project is started in a new instance. With true the path is only
    // returned, which is why the count of started instances stays at one to the end.
    EXPECT_EQ(OpenProjectCommand(program, false), fs::path("/robots/b.rpj"));
    ASSERT_EQ(host.fileRequests.size(), 1u);
    const FileDialogRequest& r = host.fileRequests[0];
    EXPECT_EQ(r.filterName, u"rpj");
    EXPECT_EQ(r.pattern, u"*.rpj");
    EXPECT_EQ(r.defaultExtension, u"rpj");
    EXPECT_EQ(r.folder, dir / "alpha/");
    EXPECT_TRUE(r.mustExist);
    ASSERT_EQ(host.startedInstances.size(), 1u);
    EXPECT_EQ(host.startedInstances[0].second[0], u"/robots/b.rpj");

    host.ChooseFile("/robots/c.rpj");
    EXPECT_EQ(OpenProjectCommand(program, true), fs::path("/robots/c.rpj"));  // into a field
    EXPECT_FALSE(OpenProjectCommand(program, false));                         // cancelled
    EXPECT_EQ(host.startedInstances.size(), 1u);
}

// Index 1 is a valid place but not in use, while 32 and -1 lie outside the list. All three are
// refused without starting anything, so callers may pass a menu index unchecked.
TEST_F(Startup, RecentEntryOpensInANewInstanceOnlyWhenInUse) {
    program.recentProjects[0] = {u"A", u"/robots/a.rpj", true};
    EXPECT_TRUE(OpenRecentProject(program, 0));
    EXPECT_FALSE(OpenRecentProject(program, 1));
    EXPECT_FALSE(OpenRecentProject(program, 32));
    EXPECT_FALSE(OpenRecentProject(program, -1));
    ASSERT_EQ(host.startedInstances.size(), 1u);
    EXPECT_EQ(host.startedInstances[0].second[0], u"/robots/a.rpj");
}

TEST_F(Startup, ShutdownSavesTheWindowValuesOnlyWhenAsked) {
    fs::path rpj = MakeProject(dir / "alpha", "Alpha");
    ASSERT_TRUE(LoadProject(program, rpj, false));
    const std::string before = ReadBytes(dir / "alpha" / "tavo_sld.ini");
    program.sliders.window.clientWidth = 1111;
    // Without saving, the changed width is lost and the file stays byte for byte the same, yet the
    // skins and the motion are released all the same.
    EXPECT_TRUE(Shutdown(program, false));
    EXPECT_EQ(ReadBytes(dir / "alpha" / "tavo_sld.ini"), before);
    EXPECT_EQ(program.skins.LoadedCount(), 0);
    EXPECT_TRUE(program.editing.motion.empty());

    // The same program can load again after a shutdown. Loading reads the width of 900 from the
    // file, so the change has to be made a second time before saving.
    ASSERT_TRUE(LoadProject(program, rpj, false));
    program.sliders.window.clientWidth = 1111;
    EXPECT_TRUE(Shutdown(program, true));
    SliderSet back;
    ASSERT_TRUE(ReadSliderFile(dir / "alpha" / "tavo_sld.ini", back));
    EXPECT_EQ(back.window.clientWidth, 1111);
}

}  // namespace
}  // namespace pelvano
