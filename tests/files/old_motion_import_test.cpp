// Older-board motions: the conversion table, its settings file and confirmation text, the
// conversion of pose lines, and the import command.
#include "files/old_motion_import.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/history.h"
#include "files/motion_file.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::ReadBytes;
using test::ScriptedHost;
using test::TempDir;

// The conversion tests read fixtures straight from this folder. The import tests copy them into
// their own temporary project first, so a test can delete its settings file without touching the
// shared one.
const std::filesystem::path kFixtures = std::filesystem::path(PELVANO_FIXTURES) / "files";

// An old pose line: time and links first, then the 28 channel segments (0x7F where not
// given).
std::u16string OldLine(std::initializer_list<std::pair<int, int>> channels,
                       const std::string& head = "@0000") {
    // Each channel starts at 0x7F, which converts to axis value 0, so a test lists just the
    // channels it cares about. The key k is used directly as an index and must lie between 0 and
    // kOldMotionChannelCount - 1.
    int values[kOldMotionChannelCount];
    std::fill(std::begin(values), std::end(values), 0x7F);
    for (auto [k, v] : channels) values[k] = v;
    std::string line = head;
    // A segment is normally ":T" plus four hex digits and the terminator, 7 bytes. %04X is a
    // minimum width, but even the eight digits of a 32-bit int would need just 11.
    char segment[16];
    for (int v : values) {
        std::snprintf(segment, sizeof segment, ":T%04X", v);
        line += segment;
    }
    return FromUtf8(line);
}

TEST(OldMotionTable, BuiltInTableFeedsTheConnectorsInOrder) {
    const OldMotionConversion table = OldMotionConversion::BuiltIn();
    // The position is the new axis, the number is the old channel that feeds it. Each of the 28
    // channels appears once, which leaves two of the 30 axes, 26 and 27, at -1, meaning no source.
    const int expected[kOldMotionAxisCount] = {14, 15, 16, 17, 18, 19, 0,  1,  2,  3,
                                               4,  5,  21, 22, 23, 24, 25, 26, 7,  8,
                                               9,  10, 11, 12, 6,  13, -1, -1, 20, 27};
    for (int j = 0; j < kOldMotionAxisCount; ++j) {
        EXPECT_EQ(table.axes[j].oldChannel, expected[j]) << "axis " << j;
        EXPECT_EQ(table.axes[j].offset, 0);
        EXPECT_EQ(table.axes[j].invert, 0);
    }
}

