// What the program's dialogs remember for the run: where each was last closed, and the 16
// custom colours of the colour chooser.
#pragma once

#include <array>
#include <map>

#include "base/slider_defs.h"
#include "files/editor_dialog_memory.h"  // ScreenPoint

namespace pelvano {

inline constexpr int kCustomColorCount = 16;

struct DialogMemory {
    // By dialog id; a dialog not yet closed this run opens at its own first position.
    std::map<int, ScreenPoint> positions;
    std::array<ColorRef, kCustomColorCount> customColors = [] {
        std::array<ColorRef, kCustomColorCount> white{};
        white.fill(Rgb(255, 255, 255));
        return white;
    }();

    ScreenPoint PositionOf(int dialogId, ScreenPoint first) const {
        const auto it = positions.find(dialogId);
        return it != positions.end() ? it->second : first;
    }
};

}  // namespace pelvano
