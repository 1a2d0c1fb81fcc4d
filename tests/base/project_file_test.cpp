/*
 * Tests the project file's text form: six keyed records written in a fixed order, and a reader
 * that finds the keys wherever they stand on a line. Several reading tests start from a filled
 * record because the result depends on it: a missing key keeps the old value, except for the robot
 * name, which is cleared, and a file that cannot be opened changes nothing. Reading also stores
 * the file's folder in the record, as an absolute path.
 */
#include "base/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/text.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

ProjectInfo Sample() {
    ProjectInfo info;
    info.robotName = u"Alpha01";
    info.romSettingsFile = u"tavo_rom.ini";
    info.displaySettingsFile = u"tavo_sys.ini";
    info.modeVoiceTableFile = u"tavo_map.ini";
    info.referencePoseFile = u"tavo_defpos.ini";
    info.sliderSettingsFile = u"tavo_sld.ini";
    return info;
}

TEST(ProjectFile, WritesTheSixRecordsInOrder) {
    TempDir dir;
    ASSERT_TRUE(WriteProjectFile(dir / "Alpha01.rpj", Sample()));
    EXPECT_EQ(ReadBytes(dir / "Alpha01.rpj"), Utf16File("MODELNAME:[[Alpha01]]\n"
                                                        "ROMINI:[[tavo_rom.ini]]\n"
                                                        "SYSINI:[[tavo_sys.ini]]\n"
                                                        "MAPINI:[[tavo_map.ini]]\n"
                                                        "DEFPOSINI:[[tavo_defpos.ini]]\n"
                                                        "SLDINI:[[tavo_sld.ini]]\n"));
}

TEST(ProjectFile, RoundTripKeepsEveryFieldAndGivesTheAbsoluteFolder) {
    TempDir dir;
    ProjectInfo written = Sample();
    written.robotName = u"歩行ロボ";
    // The backslash and the blank must come back as written; the reader does not turn stored names
    // into local paths.
    written.sliderSettingsFile = u"sub\\other sld.ini";
    ASSERT_TRUE(WriteProjectFile(dir / "p.rpj", written));
    ProjectInfo read;
    ASSERT_TRUE(ReadProjectFile(dir / "p.rpj", read));
    EXPECT_EQ(read.robotName, written.robotName);
    EXPECT_EQ(read.romSettingsFile, written.romSettingsFile);
    EXPECT_EQ(read.displaySettingsFile, written.displaySettingsFile);
    EXPECT_EQ(read.modeVoiceTableFile, written.modeVoiceTableFile);
    EXPECT_EQ(read.referencePoseFile, written.referencePoseFile);
    EXPECT_EQ(read.sliderSettingsFile, written.sliderSettingsFile);
    // equivalent compares the folders on disk, so a trailing separator or a symbolic link in the
    // path makes no difference.
    EXPECT_TRUE(std::filesystem::equivalent(read.projectFolder, dir.path()));
}

TEST(ProjectFile, RelativePathGivesAnAbsoluteFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir / "robots" / "a");
    ASSERT_TRUE(WriteProjectFile(dir / "robots" / "a" / "a.rpj", Sample()));
    // The current folder belongs to the whole process. It is put back before the result is
    // checked, since a failing ASSERT leaves the function at once and later tests would then run
    // in the temporary folder.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    ProjectInfo read;
    const bool ok = ReadProjectFile("robots/a/a.rpj", read);
    std::filesystem::current_path(old);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(read.projectFolder.is_absolute());
    EXPECT_TRUE(std::filesystem::equivalent(read.projectFolder, dir / "robots" / "a"));
}

TEST(ProjectFile, KeysAnywhereOnALineAndMissingKeysKeepTheirFields) {
    TempDir dir;
    // Two keys on one line, a key in the middle of a line, no SLDINI: and no MAPINI: at all.
    WriteBytes(dir / "p.rpj", Utf16File("MODELNAME:[[Beta]]-ROMINI:[[r.ini]]\n"
                                        "junk SYSINI:[[s.ini]] junk\n"
                                        "DEFPOSINI:[[d.ini\n"));  // never closed
    ProjectInfo info = Sample();
    ASSERT_TRUE(ReadProjectFile(dir / "p.rpj", info));
    EXPECT_EQ(info.robotName, u"Beta");
    EXPECT_EQ(info.romSettingsFile, u"r.ini");
    EXPECT_EQ(info.displaySettingsFile, u"s.ini");
    // A key whose text field is never closed empties its field: the old tavo_defpos.ini is lost,
    // unlike the two values below, whose keys are absent.
    EXPECT_EQ(info.referencePoseFile, u"");
    EXPECT_EQ(info.sliderSettingsFile, u"tavo_sld.ini");
    EXPECT_EQ(info.modeVoiceTableFile, u"tavo_map.ini");
}

TEST(ProjectFile, RobotNameIsClearedAndCutAndPathsAreCut) {
    TempDir dir;
    std::string longPath(300, 'x');
    WriteBytes(dir / "p.rpj",
               Utf16File("MODELNAME:[[ABCDEFGHIJKLMNOPQRST]]\nSLDINI:[[" + longPath + "]]\n"));
    ProjectInfo info = Sample();
    ASSERT_TRUE(ReadProjectFile(dir / "p.rpj", info));
    // Of the 20 letters written, the first 15 remain.
    EXPECT_EQ(info.robotName, u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(info.sliderSettingsFile.size(), kPathLimit);

    // info still holds the cut name from the first read, so an empty name afterwards shows that a
    // file without MODELNAME: clears it.
    WriteBytes(dir / "q.rpj", Utf16File("ROMINI:[[x]]\n"));
    ASSERT_TRUE(ReadProjectFile(dir / "q.rpj", info));
    EXPECT_EQ(info.robotName, u"");
}

TEST(ProjectFile, UnreadableFileFailsAndLeavesTheRecord) {
    TempDir dir;
    ProjectInfo info = Sample();
    // The folder is set beforehand to show that a failed read leaves it alone, as it does the
    // name.
    info.projectFolder = "/somewhere/";
    EXPECT_FALSE(ReadProjectFile(dir / "missing.rpj", info));
    EXPECT_EQ(info.robotName, u"Alpha01");
    EXPECT_EQ(info.projectFolder, "/somewhere/");
    EXPECT_FALSE(WriteProjectFile(dir / "no" / "such" / "folder.rpj", info));
}

TEST(ProjectFile, ReadsCp932TextWithoutByteOrderMark) {
    TempDir dir;
    WriteBytes(dir / "utf8.rpj", "MODELNAME:[[歩行ロボ]]\r\nSLDINI:[[スライダ.ini]]\r\n");
    // The text written above is UTF-8, so the external tool iconv makes the CP932 bytes; the test
    // fails where that tool is not installed.
    ASSERT_TRUE(test::RunTool("iconv -f UTF-8 -t CP932 '" + (dir / "utf8.rpj").string() + "' > '" +
                              (dir / "sjis.rpj").string() + "'"));
    ProjectInfo info;
    ASSERT_TRUE(ReadProjectFile(dir / "sjis.rpj", info));
    EXPECT_EQ(info.robotName, u"歩行ロボ");
    EXPECT_EQ(info.sliderSettingsFile, u"スライダ.ini");
}

}  // namespace
}  // namespace pelvano
