/*
 * Checks how the recent project list is read from the log file, shown as a menu and written back
 * when a project is opened. The fixture's program runs from a temporary folder that holds
 * rpjlog.dat, and the tests compare both the in-memory list and the bytes of that file. Reading
 * skips projects that no longer exist, so most tests create the project files before they write
 * the log.
 */
#include "shell/recent_projects.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

class RecentProjects : public ::testing::Test {
protected:
    // A project file that exists, named after the robot.
    std::string Project(const std::string& robot) {
        auto path = dir / (robot + ".rpj");
        WriteBytes(path, Utf16File("MODELNAME:[[" + robot + "]]\n"));
        return path.string();
    }
    // Must match the format the program writes, because one test builds the expected file from it.
    static std::string Line(const std::string& robot, const std::string& path) {
        return "ROBOT_LOG[[" + robot + "]]-[[" + path + "]]\n";
    }
    void WriteLog(const std::string& utf8) { WriteBytes(dir / "rpjlog.dat", Utf16File(utf8)); }
    // Collects only slots in use, in list order, so its size is the number of live entries.
    std::vector<std::u16string> Robots() const {
        std::vector<std::u16string> robots;
        for (const RecentProject& e : program.recentProjects) {
            if (e.inUse) robots.push_back(e.robotName);
        }
        return robots;
    }

    TempDir dir;
    test::ScriptedHost host;
    Program program{host, dir.path()};
};

TEST_F(RecentProjects, DeletedProjectsAreSkippedAndTheNextExistingIsNewest) {
    // A gets a log line but no file. With A skipped, B moves to entry 0 and becomes the newest.
    std::string b = Project("B"), c = Project("C");
    WriteLog(Line("A", (dir / "deleted.rpj").string()) + Line("B", b) + "junk line\n" +
             Line("C", c));
    std::filesystem::path newest;
    ASSERT_TRUE(ReadRecentProjects(program, &newest));
    EXPECT_EQ(Robots(), (std::vector<std::u16string>{u"B", u"C"}));
    EXPECT_EQ(newest, b);
    EXPECT_EQ(program.recentProjects[0].path, FromUtf8(b));
}

TEST_F(RecentProjects, RelativeLogPathsCountFromTheProgramFolder) {
    std::filesystem::create_directories(dir / "robots");
    WriteBytes(dir / "robots" / "r.rpj", Utf16File("MODELNAME:[[R]]\n"));
    WriteLog(Line("R", "robots\\r.rpj"));
    std::filesystem::path newest;
    ASSERT_TRUE(ReadRecentProjects(program, &newest));
    EXPECT_EQ(program.recentProjects[0].path, u"robots\\r.rpj");  // kept as stored
    // The stored text keeps its backslash, while newest is resolved against the program folder to
    // a path that can be opened.
    EXPECT_TRUE(newest.is_absolute());
    EXPECT_TRUE(std::filesystem::equivalent(newest, dir / "robots" / "r.rpj"));
}

TEST_F(RecentProjects, AtMostThirtyTwoEntriesAreRead) {
    std::string log;
    for (int i = 0; i < 40; ++i)
        log += Line("R" + std::to_string(i), Project("R" + std::to_string(i)));
    WriteLog(log);
    ASSERT_TRUE(ReadRecentProjects(program));
    // All 40 projects exist, so only the limit can drop entries; the first 32 stay, R0 to R31.
    EXPECT_EQ(Robots().size(), 32u);
    EXPECT_EQ(program.recentProjects[31].robotName, u"R31");
}

TEST_F(RecentProjects, MissingLogGivesAnEmptyListAndOneGreyedMenuItem) {
    // An old entry and a stale newest path are planted first, to show that a failed read clears
    // both.
    program.recentProjects[0] = {u"old", u"/x.rpj", true};
    std::filesystem::path newest = "stale";
    EXPECT_FALSE(ReadRecentProjects(program, &newest));
    EXPECT_TRUE(newest.empty());
    EXPECT_TRUE(Robots().empty());
    MenuEntries menu = BuildRecentProjectsMenu(program);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].commandId, 40131);
    EXPECT_TRUE(menu[0].greyed);
    EXPECT_EQ(menu[0].text, program.ResString(kMsgNoRecentProjects));
}

