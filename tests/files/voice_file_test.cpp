// Voice files: which headers the board accepts (real files made by sox, and hand-made
// headers that lie about their sizes), the voice-table check with its messages and total,
// and the size line at the voice area's boundary.
#include "files/voice_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/mode_voice_table.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunTool;
using test::ScriptedHost;
using test::TempDir;
using test::WriteBytes;

std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
std::string U16(uint16_t v) { return U32(v).substr(0, 2); }

// A "fmt " chunk of `length` bytes for format `tag` (16 field bytes, then the rest).
std::string FmtChunk(uint16_t tag, uint32_t length, std::string rest = {}) {
    return "fmt " + U32(length) + U16(tag) + U16(1) + U32(8000) + U32(16000) + U16(2) + U16(16) +
           rest;
}

class VoiceFileTest : public ::testing::Test {
protected:
    void SetUp() override { program.project.projectFolder = dir.path(); }

    // A tenth of a second of a 440 Hz tone, written by sox with `options`.
    fs::path Sox(const std::string& name, const std::string& options) {
        const fs::path file = dir / name;
        EXPECT_TRUE(RunTool("sox -n -r 8000 -c 1 " + options + " '" + file.string() +
                            "' synth 0.1 sine 440"))
            << name;
        return file;
    }

    // A PCM file grown with trailing bytes to exactly `size` bytes.
    fs::path PcmOfSize(const std::string& name, size_t size) {
        std::string bytes = ReadBytes(Sox(name, "-b 16"));
        EXPECT_LE(bytes.size(), size);
        bytes.resize(size, '\0');
        WriteBytes(dir / name, bytes);
        return dir / name;
    }

    ScriptedHost host;
    TempDir dir;
    Program program{host, dir.path()};
};

TEST_F(VoiceFileTest, AcceptsPcmAndMsAdpcmFromSoxAndRefusesTheRest) {
    const fs::path pcm = Sox("pcm.wav", "-b 16");
    const fs::path adpcm = Sox("adpcm.wav", "-e ms-adpcm");
    const fs::path ieee = Sox("float.wav", "-e floating-point -b 32");
    const fs::path raw = Sox("raw.pcm", "-b 16 -t raw");

    // The ADPCM fixture is what the test means: a 50-byte "fmt " with extra size 32, then
    // a "fact" chunk before "data".
    const std::string adpcmBytes = ReadBytes(adpcm);
    ASSERT_EQ(adpcmBytes.substr(12, 8), "fmt " + U32(50));
    ASSERT_EQ(adpcmBytes.substr(36, 2), U16(32));
    ASSERT_EQ(adpcmBytes.substr(70, 4), "fact");

    // The same PCM file with a LIST chunk between "fmt " and "data" (sox still reads it).
    std::string listed = ReadBytes(pcm);
    ASSERT_EQ(listed.substr(36, 4), "data");
    listed.insert(36, "LIST" + U32(16) + "INFO" + "ISFT" + U32(4) + std::string("sox\0", 4));
    listed.replace(4, 4, U32(static_cast<uint32_t>(listed.size() - 8)));
    WriteBytes(dir / "list.wav", listed);
    ASSERT_TRUE(RunTool("soxi '" + (dir / "list.wav").string() + "' >/dev/null"));

    EXPECT_TRUE(CheckVoiceFile(pcm));
    EXPECT_TRUE(CheckVoiceFile(adpcm));
    EXPECT_FALSE(CheckVoiceFile(ieee));
    EXPECT_FALSE(CheckVoiceFile(dir / "list.wav"));
    EXPECT_FALSE(CheckVoiceFile(raw));
    EXPECT_FALSE(CheckVoiceFile(dir / "missing.wav"));
    EXPECT_FALSE(CheckVoiceFile(dir.path()));  // a folder is no voice file

    std::optional<VoiceFileInfo> info = InspectVoiceFile(pcm);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, static_cast<int64_t>(fs::file_size(pcm)));
}

