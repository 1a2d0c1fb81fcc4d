#include "base/text_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "base/text.h"
#include "fileio/file_error.h"
#include "fileio/read_file.h"

namespace pelvano {

namespace {

// Output is flushed to the temporary file in blocks of this size.
constexpr size_t kFlushSize = 64 * 1024;

// Asks for the whole 2 MB steps inside a large buffer to be backed by huge pages. A fresh
// buffer of a long motion's text (near 100 MB) otherwise takes a page fault every 4 KB the
// writer reaches, which costs more than the writing. Only advice: the bytes stay as they are,
// and where the system has no such pages nothing changes. Smaller buffers are left alone.
void AdviseHugePages(void* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kStep = std::uintptr_t{2} << 20;
    if (size < 4 * kStep) return;
    const auto from = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (from + kStep - 1) & ~(kStep - 1);
    const std::uintptr_t end = (from + size) & ~(kStep - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

}  // namespace

TextFile::~TextFile() {
    if (!closed_) Commit();
}

bool TextFile::Commit() {
    closed_ = true;
    if (!writing_ || toMemory_) return !failed_;
    if (!failed_ && !out_.Write(data_)) failed_ = true;
    data_.clear();
    if (!failed_ && !out_.Commit()) failed_ = true;
    if (failed_) {
        if (!error_) error_ = out_.error();
        out_.Discard();
    }
    return !failed_;
}

TextFilePtr TextOpen(const std::filesystem::path& name, std::string_view mode) {
    std::error_code ignored;
    return TextOpen(name, mode, ignored);
}

TextFilePtr TextOpen(const std::filesystem::path& name, std::string_view mode,
                     std::error_code& error) {
    error.clear();
    if (mode.empty() || mode.find('b') != std::string_view::npos) {
        error = std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }
    char first = mode[0];
    if (first == 'r' || first == 'R') {
        // Only regular files: a name that points at a FIFO or a device would hang the reader
        // or never end.
        std::optional<std::string> bytes = fileio::ReadFileBytes(name, kTextFileSizeLimit, error);
        if (!bytes) return nullptr;
        TextFilePtr file(new TextFile());
        file->data_ = std::move(*bytes);
        return file;
    }
    if (first != 'w' && first != 'W') {
        error = std::make_error_code(std::errc::invalid_argument);
        return nullptr;
    }

    TextFilePtr file(new TextFile());
    file->writing_ = true;
    if (!file->out_.Open(name)) {
        error = file->out_.error();
        file->closed_ = true;
        return nullptr;
    }
    file->data_ = "\xFF\xFE";
    return file;
}

TextFilePtr TextOpenStreamed(const std::filesystem::path& name, std::error_code& error,
                             size_t block) {
    fileio::ReadableFile in = fileio::OpenForReading(name, kTextFileSizeLimit, error);
    if (!in.is_open()) return nullptr;
    TextFilePtr file(new TextFile());
    // As a whole-file read does: one byte past the size tells a file that grew meanwhile.
    file->inLeft_ = std::min(in.size(), kTextFileSizeLimit) + 1;
    file->in_ = std::move(in);
    file->block_ = std::max<size_t>(block, 2);
    // The first block comes now, so a file that cannot be read does not open.
    if (!file->ReadBlock() && file->failed_) {
        error = file->error_;
        return nullptr;
    }
    return file;
}

bool TextFile::ReadBlock() {
    if (inLeft_ == 0) return false;
    // The lines before pos_ are read; the part of a line after them stays in front.
    data_.erase(0, pos_);
    pos_ = 0;
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(block_, inLeft_));
    const size_t kept = data_.size();
    data_.resize(kept + want);
    const std::optional<size_t> got = in_.ReadInto(inAt_, data_.data() + kept, want);
    if (!got) {
        error_ = fileio::LastSystemError();
        failed_ = true;
        data_.resize(kept);
        inLeft_ = 0;
        return false;
    }
    data_.resize(kept + *got);
    inAt_ += *got;
    inLeft_ = *got < want ? 0 : inLeft_ - *got;
    if (inAt_ > kTextFileSizeLimit) {
        failed_ = true;
        error_ = fileio::MakeError(fileio::FileError::kTooLarge);
        data_.resize(kept);
        inLeft_ = 0;
        return false;
    }
    return *got > 0;
}

TextFilePtr TextOpenBytes(std::string bytes) {
    TextFilePtr file(new TextFile());
    file->data_ = std::move(bytes);
    return file;
}

TextFilePtr TextOpenMemory() {
    TextFilePtr file(new TextFile());
    file->writing_ = true;
    file->toMemory_ = true;
    file->data_ = "\xFF\xFE";
    return file;
}

size_t FindUnit(std::u16string_view text, char16_t c, size_t from) {
    const char16_t* units = text.data();
    const size_t n = text.size();
    if (from >= n) return std::u16string_view::npos;
    size_t k = from;
    // Fields and keys mostly lie a few units on: the first eight are looked at one by one.
    for (const size_t near = std::min(n, from + 8); k < near; ++k) {
        if (units[k] == c) return k;
    }
    // Then eight units at a time: one compare of a 16-byte vector tells whether any of them is
    // `c`; the units of the first such vector are then looked at one by one.
    using Units8 = uint16_t __attribute__((vector_size(16)));
    const auto u = static_cast<uint16_t>(c);
    const Units8 copies = {u, u, u, u, u, u, u, u};
    for (; k + 8 <= n; k += 8) {
        Units8 block;
        std::memcpy(&block, units + k, sizeof block);
        const auto hits = block == copies;
        uint64_t words[2];
        static_assert(sizeof hits == sizeof words);
        std::memcpy(words, &hits, sizeof words);
        if ((words[0] | words[1]) != 0) break;
    }
    for (; k < n; ++k) {
        if (units[k] == c) return k;
    }
    return std::u16string_view::npos;
}

size_t FindKey(std::u16string_view line, std::u16string_view key) {
    if (key.empty()) return 0;
    for (size_t at = FindUnit(line, key[0]);
         at != std::u16string_view::npos && key.size() <= line.size() - at;
         at = FindUnit(line, key[0], at + 1)) {
        if (line.substr(at, key.size()) == key) return at;
    }
    return std::u16string_view::npos;
}

namespace {

// Where the line that starts at `pos` ends, looking from `from` on: in UTF-16 at the first
// unit 0x000A (a byte 0x0A at an even distance with a zero after it; an odd last byte is no
// character), else at the first byte 0x0A. npos when the bytes hold no line end.
size_t FindLineEnd(const std::string& d, size_t pos, size_t from, bool wide) {
    if (!wide) return d.find('\n', from);
    const size_t last = d.size() - ((d.size() - pos) % 2);  // end of the whole units
    while (from < last) {
        const void* hit = std::memchr(d.data() + from, '\n', last - from);
        if (!hit) break;
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - d.data());
        if ((at - pos) % 2 == 0 && d[at + 1] == '\0') return at;
        from = at + 1;
    }
    return std::string::npos;
}

}  // namespace

size_t TextReadLine(std::u16string& out, size_t limit, TextFile* file) {
    if (!file || file->writing_ || limit > kMaxLineLimit) {
        out.clear();
        return 0;
    }
    if (!file->kindKnown_) {
        while (file->data_.size() < 2 && file->ReadBlock()) {
        }
        const std::string& d = file->data_;
        file->wide_ = d.size() >= 2 && static_cast<unsigned char>(d[0]) == 0xFF &&
                      static_cast<unsigned char>(d[1]) == 0xFE;
        file->kindKnown_ = true;
        if (file->wide_ && file->pos_ < 2) file->pos_ = 2;
    }
    const bool wide = file->wide_;
    const std::string& d = file->data_;
    size_t& pos = file->pos_;
    // A streamed reader takes blocks until the line is complete; what was searched already
    // is not searched again (a block keeps the distances from pos even).
    size_t end = FindLineEnd(d, pos, pos, wide);
    while (end == std::string::npos) {
        const size_t searched = (wide ? d.size() - ((d.size() - pos) % 2) : d.size()) - pos;
        if (!file->ReadBlock()) break;
        end = FindLineEnd(d, pos, pos + searched, wide);
    }
    if (wide) {
        const size_t last = d.size() - ((d.size() - pos) % 2);
        if (end == std::string::npos) end = last;
        size_t units = (end - pos) / 2;
        size_t take = units < limit ? units : limit;
        // Resized from the last line read into it, so only what it grows by is filled before
        // the copy overwrites everything.
        out.resize(take);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out.data(), d.data() + pos, 2 * take);
        } else {
            for (size_t k = 0; k < take; ++k) {
                out[k] =
                    static_cast<char16_t>(static_cast<unsigned char>(d[pos + 2 * k]) |
                                          (static_cast<unsigned char>(d[pos + 2 * k + 1]) << 8));
            }
        }
        pos = end + 1 < d.size() ? end + 2 : d.size();
    } else {
        if (end == std::string::npos) end = d.size();
        std::u16string line = FromAnsi(std::string_view(d).substr(pos, end - pos));
        if (line.size() > limit) line.resize(limit);
        out = std::move(line);
        pos = end < d.size() ? end + 1 : d.size();
    }
    const size_t count = out.size();
    // Like a C string, the line ends at a NUL character; the count still says a line was read.
    size_t nul = FindUnit(out, u'\0');
    if (nul != std::u16string::npos) out.resize(nul);
    return count;
}

