/*
 * Converts text between UTF-16 and UTF-8 or the ANSI code page, and formats printf-style text.
 * Input that cannot be converted is replaced by U+FFFD or '?' rather than reported to the caller.
 * The ANSI functions open their own iconv descriptor on each call, so no conversion state carries
 * over between calls. FormatText splits a format into conversions and takes one argument for each;
 * FormatOne renders it and leaves %f to FormatFixed.
 */
#include "base/text.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace pelvano {

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one makes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the second unit is skipped. An unpaired one, also at
        // the end of the text, becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        // The lead byte holds the length and the top bits, each further byte 6 more bits: U+3042
        // becomes E3 81 82.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // This result stands unless a full sequence is decoded; a stray continuation byte or a
        // lead of F8 or above keeps it.
        char32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            // A sequence cut off by the end of the text uses up only its lead byte: a final E3 81
            // gives two U+FFFD.
            if (i + len > text.size()) {
                len = 1;
            } else {
                // Drops the length marker: 5 payload bits remain for two bytes, 4 for three, 3 for
                // four.
                char32_t v = b & (0x7F >> len);
                bool ok = true;
                for (size_t k = 1; k < len; ++k) {
                    unsigned char cb = static_cast<unsigned char>(text[i + k]);
                    if ((cb & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (cb & 0x3F);
                }
                if (ok) {
                    c = v;
                } else {
                    // Only the lead byte is used up, so the following bytes are looked at again:
                    // E3 41 42 gives U+FFFD, 'A', 'B'.
                    len = 1;
                }
            }
        }
        i += len;
        // Needs a surrogate pair: 0x1F600 - 0x10000 = 0xF600 gives D83D and DE00. Four bytes can
        // encode up to 0x1FFFFF, hence the upper bound.
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else if (c > 0x10FFFF) {
            out += u'\uFFFD';
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle OpenIconv(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as (iconv_t)-1, which a unique_ptr would take for an open handle
    // and close; null lets the callers test for it.
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return IconvHandle(cd);
}

}  // namespace

std::u16string FromAnsi(std::string_view bytes) {
    std::u16string out;
    IconvHandle cd = OpenIconv("UTF-16LE", kAnsiCodePage);
    // Without a converter ASCII still gets through, and each other byte becomes one U+FFFD.
    if (!cd) {
        for (char ch : bytes) {
            unsigned char b = static_cast<unsigned char>(ch);
            out += b < 0x80 ? static_cast<char16_t>(b) : u'\uFFFD';
        }
        return out;
    }
    std::string input(bytes);
    char* in = input.data();
    size_t inLeft = input.size();
    std::string buffer(4 * input.size() + 8, '\0');
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t r = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft);
        size_t produced = buffer.size() - outLeft;
        // Joined low byte first, whatever the machine's byte order: 42 30 becomes 0x3042. This
        // comes before the error check so that text decoded ahead of a bad byte stays in front of
        // its U+FFFD.
        for (size_t k = 0; k + 1 < produced; k += 2) {
            out += static_cast<char16_t>(static_cast<unsigned char>(buffer[k]) |
                                         (static_cast<unsigned char>(buffer[k + 1]) << 8));
        }
        if (r == static_cast<size_t>(-1) && (errno == EILSEQ || errno == EINVAL)) {
            // Skip one undecodable byte and go on.
            out += u'\uFFFD';
            ++in;
            --inLeft;
            iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
        } else if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // Another error would leave inLeft as it is and the loop would not end, so the text
            // decoded so far is returned.
            break;
        }
    }
    return out;
}

// Goes unit by unit, so a character without an ANSI form does not disturb its neighbours. The
// halves of a surrogate pair are converted apart and give one '?' each. Units below 0x80 keep
// their value without going through iconv.
std::string ToAnsi(std::u16string_view text) {
    std::string out;
    IconvHandle cd = OpenIconv(kAnsiCodePage, "UTF-16LE");
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < 0x80 || !cd) {
            out += c < 0x80 ? static_cast<char>(c) : '?';
            continue;
        }
        char inBytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        char outBytes[8];
        char* in = inBytes;
        size_t inLeft = 2;
        char* outPtr = outBytes;
        size_t outLeft = sizeof outBytes;
        if (iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft) ==
            static_cast<size_t>(-1)) {
            out += '?';
            iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
        } else {
            out.append(outBytes, sizeof outBytes - outLeft);
        }
    }
    return out;
}

std::u16string Ascii(std::string_view text) {
    // Right only for bytes below 0x80: where char is signed, 0x80 would widen to 0xFF80.
    return std::u16string(text.begin(), text.end());
}

// The limit counts UTF-16 units, not characters. A shorter text comes back whole, as substr stops
// at the end.
std::u16string CutText(std::u16string_view text, size_t limit) {
    return std::u16string(text.substr(0, limit));
}

