/*
 * Answers queries for version strings by path, in the manner of Windows version resources, and
 * builds the lines of the version dialog from them. VersionDialogLines takes the block's first
 * translation and asks QueryVersionString for each field; that tries the translation and then a
 * fixed set of languages and code pages. Each try is written out as a path and parsed again by
 * QueryVersionValue, so both sides must agree on the path's form.
 */
#include "files/version_info.h"

#include "base/messages.h"
#include "files/files_context.h"

namespace pelvano {

namespace {

constexpr std::u16string_view kStringFileInfo = u"\\StringFileInfo\\";
constexpr std::u16string_view kTranslation = u"\\VarFileInfo\\Translation";

// Tried in this order, so the order decides which table wins when several hold the name.
constexpr std::array<uint16_t, 12> kFallbackCodePages = {0,    932,  949,  950,  1200, 1250,
                                                         1251, 1252, 1253, 1254, 1255, 1256};
constexpr std::array<uint16_t, 12> kFallbackLanguagesAfterRun = {
    2052, 2055, 2057, 2058, 2060, 2064, 2067, 2068, 2070, 2074, 3084, 4108};
// Both ends are included, which makes 33 languages from 1025 to 1057.
constexpr uint16_t kFallbackLanguageRunFirst = 1025;
constexpr uint16_t kFallbackLanguageRunLast = 1057;

// Folds only A to Z; other letters, accented or full-width ones among them, must match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool StartsIgnoringCase(std::u16string_view text, std::u16string_view start) {
    return text.size() >= start.size() && SameIgnoringCase(text.substr(0, start.size()), start);
}

// Eight hex digits, either case; nothing for anything else.
std::optional<uint32_t> ParseHex8(std::u16string_view text) {
    if (text.size() != 8) return std::nullopt;
    uint32_t value = 0;
    for (char16_t c : text) {
        const char16_t l = Lower(c);
        uint32_t digit = 0;
        if (l >= u'0' && l <= u'9') {
            digit = static_cast<uint32_t>(l - u'0');
        } else if (l >= u'a' && l <= u'f') {
            digit = static_cast<uint32_t>(l - u'a' + 10);
        } else {
            return std::nullopt;
        }
        // Each digit moves the earlier ones up four bits, so the first ends up highest: "040904b0"
        // gives 0x040904B0.
        value = value << 4 | digit;
    }
    return value;
}

// Fills from the right and keeps leading zeros: 1033 gives "0409". The fixed width matters,
// because ParseHex8 accepts exactly eight digits for the pair.
std::u16string HexDigits4(uint16_t value) {
    constexpr std::u16string_view kDigits = u"0123456789abcdef";
    std::u16string out(4, u'0');
    for (int i = 3; i >= 0; --i) {
        out[static_cast<size_t>(i)] = kDigits[value & 0xF];
        value = static_cast<uint16_t>(value >> 4);
    }
    return out;
}

// Language 1033 with code page 1200 and "ProductName" gives
// "\StringFileInfo\040904b0\ProductName".
std::u16string StringPath(uint16_t language, uint16_t codePage, std::u16string_view name) {
    return std::u16string(kStringFileInfo) + HexDigits4(language) + HexDigits4(codePage) + u"\\" +
           std::u16string(name);
}

std::optional<std::u16string> Lookup(const VersionBlock& block, uint16_t language,
                                     uint16_t codePage, std::u16string_view name) {
    return QueryVersionValue(block, StringPath(language, codePage, name));
}

}  // namespace

// clang-format off
const std::array<VersionField, kVersionLineCount> kVersionFields = {{
    {u"ProductVersion", "dlg.157.ctl.product_version", kMsgVersionNumber},
    {u"ProductName",    "dlg.157.ctl.product_name",    kMsgVersionProduct},
    {u"CompanyName",    "dlg.157.ctl.company_name",    kMsgVersionCompany},
    {u"LegalCopyright", "dlg.157.ctl.copyright",       kMsgVersionCopyright},
    {u"Comments",       "dlg.157.ctl.comments",        kMsgVersionComments},
}};
// clang-format on

