/*
 * Checks how texts are found, kept and chosen by language. The string table tests compare the
 * built-in Japanese texts with the English library, using Conversions to see that both take the
 * same printf arguments. The ResString tests cover the length cut and the ring of slots that
 * returned views point into. The rest follows the choice of a library: settings lines are parsed,
 * names are checked, a locale id picks a line, and POSIX locale names are mapped to such ids.
 */
#include "base/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <set>
#include <thread>
#include <vector>

#include "base/message_ids.h"
#include "base/resource_choice.h"
#include "base/string_table.h"
#include "base/text.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::TempDir;
using test::WriteBytes;

constexpr const char16_t* kEnglishLibrary = u"libpelvano_strings_en.so";

// Every message id the program's operations, windows and dialogs use.
constexpr int kUsedMessageIds[] = {
    3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  20,  36,  38,  39,  40,  41,  42,  43,  44,
    45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  63,  64,  65,
    66,  67,  68,  69,  70,  72,  73,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,
    87,  88,  95,  96,  97,  98,  99,  100, 106, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117,
    118, 119, 120, 121, 122, 123, 126, 127, 128, 130, 132, 133, 134, 135, 136, 137, 138, 139, 140,
    141, 142, 143, 144, 145, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
    163, 164, 165, 166, 167, 170, 172, 173, 174, 175, 176, 177, 178, 182, 183, 184, 185, 186, 187,
    188, 189, 190, 191, 192, 193, 194, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,
    208, 209, 210, 211, 212, 213, 214, 216, 217, 218, 220, 223, 224, 225, 227, 228, 229, 230, 231,
    232, 233, 234, 235, 236, 237, 239, 240, 241, 243, 258, 259, 260, 261, 262, 263, 265, 266, 268,
    269, 270, 272, 274, 275, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290,
    291, 292, 293, 294, 296, 297, 298, 299, 300, 301, 303, 304, 305, 306, 307, 308, 309, 310, 311,
    312, 314, 317, 318, 319, 320, 321, 322, 323, 324, 326, 327, 328, 330, 331, 332, 333, 334, 335,
    336, 337, 338, 339, 340, 341, 342, 343, 344, 345, 346, 348, 349, 350, 351, 352, 353, 354, 355,
    356, 357, 358, 359, 360, 361, 900, 901, 902, 903, 904, 905, 940,
};

// The tests assert this pointer before going on, since their lookups read through it.
std::unique_ptr<ResourceModule> EnglishLibrary() {
    return LoadLanguageLibrary(PELVANO_PROGRAM_DIR, kEnglishLibrary);
}

// The printf conversions of a text in order ("%s", "%+06d", "%%" ...); a "%" that starts no
// valid conversion is plain text.
std::vector<std::string> Conversions(std::u16string_view text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        // From here j walks through the parts of a conversion in printf order: flags, width,
        // precision, length, letter. The order matters, because a leading 0 is a flag while later
        // digits are the width.
        size_t j = i + 1;
        // Captures j by reference, so each call tests the current position. At the end of the text
        // it gives false, which ends the loops below without reading past the end.
        auto in = [&](std::u16string_view set) {
            return j < text.size() && set.find(text[j]) != std::u16string_view::npos;
        };
        while (in(u"-+ #0")) ++j;
        while (in(u"0123456789*")) ++j;
        // Digits after the point are optional, as in printf, so "%.f" counts as well as "%.3f".
        if (in(u".")) {
            ++j;
            while (in(u"0123456789*")) ++j;
        }
        while (in(u"hlLqjzt")) ++j;
        // i stays on the "%", so the search goes on with the character right after it.
        if (!in(u"diouxXcsfFeEgGaAp%")) continue;
        // j stands on the conversion letter, which is included: for "%02d" at position 0, j is 3
        // and four characters are taken.
        found.push_back(ToUtf8(text.substr(i, j + 1 - i)));
        // Continues behind the conversion. Without this the second "%" of "%%d" would start a
        // conversion of its own and give a false "%d".
        i = j;
    }
    return found;
}

TEST(StringTables, EveryUsedMessageExistsInJapaneseAndEnglish) {
    auto japanese = BuiltInResources();
    auto english = EnglishLibrary();
    ASSERT_TRUE(english);
    EXPECT_EQ(japanese->Language(), "ja");
    EXPECT_EQ(english->Language(), "en");
    for (int id : kUsedMessageIds) {
        // Message gives an empty text for an unknown id, so an empty result here means a missing
        // entry. The id is printed because the loop goes on after a failure.
        EXPECT_FALSE(japanese->Message(id).empty()) << "ja message " << id;
        EXPECT_FALSE(english->Message(id).empty()) << "en message " << id;
    }
    for (int id : kNamedMessageIds) {
        EXPECT_FALSE(japanese->Message(id).empty()) << "ja message " << id;
        EXPECT_FALSE(english->Message(id).empty()) << "en message " << id;
    }
}

