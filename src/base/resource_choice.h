// Which resource module a run uses: "tavo_resource.ini" names a language library per
// Windows locale id; the one for the user's locale is loaded, else the built-in table stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/resources.h"

namespace pelvano {

class TextFile;

inline constexpr const char* kResourceSettingsFile = "tavo_resource.ini";

// One LCID_RESOURCE line: the locale and the library named for it.
struct ResourceSetting {
    uint16_t lcid = 0;
    std::u16string library;
};

// The LCID_RESOURCE lines of an open resource settings file, in file order. Text from "#"
// to the end of a line is a comment.
std::vector<ResourceSetting> ReadResourceSettings(TextFile* file);
// The same over the bytes of a file.
std::vector<ResourceSetting> ParseResourceSettings(std::string bytes);

// A library name the program is willing to load: a plain file name (no folder part, no
// "..", no control characters). Names come from a file anyone may put into a project
// folder, so they never choose where code is loaded from.
bool IsPlainLibraryName(std::u16string_view name);

// Loads language library `name` from `programFolder`, or for an installed copy from
// lib/pelvano beside share/pelvano (never from the working directory or the loader's
// search path). Null when the name is not plain, the file is missing, or it
// does not hand over a usable table. The library stays loaded as long as the module lives.
std::unique_ptr<ResourceModule> LoadLanguageLibrary(const std::filesystem::path& programFolder,
                                                    std::u16string_view name);

// Reads "tavo_resource.ini" in the start folder, then in the program folder, and loads the
// first library named for `userLcid` that loads. Null when there is none: the caller keeps
// the built-in table.
std::unique_ptr<ResourceModule> ChooseResourceModule(const std::filesystem::path& startFolder,
                                                     const std::filesystem::path& programFolder,
                                                     uint16_t userLcid);

// The Windows locale id of a POSIX locale name ("ja_JP.UTF-8" 0x0411, "en_GB" 0x0809, ...).
// "C", "POSIX", an empty name and languages the table does not know give 0x0409 (English,
// United States), so a shell without a configured locale, such as most CI runners, gets the
// English interface.
uint16_t LcidFromLocaleName(std::string_view name);
// The locale that decides message texts: LC_ALL, else LC_MESSAGES, else LANG (null or empty
// values do not count), mapped with LcidFromLocaleName.
uint16_t LocaleLcid(const char* lcAll, const char* lcMessages, const char* lang);
// LocaleLcid of this process's environment; stands where Windows reads the user's default
// locale.
uint16_t UserDefaultLcid();

}  // namespace pelvano
