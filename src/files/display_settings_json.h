// JSON views of the display settings and the loaded skins, for pelvano-cli.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "editing/skin_store.h"
#include "files/display_settings.h"

namespace pelvano {

// The settings with the display bits of `stateFlags` (toolbar shown, status window on
// connect, the two backgrounds).
nlohmann::json ToJson(const DisplaySettings& settings, int32_t stateFlags);
// Per kind: whether a bitmap is loaded, its file and its size.
nlohmann::json ToJson(const SkinStore& skins);

}  // namespace pelvano
