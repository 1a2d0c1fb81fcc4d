// Operation-map files: the exact layout, the round trip, the reader's map-number rules and
// range checks, and files that cannot be read.
#include "files/operation_map.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

// Maps 1 and 3 stay at their defaults, so a test can tell filled maps from untouched ones. Row 26,
// condition 3, variable 255 and threshold -32768 exercise high indexes and the ends of the value
// ranges.
OperationMap SampleMap() {
    OperationMap map;
    map.maps[0].name = u"歩行";
    map.maps[0].enabled = 1;
    map.maps[0].rows[0] = {u"motion\\idle.txt", 1, 0};
    map.maps[0].rows[26] = {u"motion\\fall.txt", 1, 1};
    map.maps[0].conditions[3] = {7, kConditionBitPattern, 1295};
    map.maps[2].enabled = 1;
    map.maps[2].rows[7] = {u"..\\walk.txt", 0, 1};
    map.maps[2].conditions[0] = {255, kConditionAtOrBelow, -32768};
    return map;
}

// The record is filled with the sample before reading, so anything the reader fails to clear shows
// up in the result.
OperationMap ReadText(const std::string& utf8) {
    OperationMap map = SampleMap();
    auto in = TextOpenBytes(Utf16File(utf8));
    ReadOperationMapFrom(*in, map);
    return map;
}

// Builds one map's block by hand, independently of the writer. An empty string stands for a
// default row or condition. Both vectors are indexed without a check, so rows needs kMapRowCount
// elements and analog needs kAnalogConditionCount.
std::string ExpectedMapText(int k, const std::string& name, int enabled,
                            const std::vector<std::string>& rows,
                            const std::vector<std::string>& analog) {
    std::string text = "PROPOMAP_NAME:[" + std::to_string(k) + "]-[[" + name + "]]\n";
    text += "PROPOMAP_ENABLE:[" + std::to_string(enabled) + "]\n\n";
    for (int r = 0; r < kMapRowCount; ++r) {
        text += "PROPOMAP_FILE:[" + std::to_string(r) + "]-" +
                (rows[r].empty() ? "[0]-[0]-[[]]" : rows[r]) + "\n";
    }
    for (int c = 0; c < kAnalogConditionCount; ++c) {
        // The file puts the threshold before the type, unlike the initialisers in SampleMap: {7,
        // kConditionBitPattern, 1295} is written as [7]-[1295]-[3].
        text += "PROPOMAP_ANALOG:[" + std::to_string(c) + "]-" +
                (analog[c].empty() ? "[0]-[0]-[0]" : analog[c]) + "\n";
    }
    return text;
}

TEST(OperationMapFile, WritesTheFileByteForByteAndReadsItBack) {
    TempDir dir;
    ASSERT_TRUE(WriteOperationMap(dir.path(), u"map.rsc", SampleMap()));

    std::vector<std::string> rows0(kMapRowCount), rows2(kMapRowCount), none(kMapRowCount);
    rows0[0] = "[1]-[0]-[[motion\\idle.txt]]";
    rows0[26] = "[1]-[1]-[[motion\\fall.txt]]";
    rows2[7] = "[0]-[1]-[[..\\walk.txt]]";
    const std::string expected =
        "SCRIPT:[[PROPOMAP_V1]]\n\n" +
        ExpectedMapText(0, "歩行", 1, rows0, {"", "", "", "[7]-[1295]-[3]"}) +
        ExpectedMapText(1, "", 0, none, {"", "", "", ""}) +
        ExpectedMapText(2, "", 1, rows2, {"[255]-[-32768]-[2]", "", "", ""}) +
        ExpectedMapText(3, "", 0, none, {"", "", "", ""});
    // Utf16File adds the byte-order mark and turns each LF into CR LF, so this comparison covers
    // the encoding and line ends as well as the text.
    EXPECT_EQ(ReadBytes(dir / "map.rsc"), Utf16File(expected));

    OperationMap read;
    // Map 1 has an empty name in the file, so this name must be gone after the read.
    read.maps[1].name = u"stale";
    // The name differs in case from the file written above, so the lookup has to ignore case even
    // where the file system does not.
    ASSERT_TRUE(ReadOperationMap(dir.path(), u"MAP.rsc", read));
    // Comparing the serialised bytes checks every written field at once.
    EXPECT_EQ(OperationMapBytes(read), OperationMapBytes(SampleMap()));
}

