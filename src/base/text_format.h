// The line-oriented text syntax shared by every file the program writes: UTF-16LE with a
// byte-order mark, CR before every LF, records of a key and bracketed fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "fileio/atomic_file.h"
#include "fileio/read_file.h"

namespace pelvano {

// Longest line any reader may ask for, and the usual per-file limits.
inline constexpr size_t kMaxLineLimit = 4096;
inline constexpr size_t kLineLimitDefault = 1024;
inline constexpr size_t kLineLimitSliders = 2048;
inline constexpr size_t kLineLimitMotion = 4095;
// No text file of ours comes near this; a larger one is no file of ours.
inline constexpr std::uint64_t kTextFileSizeLimit = 256u * 1024 * 1024;
// A streamed reader takes its file in blocks of this many bytes: they stay in the caches,
// where a long file read whole would pass through fresh memory once more.
inline constexpr size_t kTextReadBlock = 256 * 1024;

// An open text file. Reading works on the whole file held in memory; writing goes to a
// temporary file in the same folder that TextClose renames over the target, so a failed
// save never leaves a truncated file behind.
class TextFile {
public:
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool writing() const { return writing_; }
    // For files opened with TextOpenMemory: the bytes written so far; for a reader, the
    // whole file (for a streamed one, the part in hand).
    const std::string& bytes() const { return data_; }
    // The same, taken out of a memory writer (which keeps nothing).
    std::string TakeBytes() { return std::move(data_); }

private:
    friend std::unique_ptr<TextFile> TextOpen(const std::filesystem::path&, std::string_view,
                                              std::error_code&);
    friend std::unique_ptr<TextFile> TextOpenBytes(std::string);
    friend std::unique_ptr<TextFile> TextOpenMemory();
    friend std::unique_ptr<TextFile> TextOpenStreamed(const std::filesystem::path&,
                                                      std::error_code&, size_t);
    friend size_t TextReadLine(std::u16string&, size_t, TextFile*);
    friend void TextWrite(TextFile*, std::u16string_view);
    friend void TextReserve(TextFile*, size_t);
    friend int TextClose(std::unique_ptr<TextFile>, std::error_code&);
    TextFile() = default;
    bool Commit();
    // A streamed reader's next block, after the bytes already read are dropped; false at
    // the end of the file or on a failure.
    bool ReadBlock();

    bool writing_ = false;
    bool toMemory_ = false;
    bool failed_ = false;
    bool closed_ = false;
    std::string data_;  // the whole file when reading; the pending output when writing
    size_t pos_ = 0;
    bool kindKnown_ = false;  // a reader has looked for the UTF-16 mark
    bool wide_ = false;       // it found one
    // A streamed reader's file, where its next block starts, and how much it may still read.
    fileio::ReadableFile in_;
    std::uint64_t inAt_ = 0;
    std::uint64_t inLeft_ = 0;
    size_t block_ = 0;
    fileio::AtomicFile out_;
    std::error_code error_;  // the first failure of a writer
};

using TextFilePtr = std::unique_ptr<TextFile>;

// Opens a file: mode "r" reads an existing file, "w" creates or replaces it and writes the
// byte-order mark FF FE. Any other first letter, or a mode containing "b", gives none.
TextFilePtr TextOpen(const std::filesystem::path& name, std::string_view mode);
// The same, saying why no file was opened (a missing file, a FIFO, a full disk...).
TextFilePtr TextOpen(const std::filesystem::path& name, std::string_view mode,
                     std::error_code& error);
// A reader over bytes already in memory (tests and fuzzing feed files this way).
TextFilePtr TextOpenBytes(std::string bytes);
// A writer into memory; TextClose succeeds and bytes() holds the file.
TextFilePtr TextOpenMemory();
// A reader of the same lines as TextOpen "r" gives, which takes the file `block` bytes at a
// time as the lines need them: for files long enough (motions) that holding all their bytes
// costs more than reading them. The same files open; a read that fails or finds the file
// grown past the limit further on ends the lines there, and TextClose then fails.
TextFilePtr TextOpenStreamed(const std::filesystem::path& name, std::error_code& error,
                             size_t block = kTextReadBlock);

// Reads the next line (without its LF; a CR before it stays), cut to `limit` characters.
// Returns the number of characters read; 0 at the end of the file, for a limit above 4096,
// and for a completely empty line (which therefore ends every reader).
size_t TextReadLine(std::u16string& out, size_t limit, TextFile* file);

// The lines of a whole file's bytes, each as TextReadLine gives it from a reader of the same
// bytes, viewed within one decoding of the file rather than copied out line by line: for
// readers that look at every line of a short file once. The views stay valid as long as the
// object does, also when it is moved.
class TextLines {
public:
    explicit TextLines(std::string_view bytes);
    TextLines() = default;  // no lines

