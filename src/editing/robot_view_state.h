// Whether the robot view was open and how large, kept for the next run in a small file of
// ours in the program's data folder ("pelvano_view.ini").
#pragma once

#include <filesystem>

#include "base/text_format.h"

namespace pelvano {

inline constexpr const char* kViewStateFileName = "pelvano_view.ini";

struct RobotViewState {
    bool open = false;
    int width = 320;
    int height = 380;
    bool operator==(const RobotViewState&) const = default;
};

// Sizes are held to 120-4000 pixels; a missing file or line keeps the default.
void ReadRobotViewStateFrom(TextFile& file, RobotViewState& state);
RobotViewState ReadRobotViewState(const std::filesystem::path& folder);
bool WriteRobotViewState(const std::filesystem::path& folder, const RobotViewState& state);

}  // namespace pelvano
