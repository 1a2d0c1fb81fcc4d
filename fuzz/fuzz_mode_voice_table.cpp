// Feeds arbitrary bytes to the mode-switch/voice table reader and the script-kind check,
// then checks that the table read is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/mode_voice_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto table = std::make_unique<ModeVoiceTable>();
    auto in = TextOpenBytes(bytes);
    ReadModeVoiceTableFrom(*in, *table);
    const std::string written = ModeVoiceTableBytes(*table);

    auto again = std::make_unique<ModeVoiceTable>();
    auto back = TextOpenBytes(written);
    ReadModeVoiceTableFrom(*back, *again);
    if (ModeVoiceTableBytes(*again) != written) __builtin_trap();

    auto script = TextOpenBytes(bytes);
    const int kind = DetectScriptKindFrom(*script);
    if (kind < kScriptUnknown || kind > kScriptAutoDemo) __builtin_trap();
    return 0;
}