    // As TextReadLine: the number of characters read, 0 at the end, for a limit above 4096 and
    // for a completely empty line; `line` views the line cut to `limit` and at its first NUL.
    size_t Next(std::u16string_view& line, size_t limit);
    // Back to the first line.
    void Rewind() { next_ = 0; }

private:
    struct Line {
        uint32_t start = 0;
        uint32_t size = 0;  // characters up to the line end
        uint32_t nul = 0;   // characters before the first NUL (size when none)
    };
    std::vector<char16_t> text_;  // a vector's move keeps its elements where they are
    std::vector<Line> lines_;
    size_t next_ = 0;
};

// Writes text as UTF-16LE with a CR put before every LF.
void TextWrite(TextFile* file, std::u16string_view text);
// A memory writer makes room for this many bytes at once (a file writer flushes as it goes).
void TextReserve(TextFile* file, size_t bytes);

// Closes the file: 0 on success, -1 when anything failed (a write, the flush, the rename).
// A writer's old file stays untouched on failure.
int TextClose(TextFilePtr file);
int TextClose(TextFilePtr file, std::error_code& error);

// Takes the next plain field "[...]" at or after pos. Returns the position after its "]",
// or npos when there is none (out is then empty). A pos of npos finds nothing.
size_t TakeField(std::u16string_view line, size_t pos, std::u16string& out);
// The same for a text field "[[...]]".
size_t TakeTextField(std::u16string_view line, size_t pos, std::u16string& out);
// Both without a copy: `out` views the field within `line`.
size_t TakeFieldView(std::u16string_view line, size_t pos, std::u16string_view& out);
size_t TakeTextFieldView(std::u16string_view line, size_t pos, std::u16string_view& out);

// Decimal integer: leading blanks, optional sign, digits; stops at the first other
// character; no digits give 0. Looks at 19 characters at most; clamped to 32 bits.
int32_t ParseInt(std::u16string_view text);
// Real number: blanks, sign, digits, fraction, exponent; no number gives 0. Looks at 255
// characters at most. Independent of the process locale.
double ParseReal(std::u16string_view text);
// Exactly four hexadecimal digits; other characters count 0; a text shorter than four
// characters gives 0.
uint16_t ParseHex4(std::u16string_view text);

// The first unit `c` at or after `from`, or npos, as text.find(c, from) gives it: four units
// at a time, for the readers search every line of a long file.
size_t FindUnit(std::u16string_view text, char16_t c, size_t from = 0);
// Where a key stands in a line (case-sensitive substring search, as line.find(key)), or npos.
size_t FindKey(std::u16string_view line, std::u16string_view key);
// The first `key` at or after `from`, or npos, as text.find(key, from) gives it.
size_t FindText(std::u16string_view text, std::u16string_view key, size_t from = 0);

// Splits a plain field's list at its commas.
std::u16string_view NextListItem(std::u16string_view& rest);

// Convenience: formats a number for a field, as the writers do.
std::u16string Hex4(uint16_t value);  // "0x%04x"

}  // namespace pelvano