TEST(StringTables, EnglishHasEveryEntryWithTheSameConversionsInOrder) {
    auto builtIn = BuiltInResources();
    // Walking through a table needs messages() and uiTexts() of StringTableModule; a
    // ResourceModule is asked for one text at a time. The plain pointer stays valid only as long
    // as builtIn owns the module.
    auto* japanese = dynamic_cast<StringTableModule*>(builtIn.get());
    ASSERT_TRUE(japanese);
    auto english = EnglishLibrary();
    ASSERT_TRUE(english);
    for (const auto& [id, text] : japanese->messages()) {
        std::u16string_view translated = english->Message(id);
        EXPECT_FALSE(translated.empty()) << "message " << id;
        // Order counts as well as number, because printf arguments are taken by position: with
        // "%s" and "%d" swapped in a translation, a number would be read as a string pointer.
        EXPECT_EQ(Conversions(translated), Conversions(text)) << "message " << id;
    }
    for (const auto& [key, text] : japanese->uiTexts()) {
        std::u16string_view translated = english->UiText(key);
        EXPECT_FALSE(translated.empty()) << key;
        EXPECT_EQ(Conversions(translated), Conversions(text)) << key;
    }
}

TEST(StringTables, ConversionParserSeesWhatFormattingUses) {
    EXPECT_EQ(Conversions(u"CN%d-%d <- %02d (offset:%+06d)\t"),
              (std::vector<std::string>{"%d", "%d", "%02d", "%+06d"}));
    EXPECT_EQ(Conversions(u"ver.%.3f (%d) %%"), (std::vector<std::string>{"%.3f", "%d", "%%"}));
    // The "%" is followed by a hiragana character, which is neither a flag, a digit nor a
    // conversion letter, so it is plain text.
    EXPECT_TRUE(Conversions(u"1\uFF5E999%\u306E\u9593").empty());
}

TEST(StringTables, TextsKeepTheirExactCharacters) {
    auto japanese = BuiltInResources();
    // The cases cover what an edit or re-encoding of the table could change unnoticed: "\n" beside
    // "\r\n", a backslash and quote that need escaping in source, and a closing tab.
    struct Case {
        int id;
        std::u16string_view text;
    } cases[] = {
        {4, u"Pelvano for KB-TQ220"},
        {5, u"データが変更されています。\nファイルに保存しますか？"},
        {135,
         u"以下の設定ファイルの読み込みに失敗しました\r\n[ %s ]\r\n"
         u"このファイルが正しく読み込めない場合プログラムを起動することができません。"},
        {317,
         u"ロボットの名前、及びプロジェクトの作成場所には、以下の文字は使えません。\r\n"
         u"\\ / : * \" ? < > |"},
        {353, u"CN%d-%d <- %02d (offset:%+06d / 軸反転:%d)\t"},
        {900, u"モーションファイルの保存に失敗しました。\r\n%s\r\n%s"},
    };
    for (const Case& c : cases) EXPECT_EQ(japanese->Message(c.id), c.text) << c.id;
    EXPECT_EQ(japanese->UiText("cmd.40029"), u"新規(&N)");
    EXPECT_EQ(japanese->UiText("menu.107.cmd.40044"), u"コピー");
    EXPECT_EQ(japanese->UiText("accel.40078"), u"Num+0");
    // The half-width katakana must stay half-width; normalising the text would change the
    // characters.
    EXPECT_EQ(japanese->UiText("dlg.150.ctl.2"), u"ｷｬﾝｾﾙ");
    EXPECT_EQ(japanese->UiText("wnd.status.digital"), u"Digital Input : ");
    // Unknown keys and ids give an empty text rather than an error, which the existence checks
    // above depend on.
    EXPECT_TRUE(japanese->UiText("cmd.99999").empty());
    EXPECT_TRUE(japanese->Message(99999).empty());
}