TextLines::TextLines(std::string_view d) {
    const bool wide = d.size() >= 2 && static_cast<unsigned char>(d[0]) == 0xFF &&
                      static_cast<unsigned char>(d[1]) == 0xFE;
    auto add = [this](size_t start, size_t size, size_t nul) {
        lines_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(size),
                          static_cast<uint32_t>(std::min(nul, size))});
    };
    if (!wide) {
        // Each line converted on its own, as the reader converts it.
        for (size_t pos = 0;;) {
            size_t end = d.find('\n', pos);
            if (end == std::string_view::npos) end = d.size();
            const std::u16string line = FromAnsi(d.substr(pos, end - pos));
            add(text_.size(), line.size(), FindUnit(line, u'\0'));
            text_.insert(text_.end(), line.begin(), line.end());
            if (end == d.size()) break;
            pos = end + 1;
        }
        return;
    }
    // The whole units after the mark; an odd last byte is no character.
    const size_t n = (d.size() - 2) / 2;
    text_.resize(n);
    if constexpr (std::endian::native == std::endian::little) {
        if (n > 0) std::memcpy(text_.data(), d.data() + 2, 2 * n);
    } else {
        for (size_t k = 0; k < n; ++k) {
            text_[k] = static_cast<char16_t>(static_cast<unsigned char>(d[2 + 2 * k]) |
                                             (static_cast<unsigned char>(d[3 + 2 * k]) << 8));
        }
    }
    // One pass finds the line ends and each line's first NUL, eight units at a time past
    // the blocks that hold neither.
    using Units8 = uint16_t __attribute__((vector_size(16)));
    const Units8 lineFeeds = {u'\n', u'\n', u'\n', u'\n', u'\n', u'\n', u'\n', u'\n'};
    const Units8 zeros = {};
    const char16_t* units = text_.data();
    size_t start = 0;
    size_t nul = std::u16string_view::npos;
    for (size_t k = 0; k < n;) {
        if (k + 8 <= n) {
            Units8 block;
            std::memcpy(&block, units + k, sizeof block);
            const auto hits = (block == lineFeeds) | (block == zeros);
            uint64_t words[2];
            static_assert(sizeof hits == sizeof words);
            std::memcpy(words, &hits, sizeof words);
            if ((words[0] | words[1]) == 0) {
                k += 8;
                continue;
            }
        }
        const size_t stop = std::min(k + 8, n);
        for (; k < stop; ++k) {
            if (units[k] == u'\n') {
                add(start, k - start, nul == std::u16string_view::npos ? k - start : nul - start);
                start = k + 1;
                nul = std::u16string_view::npos;
            } else if (units[k] == u'\0' && nul == std::u16string_view::npos) {
                nul = k;
            }
        }
    }
    add(start, n - start, nul == std::u16string_view::npos ? n - start : nul - start);
}