namespace {

// "%f" with its flags, width and precision, always with a decimal point whatever the
// process locale says (files must not depend on the user's number format).
std::u16string FormatFixed(const std::string& conversion, double v) {
    bool left = false, zero = false, plus = false, space = false;
    size_t i = 1;
    for (; i < conversion.size() && std::string_view("-+ #0").find(conversion[i]) != std::string::npos; ++i) {
        left |= conversion[i] == '-';
        zero |= conversion[i] == '0';
        plus |= conversion[i] == '+';
        space |= conversion[i] == ' ';
    }
    int width = 0;
    for (; i < conversion.size() && conversion[i] >= '0' && conversion[i] <= '9'; ++i) width = width * 10 + (conversion[i] - '0');
    // As in printf, no precision means 6 and a lone '.' means 0.
    int precision = 6;
    if (i < conversion.size() && conversion[i] == '.') {
        precision = 0;
        for (++i; i < conversion.size() && conversion[i] >= '0' && conversion[i] <= '9'; ++i)
            precision = precision * 10 + (conversion[i] - '0');
    }
    std::string body;
    if (!std::isfinite(v)) {
        body = std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
        zero = false;
    } else {
        char buf[400];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
        body = ec == std::errc() ? std::string(buf, end) : std::string("0");
    }
    std::string sign;
    // The sign is set apart so that zero padding goes between it and the digits: %08.2f of -1.5
    // has the body "1.50", pad = 8 - 5 = 3, and gives "-0001.50". As in printf, '-' overrides '0'
    // and '+' overrides the space.
    if (!body.empty() && body[0] == '-') {
        sign = "-";
        body.erase(0, 1);
    } else if (plus) {
        sign = "+";
    } else if (space) {
        sign = " ";
    }
    std::string out;
    int pad = width - static_cast<int>(sign.size() + body.size());
    if (pad <= 0) {
        out = sign + body;
    } else if (left) {
        out = sign + body + std::string(pad, ' ');
    } else if (zero) {
        out = sign + std::string(pad, '0') + body;
    } else {
        out = std::string(pad, ' ') + sign + body;
    }
    return Ascii(out);
}

// One conversion "%[flags][width][.precision][length]type", formatted with snprintf.
std::u16string FormatOne(const std::string& conversion, char type, const FormatArg* arg) {
    char buf[512];
    switch (type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c': {
            // A missing argument or a text counts as 0; a double loses its fraction.
            long long v = 0;
            if (arg && std::holds_alternative<long long>(*arg)) v = std::get<long long>(*arg);
            if (arg && std::holds_alternative<double>(*arg))
                v = static_cast<long long>(std::get<double>(*arg));
            if (type == 'c') {
                return std::u16string(1, static_cast<char16_t>(v));
            }
            // FormatText has dropped the length letters, so "ll" goes in to match the long long
            // passed: "%02d" becomes "%02lld", and 5 prints as "05".
            std::string s = conversion + "ll" + type;
            if (type == 'd' || type == 'i') {
                std::snprintf(buf, sizeof buf, s.c_str(), v);
            } else if (type == 'u') {
                // %u of a 32-bit value, as the formats were written for.
                std::snprintf(buf, sizeof buf, s.c_str(),
                              static_cast<unsigned long long>(static_cast<uint32_t>(v)));
            } else {
                std::snprintf(buf, sizeof buf, s.c_str(), static_cast<unsigned long long>(v));
            }
            return Ascii(buf);
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            double v = 0;
            if (arg && std::holds_alternative<double>(*arg)) v = std::get<double>(*arg);
            if (arg && std::holds_alternative<long long>(*arg))
                v = static_cast<double>(std::get<long long>(*arg));
            // f and F avoid snprintf, whose decimal point follows the locale; the e and g forms
            // still go through it.
            if (type == 'f' || type == 'F') return FormatFixed(conversion, v);
            std::snprintf(buf, sizeof buf, (conversion + type).c_str(), v);
            return Ascii(buf);
        }
        case 's':
        case 'S': {
            // Texts are inserted whole; width and precision have no effect here. A number given
            // for %s is printed as a number, since the variant knows its type.
            if (!arg) return {};
            if (std::holds_alternative<std::u16string_view>(*arg)) {
                return std::u16string(std::get<std::u16string_view>(*arg));
            }
            if (std::holds_alternative<long long>(*arg)) {
                return Ascii(std::to_string(std::get<long long>(*arg)));
            }
            std::snprintf(buf, sizeof buf, "%f", std::get<double>(*arg));
            return Ascii(buf);
        }
        default:
            return {};
    }
}

}  // namespace

std::u16string FormatText(std::u16string_view format, std::initializer_list<FormatArg> args) {
    std::u16string out;
    // Arguments are taken strictly in order. Surplus ones are ignored, and a conversion beyond the
    // last gets null, which FormatOne treats as 0 or as an empty text.
    const FormatArg* next = args.begin();
    size_t i = 0;
    while (i < format.size()) {
        char16_t c = format[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        std::string conversion = "%";
        size_t j = i + 1;
        while (j < format.size() && std::u16string_view(u"-+ #0").find(format[j]) !=
                                        std::u16string_view::npos) {
            conversion += static_cast<char>(format[j++]);
        }
        while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' && conversion.size() < 8) {
            conversion += static_cast<char>(format[j++]);
        }
        if (j < format.size() && format[j] == u'.') {
            conversion += '.';
            ++j;
            while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' &&
                   conversion.size() < 12) {
                conversion += static_cast<char>(format[j++]);
            }
        }
        // Length letters are skipped because the FormatArg carries its own type: %ld and %d give
        // the same.
        while (j < format.size() && (format[j] == u'l' || format[j] == u'h' || format[j] == u'I' ||
                                     format[j] == u'w')) {
            ++j;
        }
        if (j >= format.size()) {
            // The format ends inside a conversion, which is copied as it stands: "100%" stays
            // "100%".
            out.append(format.substr(i));
            break;
        }
        char type = static_cast<char>(format[j]);
        // Taken before the type is looked at, so an unknown type prints nothing but still uses up
        // its argument and later conversions keep theirs.
        const FormatArg* arg = next != args.end() ? next++ : nullptr;
        out += FormatOne(conversion, type, arg);
        i = j + 1;
    }
    return out;
}

}  // namespace pelvano
