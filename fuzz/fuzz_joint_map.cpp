// Feeds arbitrary bytes to the robot view's joint map reader: every binding it keeps names a
// slider, a sign and a scale that the angle computation can use, and its angles are finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "editing/robot_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    JointMap map;
    auto in = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    ReadJointMapFrom(*in, map);
    std::array<int16_t, AXIS_COUNT> values{};
    values.fill(-32768);
    for (const JointBinding& b : map.bindings) {
        if (b.slider < 0 || b.slider >= AXIS_COUNT || (b.sign != 1 && b.sign != -1)) {
            __builtin_trap();
        }
    }
    for (const auto& [joint, angle] : AnglesOf(map, values)) {
        if (!std::isfinite(angle)) __builtin_trap();
    }
    auto back = TextOpenBytes(JointMapBytes(map));
    JointMap again;
    ReadJointMapFrom(*back, again);
    return 0;
}