size_t TextLines::Next(std::u16string_view& line, size_t limit) {
    line = {};
    if (limit > kMaxLineLimit || next_ >= lines_.size()) return 0;
    const Line& l = lines_[next_++];
    const size_t take = std::min<size_t>(l.size, limit);
    line = std::u16string_view(text_.data() + l.start, std::min<size_t>(take, l.nul));
    return take;
}

void TextWrite(TextFile* file, std::u16string_view text) {
    if (!file || !file->writing_ || file->closed_) return;
    std::string& d = file->data_;
    // The text between line ends is appended as it stands (UTF-16LE is the host's own
    // order), byte by byte only on a big-endian host.
    auto append = [&d](std::u16string_view part) {
        if constexpr (std::endian::native == std::endian::little) {
            d.append(reinterpret_cast<const char*>(part.data()), 2 * part.size());
        } else {
            for (char16_t c : part) {
                d += static_cast<char>(c & 0xFF);
                d += static_cast<char>(c >> 8);
            }
        }
    };
    for (size_t from = 0; from < text.size();) {
        const size_t lf = FindUnit(text, u'\n', from);
        if (lf == std::u16string_view::npos) {
            append(text.substr(from));
            break;
        }
        append(text.substr(from, lf - from));
        d.append("\r\0\n\0", 4);
        from = lf + 1;
    }
    if (!file->toMemory_ && d.size() >= kFlushSize) {
        if (!file->failed_ && !file->out_.Write(d)) file->failed_ = true;
        d.clear();
    }
}

void TextReserve(TextFile* file, size_t bytes) {
    if (!file || !file->writing_ || !file->toMemory_ || bytes <= file->data_.capacity()) return;
    file->data_.reserve(bytes);
    AdviseHugePages(file->data_.data(), file->data_.capacity());
}