TEST(OperationMapFile, LinesCountOnlyAfterANameLineForMaps0To3) {
    const OperationMap map = ReadText(
        "PROPOMAP_ENABLE:[1]\n"  // before any name line: ignored
        "PROPOMAP_FILE:[0]-[1]-[1]-[[early.txt]]\n"
        "PROPOMAP_NAME:[1]-[[one]]\n"
        "PROPOMAP_ENABLE:[1]\n"
        "PROPOMAP_FILE:[4]-[1]-[0]-[[four.txt]]\n"
        "PROPOMAP_FILE:[27]-[1]-[0]-[[ignored.txt]]\n"
        "PROPOMAP_ANALOG:[2]-[9]-[-5]-[1]\n"
        "PROPOMAP_ANALOG:[4]-[9]-[9]-[1]\n"
        // A negative map number skips its line and leaves the current map as it was.
        "PROPOMAP_NAME:[-1]-[[negative]] PROPOMAP_FILE:[2]-[1]-[1]-[[skipped.txt]]\n"
        "PROPOMAP_FILE:[6]-[0]-[1]-[[after negative.txt]]\n"
        "PROPOMAP_NAME:[5]-[[five]]\n"  // maps beyond 3 take nothing, up to the next name
        "PROPOMAP_ENABLE:[1]\n"
        "PROPOMAP_FILE:[1]-[1]-[1]-[[lost.txt]]\n"
        "PROPOMAP_FILE:[3]-[1]-[1]-[[still lost.txt]]\n"
        "PROPOMAP_NAME:[3]-[[three]] PROPOMAP_ENABLE:[7] PROPOMAP_FILE:[5]-[2]-[0]-[[x.txt]]\n");

    // The record was cleared first: nothing of the sample map survives.
    EXPECT_EQ(map.maps[0].enabled, 0);
    // Row 0 would hold idle.txt if the sample survived, or early.txt if lines before the first
    // name counted.
    EXPECT_EQ(map.maps[0].rows[0].motion, u"");
    EXPECT_EQ(map.maps[2].enabled, 0);

    EXPECT_EQ(map.maps[1].name, u"one");
    EXPECT_EQ(map.maps[1].enabled, 1);
    EXPECT_EQ(map.maps[1].rows[4].motion, u"four.txt");
    EXPECT_EQ(map.maps[1].rows[4].accept, 1);
    // Rows 1 and 3 would be filled if the lines after map number 5 still went to map 1, and row 2
    // if the rest of the line with the negative number were read.
    EXPECT_EQ(map.maps[1].rows[1].motion, u"");
    EXPECT_EQ(map.maps[1].rows[2].motion, u"");
    EXPECT_EQ(map.maps[1].rows[3].motion, u"");
    // Map 1 is still current after the negative number, unlike after number 5, which stops lines
    // being taken.
    EXPECT_EQ(map.maps[1].rows[6].motion, u"after negative.txt");
    EXPECT_EQ(map.maps[1].rows[6].interrupt, 1);
    EXPECT_EQ(map.maps[1].conditions[2].variable, 9);
    EXPECT_EQ(map.maps[1].conditions[2].threshold, -5);
    EXPECT_EQ(map.maps[1].conditions[2].type, kConditionAtOrAbove);

    // Several keys on one line are each read; flags read as 0 or 1.
    EXPECT_EQ(map.maps[3].name, u"three");
    // The file says 7 here and 2 for the accept flag below; any nonzero number is stored as 1.
    EXPECT_EQ(map.maps[3].enabled, 1);
    EXPECT_EQ(map.maps[3].rows[5].motion, u"x.txt");
    EXPECT_EQ(map.maps[3].rows[5].accept, 1);
}

TEST(OperationMapFile, OutOfRangeConditionFieldsAreBroughtIntoRange) {
    // Variables are clamped to 0..255 and thresholds to -32768..32767, so 300 becomes 255 and
    // -99999 becomes -32768. An unknown type such as 9 or -1 is not clamped to the nearest one but
    // becomes kConditionUnused; 3 is still valid.
    const OperationMap map = ReadText(
        "PROPOMAP_NAME:[0]-[[]]\n"
        "PROPOMAP_ANALOG:[0]-[300]-[40000]-[9]\n"
        "PROPOMAP_ANALOG:[1]-[-4]-[-99999]-[-1]\n"
        "PROPOMAP_ANALOG:[2]-[12]-[2]-[3]\n");
    const AnalogCondition& a = map.maps[0].conditions[0];
    const AnalogCondition& b = map.maps[0].conditions[1];
    EXPECT_EQ(a.variable, 255);
    EXPECT_EQ(a.threshold, 32767);
    EXPECT_EQ(a.type, kConditionUnused);
    EXPECT_EQ(b.variable, 0);
    EXPECT_EQ(b.threshold, -32768);
    EXPECT_EQ(b.type, kConditionUnused);
    EXPECT_EQ(map.maps[0].conditions[2].type, kConditionBitPattern);
}

TEST(OperationMapFile, FilesThatCannotBeReadLeaveTheRecordAlone) {
    TempDir dir;
    WriteBytes(dir / "huge.rsc", OperationMapBytes(SampleMap()));
    // The file begins with a valid map and is then extended to 16777217 bytes, one more than 16
    // MiB, so good leading content does not get an oversized file accepted.
    fs::resize_file(dir / "huge.rsc", (16u << 20) + 1);
    for (const char16_t* path : {u"missing.rsc", u"huge.rsc", u""}) {
        OperationMap map = SampleMap();
        EXPECT_FALSE(ReadOperationMap(dir.path(), path, map));
        // A successful read clears the record first, so the reader must detect failure before it
        // touches the caller's map.
        EXPECT_EQ(OperationMapBytes(map), OperationMapBytes(SampleMap()));
    }
    // The writer reports a missing folder as a failure.
    EXPECT_FALSE(WriteOperationMap(dir.path(), u"no folder\\map.rsc", SampleMap()));
}

}  // namespace
}  // namespace pelvano