// A module with a few hand-made texts.
class FakeResources : public ResourceModule {
public:
    std::u16string_view Message(int id) const override {
        // longText_ is turned into a view explicitly. Left as a string, it would make the inner
        // expression's pointer convert to std::u16string, and the returned view would point into a
        // temporary that is gone on return.
        return id == 1 ? std::u16string_view(longText_) : id == 2 ? u"two" : u"";
    }
    std::u16string_view UiText(std::string_view) const override { return {}; }
    std::string_view Language() const override { return "xx"; }

private:
    // Longer than the 4094 characters that ResString keeps, so the cut is sure to happen.
    std::u16string longText_ = std::u16string(5000, u'a');
};

TEST(ResString, CutsAt4094AndGivesUnknownIdsEmpty) {
    test::ScriptedHost host;
    Program program(host, PELVANO_PROGRAM_DIR, std::make_unique<FakeResources>());
    // Of the 5000 characters the first 4094 remain and 906 are dropped.
    EXPECT_EQ(program.ResString(MessageId{1}), std::u16string(4094, u'a'));
    EXPECT_TRUE(program.ResString(MessageId{3}).empty());
    Program japanese(host, PELVANO_PROGRAM_DIR);
    EXPECT_EQ(japanese.ResString(kMsgCaption), u"Pelvano for KB-TQ220");
    EXPECT_TRUE(japanese.ResString(MessageId{99999}).empty());
}

TEST(ResString, TextStaysValidFor31FurtherLoadsAndTheRingHas32Slots) {
    test::ScriptedHost host;
    Program program(host, PELVANO_PROGRAM_DIR, std::make_unique<FakeResources>());
    std::u16string_view first = program.ResString(MessageId{2});
    // Loads of an unknown id give empty text but still use up a slot. With the first load, these
    // 31 fill the 32 slots once.
    for (int i = 0; i < 31; ++i) program.ResString(MessageId{3});
    EXPECT_EQ(first, u"two");
    // The 33rd load comes back to the first slot. From here on the text of first is no longer
    // valid, so only its address is compared.
    std::u16string_view reused = program.ResString(MessageId{3});
    EXPECT_EQ(reused.data(), first.data());
}

TEST(ResString, ConcurrentLoadsNeverShareASlot) {
    constexpr int kThreads = 8;
    // With 32 slots and 8 threads this is 4 stores per thread, so a round fills the ring exactly
    // once and no slot has to be used twice.
    constexpr int kPerThread = StringRing::kSlots / kThreads;
    StringRing ring;
    for (int round = 0; round < 50; ++round) {
        std::vector<std::vector<std::u16string_view>> views(kThreads);
        // Holds the threads until the last one has started, so that their stores really overlap
        // instead of running one after the other.
        std::barrier start(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop goes on changing it. Each thread appends
            // only to its own views[t], and the outer vector keeps its size, so no lock is needed.
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int k = 0; k < kPerThread; ++k)
                    views[t].push_back(ring.Store(Ascii("t" + std::to_string(t))));
            });
        }
        // The views may be read only after the joins, which also make the threads' writes visible
        // here.
        for (std::thread& thread : threads) thread.join();
        // Collects slot addresses: 32 stores must give 32 different ones, and a slot handed out
        // twice would make the set smaller.
        std::set<const char16_t*> slots;
        for (int t = 0; t < kThreads; ++t) {
            for (std::u16string_view view : views[t]) {
                slots.insert(view.data());
                EXPECT_EQ(view, Ascii("t" + std::to_string(t)));
            }
        }
        EXPECT_EQ(slots.size(), StringRing::kSlots);
    }
}

TEST(ResourceSettings, ReadsLocaleAndLibraryOfEachLine) {
    // Six lines give four settings. The commented line and the one with another key are dropped;
    // the key may stand after other text, and a "#" cuts off the rest of its line.
    auto settings = ParseResourceSettings(
        "# LCID_RESOURCE:[0x0407]-[[commented.so]]\n"
        "LCID_RESOURCE:[0x0411]-[[ja.so]]\r\n"
        "x LCID_RESOURCE:[0x0C09]-[[en.so]] # Australia\n"
        "LCID_RESOURCE:[0x0409]#-[[cut.so]]\n"
        "LCID_RESOURCE:[1]-[[short.so]]\n"
        "OTHER:[0x0409]-[[other.so]]\n");
    ASSERT_EQ(settings.size(), 4u);
    EXPECT_EQ(settings[0].lcid, 0x0411);
    EXPECT_EQ(settings[0].library, u"ja.so");
    EXPECT_EQ(settings[1].lcid, 0x0C09);
    EXPECT_EQ(settings[1].library, u"en.so");
    EXPECT_EQ(settings[2].lcid, 0x0409);
    // The "#" stands before the library name, so the locale id is kept and the name is empty.
    EXPECT_EQ(settings[2].library, u"");
    // "[1]" is not in the 0x form with four digits and reads as 0, but the line still makes an
    // entry.
    EXPECT_EQ(settings[3].lcid, 0);
}