int TextClose(TextFilePtr file) {
    std::error_code ignored;
    return TextClose(std::move(file), ignored);
}

int TextClose(TextFilePtr file, std::error_code& error) {
    error.clear();
    if (!file) {
        error = std::make_error_code(std::errc::bad_file_descriptor);
        return -1;
    }
    if (file->Commit()) return 0;
    error = file->error_ ? file->error_ : std::make_error_code(std::errc::io_error);
    return -1;
}

size_t FindText(std::u16string_view text, std::u16string_view key, size_t pos) {
    if (key.empty()) return pos <= text.size() ? pos : std::u16string_view::npos;
    for (size_t at = FindUnit(text, key[0], pos);
         at != std::u16string_view::npos && key.size() <= text.size() - at;
         at = FindUnit(text, key[0], at + 1)) {
        if (text.substr(at, key.size()) == key) return at;
    }
    return std::u16string_view::npos;
}

size_t TakeFieldView(std::u16string_view line, size_t pos, std::u16string_view& out) {
    out = {};
    if (pos == std::u16string_view::npos || pos > line.size()) return std::u16string_view::npos;
    size_t open = FindUnit(line, u'[', pos);
    if (open == std::u16string_view::npos) return std::u16string_view::npos;
    size_t close = FindUnit(line, u']', open + 1);
    if (close == std::u16string_view::npos) return std::u16string_view::npos;
    out = line.substr(open + 1, close - open - 1);
    return close + 1;
}

size_t TakeTextFieldView(std::u16string_view line, size_t pos, std::u16string_view& out) {
    out = {};
    if (pos == std::u16string_view::npos || pos > line.size()) return std::u16string_view::npos;
    size_t open = FindText(line, u"[[", pos);
    if (open == std::u16string_view::npos) return std::u16string_view::npos;
    size_t close = FindText(line, u"]]", open + 2);
    if (close == std::u16string_view::npos) return std::u16string_view::npos;
    out = line.substr(open + 2, close - open - 2);
    return close + 2;
}

size_t TakeField(std::u16string_view line, size_t pos, std::u16string& out) {
    std::u16string_view field;
    pos = TakeFieldView(line, pos, field);
    out.assign(field);
    return pos;
}

size_t TakeTextField(std::u16string_view line, size_t pos, std::u16string& out) {
    std::u16string_view field;
    pos = TakeTextFieldView(line, pos, field);
    out.assign(field);
    return pos;
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

int32_t ParseInt(std::u16string_view text) {
    text = text.substr(0, 19);
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > 1LL << 32) value = 1LL << 32;  // clamped below; avoids overflow
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

double ParseReal(std::u16string_view text) {
    text = text.substr(0, 255);
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') number += '-';
        ++i;
    }
    auto digits = [&] {
        size_t n = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            number += static_cast<char>(text[i++]);
            ++n;
        }
        return n;
    };
    size_t mantissa = digits();
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return 0.0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t save = i;
        std::string saveNumber = number;
        number += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            number += static_cast<char>(text[i++]);
        }
        if (digits() == 0) {
            i = save;
            number = saveNumber;
        }
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Like strtod: too large gives the largest value with the sign, too small gives 0.
        bool negative = number[0] == '-';
        size_t e = number.find('e');
        bool bigExponent = e != std::string::npos && number[e + 1] != '-';
        if (bigExponent || e == std::string::npos) return negative ? -HUGE_VAL : HUGE_VAL;
        return 0.0;
    }
    return value;
}

namespace {

// Each character's digit value in ParseHex4: 0-9, then a-z and A-Z from 10 on (as the
// files were always read), anything else 0.
constexpr std::array<uint8_t, 128> kHexDigits = [] {
    std::array<uint8_t, 128> digits{};
    for (int c = '0'; c <= '9'; ++c) digits[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'z'; ++c) digits[c] = static_cast<uint8_t>(10 + c - 'a');
    for (int c = 'A'; c <= 'Z'; ++c) digits[c] = static_cast<uint8_t>(10 + c - 'A');
    return digits;
}();

}  // namespace

uint16_t ParseHex4(std::u16string_view text) {
    if (text.size() < 4) return 0;
    unsigned result = 0;
    for (size_t k = 0; k < 4; ++k) {
        const char16_t c = text[k];
        if (c == u'\0') return 0;
        result = result * 16 + (c < 128 ? kHexDigits[c] : 0u);
    }
    return static_cast<uint16_t>(result);
}

std::u16string_view NextListItem(std::u16string_view& rest) {
    size_t comma = rest.find(u',');
    std::u16string_view item = rest.substr(0, comma);
    rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    return item;
}

std::u16string Hex4(uint16_t value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04x", value);
    return Ascii(buf);
}

}  // namespace pelvano
