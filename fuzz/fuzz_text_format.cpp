// Reads arbitrary bytes as a settings file and takes every field of every line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    size_t limit = size > 0 ? 1 + data[0] * 16 : kLineLimitDefault;
    auto file = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    std::u16string line, field;
    while (TextReadLine(line, limit, file.get()) != 0) {
        for (size_t pos = 0; pos != std::u16string::npos;) {
            pos = TakeField(line, pos, field);
            ParseInt(field);
            ParseReal(field);
            if (field.size() > 2) ParseHex4(std::u16string_view(field).substr(2));
        }
        for (size_t pos = 0; pos != std::u16string::npos;) pos = TakeTextField(line, pos, field);
    }
    return 0;
}
