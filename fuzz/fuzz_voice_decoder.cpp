// Feeds arbitrary bytes to the decoding of voice files for listening: headers and chunk
// lengths come from the file, so decoding must stay within the bytes, never return more
// samples than the limit, and give whole frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/voice_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto voice = DecodeVoice(bytes)) {
        if (voice->samples.empty() || voice->samples.size() > kVoiceDecodeSampleLimit ||
            voice->channels < 1 || voice->sampleRate < 1 ||
            voice->samples.size() % static_cast<size_t>(voice->channels) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
