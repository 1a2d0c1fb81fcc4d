// The display settings of the project ("tavo_sys.ini"): toolbar buttons, the status window,
// the background pictures and the twelve skin files. The on/off settings themselves are bits
// of StateFlags (toolbar shown, status window on connect, the two backgrounds).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/text_format.h"
#include "editing/skin_store.h"

namespace pelvano {

class FilesContext;

// Toolbar buttons 0-21 are commands, 22 the loop-count spin, 23 the play-time override spin;
// 24 is kept in the file but has no button.
inline constexpr int kToolbarButtonCount = 25;
inline constexpr int kToolbarLoopSpin = 22;
inline constexpr int kToolbarOverrideSpin = 23;

inline constexpr int kStatusWindowDefaultPos = 120;
inline constexpr size_t kSkinPathLimit = 259;

inline constexpr const char* kDisplaySettingsFileName = "tavo_sys.ini";

struct SkinSetting {
    std::u16string path;   // as stored: relative to the folder the base flag names, or absolute
    int32_t baseFlag = 0;  // non-zero: relative to the project folder; 0: the program folder
};

struct DisplaySettings {
    std::array<bool, kToolbarButtonCount> toolbarButtons{};
    int32_t statusWindowX = kStatusWindowDefaultPos;
    int32_t statusWindowY = kStatusWindowDefaultPos;
    std::array<SkinSetting, kSkinCount> skins{};
};

// Reads the display settings file the project names (its SYSINI: entry, resolved against the
// project folder). Clears the whole edit state and the settings first, then sets the display
// bits of StateFlags and loads every skin into program.skins, reporting skins that could not
// be loaded (messages 132, 14, 296). False only when the file cannot be opened.
// When paints may run, call it between program.skins.WaitAndBlock() and Unblock().
bool ReadDisplaySettings(FilesContext& program);
// The same from an open file (tests and fuzzing feed bytes this way).
void ReadDisplaySettingsFrom(FilesContext& program, TextFile& file);

// Writes "tavo_sys.ini" into the project folder from the current settings and StateFlags,
// through a temporary file renamed into place. False when there is no project folder, the
// file cannot be created or the write fails (the old file then stays as it was).
bool WriteDisplaySettings(FilesContext& program);
// The file's bytes, as WriteDisplaySettings writes them.
std::string DisplaySettingsBytes(const DisplaySettings& settings, int32_t stateFlags);

// The absolute file of a stored skin path: against the project folder (base flag non-zero) or
// the program folder (0). Empty for an empty path.
std::filesystem::path ResolveSkinPath(const FilesContext& program, std::u16string_view path,
                                      int32_t baseFlag);

// Sets skin `kind` of the live settings to `path` and `baseFlag` and loads its bitmap in
// place of the old one; false when the bitmap could not be loaded. Call it while the skins
// are blocked (SkinStore::WaitAndBlock).
bool ReplaceSkin(FilesContext& program, int kind, std::u16string_view path, int32_t baseFlag);

}  // namespace pelvano