TEST(ResourceSettings, OnlyPlainFileNamesAreLibraryNames) {
    struct Case {
        std::u16string name;
        // The name comes from a settings file and is joined to a folder, so whatever could lead
        // out of that folder is refused: either kind of slash and "..". Two dots in a row are
        // refused even inside a name, as in "lib..so", while single dots are allowed, as in
        // "lib-de.so.1".
        bool plain;
    } cases[] = {
        {u"libpelvano_strings_en.so", true},
        {u"lib-de.so.1", true},
        {u"", false},
        {u"sub/lib.so", false},
        {u"/usr/lib/lib.so", false},
        {u"sub\\lib.so", false},
        {u"..", false},
        {u"lib..so", false},
        {u"lib\u0001.so", false},
        {std::u16string(256, u'a'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainLibraryName(c.name), c.plain) << ToUtf8(c.name);
}

// Start and program folders side by side in one temporary folder.
class ResourceChoice : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(start);
        std::filesystem::create_directory(program);
    }
    // Copies the real built library, because a chosen module is actually loaded and asked for its
    // language.
    void CopyLibraryTo(const std::filesystem::path& folder) {
        std::filesystem::copy_file(
            std::filesystem::path(PELVANO_PROGRAM_DIR) / "libpelvano_strings_en.so",
            folder / "libpelvano_strings_en.so");
    }
    static void WriteIni(const std::filesystem::path& folder, std::string_view text) {
        WriteBytes(folder / "tavo_resource.ini", text);
    }
    std::string Choose(uint16_t lcid) {
        // Language() returns a view tied to the module, which is destroyed at the end of this
        // function, so the text is copied into a string first.
        auto module = ChooseResourceModule(start, program, lcid);
        return module ? std::string(module->Language()) : "none";
    }

    // Must be declared before start and program, whose initialisers use it.
    TempDir root;
    std::filesystem::path start = root / "start";
    std::filesystem::path program = root / "program";
};

TEST_F(ResourceChoice, LoadsTheLibraryNamedForTheUserLocale) {
    CopyLibraryTo(program);
    WriteIni(program,
             "LCID_RESOURCE:[0x0411]-[[ja.so]]\n"
             "LCID_RESOURCE:[0x0409]-[[libpelvano_strings_en.so]] # English\n");
    EXPECT_EQ(Choose(0x0409), "en");
    // 0x0809 is English too, but ids are matched exactly: without a line of its own it does not
    // fall back to the 0x0409 line.
    EXPECT_EQ(Choose(0x0809), "none");
    EXPECT_EQ(Choose(0x0411), "none");  // ja.so does not exist: the built-in table stays
}

// An installed copy: the settings file in share/pelvano, the library in lib/pelvano.
TEST_F(ResourceChoice, InstalledLibraryIsFoundInLibPelvano) {
    const std::filesystem::path share = root / "usr/share/pelvano";
    const std::filesystem::path lib = root / "usr/lib/pelvano";
    std::filesystem::create_directories(share);
    std::filesystem::create_directories(lib);
    CopyLibraryTo(lib);
    WriteIni(share, "LCID_RESOURCE:[0x0409]-[[libpelvano_strings_en.so]]\n");
    // The folder with the settings file is passed as the program folder. It holds no library, so a
    // loaded module can only come from lib/pelvano.
    auto module = ChooseResourceModule(start, share, 0x0409);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->Language(), "en");
}

TEST_F(ResourceChoice, NothingWithoutAMatchingLine) {
    CopyLibraryTo(program);
    // The library is in place but there is no settings file yet: a library is not picked up merely
    // because it is there.
    EXPECT_EQ(Choose(0x0409), "none");
    WriteIni(program,
             "# LCID_RESOURCE:[0x0409]-[[libpelvano_strings_en.so]]\n"
             "LCID_RESOURCE:[0x0409]#-[[libpelvano_strings_en.so]]\n"
             "LCID_RESOURCE:[0x0411]-[[libpelvano_strings_en.so]]\n");
    EXPECT_EQ(Choose(0x0409), "none");
}

