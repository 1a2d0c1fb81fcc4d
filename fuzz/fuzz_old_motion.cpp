// Feeds arbitrary bytes to the older-board motion reader (with the built-in table and with
// a table read from the same bytes) and to the conversion settings reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text_format.h"
#include "files/old_motion_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const PoseChain builtIn = ReadOldMotionBytes(bytes, OldMotionConversion::BuiltIn());

    OldMotionConversion table = OldMotionConversion::BuiltIn();
    TextFilePtr settings = TextOpenBytes(bytes);
    ReadOldMotionConversion(settings.get(), table);
    for (const OldMotionAxis& axis : table.axes) {
        if (axis.oldChannel < -1 || axis.oldChannel >= kOldMotionChannelCount) __builtin_trap();
    }
    const PoseChain converted = ReadOldMotionBytes(bytes, table);
    if (converted.size() != builtIn.size()) __builtin_trap();
    for (const auto& node : converted) {
        for (int axis = kOldMotionAxisCount; axis < AXIS_COUNT; ++axis) {
            if (node.values[axis] != 0) __builtin_trap();
        }
    }
    return 0;
}
