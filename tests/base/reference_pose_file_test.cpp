/*
 * Checks the text form of the reference pose list in both directions: the writer against exact
 * bytes, the reader against hand-made records, and the two together in a round trip. The record
 * tests stay in memory, with Utf16File turning UTF-8 literals into the bytes a file would hold.
 * The ReferencePoseProgram tests go through real files in a temporary folder and on to the menu
 * built from the program's list.
 */
#include "base/reference_pose_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/text.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

ReferencePoseList ReadText(const std::string& utf8) {
    ReferencePoseList list;
    // 7 is a valid index, so a reader that left it alone would return 7 instead of the expected 0
    // when the text has no usable MAINDEFPOS_NUM line.
    list.current = 7;
    list.entries[20].inUse = true;  // reading starts from a cleared list
    auto file = TextOpenBytes(Utf16File(utf8));
    ReadReferencePoseRecords(*file, list);
    return list;
}

TEST(ReferencePoseFileWrite, WritesIndexAndEntriesInUseByteForByte) {
    ReferencePoseList list;
    list.current = 1;
    ReferencePose& stand = list.entries[0];
    stand.name = u"直立";
    stand.inUse = true;
    stand.axisEnabled[0] = stand.axisEnabled[1] = stand.axisEnabled[2] = stand.axisEnabled[5] =
        true;
    stand.values = {};
    // Values are written as the four hex digits of their 16-bit two's complement form: 2048 gives
    // 0x0800, -1 gives 0xffff, -32768 gives 0x8000 and 255 gives 0x00ff.
    stand.values[0] = 2048;
    stand.values[1] = -1;
    stand.values[2] = -32768;
    stand.values[5] = 255;
    stand.values[6] = 99;  // not enabled: not written
    // An entry in use with no enabled axis still gets its three lines, with empty brackets for
    // axes and values.
    list.entries[1].name = u"none";
    list.entries[1].inUse = true;
    auto file = TextOpenMemory();
    WriteReferencePoseRecords(*file, list);
    EXPECT_EQ(file->bytes(), Utf16File("MAINDEFPOS_NUM:[1]\n\n"
                                       "DEFPOS:[[直立]]\n"
                                       "AXISENABLE:[0,1,2,5]\n"
                                       "DEFPOS_VALUE:[0x0800,0xffff,0x8000,0x00ff]\n\n"
                                       "DEFPOS:[[none]]\n"
                                       "AXISENABLE:[]\n"
                                       "DEFPOS_VALUE:[]\n\n"));
}

TEST(ReferencePoseFileRoundTrip, KeepsNamesAxesAndNegativeValues) {
    ReferencePoseList list;
    list.current = 2;
    for (int i = 0; i < 3; ++i) {
        ReferencePose& p = list.entries[i];
        p.inUse = true;
        p.name = u"pose " + Ascii(std::to_string(i));
        // Pose i takes axes i, i+3, i+6 and so on, so no axis belongs to two poses and a value
        // stored under the wrong pose shows up.
        for (int axis = i; axis < AXIS_COUNT; axis += 3) {
            p.axisEnabled[axis] = true;
            // Axis 5 gets -25000 and axis 31 gets 1000, so both signs pass through the hex form.
            p.values[axis] = static_cast<int16_t>(axis * 1000 - 30000);
        }
    }
    // Replaces the -30000 set by the loop. -1 is written as 0xffff and must not come back as 65535
    // or as a missing value.
    list.entries[0].values[0] = -1;
    auto file = TextOpenMemory();
    WriteReferencePoseRecords(*file, list);
    auto in = TextOpenBytes(file->bytes());
    ReferencePoseList back;
    ReadReferencePoseRecords(*in, back);
    EXPECT_EQ(back.current, 2);
    EXPECT_EQ(back.countInUse(), 3);
    // The loop also covers the entries after the third, which must still be unused. Whole value
    // arrays can be compared because the axes left disabled were not given a value on either side.
    for (int i = 0; i < kReferencePoseCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.entries[i].inUse, list.entries[i].inUse);
        EXPECT_EQ(back.entries[i].name, list.entries[i].name);
        EXPECT_EQ(back.entries[i].axisEnabled, list.entries[i].axisEnabled);
        EXPECT_EQ(back.entries[i].values, list.entries[i].values);
    }
    EXPECT_EQ(back.entries[0].values[0], -1);
}