TEST_F(ResourceChoice, StartFolderFileComesFirstAndProgramFolderFileFollows) {
    CopyLibraryTo(program);
    // This file is UTF-16 while the other settings files here are plain bytes, so both encodings
    // are covered. The lower-case 0x0c09 also has to match the id 0x0C09.
    WriteIni(start, test::Utf16File("LCID_RESOURCE:[0x0c09]-[[libpelvano_strings_en.so]]\n"
                                    "LCID_RESOURCE:[0x0409]-[[missing.so]]\n"));
    EXPECT_EQ(Choose(0x0C09), "en");
    // The start folder's line names a library that does not exist, and the program folder has no
    // settings file to go on with.
    EXPECT_EQ(Choose(0x0409), "none");
    WriteIni(program, "LCID_RESOURCE:[0x0409]-[[libpelvano_strings_en.so]]\n");
    // Now the second file supplies a usable line, so the missing library of the first file did not
    // end the search.
    EXPECT_EQ(Choose(0x0409), "en");
}

TEST_F(ResourceChoice, CodeIsLoadedOnlyFromTheProgramFolder) {
    // Puts loadable copies where the names below would lead if they were followed: the start
    // folder for the plain name, its parent for "../". The program folder stays empty.
    CopyLibraryTo(start);
    CopyLibraryTo(root.path());
    // This path names a library that does exist, so the result "none" comes from refusing the name
    // and not from a missing file.
    std::string absolute =
        (std::filesystem::path(PELVANO_PROGRAM_DIR) / "libpelvano_strings_en.so").string();
    WriteIni(start,
             "LCID_RESOURCE:[0x0409]-[[libpelvano_strings_en.so]]\n"
             "LCID_RESOURCE:[0x0409]-[[../libpelvano_strings_en.so]]\n"
             "LCID_RESOURCE:[0x0409]-[[" +
                 absolute + "]]\n");
    EXPECT_EQ(Choose(0x0409), "none");
}

TEST(ShippedResourceSettings, NameTheEnglishLibraryForEnglishLocales) {
    auto settings =
        ParseResourceSettings(test::ReadBytes(PELVANO_SOURCE_DIR "/resources/tavo_resource.ini"));
    auto us = std::find_if(settings.begin(), settings.end(),
                           [](const ResourceSetting& s) { return s.lcid == 0x0409; });
    // Must stop the test here, since the end iterator may not be dereferenced in the next check.
    ASSERT_NE(us, settings.end());
    EXPECT_EQ(us->library, kEnglishLibrary);
    auto module = ChooseResourceModule({}, PELVANO_PROGRAM_DIR, 0x0809);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->Language(), "en");
    // No library is loaded for Japanese; a null result leaves the built-in table in use.
    EXPECT_FALSE(ChooseResourceModule({}, PELVANO_PROGRAM_DIR, 0x0411));
}

TEST(UserLocale, MapsPosixLocaleNamesToWindowsIds) {
    // A Windows id holds the language in its low ten bits and the region variant above them:
    // 0x0C0C is 3 * 0x400 + 0x0C, French in its third variant. Encoding and "@" suffixes are
    // ignored, a bare language gets its default region, an unlisted region of English gives
    // 0x0409, and so does an unknown name.
    struct Case {
        const char* name;
        uint16_t lcid;
    } cases[] = {
        {"ja_JP.UTF-8", 0x0411},
        {"ja", 0x0411},
        {"en_US.UTF-8", 0x0409},
        {"en_GB", 0x0809},
        {"en", 0x0409},
        {"en_NL.UTF-8", 0x0409},
        {"de_DE@euro", 0x0407},
        {"fr_CA.UTF-8", 0x0C0C},
        {"zh_CN.GB18030", 0x0804},
        {"zh_TW", 0x0404},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"", 0x0409},
        {"xx_YY", 0x0409},
    };
    for (const Case& c : cases) EXPECT_EQ(LcidFromLocaleName(c.name), c.lcid) << c.name;
}

TEST(UserLocale, LcAllBeatsLcMessagesBeatsLang) {
    EXPECT_EQ(LocaleLcid("en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8"), 0x0809);
    // An empty value counts as not set, just like a null pointer, so the next variable decides.
    // With none set the result is 0x0409.
    EXPECT_EQ(LocaleLcid("", "ja_JP.UTF-8", "en_US.UTF-8"), 0x0411);
    EXPECT_EQ(LocaleLcid(nullptr, nullptr, "ja_JP.UTF-8"), 0x0411);
    EXPECT_EQ(LocaleLcid(nullptr, "", nullptr), 0x0409);
}

}  // namespace
}  // namespace pelvano