// Starting from the built-in table makes leftovers visible: an axis without a valid line in the
// file must end at -1 and not keep its built-in channel.
TEST(OldMotionTable, SettingsFileReplacesTheWholeTable) {
    OldMotionConversion table = OldMotionConversion::BuiltIn();
    ASSERT_TRUE(ReadOldMotionConversionFile(kFixtures / "tavo_loadoldmot.ini", table));
    EXPECT_EQ(table.axes[0].oldChannel, 14);
    EXPECT_EQ(table.axes[6].oldChannel, 0);
    EXPECT_EQ(table.axes[6].offset, 100);
    EXPECT_EQ(table.axes[6].invert, 1);
    EXPECT_EQ(table.axes[7].oldChannel, -1);  // channel 28 does not exist
    // A rejected channel does not discard the rest of its line; the offset is still read.
    EXPECT_EQ(table.axes[7].offset, -5);
    EXPECT_EQ(table.axes[1].oldChannel, -1);  // its line is a comment
    EXPECT_EQ(table.axes[2].oldChannel, 14);
    // Offsets keep their low 16 bits and are not clamped: 70000 - 65536 = 4464.
    EXPECT_EQ(table.axes[2].offset, static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(table.axes[12].oldChannel, -1);  // no line: nothing feeds it
    EXPECT_EQ(table.axes[29].oldChannel, -1);  // the line for axis 30 is ignored

    // A file that cannot be opened leaves the table as it was.
    const OldMotionConversion before = table;
    EXPECT_FALSE(ReadOldMotionConversionFile(kFixtures / "missing.ini", table));
    for (int j = 0; j < kOldMotionAxisCount; ++j) {
        EXPECT_EQ(table.axes[j].oldChannel, before.axes[j].oldChannel);
    }
}

// The cases pin down the arithmetic: (0x7F - old value) * 256, negated if invert is set, then the
// offset added, with the result wrapped to 16 bits. For example 0x7E gives 1 * 256 = 256, and 0x00
// gives 127 * 256 = 32512. The old scale therefore runs opposite to the new one.
TEST(OldMotionConvert, ChannelValuesBecomeAxisValues) {
    OldMotionConversion table = OldMotionConversion::BuiltIn();
    struct Case {
        const char* name;
        int channel, oldValue;
        int axis;
        int16_t invert, offset;
        int16_t expected;
    };
    // In "shift wraps", 0xFF gives -128 * 256 = -32768, and the offset of -1 takes it to -32769,
    // which wraps to 32767. Inversion comes before the offset: -32512 + 100 = -32412, whereas the
    // other order would give -32612.
    const std::vector<Case> cases = {
        {"neutral", 14, 0x7F, 0, 0, 0, 0},
        {"low end", 14, 0x00, 0, 0, 0, 32512},
        {"high end", 14, 0xFF, 0, 0, 0, -32768},
        {"one step", 15, 0x7E, 1, 0, 0, 256},
        {"inverted", 0, 0x00, 6, 1, 0, -32512},
        {"inverted and shifted", 0, 0x00, 6, 1, 100, -32412},
        {"shift wraps", 0, 0xFF, 6, 0, -1, 32767},
        {"last channel", 27, 0x00, 29, 0, 0, 32512},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's invert and offset from leaking into the next.
        OldMotionConversion t = table;
        t.axes[c.axis].invert = c.invert;
        t.axes[c.axis].offset = c.offset;
        const Pose pose = ConvertOldPoseLine(OldLine({{c.channel, c.oldValue}}), t);
        EXPECT_EQ(pose.values[c.axis], c.expected) << c.name;
        // The old table covers axes 0 to 29; the pose has room for more, and those must stay at 0.
        for (int j = 30; j < AXIS_COUNT; ++j) EXPECT_EQ(pose.values[j], 0) << c.name;
    }

    // Two axes naming one channel: only the lower one receives it.
    table.axes[3].oldChannel = 14;
    // Channel 17 is axis 3's built-in source. Moving it off 0x7F as well shows that axis 3 gets
    // neither the shared channel nor its former one.
    const Pose shared = ConvertOldPoseLine(OldLine({{14, 0x00}, {17, 0x00}}), table);
    EXPECT_EQ(shared.values[0], 32512);
    EXPECT_EQ(shared.values[3], 0);
}

TEST(OldMotionConvert, TimeAndLinks) {
    const OldMotionConversion table = OldMotionConversion::BuiltIn();
    struct Case {
        std::string head;
        uint16_t time;
        int16_t next, brk;
    };
    // Times are hex and scaled by 6/5, dropping the fraction: 0x64 is 100 and becomes 120, 5
    // becomes 6, 1 stays 1. Results too large for 16 bits stop at 65535, and an oversized link
    // stops at INT16_MAX. A break link written as 0 becomes -1, which differs from a missing one,
    // which stays 0.
    const std::vector<Case> cases = {
        {"@0064_N[4]_B[3]", 120, 4, 3},
        {"@0005_N[1]_B[0]", 6, 1, -1},
        {"@0001", 1, 0, 0},  // no links: both stay 0
        {"_B[0]", 0, 0, -1},
        {"@FFFF_N[99999]", 65535, INT16_MAX, 0},
        {"nothing", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Pose pose = ConvertOldPoseLine(OldLine({}, c.head), table);
        EXPECT_EQ(pose.time, c.time) << c.head;
        EXPECT_EQ(pose.nextPose, c.next) << c.head;
        EXPECT_EQ(pose.breakPose, c.brk) << c.head;
        EXPECT_TRUE(pose.voiceName.empty());
    }
}

TEST(OldMotionConvert, EveryLineMakesAPose) {
    // No line is skipped or treated as an end mark, so the text "END" yields a third pose. With no
    // time, links or channel segments to read, that pose keeps its zero defaults.
    PoseChain poses =
        ReadOldMotionBytes(ReadBytes(kFixtures / "old_walk.txt"), OldMotionConversion::BuiltIn());
    ASSERT_EQ(poses.size(), 3u);
    EXPECT_EQ(poses[0].time, 120);
    EXPECT_EQ(poses[0].values[0], 32512);
    EXPECT_EQ(poses[0].values[1], 256);
    EXPECT_EQ(poses[0].values[6], -32768);
    EXPECT_EQ(poses[0].breakPose, -1);
    EXPECT_EQ(poses[1].values[6], 32512);
    EXPECT_EQ(poses[1].breakPose, 3);
    const Pose& junk = poses[2];  // "END"
    EXPECT_EQ(junk.time, 0);
    EXPECT_EQ(junk.nextPose, 0);
    EXPECT_EQ(junk.breakPose, 0);
    EXPECT_EQ(junk.values, (std::array<int16_t, AXIS_COUNT>{}));
}

class OldMotionImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (SliderDef& slider : program.sliders.defs) {
            // Limits this narrow make clamping obvious: an imported 32512 would come out as 100.
            slider.lowerLimit = -100;  // imported values are not clamped
            slider.upperLimit = 100;
        }
        program.rom.voiceVariable = 64;
        program.project.projectFolder = dir.path();
        program.project.robotName = u"Robo";
        NewMotion(program);
        program.edit.currentMotionFile = dir / "before.txt";
        // Puts an entry in the undo history. The import test needs it to show that importing
        // clears the history, the cancel test to show that cancelling keeps it.
        RecordPoseChange(program, 0, program.editing.motion.node(0)->pose(), HistoryMode::Record);
        std::filesystem::copy_file(kFixtures / "old_walk.txt", dir / "old_walk.txt");
    }

    // Declaration order matters: program is constructed from host and dir, so both must come
    // before it, and they are destroyed after it.
    ScriptedHost host;
    TempDir dir;
    Program program{host, dir.path()};
};