TEST(VoiceHeader, WalksChunksWithinTheExaminedBytes) {
    const std::string riff = "RIFF" + U32(0xFFFFFFFF) + "WAVE";
    const std::string data = "data" + U32(0x7FFFFFFF);
    struct Case {
        const char* what;
        std::string bytes;
        bool supported;
    };
    const Case cases[] = {
        {"plain PCM", riff + FmtChunk(1, 16) + data, true},
        {"no fmt chunk counts as PCM", riff + data, true},
        {"only data", data, true},
        {"ADPCM with fact", riff + FmtChunk(2, 20, U16(2) + "xx") + "fact" + U32(4) + U32(9) + data,
         true},
        {"format 0x55", riff + FmtChunk(0x55, 16) + data, false},
        {"extensible", riff + FmtChunk(0xFFFE, 16) + data, false},
        // A non-zero extra size, not the chunk length, says where the chunk ends.
        {"extra size decides", riff + FmtChunk(1, 18, U16(4) + "abcd") + data, true},
        {"fmt longer than the chunk length", riff + FmtChunk(1, 4) + data, false},
        {"empty", "", false},
        {"tags only", riff, false},
        {"data without its length", riff + FmtChunk(1, 16) + "data" + U16(1), false},
        {"fmt cut inside its fields", riff + FmtChunk(1, 16).substr(0, 13), false},
        {"fmt length far beyond the file", riff + FmtChunk(1, 0xFFFFFFF0) + data, false},
        {"extra size beyond the file", riff + FmtChunk(2, 50, U16(0xFFFF)) + data, false},
        {"fact cut short", riff + "fact" + U16(4), false},
        {"LIST before data", riff + FmtChunk(1, 16) + "LIST" + U32(4) + "INFO" + data, false},
        {"lowercase tag", "riff" + U32(4) + "WAVE" + data, false},
        {"data beyond 4096 bytes", riff + FmtChunk(1, 4096, U16(0) + std::string(4078, 'x')) + data,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckVoiceHeader(c.bytes), c.supported) << c.what;
    }
}

TEST_F(VoiceFileTest, TableCheckReportsAndClearsBadEntriesInOrder) {
    Sox("pcm.wav", "-b 16");
    Sox("float.wav", "-e floating-point -b 32");
    Sox("adpcm.wav", "-e ms-adpcm");
    ModeVoiceTable table;
    table.voices[0] = {u".\\pcm.wav", 1};
    table.voices[3] = {u"missing.wav", 1};
    table.voices[7] = {u"float.wav", 0};  // disabled, yet still opened and tested
    table.voices[9] = {u"adpcm.wav", 0};  // disabled: counts nothing
    table.voices[255] = {u"PCM.WAV", 1};  // found case-insensitively

    const VoiceTableCheck check = CheckVoiceTable(program, table);

    const auto pcmSize = static_cast<int64_t>(fs::file_size(dir / "pcm.wav"));
    EXPECT_EQ(check.total, 2 * pcmSize);
    EXPECT_EQ(check.result, VoiceTableResult::EntryRemoved);
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].id, kMsgVoiceNotOpened);
    EXPECT_EQ(messages[0].text, u"'missing.wav'\r\nこの音声ファイルを開くことができません");
    EXPECT_EQ(messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages[1].id, kMsgUnsupportedVoice);
    EXPECT_EQ(messages[1].text,
              u"'float.wav'\r\nこの音声ファイルのフォーマットには対応していません");
    EXPECT_EQ(table.voices[3].path, u"");
    EXPECT_EQ(table.voices[7].path, u"");
    EXPECT_EQ(table.voices[7].enabled, 0);
    EXPECT_EQ(table.voices[9].path, u"adpcm.wav");
    EXPECT_EQ(table.voices[0].path, u".\\pcm.wav");
}

TEST_F(VoiceFileTest, TotalAtTheVoiceAreaBoundary) {
    PcmOfSize("a.wav", 200000);
    PcmOfSize("b.wav", 159423);
    ModeVoiceTable table;
    table.voices[0] = {u"a.wav", 1};
    table.voices[1] = {u"b.wav", 1};

    VoiceTableCheck check = CheckVoiceTable(program, table);
    EXPECT_EQ(check.total, 359423);
    EXPECT_EQ(check.result, VoiceTableResult::Good);
    EXPECT_EQ(VoiceSizeLine(program, check.total), u"total:359423 byte  (1 byte remain.)");
    EXPECT_EQ(EnabledVoiceTotal(dir.path(), table), 359423);

    PcmOfSize("b.wav", 159424);
    check = CheckVoiceTable(program, table);
    EXPECT_EQ(check.total, kVoiceAreaSize);
    EXPECT_EQ(check.result, VoiceTableResult::TooLarge);
    EXPECT_EQ(VoiceSizeLine(program, check.total), u"total:359424 byte  (0 byte over.)");
    EXPECT_EQ(VoiceSizeLine(program, 400000), u"total:400000 byte  (40576 byte over.)");
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(VoiceFileTest, TooLargeWinsOverARemovedEntry) {
    PcmOfSize("big.wav", 360000);
    ModeVoiceTable table;
    table.voices[0] = {u"big.wav", 1};
    table.voices[1] = {u"gone.wav", 1};
    EXPECT_EQ(CheckVoiceTable(program, table).result, VoiceTableResult::TooLarge);
    EXPECT_EQ(host.messageIds(), std::vector<MessageId>{kMsgVoiceNotOpened});
}

}  // namespace
}  // namespace pelvano
