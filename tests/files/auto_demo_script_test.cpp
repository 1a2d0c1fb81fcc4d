// Auto-demo script files: the exact layout, the round trip, the reader's rules, and files
// that are missing, too large or cannot be written.
#include "files/auto_demo_script.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

// The loop counts are an ordinary number, forever and 0. One motion appears twice, so a writer or
// reader that merged equal paths would fail the comparison.
AutoDemoScript SampleScript() {
    AutoDemoScript script;
    script.memo = u"歩行デモ";
    script.startupMotion = u"motion\\start.txt";
    script.entries = {
        {u"motion\\walk.txt", 3}, {u"..\\shared\\bow.txt", kLoopForever}, {u"motion\\walk.txt", 0}};
    return script;
}

// Parses text in memory, without a file. The record passed in is the state before reading, so a
// test can see what the reader clears and what it keeps.
AutoDemoScript ReadBytesOf(const std::string& utf8, AutoDemoScript script = {}) {
    auto in = TextOpenBytes(Utf16File(utf8));
    ReadAutoDemoScriptFrom(*in, script);
    return script;
}

TEST(AutoDemoScriptFile, WritesTheFileByteForByteAndReadsItBack) {
    TempDir dir;
    // Into a folder that does not exist: refused, not claimed.
    EXPECT_FALSE(WriteAutoDemoScript(dir.path(), u"script\\demo.rsc", SampleScript()));
    fs::create_directory(dir / "script");
    ASSERT_TRUE(WriteAutoDemoScript(dir.path(), u"script\\demo.rsc", SampleScript()));

    // The 3 in the AUTODEMO line is the number of entries, the one in the first AUTODEMO_FILE line
    // is a loop count. Forever is written as -1.
    EXPECT_EQ(ReadBytes(dir / "script" / "demo.rsc"),
              Utf16File("SCRIPT:[[AUTODEMO_V1]]\n\n"
                        "AUTODEMO:[3]-[[歩行デモ]]\n"
                        "STARTUPMOT_FILE:[[motion\\start.txt]]\n\n"
                        "AUTODEMO_FILE:[3]-[[motion\\walk.txt]]\n"
                        "AUTODEMO_FILE:[-1]-[[..\\shared\\bow.txt]]\n"
                        "AUTODEMO_FILE:[0]-[[motion\\walk.txt]]\n"));

    AutoDemoScript read;
    // The name is spelled in other letter case than the folder and file on disk, and must still
    // find them.
    ASSERT_TRUE(ReadAutoDemoScript(dir.path(), u"SCRIPT\\Demo.rsc", read));
    EXPECT_EQ(read.memo, u"歩行デモ");
    EXPECT_EQ(read.startupMotion, u"motion\\start.txt");
    EXPECT_EQ(read.startupLines, std::vector<std::u16string>{u"motion\\start.txt"});
    // The sample leaves startupLines empty while the record read back has one, so equal bytes also
    // show that the list does not affect what is written.
    EXPECT_EQ(AutoDemoScriptBytes(read), AutoDemoScriptBytes(SampleScript()));
}

TEST(AutoDemoScriptFile, ReadsEntriesInFileOrderAndIgnoresOtherLines) {
    // Starts from a filled record, so that leftovers of the old script would be visible in the
    // result.
    AutoDemoScript old = SampleScript();
    const AutoDemoScript read = ReadBytesOf(
        "SCRIPT:[[AUTODEMO_V1]]\n\n"
        "AUTODEMO:[9]-[[two]]\n"
        "PROPOMAP_NAME:[0]-[[not ours]]\n"
        "AUTODEMO_FILE:[5]-[[b.txt]]\n"
        "AUTODEMO_FILE:[-1]-[[a.txt]]\n"
        "AUTODEMO_FILE:[300]-[[c.txt]]\n"  // loop counts beyond the board's range are clamped
        "AUTODEMO_FILE:[-7]-[[d.txt]]\n"
        "AUTODEMO_FILE:[x]\n",
        old);
    EXPECT_EQ(read.memo, u"two");
    EXPECT_EQ(read.startupMotion, u"");  // no start-up line: the old one is gone
    EXPECT_TRUE(read.startupLines.empty());
    // The AUTODEMO line claims 9 entries, but the list holds one for each AUTODEMO_FILE line, even
    // the malformed one.
    ASSERT_EQ(read.entries.size(), 5u);
    // 300 becomes 127 and -7 becomes -1. The line with "[x]" has no readable number and no path,
    // which gives 0 and an empty motion.
    const std::pair<const char16_t*, int> expected[] = {
        {u"b.txt", 5}, {u"a.txt", -1}, {u"c.txt", 127}, {u"d.txt", -1}, {u"", 0}};
    for (size_t i = 0; i < read.entries.size(); ++i) {
        EXPECT_EQ(read.entries[i].motion, expected[i].first) << i;
        EXPECT_EQ(read.entries[i].loops, expected[i].second) << i;
    }
}

TEST(AutoDemoScriptFile, EveryStartupLineIsKeptForTheBoard) {
    const AutoDemoScript read = ReadBytesOf(
        "STARTUPMOT_FILE:[[first.txt]]\nSTARTUPMOT_FILE:[[]]\nSTARTUPMOT_FILE:[[second.txt]]\n");
    // The later line wins for the motion the editor shows. The empty line in the middle adds
    // nothing to the list.
    EXPECT_EQ(read.startupMotion, u"second.txt");
    EXPECT_EQ(read.startupLines, (std::vector<std::u16string>{u"first.txt", u"second.txt"}));
}

TEST(AutoDemoScriptFile, MemoIsWrittenCutTo127Characters) {
    AutoDemoScript script = SampleScript();
    // Three characters over the limit. Each is a single UTF-16 unit but several bytes in UTF-8, so
    // a cut counted in UTF-8 bytes would leave fewer than 127.
    script.memo = std::u16string(130, u'メ');
    auto in = TextOpenBytes(AutoDemoScriptBytes(script));
    AutoDemoScript back;
    ReadAutoDemoScriptFrom(*in, back);
    EXPECT_EQ(back.memo, std::u16string(127, u'メ'));
}

TEST(AutoDemoScriptFile, FilesThatCannotBeReadLeaveTheRecordAlone) {
    TempDir dir;
    fs::create_directory(dir / "folder.rsc");
    WriteBytes(dir / "huge.rsc", Utf16File("AUTODEMO_FILE:[1]-[[a.txt]]\n"));
    // One byte over the limit. The start of the file is still a valid script, so only the size can
    // be the reason for refusing it.
    fs::resize_file(dir / "huge.rsc", kScriptFileLimit + 1);
    // A name with no file, a folder, a file over the limit and an empty name. In each case the
    // filled record must come back unchanged.
    for (const char16_t* path : {u"missing.rsc", u"folder.rsc", u"huge.rsc", u""}) {
        AutoDemoScript script = SampleScript();
        EXPECT_FALSE(ReadAutoDemoScript(dir.path(), path, script));
        EXPECT_EQ(AutoDemoScriptBytes(script), AutoDemoScriptBytes(SampleScript()));
    }
}

}  // namespace
}  // namespace pelvano