TEST_F(OldMotionImportTest, ConfirmationShowsEveryConnector) {
    OldMotionConversion table = OldMotionConversion::BuiltIn();
    table.axes[0].oldChannel = -1;
    table.axes[0].offset = -5;
    table.axes[0].invert = 1;
    table.axes[6].offset = 100;
    const std::u16string text = OldMotionConfirmationText(program, table);
    // The arguments are connector, pin, old channel, offset and invert. Connectors have six pins,
    // so axis 0 is CN1-1, axis 6 is CN2-1 and axis 29 (4 * 6 + 5) is CN5-6.
    const std::u16string cn1 =
        FormatText(program.ResString(kMsgConversionCell), {1LL, 1LL, -1LL, -5LL, 1LL});
    const std::u16string cn2 =
        FormatText(program.ResString(kMsgConversionCell), {2LL, 1LL, 0LL, 100LL, 0LL});
    const std::u16string cn5 =
        FormatText(program.ResString(kMsgConversionCell), {5LL, 6LL, 27LL, 0LL, 0LL});
    // The expected cells come from the same resource string as the text under test, so this
    // literal checks the format itself, including the zero padding after the minus sign of -5.
    EXPECT_EQ(cn1.substr(0, 25), u"CN1-1 <- -1 (offset:-0000");
    EXPECT_EQ(text.substr(0, program.ResString(kMsgConversionTable).size()),
              program.ResString(kMsgConversionTable));
    EXPECT_NE(text.find(u"\r\n" + cn1 + u"\t" + cn2 + u"\r\n"), std::u16string::npos);
    EXPECT_NE(text.find(u"\t\t" + cn5 + u"\r\n\r\n"), std::u16string::npos);
    const std::u16string tail(program.ResString(kMsgConversionNotes));
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(OldMotionImportTest, ImportReplacesTheMotionAsANewOne) {
    // This settings file must be in the project folder before the import, which reads it and keeps
    // the result in program.oldMotionConversion.
    std::filesystem::copy_file(kFixtures / "tavo_loadoldmot.ini", dir / "tavo_loadoldmot.ini");
    host.ChooseFile(dir / "old_walk.txt");
    ASSERT_TRUE(ImportOldMotion(program, MsgOwner::MainWindow));

    ASSERT_EQ(host.messages().size(), 1u);
    const test::RecordedMessage shown = host.messages()[0];
    EXPECT_EQ(shown.icon, MsgIcon::None);
    EXPECT_EQ(shown.buttons, MsgButtons::Ok);
    EXPECT_EQ(shown.text, OldMotionConfirmationText(program, program.oldMotionConversion));
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests[0].title, program.ResString(kMsgOpenTitle));

    const Motion& motion = program.editing.motion;
    ASSERT_EQ(motion.count(), 3);
    EXPECT_EQ(motion.node(0)->pose().values[0], 32512);   // not clamped to the slider
    // The file's 0xFF gives -32768; inverting it wraps back to -32768, and the table's offset of
    // 100 makes -32668. The next pose gives -32512 + 100 = -32412.
    EXPECT_EQ(motion.node(0)->pose().values[6], -32668);  // the project's table: inverted
    EXPECT_EQ(motion.node(1)->pose().values[6], -32412);
    EXPECT_EQ(motion.currentIndex, 0);
    EXPECT_TRUE(program.edit.currentMotionFile.empty());
    EXPECT_NE(
        host.WindowTitle().find(u"[" + std::u16string(program.ResString(kMsgNewMotion)) + u"]"),
        std::u16string::npos);
    EXPECT_EQ(GetStateFlags(program) & kStateModified, 0);
    EXPECT_FALSE(CanUndo(program));

    // Saving asks for a name; the table read stays in force without a settings file.
    SaveMotionFile(program, MsgOwner::MainWindow, true);
    EXPECT_EQ(host.fileRequests.size(), 2u);
    std::filesystem::remove(dir / "tavo_loadoldmot.ini");
    host.ChooseFile(dir / "old_walk.txt");
    ASSERT_TRUE(ImportOldMotion(program, MsgOwner::MainWindow));
    // The built-in table would give -32768 here, so -32668 proves that the earlier table was
    // reused.
    EXPECT_EQ(program.editing.motion.node(0)->pose().values[6], -32668);
}

TEST_F(OldMotionImportTest, CancelledOrUnreadableFileChangesNothing) {
    // No file has been queued, so the dialog counts as cancelled. The confirmation appears before
    // the file dialog, which is why both attempts leave a message behind.
    EXPECT_FALSE(ImportOldMotion(program, MsgOwner::MainWindow));
    host.ChooseFile(dir / "gone.txt");
    EXPECT_FALSE(ImportOldMotion(program, MsgOwner::MainWindow));
    EXPECT_EQ(host.messages().size(), 2u);  // only the two confirmations
    EXPECT_EQ(program.editing.motion.count(), 1);
    EXPECT_EQ(program.edit.currentMotionFile, dir / "before.txt");
    EXPECT_TRUE(CanUndo(program));
    // Without a settings file the built-in table was shown.
    EXPECT_EQ(host.messages()[0].text,
              OldMotionConfirmationText(program, OldMotionConversion::BuiltIn()));
}

}  // namespace
}  // namespace pelvano
