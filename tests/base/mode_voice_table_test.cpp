/*
 * Tests the mode and voice table's text file, its JSON form and the detection of a script's kind.
 * One sample table feeds the exact-bytes, round-trip and JSON tests, so a change to it must be
 * carried into the values they expect. The line-reading rules are tested on text held in memory,
 * while tests that need real paths write to a temporary folder.
 */
#include "base/mode_voice_table.h"

#include <gtest/gtest.h>

#include <string>

#include "base/mode_voice_table_json.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

// Fills the first and last slot of both arrays, so that an index off by one shows, and uses both
// script kinds and both values of the enabled flag. The other slots keep their defaults.
ModeVoiceTable SampleTable() {
    ModeVoiceTable table;
    table.modeSwitches[0] = {u"script\\デモ.rsc", kScriptAutoDemo};
    table.modeSwitches[9] = {u"map.rsc", kScriptOperationMap};
    table.voices[0] = {u"voice\\hello.wav", 1};
    table.voices[1] = {u"voice\\bye.wav", 0};
    table.voices[255] = {u"C:\\abs\\last.wav", 1};
    return table;
}

TEST(ModeVoiceTableFile, WritesTheFileByteForByte) {
    TempDir dir;
    ASSERT_TRUE(WriteModeVoiceTable(dir / "tavo_map.ini", SampleTable()));
    // The kind field is 1 for an auto demo and 0 for an operation map. It stands before the path,
    // whereas a voice line has its flag after the path.
    std::string expected = "MODESW:[0]-[1]-[[script\\デモ.rsc]]\n";
    for (int i = 1; i < 9; ++i) expected += "MODESW:[" + std::to_string(i) + "]-[0]-[[]]\n";
    expected += "MODESW:[9]-[0]-[[map.rsc]]\n\n";
    expected += "VOICE:[0]-[[voice\\hello.wav]]-[1]\nVOICE:[1]-[[voice\\bye.wav]]-[0]\n";
    for (int i = 2; i < 255; ++i) expected += "VOICE:[" + std::to_string(i) + "]-[[]]-[1]\n";
    expected += "VOICE:[255]-[[C:\\abs\\last.wav]]-[1]\n";
    EXPECT_EQ(ReadBytes(dir / "tavo_map.ini"), Utf16File(expected));
}

TEST(ModeVoiceTableFile, RoundTrip) {
    TempDir dir;
    const ModeVoiceTable written = SampleTable();
    ASSERT_TRUE(WriteModeVoiceTable(dir / "tavo_map.ini", written));
    ModeVoiceTable read;
    ASSERT_TRUE(ReadModeVoiceTable(dir / "tavo_map.ini", read));
    for (int i = 0; i < kModeSwitchCount; ++i) {
        EXPECT_EQ(read.modeSwitches[i].path, written.modeSwitches[i].path) << i;
        EXPECT_EQ(read.modeSwitches[i].kind, written.modeSwitches[i].kind) << i;
    }
    for (int i = 0; i < kVoiceCount; ++i) {
        EXPECT_EQ(read.voices[i].path, written.voices[i].path) << i;
        EXPECT_EQ(read.voices[i].enabled, written.voices[i].enabled) << i;
    }
    // Equal fields could hide a difference in formatting, so the table read back must also produce
    // the same bytes again.
    EXPECT_EQ(ModeVoiceTableBytes(read), ReadBytes(dir / "tavo_map.ini"));
}

TEST(ModeVoiceTableFile, ReadsWhatLinesGiveAndKeepsTheRest) {
    ModeVoiceTable table;
    table.modeSwitches[5] = {u"kept.rsc", kScriptAutoDemo};
    table.voices[7] = {u"kept.wav", 0};  // the enabled flag comes back to 1
    table.voices[8] = {u"old.wav", 0};
    // Valid numbers are 0 to 9 for switches and 0 to 255 for voices, so 10, -1 and 256 lie just
    // outside.
    auto file = TextOpenBytes(
        Utf16File("MODESW:[2]-[1]-[[demo.rsc]]\n"
                  "MODESW:[10]-[1]-[[ignored.rsc]]\n"
                  "MODESW:[-1]-[1]-[[ignored.rsc]]\n"
                  "VOICE:[3]-[[no flag.wav]]\n"  // an older file without the enabled field
                  "VOICE:[4]-[[off.wav]]-[0]\n"
                  "VOICE:[256]-[[ignored.wav]]-[0]\n"
                  "VOICE:[8]-[[a]b.wav]]-[0] MODESW:[3]-[0]-[[same line.rsc]]\n"
                  "VOICE:[9]"));
    ReadModeVoiceTableFrom(*file, table);

    EXPECT_EQ(table.modeSwitches[2].path, u"demo.rsc");
    EXPECT_EQ(table.modeSwitches[2].kind, kScriptAutoDemo);
    EXPECT_EQ(table.modeSwitches[3].path, u"same line.rsc");
    EXPECT_EQ(table.modeSwitches[5].path, u"kept.rsc");
    // Number 10 must be dropped, not clamped to the last slot; the check on voice 255 does the
    // same for 256.
    EXPECT_EQ(table.modeSwitches[9].path, u"");
    EXPECT_EQ(table.voices[3].path, u"no flag.wav");
    EXPECT_EQ(table.voices[3].enabled, 1);
    EXPECT_EQ(table.voices[4].enabled, 0);
    EXPECT_EQ(table.voices[7].path, u"kept.wav");
    EXPECT_EQ(table.voices[7].enabled, 1);
    // A text field ends at two closing brackets in a row, so the single one stays part of the
    // path.
    EXPECT_EQ(table.voices[8].path, u"a]b.wav");
    EXPECT_EQ(table.voices[8].enabled, 0);
    EXPECT_EQ(table.voices[9].path, u"");  // the line had no text field
    EXPECT_EQ(table.voices[255].path, u"");
}

