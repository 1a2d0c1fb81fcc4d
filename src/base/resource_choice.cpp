/*
 * Picks and loads the language library for the user's locale. The environment's locale name is
 * mapped to a Windows locale id, the settings files are read into one ordered list of id and
 * library pairs, and the pairs with that id are tried until a library loads. A loaded library is
 * wrapped together with its string tables in one module, so the code behind the tables stays
 * mapped while the module exists. Failures along the way give null or an empty list, which lets
 * the search move on to the next candidate.
 */
#include "base/resource_choice.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "base/string_table.h"
#include "base/text.h"
#include "base/text_format.h"

namespace pelvano {

namespace {

constexpr size_t kLineLimit = 1024;
constexpr size_t kMaxLibraryName = 255;

// An open language library, closed when the last user is gone.
class Library {
public:
    // Takes over the handle, which may be null after a failed dlopen; the destructor then has
    // nothing to close.
    explicit Library(void* handle) : handle_(handle) {}
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    // A copy would close the same handle a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    void* handle() const { return handle_; }

private:
    void* handle_;
};

// The tables of a loaded library; the library is released after the views into it.
class LibraryModule : public ResourceModule {
public:
    LibraryModule(std::unique_ptr<Library> library, std::unique_ptr<StringTableModule> tables)
        : library_(std::move(library)), tables_(std::move(tables)) {}
    std::u16string_view Message(int id) const override { return tables_->Message(id); }
    std::u16string_view UiText(std::string_view key) const override { return tables_->UiText(key); }
    std::string_view Language() const override { return tables_->Language(); }

private:
    std::unique_ptr<Library> library_;  // declared first: destroyed last
    std::unique_ptr<StringTableModule> tables_;
};

// Appends to the list, so the order of calls sets the priority of the files. A file that does not
// open adds nothing.
void ReadSettingsFile(const std::filesystem::path& file, std::vector<ResourceSetting>& out) {
    TextFilePtr text = TextOpen(file, "r");
    if (!text) return;
    std::vector<ResourceSetting> lines = ReadResourceSettings(text.get());
    out.insert(out.end(), lines.begin(), lines.end());
    TextClose(std::move(text));
}

// With the error_code overload a folder that cannot be examined counts as different instead of
// throwing, so the caller still reads the program folder's file.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

std::vector<ResourceSetting> ReadResourceSettings(TextFile* file) {
    std::vector<ResourceSetting> settings;
    std::u16string line;
    while (TextReadLine(line, kLineLimit, file) != 0) {
        size_t comment = line.find(u'#');
        // Cutting before the key search means a commented-out LCID_RESOURCE is not found, and a
        // "#" inside a library name ends the name there.
        if (comment != std::u16string::npos) line.resize(comment);
        size_t key = FindKey(line, u"LCID_RESOURCE");
        if (key == std::u16string::npos) continue;
        std::u16string locale;
        ResourceSetting setting;
        size_t pos = TakeField(line, key, locale);
        // "0x0411" loses its first two characters and "0411" is parsed as 0x0411. A field of two
        // characters or fewer gives 0, an id LcidFromLocaleName does not return.
        setting.lcid = locale.size() > 2 ? ParseHex4(std::u16string_view(locale).substr(2)) : 0;
        // Goes on from where the locale field ended, so the two fields must be taken in this
        // order.
        TakeTextField(line, pos, setting.library);
        settings.push_back(std::move(setting));
    }
    return settings;
}

std::vector<ResourceSetting> ParseResourceSettings(std::string bytes) {
    TextFilePtr file = TextOpenBytes(std::move(bytes));
    std::vector<ResourceSetting> settings = ReadResourceSettings(file.get());
    TextClose(std::move(file));
    return settings;
}

bool IsPlainLibraryName(std::u16string_view name) {
    if (name.empty() || name.size() > kMaxLibraryName) return false;
    // Refuses two dots anywhere in the name, so "a..b" fails as well as "..".
    if (name.find(u"..") != std::u16string_view::npos) return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F;
    });
}