std::optional<uint32_t> FirstTranslation(const VersionBlock& block) {
    if (block.translations.empty()) return std::nullopt;
    return block.translations.front();
}

// Handles two kinds of path, the translation and a string in a table; any other path, or a
// malformed pair, gives nothing. A string that is present but empty is returned as a value, so it
// differs from one not found.
std::optional<std::u16string> QueryVersionValue(const VersionBlock& block,
                                                std::u16string_view path) {
    if (SameIgnoringCase(path, kTranslation)) {
        const std::optional<uint32_t> first = FirstTranslation(block);
        if (!first) return std::nullopt;
        // A translation holds the language in its low half and the code page in its high half,
        // while the text puts the language first: 0x04B00409 becomes "040904b0".
        return HexDigits4(static_cast<uint16_t>(*first & 0xFFFF)) +
               HexDigits4(static_cast<uint16_t>(*first >> 16));
    }
    if (!StartsIgnoringCase(path, kStringFileInfo)) return std::nullopt;
    const std::u16string_view rest = path.substr(kStringFileInfo.size());
    const size_t slash = rest.find(u'\\');
    if (slash == std::u16string_view::npos) return std::nullopt;
    const std::optional<uint32_t> pair = ParseHex8(rest.substr(0, slash));
    if (!pair) return std::nullopt;
    const std::u16string_view name = rest.substr(slash + 1);
    // Here the language is the high half, the opposite of a translation value, because it comes
    // first in the text.
    const auto language = static_cast<uint16_t>(*pair >> 16);
    const auto codePage = static_cast<uint16_t>(*pair & 0xFFFF);
    // The search goes on after a matching table that lacks the name, so a second table with the
    // same pair still gets its turn.
    for (const VersionStringTable& table : block.stringTables) {
        if (table.language != language || table.codePage != codePage) continue;
        for (const auto& [key, value] : table.strings) {
            if (SameIgnoringCase(key, name)) return value;
        }
    }
    return std::nullopt;
}

// The given translation goes first, then each fallback page with all 45 fallback languages, up to
// 540 further lookups. The first hit ends the search, even an empty one, so an empty result may
// mean either an empty string or none at all.
std::u16string QueryVersionString(const VersionBlock& block, uint32_t translation,
                                  std::u16string_view name) {
    const auto language = static_cast<uint16_t>(translation & 0xFFFF);
    const auto codePage = static_cast<uint16_t>(translation >> 16);
    if (std::optional<std::u16string> value = Lookup(block, language, codePage, name)) {
        return *value;
    }
    // The page is the outer loop: every language is tried with page 0 before any is tried with
    // 932.
    for (uint16_t page : kFallbackCodePages) {
        for (uint16_t lang = kFallbackLanguageRunFirst; lang <= kFallbackLanguageRunLast; ++lang) {
            if (std::optional<std::u16string> value = Lookup(block, lang, page, name)) {
                return *value;
            }
        }
        for (uint16_t lang : kFallbackLanguagesAfterRun) {
            if (std::optional<std::u16string> value = Lookup(block, lang, page, name)) {
                return *value;
            }
        }
    }
    return {};
}

// A null block, or one without translations, is allowed: each line is then the field's template
// text.
std::array<std::u16string, kVersionLineCount> VersionDialogLines(FilesContext& program,
                                                                 const VersionBlock* block) {
    std::array<std::u16string, kVersionLineCount> lines;
    const std::optional<uint32_t> translation =
        block ? FirstTranslation(*block) : std::optional<uint32_t>();
    for (size_t i = 0; i < kVersionFields.size(); ++i) {
        const VersionField& field = kVersionFields[i];
        if (!translation) {
            lines[i] = std::u16string(program.resources().UiText(field.templateKey));
            continue;
        }
        // Reached only with a translation, which implies that block is not null. A string that is
        // not found goes into the line's format as empty text.
        const std::u16string value = QueryVersionString(*block, *translation, field.name);
        lines[i] = MessageText(program, field.lineFormat, {std::u16string_view(value)});
    }
    return lines;
}

}  // namespace pelvano
