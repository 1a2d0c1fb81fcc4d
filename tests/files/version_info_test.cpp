/*
 * Checks how a text is looked up in a version block and how such texts become the lines of the
 * version dialog. Two small builders make blocks by hand, so a lookup test decides which language
 * and code page pairs exist and in what order they are stored. The dialog tests add a Program over
 * a scripted host and use both the built-in block and hand-made ones that lack a translation or a
 * field.
 */
#include "files/version_info.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

// The translation is stored apart from the tables, so a block can name a pair it has no table for,
// which is what the fallback cases need.
VersionBlock BlockWith(uint32_t translation, std::vector<VersionStringTable> tables) {
    return VersionBlock{{translation}, std::move(tables)};
}

VersionStringTable Table(uint16_t language, uint16_t codePage, std::u16string value) {
    return {language, codePage, {{u"ProductName", std::move(value)}}};
}

class VersionInfoTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScriptedHost host;
    Program program{host, dir.path()};
};

TEST(VersionLookup, FindsTheFieldUnderTheTranslationOrTheFirstListedPair) {
    // Translation 0x0411/1200 throughout (low word language, high word code page).
    constexpr uint32_t kJapaneseUnicode = 0x04B00411u;
    struct Case {
        const char* what;
        std::vector<VersionStringTable> tables;
        std::u16string expected;
    };
    // Where two tables are given and one is expected, it stands second, so taking the first stored
    // table would fail. Languages 1058 and 3082 are not tried at all, hence the empty text.
    const Case cases[] = {
        {"the translation's own pair", {Table(1033, 1252, u"en"), Table(1041, 1200, u"ja")}, u"ja"},
        {"another listed language", {Table(1033, 1252, u"en")}, u"en"},
        {"code page 0 first", {Table(1033, 1252, u"en"), Table(2052, 0, u"zh")}, u"zh"},
        // Code pages are the outer loop: 1200 before 1252 whatever the languages.
        {"code pages outer", {Table(1025, 1252, u"ar"), Table(3084, 1200, u"fr")}, u"fr"},
        {"the run 1025-1057 before 2052",
         {Table(2052, 932, u"zh"), Table(1057, 932, u"id")},
         u"id"},
        {"an unlisted language", {Table(1058, 1200, u"uk"), Table(3082, 1252, u"es")}, u""},
        {"an unlisted code page", {Table(1033, 65001, u"utf8")}, u""},
        {"no tables", {}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QueryVersionString(BlockWith(kJapaneseUnicode, c.tables), kJapaneseUnicode,
                                     u"ProductName"),
                  c.expected);
    }
}

TEST(VersionLookup, QueriesByPath) {
    const VersionBlock block = BlockWith(0x04E40409u, {Table(0x0409, 1252, u"Pelvano")});
    // The value puts the language word first: 0x04E40409 becomes 0409 and then 04e4, the spelling
    // of the table's key.
    EXPECT_EQ(QueryVersionValue(block, u"\\VarFileInfo\\Translation"), u"040904e4");
    EXPECT_EQ(QueryVersionValue(block, u"\\StringFileInfo\\040904e4\\ProductName"), u"Pelvano");
    EXPECT_EQ(QueryVersionValue(block, u"\\stringfileinfo\\040904E4\\productname"), u"Pelvano");
    // In order: a field the table lacks, a pair without a table, a key that is not hexadecimal, a
    // path that stops at the table, a wrong root and an empty path.
    for (std::u16string_view missing :
         {u"\\StringFileInfo\\040904e4\\Comments", u"\\StringFileInfo\\04090000\\ProductName",
          u"\\StringFileInfo\\0409x4e4\\ProductName", u"\\StringFileInfo\\040904e4",
          u"\\Other\\040904e4\\ProductName", u""}) {
        EXPECT_FALSE(QueryVersionValue(block, missing).has_value())
            << std::string(missing.begin(), missing.end());
    }
    EXPECT_FALSE(QueryVersionValue(VersionBlock{}, u"\\VarFileInfo\\Translation").has_value());
}

TEST_F(VersionInfoTest, TheDialogLinesComeFromTheBuiltInBlock) {
    const VersionBlock* block = ProgramVersionBlock();
    ASSERT_NE(block, nullptr);
    const auto lines = VersionDialogLines(program, block);
    EXPECT_EQ(lines[0], u"バージョン\t" + FromUtf8(PELVANO_VERSION));
    EXPECT_EQ(lines[1], u"Pelvano");
    EXPECT_TRUE(lines[2].starts_with(u"会社名\t\t"));
    // The label and its two tabs take 5 characters, so a greater size means that a company text
    // follows.
    EXPECT_GT(lines[2].size(), 5u);
    EXPECT_TRUE(lines[3].starts_with(u"著作権\t\tCopyright"));
    EXPECT_TRUE(lines[4].starts_with(u"コメント\t\t"));
    EXPECT_GT(lines[4].size(), 6u);
}

TEST_F(VersionInfoTest, WithoutABlockOrTranslationTheTemplateTextsStay) {
    const std::array<std::u16string, kVersionLineCount> templates = {
        u"プロダクトバージョン", u"製品名", u"会社名", u"コピーライト", u"コメント"};
    EXPECT_EQ(VersionDialogLines(program, nullptr), templates);
    // A table for 1041/1200 is present, yet without a translation it is not consulted.
    VersionBlock noTranslation{{}, {Table(1041, 1200, u"Pelvano")}};
    EXPECT_EQ(VersionDialogLines(program, &noTranslation), templates);

    // With a translation, a missing field is an empty value in its line.
    const VersionBlock onlyName = BlockWith(0x04B00411u, {Table(1041, 1200, u"Pelvano")});
    const auto lines = VersionDialogLines(program, &onlyName);
    EXPECT_EQ(lines[0], u"バージョン\t");
    EXPECT_EQ(lines[1], u"Pelvano");
    EXPECT_EQ(lines[4], u"コメント\t\t");
}

}  // namespace
}  // namespace pelvano