TEST(ReferencePoseFileRead, CurrentIndexOutsideTheListBecomesZero) {
    struct Case {
        const char* line;
        // 35 is the last index of the 36 entries and 36 the first one outside. Negative,
        // unreadable and missing numbers fall back to 0 as well.
        int current;
    } cases[] = {{"MAINDEFPOS_NUM:[35]\n", 35}, {"MAINDEFPOS_NUM:[40]\n", 0},
                 {"MAINDEFPOS_NUM:[36]\n", 0},  {"MAINDEFPOS_NUM:[-1]\n", 0},
                 {"MAINDEFPOS_NUM:[x]\n", 0},   {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReferencePoseList list = ReadText(c.line);
        EXPECT_EQ(list.current, c.current);
        EXPECT_EQ(list.countInUse(), 0);
        EXPECT_FALSE(list.entries[20].inUse);
    }
}

TEST(ReferencePoseFileRead, ValuesGoToTheEnabledAxesInOrder) {
    // Values follow ascending axis number, not the order in AXISENABLE. Pose a enables 0, 2 and 5,
    // so 0x0800 goes to axis 0, 0x7fff to axis 2, and axis 5 has no piece left and stays 0.
    ReferencePoseList list = ReadText(
        "DEFPOS:[[a]]\nAXISENABLE:[5,0,2,64,-1]\nDEFPOS_VALUE:[0x0800,0x7fff]\n\n"
        "DEFPOS:[[b]]\nAXISENABLE:[1]\nDEFPOS_VALUE:[0xffff,0x1234]\n\n"
        "DEFPOS:[[c]]\nAXISENABLE:[3,4]\nDEFPOS_VALUE:[0x12,x,0x0010]\n");
    const ReferencePose& a = list.entries[0];
    EXPECT_TRUE(a.axisEnabled[0]);
    EXPECT_TRUE(a.axisEnabled[2]);
    EXPECT_TRUE(a.axisEnabled[5]);
    // Exactly three flags are set, so 64 and -1 in the list enabled nothing.
    EXPECT_EQ(std::count(a.axisEnabled.begin(), a.axisEnabled.end(), true), 3);
    EXPECT_EQ(a.values[0], 2048);
    EXPECT_EQ(a.values[2], 32767);
    EXPECT_EQ(a.values[5], 0);
    const ReferencePose& b = list.entries[1];
    EXPECT_EQ(b.values[1], -1);
    EXPECT_EQ(b.values[2], 0);  // the piece beyond the last enabled axis is ignored
    const ReferencePose& c = list.entries[2];
    // An unreadable piece still uses up its axis. If it were skipped, the third piece, 0x0010,
    // would move up and give axis 3 the value 16.
    EXPECT_EQ(c.values[3], 0);  // "0x12": fewer than four digits
    EXPECT_EQ(c.values[4], 0);  // "x"
}

TEST(ReferencePoseFileRead, AtMostThirtySixPosesAndLinesBeforeTheFirstAreIgnored) {
    // The axis and value lines stand before any DEFPOS and so have no pose to go to, while
    // MAINDEFPOS_NUM belongs to the list itself and counts here too.
    std::string text = "AXISENABLE:[63]\nDEFPOS_VALUE:[0x0001]\nMAINDEFPOS_NUM:[2]\n";
    for (int i = 0; i < 40; ++i) {
        text += "DEFPOS:[[p" + std::to_string(i) + "]]\nAXISENABLE:[" + std::to_string(i % 64) +
                "]\nDEFPOS_VALUE:[0x0100]\n\n";
    }
    ReferencePoseList list = ReadText(text);
    EXPECT_EQ(list.countInUse(), kReferencePoseCount);
    EXPECT_EQ(list.current, 2);
    EXPECT_EQ(list.entries[0].name, u"p0");
    // Pose p0 enables only axis 0, so a set flag 63 could only come from the line before the first
    // DEFPOS.
    EXPECT_FALSE(list.entries[0].axisEnabled[63]);
    EXPECT_EQ(list.entries[35].name, u"p35");
    EXPECT_TRUE(list.entries[35].axisEnabled[35]);
    // Pose i enables axis i, so axis 36 is named only by p36, the first pose too many. A set flag
    // would mean its lines had spilled into a kept entry.
    for (const ReferencePose& p : list.entries) EXPECT_FALSE(p.axisEnabled[36]);
}

TEST(ReferencePoseFileRead, NameIsCutTo127Characters) {
    ReferencePoseList list = ReadText("DEFPOS:[[" + std::string(200, 'n') + "]]\n");
    EXPECT_EQ(list.entries[0].name.size(), 127u);
}

class ReferencePoseProgram : public ::testing::Test {
protected:
    // The order of these members matters: program is built from host and dir.path(), so both must
    // be constructed before it and destroyed after it.
    TempDir dir;
    test::ScriptedHost host;
    Program program{host, dir.path()};
};

TEST_F(ReferencePoseProgram, ThreePosesWithCurrentTwoGiveAMenuWithTheThirdChecked) {
    program.project.projectFolder = dir.path();
    program.project.referencePoseFile = u"poses.ini";
    // Poses with only a DEFPOS line are enough here; they count as in use without axis or value
    // lines.
    WriteBytes(dir / "poses.ini",
               Utf16File("MAINDEFPOS_NUM:[2]\n\nDEFPOS:[[立つ]]\n\nDEFPOS:[[座る]]\n\n"
                         "DEFPOS:[[礼]]\n\n"));
    ASSERT_TRUE(ReadReferencePoses(program));
    EXPECT_TRUE(program.referencePoses.currentValid());
    MenuEntries menu = BuildReferencePoseMenu(program);
    ASSERT_EQ(menu.size(), 3u);
    // Command ids run on from 40095 in list order, so the third pose gets 40097. The check mark
    // follows the current index 2.
    EXPECT_EQ(menu[0].commandId, 40095);
    EXPECT_EQ(menu[0].text, u"立つ");
    EXPECT_EQ(menu[2].commandId, 40097);
    EXPECT_EQ(menu[2].text, u"礼");
    EXPECT_FALSE(menu[0].checked);
    EXPECT_FALSE(menu[1].checked);
    EXPECT_TRUE(menu[2].checked);
    for (const MenuEntry& item : menu) EXPECT_FALSE(item.greyed);

    // Written under the fixed name, whatever the project file says.
    ASSERT_TRUE(WriteReferencePoses(program));
    ReferencePoseList back;
    ASSERT_TRUE(ReadReferencePoses(dir / "tavo_defpos.ini", back));
    EXPECT_EQ(back.countInUse(), 3);
    EXPECT_EQ(back.current, 2);
}

TEST_F(ReferencePoseProgram, MissingFileFailsWithAnEmptyListAndAGreyedMenuItem) {
    program.project.projectFolder = dir.path();
    program.project.referencePoseFile = u"tavo_defpos.ini";
    // Old contents are put in first, so the checks below prove that a failed read clears the list
    // instead of keeping the previous project's poses.
    program.referencePoses.entries[0].inUse = true;
    program.referencePoses.current = 3;
    EXPECT_FALSE(ReadReferencePoses(program));
    EXPECT_EQ(program.referencePoses.countInUse(), 0);
    EXPECT_EQ(program.referencePoses.current, 0);
    MenuEntries menu = BuildReferencePoseMenu(program);
    ASSERT_EQ(menu.size(), 1u);
    // The placeholder item carries the same id as the first pose would, and is greyed so that it
    // cannot be chosen.
    EXPECT_EQ(menu[0].commandId, 40095);
    EXPECT_TRUE(menu[0].greyed);
    EXPECT_EQ(menu[0].text, program.ResString(kMsgNoReferencePoseEntry));
}

TEST_F(ReferencePoseProgram, FailedWriteIsReported) {
    EXPECT_FALSE(WriteReferencePoses(program));  // no project folder yet
    program.project.projectFolder = dir.path();
    // A folder that already has the file's name makes opening it for writing fail, even though the
    // project folder exists.
    std::filesystem::create_directories(dir / "tavo_defpos.ini");
    EXPECT_FALSE(WriteReferencePoses(program));
}

}  // namespace
}  // namespace pelvano
