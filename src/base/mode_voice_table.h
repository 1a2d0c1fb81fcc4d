// The mode-switch and voice table ("tavo_map.ini"): what each of the board's ten mode-switch
// positions starts, and the 256 voice files poses can play through the voice axis.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/text_format.h"

namespace pelvano {

inline constexpr int kModeSwitchCount = 10;
inline constexpr int kVoiceCount = 256;
inline constexpr size_t kTablePathLimit = 259;

// What a mode switch starts, and what DetectScriptKind finds in a script file.
inline constexpr int kScriptUnknown = -1;
inline constexpr int kScriptOperationMap = 0;
inline constexpr int kScriptAutoDemo = 1;

inline constexpr const char* kModeVoiceTableFileName = "tavo_map.ini";

struct ModeSwitchEntry {
    std::u16string path;  // project-relative; empty = nothing assigned
    int32_t kind = kScriptOperationMap;
};

// Entry i is voice number i + 1 in poses.
struct VoiceEntry {
    std::u16string path;  // project-relative; empty = none
    int32_t enabled = 1;  // 0 = not used
};

struct ModeVoiceTable {
    std::array<ModeSwitchEntry, kModeSwitchCount> modeSwitches{};
    std::array<VoiceEntry, kVoiceCount> voices{};
};

// Reads the table: every voice's enabled flag becomes 1 first, then each "MODESW:" and
// "VOICE:" line with a number in range sets its entry; entries without a line keep what the
// table held. False only when the file cannot be opened.
bool ReadModeVoiceTable(const std::filesystem::path& file, ModeVoiceTable& table);
// The same from an open file (tests and fuzzing feed bytes this way).
void ReadModeVoiceTableFrom(TextFile& file, ModeVoiceTable& table);

// Writes the ten mode switches, an empty line and the 256 voices, through a temporary file
// renamed into place. False when the file cannot be created or the write fails.
bool WriteModeVoiceTable(const std::filesystem::path& file, const ModeVoiceTable& table);
// The file's bytes, as WriteModeVoiceTable writes them.
std::string ModeVoiceTableBytes(const ModeVoiceTable& table);

// The part of a file name that the table cannot hold, or empty when it can: a key of the
// file ("MODESW:", "VOICE:") or the text field's brackets anywhere in a line make the
// reader take the line for another record, so such a name would not survive a write and a
// read.
std::u16string_view UnstorableTablePart(std::u16string_view name);

// Tells an auto-demo script (kScriptAutoDemo) from an operation map (kScriptOperationMap)
// by the text of its first "SCRIPT:" line; kScriptUnknown for any other text, a file
// without that line, or a file that cannot be read. `path` is resolved against the
// project folder.
int DetectScriptKind(const std::filesystem::path& projectFolder, std::u16string_view path);
// The same from an open file.
int DetectScriptKindFrom(TextFile& file);
int DetectScriptKindFrom(TextLines& lines);

}  // namespace pelvano
