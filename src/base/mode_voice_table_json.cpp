/*
 * Builds the JSON view of the table in entry order; every mode switch appears, assigned or not,
 * while voices without a path are left out.
 */
#include "base/mode_voice_table_json.h"

#include "base/text.h"

namespace pelvano {

nlohmann::json ToJson(const ModeVoiceTable& table) {
    nlohmann::json switches = nlohmann::json::array();
    for (int i = 0; i < kModeSwitchCount; ++i) {
        const ModeSwitchEntry& entry = table.modeSwitches[static_cast<size_t>(i)];
        const char* kind = entry.kind == kScriptAutoDemo ? "autodemo" : "operationmap";
        // The kind is null when no path is assigned, since the stored kind then starts nothing.
        switches.push_back({{"number", i},
                            {"kind", entry.path.empty() ? nullptr : nlohmann::json(kind)},
                            {"path", ToUtf8(entry.path)}});
    }
    nlohmann::json voices = nlohmann::json::array();
    for (int i = 0; i < kVoiceCount; ++i) {
        const VoiceEntry& entry = table.voices[static_cast<size_t>(i)];
        if (entry.path.empty()) continue;
        // Numbers follow the poses' count, so array index 4 is given as 5.
        voices.push_back(
            {{"number", i + 1}, {"path", ToUtf8(entry.path)}, {"enabled", entry.enabled != 0}});
    }
    return {{"modeSwitches", switches}, {"voices", voices}};
}

}  // namespace pelvano
