// Named reference poses: the base new motions start from and relative values refer to.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/slider_defs.h"

namespace pelvano {

inline constexpr int kReferencePoseCount = 36;

struct ReferencePose {
    std::u16string name;  // at most 127 characters
    std::array<int16_t, AXIS_COUNT> values{};
    bool inUse = false;
    std::array<bool, AXIS_COUNT> axisEnabled{};
};

// Entries in use always form an unbroken run from entry 0.
struct ReferencePoseList {
    std::array<ReferencePose, kReferencePoseCount> entries;
    int current = 0;

    bool currentValid() const {
        return current >= 0 && current < kReferencePoseCount && entries[current].inUse;
    }
    int countInUse() const {
        int n = 0;
        while (n < kReferencePoseCount && entries[n].inUse) ++n;
        return n;
    }
};

}  // namespace pelvano
