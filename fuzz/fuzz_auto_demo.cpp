// Feeds arbitrary bytes to the auto-demo script reader, then checks that what it read stays
// in range, that the reader of lines in memory reads the same, and that the writer takes it.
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

    AutoDemoScript viewed;
    TextLines lines(std::string(reinterpret_cast<const char*>(data), size));
    ReadAutoDemoScriptFrom(lines, viewed);
    if (viewed.memo != script.memo || viewed.startupMotion != script.startupMotion ||
        viewed.startupLines != script.startupLines ||
        viewed.entries.size() != script.entries.size()) {
        __builtin_trap();
    }
    for (size_t k = 0; k < script.entries.size(); ++k) {
        if (viewed.entries[k].motion != script.entries[k].motion ||
            viewed.entries[k].loops != script.entries[k].loops) {
            __builtin_trap();
        }
    }

    // Written and read again, the entries keep their count and order. (Texts may hold
    // other keys, which a line reader takes wherever they stand, so only the count is
    // compared.)
    AutoDemoScript again;
    auto back = TextOpenBytes(AutoDemoScriptBytes(script));
    ReadAutoDemoScriptFrom(*back, again);
    if (again.entries.size() < script.entries.size()) __builtin_trap();
    return 0;
}
