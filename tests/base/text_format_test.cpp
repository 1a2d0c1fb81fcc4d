#include "base/text_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <vector>

#include "base/text.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

std::vector<std::u16string> ReadAllLines(TextFile* file, size_t limit = kLineLimitDefault) {
    std::vector<std::u16string> lines;
    std::u16string line;
    while (TextReadLine(line, limit, file) != 0) lines.push_back(line);
    return lines;
}

TEST(TextWrite, WritesUtf16WithBomAndCrBeforeLf) {
    TempDir dir;
    auto file = TextOpen(dir / "a.ini", "w");
    ASSERT_TRUE(file);
    TextWrite(file.get(), u"A:[1]\n");
    ASSERT_EQ(TextClose(std::move(file)), 0);
    EXPECT_EQ(ReadBytes(dir / "a.ini"),
              std::string("\xFF\xFE"
                          "A\0:\0[\0001\0]\0\r\0\n\0",
                          16));
}

TEST(TextWrite, EmptyFileIsJustTheMarkAndNonAsciiIsLittleEndian) {
    TempDir dir;
    auto empty = TextOpen(dir / "e.ini", "w");
    ASSERT_EQ(TextClose(std::move(empty)), 0);
    EXPECT_EQ(ReadBytes(dir / "e.ini"), "\xFF\xFE");

    auto jp = TextOpenMemory();
    TextWrite(jp.get(), u"歩");  // U+6B69
    TextWrite(jp.get(), u"");
    EXPECT_EQ(jp->bytes(), std::string("\xFF\xFE\x69\x6B", 4));
}

TEST(TextWrite, ReplacesAnExistingFileOnlyOnClose) {
    TempDir dir;
    WriteBytes(dir / "x.ini", "old");
    auto file = TextOpen(dir / "x.ini", "w");
    ASSERT_TRUE(file);
    TextWrite(file.get(), u"new\n");
    EXPECT_EQ(ReadBytes(dir / "x.ini"), "old");  // nothing lost while the new one is written
    ASSERT_EQ(TextClose(std::move(file)), 0);
    EXPECT_EQ(ReadBytes(dir / "x.ini"), test::Utf16File("new\n"));
    // No temporary file is left behind.
    int count = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++count;
    EXPECT_EQ(count, 1);
}

TEST(TextWrite, FailedOpenLeavesOldFileAndReportsNone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    TempDir dir;
    std::filesystem::create_directory(dir / "ro");
    WriteBytes(dir / "ro" / "x.ini", "old");
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    EXPECT_FALSE(TextOpen(dir / "ro" / "x.ini", "w"));
    EXPECT_EQ(ReadBytes(dir / "ro" / "x.ini"), "old");
}

TEST(TextWrite, WritingIntoAMissingFolderFails) {
    TempDir dir;
    EXPECT_FALSE(TextOpen(dir / "missing" / "x.ini", "w"));
}

TEST(TextOpen, ModeRules) {
    TempDir dir;
    WriteBytes(dir / "f.ini", "x");
    struct Case {
        const char* mode;
        bool opens;
    } cases[] = {{"r", true}, {"R", true}, {"rt", true}, {"rb", false}, {"wb", false},
                 {"a", false}, {"", false}, {"x", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<bool>(TextOpen(dir / "f.ini", c.mode)), c.opens) << c.mode;
    }
    EXPECT_FALSE(TextOpen(dir / "missing.ini", "r"));
    EXPECT_FALSE(TextOpen(dir.path(), "r"));
    // A name that points at a device or a FIFO is no text file (reading it would never end).
    EXPECT_FALSE(TextOpen("/dev/zero", "r"));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(TextOpen(dir / "fifo", "r"));
}

TEST(TextReadLine, ReadsBackWhatWasWrittenWithTheCrKept) {
    auto file = TextOpenBytes(test::Utf16File("A:[1]\n"));
    std::u16string line;
    EXPECT_EQ(TextReadLine(line, 1024, file.get()), 6u);
    EXPECT_EQ(line, u"A:[1]\r");
    EXPECT_EQ(TextReadLine(line, 1024, file.get()), 0u);
}

