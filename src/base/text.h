// Text helpers of the core: UTF-16 strings, conversions and printf-style formatting.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace pelvano {

// The code page of text without a byte-order mark and of robot names on the board.
inline constexpr const char* kAnsiCodePage = "CP932";

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// CP932 (Windows Japanese) conversions through iconv. Bytes that cannot be converted
// become U+FFFD on the way in and '?' on the way out.
std::u16string FromAnsi(std::string_view bytes);
std::string ToAnsi(std::u16string_view text);

// One argument of FormatText: an integer, a real or a text.
using FormatArg = std::variant<long long, double, std::u16string_view>;

// printf-style formatting of a message text ("%s", "%d", "%02d", "0x%04x", "%.4f", "%f",
// "%c", "%u", "%ld", "%%"). Missing arguments format as 0 or the empty text; a text argument
// given for a number conversion formats as 0 and a number given for "%s" formats as its
// decimal text, so a wrong table never crashes.
std::u16string FormatText(std::u16string_view format, std::initializer_list<FormatArg> args);

// Convenience for building texts from ASCII literals in code.
std::u16string Ascii(std::string_view text);

// Copies at most `limit` UTF-16 units: the fixed-size fields of the formats.
std::u16string CutText(std::u16string_view text, size_t limit);

}  // namespace pelvano
