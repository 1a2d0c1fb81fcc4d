// JSON view of the mode-switch and voice table, for pelvano-cli.
#pragma once

#include <nlohmann/json.hpp>

#include "base/mode_voice_table.h"

namespace pelvano {

// The ten mode switches (number, kind, path) and the voices that have a file (number as
// poses use it, path, enabled).
nlohmann::json ToJson(const ModeVoiceTable& table);

}  // namespace pelvano