TEST_F(RecentProjects, MenuListsTheEntriesInOrder) {
    WriteLog(Line("歩行", Project("walk")) + Line("Beta", Project("beta")));
    ASSERT_TRUE(ReadRecentProjects(program));
    MenuEntries menu = BuildRecentProjectsMenu(program);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].commandId, 40131);
    EXPECT_EQ(menu[0].text, u"歩行");
    // Ids count up from 40131 by position, so the second entry is 40132.
    EXPECT_EQ(menu[1].commandId, 40132);
    EXPECT_EQ(menu[1].text, u"Beta");
    EXPECT_FALSE(menu[0].greyed || menu[1].greyed);
}

TEST_F(RecentProjects, AddingPutsTheOpenProjectFirstOncePerRobotName) {
    struct Case {
        const char* name;
        std::u16string robot;
        std::vector<std::u16string> after;
    } cases[] = {
        {"same robot moves to the front", u"B", {u"B", u"A", u"C"}},
        {"newest robot again", u"A", {u"A", u"B", u"C"}},
        {"new robot", u"D", {u"D", u"A", u"B", u"C"}},
        {"names compare case-sensitively", u"b", {u"b", u"A", u"B", u"C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written and read again on each pass, because the previous AddRecentProject changed both
        // the file and the list.
        WriteLog(Line("A", Project("A")) + Line("B", Project("B")) + Line("C", Project("C")));
        ASSERT_TRUE(ReadRecentProjects(program));
        program.project.robotName = c.robot;
        ASSERT_TRUE(AddRecentProject(program, u"/new/place.rpj"));
        EXPECT_EQ(Robots(), c.after);
        // An entry for the same robot takes the new path too. Nothing exists at that path, so
        // adding does not require the file.
        EXPECT_EQ(program.recentProjects[0].path, u"/new/place.rpj");
    }
}

TEST_F(RecentProjects, WritesOneLinePerEntryAndDropsTheThirtySecond) {
    for (int i = 0; i < 32; ++i) {
        program.recentProjects[i] = {u"R" + Ascii(std::to_string(i)),
                                     u"p" + Ascii(std::to_string(i)), true};
    }
    program.project.robotName = u"新";
    ASSERT_TRUE(AddRecentProject(program, u"rel\\new.rpj"));
    // The full list moves down by one: R30 lands in slot 31 and R31 falls out.
    EXPECT_EQ(program.recentProjects[31].robotName, u"R30");
    std::string expected = "ROBOT_LOG[[新]]-[[rel\\new.rpj]]\n";
    for (int i = 0; i < 31; ++i) expected += Line("R" + std::to_string(i), "p" + std::to_string(i));
    EXPECT_EQ(ReadBytes(dir / "rpjlog.dat"), Utf16File(expected));
}

TEST_F(RecentProjects, FailedWriteIsReportedAndChangesNothing) {
    program.recentProjects[0] = {u"A", u"/a.rpj", true};
    program.project.robotName = u"B";
    // A folder in the log's place makes the write fail.
    std::filesystem::create_directories(dir / "rpjlog.dat");
    EXPECT_FALSE(AddRecentProject(program, u"/b.rpj"));
    // B must not show up in memory either, so the list and the file stay in step.
    EXPECT_EQ(Robots(), (std::vector<std::u16string>{u"A"}));
}

TEST_F(RecentProjects, PathsTheLogCannotHoldAreNotWritten) {
    WriteLog(Line("A", Project("A")));
    ASSERT_TRUE(ReadRecentProjects(program));
    const std::string before = ReadBytes(dir / "rpjlog.dat");
    program.project.robotName = u"X";
    // The log is split by lines and double brackets. The line break in the first path would start
    // a second entry, and the "]]" in the other would end the path too early, so both are refused
    // before the file is touched.
    for (std::u16string path : {u"/a\nROBOT_LOG[[Y]]-[[/etc/passwd]]", u"/odd]]name.rpj"}) {
        EXPECT_FALSE(AddRecentProject(program, path));
    }
    EXPECT_EQ(ReadBytes(dir / "rpjlog.dat"), before);
    EXPECT_EQ(Robots(), (std::vector<std::u16string>{u"A"}));
}

}  // namespace
}  // namespace pelvano