TEST(TextReadLine, LinesAndEndings) {
    struct Case {
        std::string bytes;
        std::vector<std::u16string> lines;
    } cases[] = {
        // The mark is never part of the first line.
        {test::Utf16File("K:[1]\nL:[2]\n"), {u"K:[1]\r", u"L:[2]\r"}},
        // A last line without LF is still read.
        {std::string("\xFF\xFE" "a\0b\0", 6), {u"ab"}},
        // A line that holds only an LF ends reading.
        {std::string("\xFF\xFE" "a\0\n\0\n\0b\0", 10), {u"a"}},
        // A written empty line (just a CR) does not.
        {test::Utf16File("a\n\nb\n"), {u"a\r", u"\r", u"b\r"}},
        // Without the mark the bytes are ANSI text; a UTF-16 file without it is not
        // recognised as such (its NUL bytes end each line early).
        {"ab\r\ncd", {u"ab\r", u"cd"}},
        {std::string("a\0b\0", 4), {u"a"}},
        // A truncated UTF-16 file: the odd last byte is no character.
        {std::string("\xFF\xFE" "a\0b", 5), {u"a"}},
        {"", {}},
        {"\xFF\xFE", {}},
        // A byte 0x0A inside a character is no line end: U+0A41 (41 0A) and U+010A (0A 01),
        // nor is an odd last byte 0x0A.
        {std::string("\xFF\xFE" "\x41\x0A" "\n\0" "b\0", 8), {u"\u0A41", u"b"}},
        {std::string("\xFF\xFE" "\x0A\x01" "c\0" "\n\0", 8), {u"\u010Ac"}},
        {std::string("\xFF\xFE" "a\0" "\x0A", 5), {u"a"}},
    };
    for (const auto& c : cases) {
        auto file = TextOpenBytes(c.bytes);
        EXPECT_EQ(ReadAllLines(file.get()), c.lines);
    }
}

TEST(TextReadLine, CutsAtTheLimitAndGoesOnAfterTheLf) {
    auto file = TextOpenBytes(test::Utf16File("abcdefgh\nxy\n"));
    std::u16string line;
    EXPECT_EQ(TextReadLine(line, 3, file.get()), 3u);
    EXPECT_EQ(line, u"abc");
    EXPECT_EQ(TextReadLine(line, 3, file.get()), 3u);
    EXPECT_EQ(line, u"xy\r");
    EXPECT_EQ(TextReadLine(line, 4097, file.get()), 0u);
    EXPECT_EQ(TextReadLine(line, 10, nullptr), 0u);
}

