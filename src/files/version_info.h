// The program's version information: a version block built into the program (its strings
// kept per language and code page, with the translation entries naming the pair to use),
// the lookup that finds a field in it, and the five lines of the version dialog.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/message_ids.h"

namespace pelvano {

class FilesContext;

// One string table of a version block: the strings of one language and code page.
struct VersionStringTable {
    uint16_t language = 0;
    uint16_t codePage = 0;
    std::vector<std::pair<std::u16string, std::u16string>> strings;  // name, value
};

struct VersionBlock {
    // Low 16 bits language, high 16 bits code page; the first entry is the one to use.
    std::vector<uint32_t> translations;
    std::vector<VersionStringTable> stringTables;
};

// The block built into this program from the project's version; null in a program built
// without one.
const VersionBlock* ProgramVersionBlock();

// A value of `block` by its path, as the platform's version query names it:
// "\StringFileInfo\<language><code page>\<name>" (eight hex digits, either case) for a string,
// "\VarFileInfo\Translation" for the first translation entry (as eight hex digits, language
// first). Names compare without regard to case. Nothing when the path names no value.
std::optional<std::u16string> QueryVersionValue(const VersionBlock& block,
                                                std::u16string_view path);
// The first translation entry; nothing when the block has none.
std::optional<uint32_t> FirstTranslation(const VersionBlock& block);

// Field `name` under `translation`, else under the first pair found of code pages 0, 932,
// 949, 950, 1200, 1250-1256 (outer) and languages 1025-1057, 2052, 2055, 2057, 2058, 2060,
// 2064, 2067, 2068, 2070, 2074, 3084, 4108 (inner); empty when none holds it.
std::u16string QueryVersionString(const VersionBlock& block, uint32_t translation,
                                  std::u16string_view name);

// The fields the version dialog shows, in the order they are filled.
inline constexpr int kVersionLineCount = 5;
struct VersionField {
    std::u16string_view name;  // the version string
    const char* templateKey;   // the control's own text
    MessageId lineFormat;      // the message the value is put into
};
extern const std::array<VersionField, kVersionLineCount> kVersionFields;

// The dialog's five lines: every field's value put into its line format, or the controls'
// template texts when there is no block or it has no translation entry.
std::array<std::u16string, kVersionLineCount> VersionDialogLines(FilesContext& program,
                                                                 const VersionBlock* block);

}  // namespace pelvano