TEST(ModeVoiceTableFile, LongPathsAreCutAndFilesMayFailToOpen) {
    TempDir dir;
    ModeVoiceTable table;
    EXPECT_FALSE(ReadModeVoiceTable(dir / "missing.ini", table));
    // Writing does not create a missing folder.
    EXPECT_FALSE(WriteModeVoiceTable(dir / "no folder" / "tavo_map.ini", table));

    auto file = TextOpenBytes(Utf16File("VOICE:[0]-[[" + std::string(300, 'v') + "]]-[1]\n"));
    ReadModeVoiceTableFrom(*file, table);
    EXPECT_EQ(table.voices[0].path.size(), kTablePathLimit);
}

TEST(DetectScriptKind, TellsScriptsFromMaps) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int kind;
    };
    // The cases fix the rules: the key may stand anywhere in a line, blanks around the kind are
    // ignored, and the first closed SCRIPT: field decides even when its kind is unknown. In the
    // empty-line case the length 2 keeps the zero byte in the string, and substr(2) drops the
    // second piece's first two bytes so that it continues the first.
    const Case cases[] = {
        {"auto-demo", Utf16File("SCRIPT:[[AUTODEMO_V1]]\n\nAUTODEMO:[0]-[[]]\n"), kScriptAutoDemo},
        {"operation map", Utf16File("SCRIPT:[[PROPOMAP_V1]]\n\n"), kScriptOperationMap},
        {"kind after other lines", Utf16File("A:[1]\nxx SCRIPT:[[ PROPOMAP_V1 ]]\n"),
         kScriptOperationMap},
        {"first kind line counts", Utf16File("SCRIPT:[[OTHER_V2]]\nSCRIPT:[[AUTODEMO_V1]]\n"),
         kScriptUnknown},
        {"no kind line", Utf16File("AUTODEMO_V1\n"), kScriptUnknown},
        {"unclosed text field", Utf16File("SCRIPT:[[AUTODEMO_V1\n"), kScriptUnknown},
        {"bare empty line ends reading",
         Utf16File("A:[1]\n") + std::string("\n\0", 2) +
             Utf16File("SCRIPT:[[AUTODEMO_V1]]\n").substr(2),
         kScriptUnknown},
        {"code-page text", "SCRIPT:[[AUTODEMO_V1]]\r\n", kScriptAutoDemo},
        {"empty file", "", kScriptUnknown},
    };
    fs::create_directories(dir / "scripts");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "scripts" / "s.rsc", c.bytes);
        EXPECT_EQ(DetectScriptKind(dir.path(), u"scripts\\s.rsc"), c.kind);
    }
    // Stored paths resolve against the project folder, whatever the case of their letters.
    WriteBytes(dir / "scripts" / "Demo.RSC", Utf16File("SCRIPT:[[AUTODEMO_V1]]\n"));
    // s.rsc is empty after the last case, so an auto demo result can only come from Demo.RSC.
    EXPECT_EQ(DetectScriptKind(dir.path(), u".\\SCRIPTS\\demo.rsc"), kScriptAutoDemo);
    // A file that cannot be read is not taken for an operation map.
    EXPECT_EQ(DetectScriptKind(dir.path(), u"scripts\\missing.rsc"), kScriptUnknown);
    EXPECT_EQ(DetectScriptKind(dir.path(), u""), kScriptUnknown);
}

TEST(ModeVoiceTableFile, JsonListsSwitchesAndAssignedVoices) {
    nlohmann::json json = ToJson(SampleTable());
    ASSERT_EQ(json["modeSwitches"].size(), 10u);
    EXPECT_EQ(json["modeSwitches"][0]["kind"], "autodemo");
    EXPECT_EQ(json["modeSwitches"][0]["path"], "script\\デモ.rsc");
    EXPECT_EQ(json["modeSwitches"][9]["kind"], "operationmap");
    EXPECT_TRUE(json["modeSwitches"][1]["kind"].is_null());
    // Empty voice slots are left out, so 3 of 256 remain, while an empty switch is listed with a
    // null kind.
    ASSERT_EQ(json["voices"].size(), 3u);
    // JSON numbers voices from 1: slot 1 is number 2, and slot 255, third in the list, is number
    // 256.
    EXPECT_EQ(json["voices"][1]["number"], 2);
    EXPECT_EQ(json["voices"][1]["enabled"], false);
    EXPECT_EQ(json["voices"][2]["number"], 256);
}

}  // namespace
}  // namespace pelvano
