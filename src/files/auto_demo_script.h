// Auto-demo scripts (.rsc): a start-up motion, then a list of motion files each played a
// number of times or forever, which the board runs on its own from a mode switch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_format.h"

namespace pelvano {

inline constexpr const char16_t* kAutoDemoKind = u"AUTODEMO_V1";
inline constexpr size_t kAutoDemoMemoLimit = 127;
inline constexpr size_t kScriptPathLimit = 259;
// Loop counts: -1 plays forever, otherwise 0-127 repetitions.
inline constexpr int kLoopForever = -1;
inline constexpr int kLoopMax = 127;
// Script and map files are short text files; anything larger is not read at all.
inline constexpr uintmax_t kScriptFileLimit = 16u << 20;

struct AutoDemoEntry {
    std::u16string motion;  // project-relative path
    int loops = 1;          // kLoopForever or 0-127
};

struct AutoDemoScript {
    std::u16string memo;
    // The start-up motion as the editor shows it: the last "STARTUPMOT_FILE:" line's.
    std::u16string startupMotion;
    // Every non-empty "STARTUPMOT_FILE:" path in file order; the board plays each of them.
    // The files we write have one at most.
    std::vector<std::u16string> startupLines;
    std::vector<AutoDemoEntry> entries;
};

// Reads the memo, start-up motion and entries of a script. Loop counts outside -1..127
// are brought into that range (a negative count means forever). Lines of other kinds are
// ignored.
void ReadAutoDemoScriptFrom(TextFile& file, AutoDemoScript& script);
// The same from lines in memory.
void ReadAutoDemoScriptFrom(TextLines& lines, AutoDemoScript& script);
// The same from a file named relative to the project folder; false (the record
// untouched) when it cannot be opened or is larger than kScriptFileLimit.
bool ReadAutoDemoScript(const std::filesystem::path& projectFolder, std::u16string_view path,
                        AutoDemoScript& script);

// The file's bytes: the kind line, the memo (cut to 127 characters), the start-up motion
// and one line per entry.
std::string AutoDemoScriptBytes(const AutoDemoScript& script);
// Writes the file through a temporary file renamed into place; false when that fails.
bool WriteAutoDemoScript(const std::filesystem::path& projectFolder, std::u16string_view path,
                         const AutoDemoScript& script);

// Opens a script or map file named relative to the project folder for reading; none when
// it cannot be opened or is too large to be one.
TextFilePtr OpenScriptFile(const std::filesystem::path& projectFolder, std::u16string_view path);
// The bytes of the same file, read with the same checks.
std::optional<std::string> ReadScriptFileBytes(const std::filesystem::path& projectFolder,
                                               std::u16string_view path);

}  // namespace pelvano
