// Feeds arbitrary bytes to the voice header walk: chunk lengths come from the file, so the
// walk must stay within the bytes and give the same answer for the first 4096 of them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/voice_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool supported = CheckVoiceHeader(bytes);
    // Only the examined bytes decide.
    if (size > kVoiceHeaderLimit &&
        CheckVoiceHeader(bytes.substr(0, kVoiceHeaderLimit)) != supported) {
        __builtin_trap();
    }
    return 0;
}
