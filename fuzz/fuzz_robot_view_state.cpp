// Feeds arbitrary bytes to the reader of the robot view's remembered state: sizes stay in
// their range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editing/robot_view_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    RobotViewState state;
    auto in = TextOpenBytes(std::string(reinterpret_cast<const char*>(data), size));
    ReadRobotViewStateFrom(*in, state);
    if (state.width < 120 || state.width > 4000 || state.height < 120 || state.height > 4000) {
        __builtin_trap();
    }
    return 0;
}