std::unique_ptr<ResourceModule> LoadLanguageLibrary(const std::filesystem::path& programFolder,
                                                    std::u16string_view name) {
    if (!IsPlainLibraryName(name) || programFolder.empty()) return nullptr;
    // An absolute path: dlopen then opens exactly this file and searches nowhere else.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(programFolder, error);
    if (error) return nullptr;
    std::filesystem::path file = folder / ToUtf8(name);
    // An installed copy keeps its libraries in lib/pelvano beside share/pelvano.
    if (!std::filesystem::is_regular_file(file, error)) {
        // For a program folder /usr/share/pelvano this gives /usr/lib/pelvano/<name>. The ".."
        // parts are resolved on the text of the path, without looking at symbolic links.
        file = (folder / ".." / ".." / "lib" / "pelvano" / ToUtf8(name)).lexically_normal();
    }
    // Checks whichever of the two candidates was chosen, so dlopen is reached only with a regular
    // file.
    if (!std::filesystem::is_regular_file(file, error)) return nullptr;
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols out of the lookups of others. Wrapping the handle at once lets
    // the early returns below close it.
    auto library = std::make_unique<Library>(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library->handle()) return nullptr;
    auto tableFunction = reinterpret_cast<PelvanoStringTableFunction>(
        dlsym(library->handle(), PELVANO_STRING_TABLE_SYMBOL));
    if (!tableFunction) return nullptr;
    std::unique_ptr<StringTableModule> tables =
        StringTableModule::FromLibraryTable(tableFunction());
    // On this return, and on the normal path through LibraryModule, the tables go before the
    // library they came from.
    if (!tables) return nullptr;
    return std::make_unique<LibraryModule>(std::move(library), std::move(tables));
}

std::unique_ptr<ResourceModule> ChooseResourceModule(const std::filesystem::path& startFolder,
                                                     const std::filesystem::path& programFolder,
                                                     uint16_t userLcid) {
    // The start folder's file is read first; the program folder's one, which the program
    // ships, follows as if its lines came after.
    std::vector<ResourceSetting> settings;
    // An empty start folder would turn the path into a bare file name and read from the working
    // directory.
    if (!startFolder.empty()) ReadSettingsFile(startFolder / kResourceSettingsFile, settings);
    if (startFolder.empty() || !SameFolder(startFolder, programFolder))
        ReadSettingsFile(programFolder / kResourceSettingsFile, settings);
    for (const ResourceSetting& setting : settings) {
        if (setting.lcid != userLcid) continue;
        // A library that fails to load does not end the search; a later line for the same locale,
        // perhaps from the program folder's file, can still serve.
        if (auto module = LoadLanguageLibrary(programFolder, setting.library)) return module;
    }
    return nullptr;
}

uint16_t LcidFromLocaleName(std::string_view name) {
    constexpr uint16_t kEnglishUs = 0x0409;
    struct Locale {
        std::string_view language;
        std::string_view country;  // empty: the language's default
        uint16_t lcid;
    };
    static constexpr Locale kLocales[] = {
        {"ja", "", 0x0411},   {"en", "GB", 0x0809}, {"en", "AU", 0x0C09}, {"en", "CA", 0x1009},
        {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09}, {"en", "IN", 0x4009},
        {"en", "", 0x0409},   {"de", "AT", 0x0C07}, {"de", "CH", 0x0807}, {"de", "", 0x0407},
        {"fr", "CA", 0x0C0C}, {"fr", "BE", 0x080C}, {"fr", "CH", 0x100C}, {"fr", "", 0x040C},
        {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004}, {"zh", "", 0x0804},
        {"es", "MX", 0x080A}, {"es", "", 0x0C0A},   {"pt", "PT", 0x0816}, {"pt", "", 0x0416},
        {"ko", "", 0x0412},   {"it", "", 0x0410},   {"ru", "", 0x0419},   {"nl", "", 0x0413},
    };
    // language[_COUNTRY][.codeset][@modifier]
    name = name.substr(0, std::min(name.find('.'), name.find('@')));
    size_t underscore = name.find('_');
    std::string_view language = name.substr(0, underscore);
    std::string_view country =
        underscore == std::string_view::npos ? std::string_view() : name.substr(underscore + 1);
    const Locale* fallback = nullptr;
    for (const Locale& locale : kLocales) {
        if (locale.language != language) continue;
        // "en_GB.UTF-8" is cut to "en_GB" and matches the GB row, 0x0809. "fr_FR" has no row of
        // its own and ends with the default for "fr", 0x040C. A bare "en" has an empty country and
        // so matches the default row here. The comparison is case-sensitive.
        if (locale.country == country) return locale.lcid;
        // Only remembered, not returned, so the result does not depend on where the default stands
        // among the rows of its language.
        if (locale.country.empty()) fallback = &locale;
    }
    return fallback ? fallback->lcid : kEnglishUs;
}

uint16_t LocaleLcid(const char* lcAll, const char* lcMessages, const char* lang) {
    // The first non-empty value decides even when its language is unknown: LC_ALL "C" with LANG
    // "ja_JP" gives 0x0409.
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value) return LcidFromLocaleName(value);
    return LcidFromLocaleName("C");
}

uint16_t UserDefaultLcid() {
    return LocaleLcid(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace pelvano
