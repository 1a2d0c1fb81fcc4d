/*
 * Reads and writes line-based text files and parses the fields and numbers in their lines. A file
 * opened for reading is held in memory, and TextReadLine moves a position through it. A file
 * opened for writing collects UTF-16 text that goes to a temporary file beside the target, and
 * Commit renames that over the target, so a failed write leaves the old file in place. Write
 * errors are remembered in failed_ and come out only through TextClose. TextOpenBytes and
 * TextOpenMemory give the same interface without a disk file.
 */
#include "frame/text_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "frame/text.h"

namespace pelvano {

namespace {

// No text file of ours comes near this; a larger one is no file of ours.
constexpr std::uintmax_t kMaxTextFileSize = 256u * 1024 * 1024;

bool ReadWholeFile(const std::filesystem::path& name, std::string& out) {
    // Only regular files: a name that points at a FIFO or a device would hang the reader or
    // never end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(name, ec);
    if (ec || size > kMaxTextFileSize) return false;
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    // An empty file sets the fail bit of buffer, not of in, so it still counts as read and gives
    // an empty string.
    return !in.bad();
}

bool WriteAll(int fd, const char* data, size_t size) {
    // write() may take only part of the data, so the loop goes on from where it stopped; a call
    // interrupted by a signal is repeated.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Output is flushed to the temporary file in blocks of this size.
constexpr size_t kFlushSize = 64 * 1024;

}  // namespace

TextFile::~TextFile() {
    // A file dropped without TextClose is still committed, but the result is lost.
    if (!closed_) Commit();
}

bool TextFile::Commit() {
    closed_ = true;
    if (!writing_ || toMemory_) return !failed_;
    // Reached when TextOpen gives up before it has a temporary file, for example because the name
    // is a directory.
    if (fd_ < 0) return false;
    if (!failed_ && !WriteAll(fd_, data_.data(), data_.size())) failed_ = true;
    data_.clear();
    // The data must be on disk before the rename; otherwise a crash could leave the target name on
    // a file with missing contents.
    if (!failed_ && ::fsync(fd_) != 0) failed_ = true;
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    std::error_code ec;
    if (!failed_) {
        std::filesystem::rename(temp_, target_, ec);
        if (ec) failed_ = true;
    }
    if (failed_) std::filesystem::remove(temp_, ec);
    return !failed_;
}

TextFilePtr TextOpen(const std::filesystem::path& name, std::string_view mode) {
    if (mode.empty() || mode.find('b') != std::string_view::npos) return nullptr;
    char first = mode[0];
    if (first == 'r' || first == 'R') {
        TextFilePtr file(new TextFile());
        if (!ReadWholeFile(name, file->data_)) return nullptr;
        return file;
    }
    if (first != 'w' && first != 'W') return nullptr;

    TextFilePtr file(new TextFile());
    file->writing_ = true;
    file->target_ = name;
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) return nullptr;
    std::filesystem::path folder = name.parent_path();
    if (folder.empty()) folder = ".";
    std::random_device rd;
    // O_EXCL makes open fail with EEXIST rather than reuse a file already there, and only that
    // error is worth another random suffix. The temporary file lies in the target's own folder so
    // that the later rename stays within one file system.
    for (int attempt = 0; attempt < 16 && file->fd_ < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
        std::filesystem::path temp = folder / (name.filename().string() + suffix);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            file->fd_ = fd;
            file->temp_ = temp;
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (file->fd_ < 0) {
        file->closed_ = true;
        return nullptr;
    }
    // Keep the permissions of a file that is being replaced.
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) ::fchmod(file->fd_, st.st_mode & 07777);
    // The little-endian byte order mark, by which TextReadLine recognises UTF-16; without it the
    // bytes would go through FromAnsi.
    file->data_ = "\xFF\xFE";
    return file;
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

// Gives the number of characters taken, 0 at the end of the data. Only the newline is removed: a
// blank line written by TextWrite comes back as a lone carriage return with count 1, which tells
// it from the end.
size_t TextReadLine(std::u16string& out, size_t limit, TextFile* file) {
    out.clear();
    if (!file || file->writing_ || limit > kMaxLineLimit) return 0;
    const std::string& d = file->data_;
    const bool wide = d.size() >= 2 && static_cast<unsigned char>(d[0]) == 0xFF &&
                      static_cast<unsigned char>(d[1]) == 0xFE;
    size_t& pos = file->pos_;
    if (wide) {
        if (pos < 2) pos = 2;
        // Units are read in pairs of bytes; an odd last byte is no character.
        size_t end = pos;
        while (end + 1 < d.size()) {
            char16_t u = static_cast<char16_t>(static_cast<unsigned char>(d[end]) |
                                               (static_cast<unsigned char>(d[end + 1]) << 8));
            if (u == u'\n') break;
            end += 2;
        }
        size_t units = (end - pos) / 2;
        // What exceeds the limit is dropped, not kept for the next call: a line of 10 units read
        // with limit 4 gives 4, and the position still moves past its newline.
        size_t take = units < limit ? units : limit;
        out.resize(take);
        for (size_t k = 0; k < take; ++k) {
            out[k] = static_cast<char16_t>(static_cast<unsigned char>(d[pos + 2 * k]) |
                                           (static_cast<unsigned char>(d[pos + 2 * k + 1]) << 8));
        }
        // The scan stops early only at a newline, so two bytes remaining at end mean one was found
        // and is stepped over.
        pos = end + 1 < d.size() ? end + 2 : d.size();
    } else {
        size_t end = d.find('\n', pos);
        if (end == std::string::npos) end = d.size();
        std::u16string line = FromAnsi(std::string_view(d).substr(pos, end - pos));
        if (line.size() > limit) line.resize(limit);
        out = std::move(line);
        pos = end < d.size() ? end + 1 : d.size();
    }
    const size_t count = out.size();
    // Like a C string, the line ends at a NUL character; the count still says a line was read.
    size_t nul = out.find(u'\0');
    if (nul != std::u16string::npos) out.resize(nul);
    return count;
}

void TextWrite(TextFile* file, std::u16string_view text) {
    if (!file || !file->writing_ || file->closed_) return;
    std::string& d = file->data_;
    for (char16_t c : text) {
        if (c == u'\n') {
            // Units are stored low byte first, so the added carriage return is 0D 00 and "a\n"
            // becomes 61 00 0D 00 0A 00.
            d += '\r';
            d += '\0';
        }
        d += static_cast<char>(c & 0xFF);
        d += static_cast<char>(c >> 8);
    }
    if (!file->toMemory_ && d.size() >= kFlushSize) {
        if (!file->failed_ && !WriteAll(file->fd_, d.data(), d.size())) file->failed_ = true;
        // Cleared even after a failed write, so the buffer does not grow while the caller goes on
        // writing.
        d.clear();
    }
}

int TextClose(TextFilePtr file) {
    if (!file) return -1;
    return file->Commit() ? 0 : -1;
}

// Gives the position after the closing bracket: on "[12][ab]" position 0 yields "12" and 4, and 4
// yields "ab" and 8. A missing field gives npos, which is accepted as a position and gives npos
// again, so a chain of calls can be checked once at its end.
size_t TakeField(std::u16string_view line, size_t pos, std::u16string& out) {
    out.clear();
    if (pos == std::u16string_view::npos || pos > line.size()) return std::u16string_view::npos;
    size_t open = line.find(u'[', pos);
    if (open == std::u16string_view::npos) return std::u16string_view::npos;
    size_t close = line.find(u']', open + 1);
    if (close == std::u16string_view::npos) return std::u16string_view::npos;
    out.assign(line.substr(open + 1, close - open - 1));
    return close + 1;
}

// Works like TakeField, but the doubled brackets let the text hold single ones: "[[a[1] b]]"
// yields "a[1] b". The first "]]" ends the field.
size_t TakeTextField(std::u16string_view line, size_t pos, std::u16string& out) {
    out.clear();
    if (pos == std::u16string_view::npos || pos > line.size()) return std::u16string_view::npos;
    size_t open = line.find(u"[[", pos);
    if (open == std::u16string_view::npos) return std::u16string_view::npos;
    size_t close = line.find(u"]]", open + 2);
    if (close == std::u16string_view::npos) return std::u16string_view::npos;
    out.assign(line.substr(open + 2, close - open - 2));
    return close + 2;
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

// Reads blanks, one sign and digits among the first 19 characters and stops at anything else: "
// -12x" gives -12, and text without digits gives 0. Values beyond 32 bits become the nearest
// limit.
int32_t ParseInt(std::u16string_view text) {
    text = text.substr(0, 19);
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // The cap is above INT32_MAX, so a capped number still ends at a limit, and ten times the
        // cap fits easily in long long.
        if (value > 1LL << 32) value = 1LL << 32;  // clamped below; avoids overflow
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Copies the part that forms a number into an ASCII string and converts it with from_chars, which
// ignores the locale and so always takes a point as the decimal sign.
double ParseReal(std::u16string_view text) {
    text = text.substr(0, 255);
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::string number;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        // A plus sign is skipped but not copied, because from_chars does not accept one in front.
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
        // An exponent without digits is no part of the number: "2e+" falls back to "2".
        if (digits() == 0) {
            i = save;
            number = saveNumber;
        }
    }
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value unchanged here, so the sign of the exponent decides: "1e999" gives
    // HUGE_VAL, "1e-999" gives 0.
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

// Looks at the first four characters only and gives 0 for shorter text or a NUL among them. "00ff"
// gives 255; text made by Hex4 has to be passed without its "0x".
uint16_t ParseHex4(std::u16string_view text) {
    if (text.size() < 4) return 0;
    unsigned result = 0;
    for (size_t k = 0; k < 4; ++k) {
        char16_t c = text[k];
        if (c == u'\0') return 0;
        unsigned d = 0;
        if (c >= u'0' && c <= u'9') {
            d = c - u'0';
        } else if (c >= u'a' && c <= u'z') {
            d = 10 + (c - u'a');
        } else if (c >= u'A' && c <= u'Z') {
            d = 10 + (c - u'A');
        }
        result = result * 16 + d;
    }
    return static_cast<uint16_t>(result);
}

// Cuts the item off the front of rest: "a,,b" yields "a", an empty item and "b". After the last
// item rest is empty, and so it is after a trailing comma.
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
