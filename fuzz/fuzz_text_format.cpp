// Reads arbitrary bytes as a settings file and takes every field of every line; the same
// bytes read from a file in small blocks, and viewed in memory (TextLines), give the same
// lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text_format.h"

// The lines read from memory in the first loop are kept as the reference for the two other
// readers, which get the same limit and are compared line by line. Any difference aborts. The
// streamed pass needs a real file, so it is skipped when the temporary file cannot be made or
// fully written.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    // The first byte sets the limit, from 1 to 4081: a value of 2 gives 33.
    size_t limit = size > 0 ? 1 + data[0] * 16 : kLineLimitDefault;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto file = TextOpenBytes(bytes);
    std::u16string line, field;
    std::vector<std::u16string> lines;
    while (TextReadLine(line, limit, file.get()) != 0) {
        lines.push_back(line);
        for (size_t pos = 0; pos != std::u16string::npos;) {
            pos = TakeField(line, pos, field);
            ParseInt(field);
            ParseReal(field);
            if (field.size() > 2) ParseHex4(std::u16string_view(field).substr(2));
        }
        for (size_t pos = 0; pos != std::u16string::npos;) pos = TakeTextField(line, pos, field);
    }

    TextLines viewed(bytes);
    std::u16string_view view;
    for (size_t k = 0;; ++k) {
        const size_t count = viewed.Next(view, limit);
        if (count == 0) {
            // The view must end after exactly as many lines, not merely agree on those it gave.
            if (k != lines.size()) std::abort();
            break;
        }
        if (k >= lines.size() || view != lines[k]) std::abort();
    }

    char name[] = "/tmp/fuzz_text_format_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return 0;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(size);
    ::close(fd);
    std::error_code error;
    // Blocks of 1 to 13 bytes put block edges inside lines; 27 bytes of input give blocks of 2.
    auto streamed = written ? TextOpenStreamed(name, error, 1 + size % 13) : nullptr;
    for (size_t k = 0; streamed && TextReadLine(line, limit, streamed.get()) != 0; ++k) {
        if (k >= lines.size() || line != lines[k]) std::abort();
    }
    // Releases the reader before its file is removed.
    streamed.reset();
    std::filesystem::remove(name, error);
    return 0;
}
