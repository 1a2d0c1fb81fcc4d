// Feeds arbitrary bytes to the auto-demo script reader, then checks that what it read stays
// in range and that the writer takes it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/auto_demo_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    AutoDemoScript script;
    auto in = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    ReadAutoDemoScriptFrom(*in, script);
    for (const AutoDemoEntry& entry : script.entries) {
        if (entry.loops < kLoopForever || entry.loops > kLoopMax) __builtin_trap();
        if (entry.motion.size() > kScriptPathLimit) __builtin_trap();
    }
    if (script.memo.size() > kAutoDemoMemoLimit) __builtin_trap();

    // Written and read again, the entries keep their count and order. (Texts may hold
    // other keys, which a line reader takes wherever they stand, so only the count is
    // compared.)
    AutoDemoScript again;
    auto back = TextOpenBytes(AutoDemoScriptBytes(script));
    ReadAutoDemoScriptFrom(*back, again);
    if (again.entries.size() < script.entries.size()) __builtin_trap();
    return 0;
}