// A streamed reader gives the lines the whole file gives, wherever its blocks end: inside a
// character, between a CR and its LF, inside a line longer than the limit.
TEST(TextOpenStreamed, SameLinesAsTheWholeFileWhereverABlockEnds) {
    TempDir dir;
    const std::string files[] = {
        test::Utf16File("K:[1]\nL:[2]\n\nM:[3]"),
        test::Utf16File(std::string(5000, 'a') + "\nshort\n" + std::string(300, 'b')),
        std::string("\xFF\xFE"
                    "\x41\x0A"
                    "\n\0"
                    "\x0A\x01"
                    "c\0"
                    "\n\0"
                    "a\0"
                    "\x0A",
                    15),
        std::string("\xFF\xFE"
                    "a\0\n\0\n\0b\0",
                    10),
        std::string("\xFF\xFE"
                    "a\0\0\0b\0\n\0c\0",
                    12),
        "ab\r\ncd\n" + std::string(2000, 'x') + "\ny",
        "\xFF",
        "",
    };
    for (const std::string& bytes : files) {
        WriteBytes(dir / "s.txt", bytes);
        for (size_t limit : {size_t{3}, kLineLimitDefault, kMaxLineLimit}) {
            const auto whole = ReadAllLines(TextOpenBytes(bytes).get(), limit);
            for (size_t block : {1, 2, 3, 7, 64, 4099}) {
                std::error_code error;
                auto file = TextOpenStreamed(dir / "s.txt", error, block);
                ASSERT_TRUE(file) << error.message();
                EXPECT_EQ(ReadAllLines(file.get(), limit), whole)
                    << "block " << block << ", limit " << limit;
                EXPECT_EQ(TextClose(std::move(file)), 0);
            }
        }
    }
    std::error_code error;
    EXPECT_FALSE(TextOpenStreamed(dir / "missing.txt", error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(TextOpenStreamed(dir.path(), error));
    EXPECT_FALSE(TextOpenStreamed("/dev/zero", error));
}

// The lines viewed in memory are the reader's, with each limit; the views outlive a move.
TEST(TextLines, SameLinesAsAReaderAndViewsThatOutliveAMove) {
    const std::string files[] = {
        test::Utf16File("K:[1]\nL:[2]\n\nM:[3]"),
        test::Utf16File(std::string(5000, 'a') + "\nshort\n" + std::string(300, 'b')),
        std::string("\xFF\xFE\x41\x0A\n\0\x0A\x01"
                    "c\0\n\0"
                    "a\0\x0A",
                    15),
        std::string("\xFF\xFE"
                    "a\0\n\0\n\0"
                    "b\0",
                    10),
        std::string("\xFF\xFE"
                    "a\0\0\0"
                    "b\0\n\0"
                    "c\0\0\0",
                    14),
        "ab\r\ncd\n" + std::string(2000, 'x') + "\ny",
        std::string("a\0b\n", 4),
        "\xFF",
        "",
    };
    for (const std::string& bytes : files) {
        for (size_t limit : {size_t{0}, size_t{3}, kLineLimitDefault, kMaxLineLimit}) {
            const auto expected = ReadAllLines(TextOpenBytes(bytes).get(), limit);
            TextLines read(bytes);
            std::vector<std::u16string_view> views;
            std::u16string_view line;
            while (read.Next(line, limit) != 0) views.push_back(line);
            const TextLines moved = std::move(read);
            EXPECT_EQ(std::vector<std::u16string>(views.begin(), views.end()), expected)
                << "limit " << limit;
        }
    }
    TextLines lines(test::Utf16File("a\nb\n"));
    std::u16string_view line;
    EXPECT_EQ(lines.Next(line, kMaxLineLimit + 1), 0u);
    EXPECT_EQ(lines.Next(line, 10), 2u);
    EXPECT_EQ(line, u"a\r");
    lines.Rewind();
    EXPECT_EQ(lines.Next(line, 10), 2u);
    EXPECT_EQ(line, u"a\r");
}

TEST(TextReadLine, AnsiFileIsCp932) {
    TempDir dir;
    // Made by an independent tool: iconv from UTF-8 to CP932.
    WriteBytes(dir / "u8.txt", "MODELNAME:[[歩行ロボ]]\n");
    ASSERT_TRUE(test::RunTool("iconv -f UTF-8 -t CP932 '" + (dir / "u8.txt").string() + "' > '" +
                              (dir / "sj.txt").string() + "'"));
    auto file = TextOpen(dir / "sj.txt", "r");
    ASSERT_TRUE(file);
    auto lines = ReadAllLines(file.get());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"MODELNAME:[[歩行ロボ]]");
}

// The readers' searches find what the standard searches find, wherever the unit stands in
// its word of four, at either end, twice, or not at all.
TEST(Search, FindUnitAndFindKeyAgreeWithTheStandardSearches) {
    std::mt19937 random(4711);
    const std::u16string alphabet = u"_:[],ab\0\xFFFF\x015F\x5F01";
    for (int round = 0; round < 3000; ++round) {
        std::u16string text(random() % 19, u' ');
        for (char16_t& c : text) c = alphabet[random() % alphabet.size()];
        const std::u16string key = text.empty() || round % 3 == 0
                                       ? std::u16string(1 + random() % 3, u'_')
                                       : text.substr(random() % text.size(), 1 + random() % 4);
        for (size_t from = 0; from <= text.size() + 1; ++from) {
            for (char16_t c : alphabet) {
                ASSERT_EQ(FindUnit(text, c, from), std::u16string_view(text).find(c, from));
            }
        }
        ASSERT_EQ(FindKey(text, key), text.find(key)) << round;
        ASSERT_EQ(FindKey(text, u""), 0u);
    }
}

TEST(Fields, TakeFieldAndTextField) {
    std::u16string_view line = u"K:[12]-[[a b]]";
    std::u16string out;
    size_t pos = TakeField(line, 0, out);
    EXPECT_EQ(out, u"12");
    pos = TakeTextField(line, pos, out);
    EXPECT_EQ(out, u"a b");
    EXPECT_EQ(pos, line.size());
    // No further field: empty output and no position; a missing position finds nothing.
    EXPECT_EQ(TakeField(line, pos, out), std::u16string_view::npos);
    EXPECT_EQ(out, u"");
    EXPECT_EQ(TakeField(line, std::u16string_view::npos, out), std::u16string_view::npos);
}

TEST(Fields, BracketRules) {
    struct Case {
        std::u16string_view line;
        bool text;
        std::u16string_view field;
        bool found;
    } cases[] = {
        {u"N:[[x]y]]", true, u"x]y", true},     // a single "]" stays in a text field
        {u"N:[[x]]y]]", true, u"x", true},      // "]]" ends it
        {u"N:[[x", true, u"", false},           // no closing brackets
        {u"N:[7", false, u"", false},           // no closing bracket
        {u"N:[]", false, u"", true},            // empty field
        {u"N:[a,b]-[c]", false, u"a,b", true},  // lists stay whole
        {u"N:[[]]", true, u"", true},
        {u"N:[[]", true, u"", false},           // "]]" is looked for after the "[["
    };
    for (const auto& c : cases) {
        std::u16string out;
        size_t pos = c.text ? TakeTextField(c.line, 0, out) : TakeField(c.line, 0, out);
        EXPECT_EQ(out, c.field) << ToUtf8(c.line);
        EXPECT_EQ(pos != std::u16string_view::npos, c.found) << ToUtf8(c.line);
    }
}

// The word-at-a-time search must find what std::u16string_view::find finds: at every start,
// at the ends of the text and across the four-character steps, and never a unit that only
// shares a byte with the one sought.
TEST(Fields, FindAgreesWithTheStandardFind) {
    const std::u16string texts[] = {
        u"",
        u"[",
        u"ab]",
        u"_POSE:[1]-[2]",
        u"aaaaaaa[[x]]b]]",
        u"\u5B5B[\u015B[",
        u"PROPOMAP_PROPOMAP_FILE:",
        std::u16string(37, u'x') + u"[[",
    };
    const char16_t units[] = {u'[', u']', u'P', u'\u5B5B', u'\u015B', u'x', u'\0'};
    const std::u16string_view keys[] = {u"[[", u"]]", u"PROPOMAP_FILE:", u"x[", u"", u"b]]"};
    for (const std::u16string& text : texts) {
        const std::u16string_view view(text);
        for (size_t pos = 0; pos <= text.size() + 1; ++pos) {
            for (char16_t unit : units) {
                EXPECT_EQ(FindUnit(view, unit, pos), view.find(unit, pos)) << pos;
            }
            for (std::u16string_view key : keys) {
                EXPECT_EQ(FindText(view, key, pos), view.find(key, pos)) << pos;
            }
        }
    }
}

TEST(Numbers, ParseInt) {
    struct Case {
        std::u16string_view text;
        int32_t value;
    } cases[] = {{u" -12ab", -12}, {u"abc", 0},       {u"", 0},           {u"12abc", 12},
                 {u"0x1f", 0},     {u"+7", 7},        {u"\t 42", 42},     {u"-", 0},
                 {u"2147483647", 2147483647},         {u"99999999999999", 2147483647},
                 {u"-99999999999999", -2147483647 - 1},
                 // Only 19 characters are looked at.
                 {u"                   5", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << ToUtf8(c.text);
}

TEST(Numbers, ParseReal) {
    struct Case {
        std::u16string_view text;
        double value;
    } cases[] = {{u"0.600000", 0.6}, {u" -1.5e2x", -150.0}, {u"abc", 0.0}, {u"", 0.0},
                 {u".5", 0.5},       {u"3.", 3.0},          {u"1e", 1.0},  {u"nan", 0.0},
                 {u"inf", 0.0},      {u"12,5", 12.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseReal(c.text), c.value) << ToUtf8(c.text);
}

TEST(Numbers, ParseHex4) {
    struct Case {
        std::u16string_view text;
        uint16_t value;
    } cases[] = {{u"00ff", 255}, {u"FFFF", 65535}, {u"7fff", 32767}, {u"8000", 32768},
                 {u"1", 0},      {u"00f", 0},      {u"12zz", 0x12 * 256 + 35 * 16 + 35},
                 {u"0-10", 16},  {std::u16string_view(u"0\0ff", 4), 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseHex4(c.text), c.value) << ToUtf8(c.text);
    EXPECT_EQ(Hex4(0xffff), u"0xffff");
    EXPECT_EQ(Hex4(0x0800), u"0x0800");
}

TEST(Format, PrintfConversionsAsTheFilesUseThem) {
    EXPECT_EQ(FormatText(u"_PAIR:[%d]-[%d]\n", {2LL, 5LL}), u"_PAIR:[2]-[5]\n");
    EXPECT_EQ(FormatText(u"_NUMBER:[%02d]", {7LL}), u"_NUMBER:[07]");
    EXPECT_EQ(FormatText(u"[%f]-[%.4f]", {0.6, 11.37777}), u"[0.600000]-[11.3778]");
    EXPECT_EQ(FormatText(u"0x%04x", {255LL}), u"0x00ff");
    EXPECT_EQ(FormatText(u"[[%s]] %d%%", {std::u16string_view(u"名前"), -3LL}), u"[[名前]] -3%");
    // Missing or mismatched arguments never crash.
    EXPECT_EQ(FormatText(u"%s|%d", {}), u"|0");
    EXPECT_EQ(FormatText(u"%d", {std::u16string_view(u"x")}), u"0");
    EXPECT_EQ(FormatText(u"%5.1f|%-4d|", {2.25, 3LL}), u"  2.2|3   |");
}

TEST(Format, RealsIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    EXPECT_EQ(FormatText(u"%f", {0.5}), u"0.500000");
    EXPECT_DOUBLE_EQ(ParseReal(u"0.5"), 0.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Text, ConversionsRoundTrip) {
    std::u16string jp = u"歩行ロボ 😀";
    EXPECT_EQ(FromUtf8(ToUtf8(jp)), jp);
    EXPECT_EQ(FromAnsi(ToAnsi(u"歩行ロボ")), u"歩行ロボ");
    EXPECT_EQ(ToAnsi(u"A"), "A");
    // Bytes that are no CP932 come through as replacement characters, not lost lines.
    EXPECT_EQ(FromAnsi("a\x80" "b"), u"a\uFFFDb");
}

}  // namespace
}  // namespace pelvano
