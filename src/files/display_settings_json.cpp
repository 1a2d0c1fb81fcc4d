/*
 * Turns the display settings and the skin store into JSON by walking the buttons and skin kinds in
 * index order, changing neither. The two views are separate: one gives the skin paths as stored,
 * the other what is really loaded.
 */
#include "files/display_settings_json.h"

#include "base/text.h"
#include "editing/edit_state.h"

namespace pelvano {

nlohmann::json ToJson(const DisplaySettings& settings, int32_t stateFlags) {
    // Made an array explicitly, so that no enabled buttons gives [] and not null.
    nlohmann::json buttons = nlohmann::json::array();
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        if (settings.toolbarButtons[static_cast<size_t>(i)]) buttons.push_back(i);
    }
    nlohmann::json skins = nlohmann::json::array();
    for (int kind = 0; kind < kSkinCount; ++kind) {
        const SkinSetting& skin = settings.skins[static_cast<size_t>(kind)];
        skins.push_back({{"kind", kind},
                         {"path", ToUtf8(skin.path)},
                         {"relativeTo", skin.baseFlag != 0 ? "project" : "program"}});
    }
    // The braces become an object only because each element is a pair that starts with a string;
    // one element of another shape would turn the whole into an array.
    return {
        {"toolbarShown", (stateFlags & kStateShowToolbar) != 0},
        {"toolbarButtons", buttons},
        {"statusWindowOnConnect", (stateFlags & kStateShowStatusWindow) != 0},
        {"statusWindowPosition", {settings.statusWindowX, settings.statusWindowY}},
        {"poseAreaBackground", (stateFlags & kStatePoseBackground) != 0},
        {"motionAreaBackground", (stateFlags & kStateMotionBackground) != 0},
        {"skins", skins},
    };
}

nlohmann::json ToJson(const SkinStore& skins) {
    nlohmann::json out = nlohmann::json::array();
    for (int kind = 0; kind < kSkinCount; ++kind) {
        const SkinSlot& slot = skins.slot(kind);
        nlohmann::json entry = {{"kind", kind}, {"loaded", slot.image.has_value()}};
        // The file and size exist only for a loaded bitmap, so a reader must check "loaded" first.
        if (slot.image) {
            entry["file"] = slot.file.string();
            entry["width"] = slot.image->width;
            entry["height"] = slot.image->height;
        }
        out.push_back(entry);
    }
    return out;
}

}  // namespace pelvano
