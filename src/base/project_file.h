// The robot project file (.rpj): the robot name and the five settings file names.
#pragma once

#include <filesystem>

#include "base/project_info.h"
#include "base/text_format.h"

namespace pelvano {

// Fixed names under which the settings files are written into a project folder.
inline constexpr char16_t kDisplaySettingsName[] = u"tavo_sys.ini";
inline constexpr char16_t kSliderSettingsName[] = u"tavo_sld.ini";
inline constexpr char16_t kModeVoiceTableName[] = u"tavo_map.ini";
inline constexpr char16_t kRomSettingsName[] = u"tavo_rom.ini";
inline constexpr char16_t kReferencePoseName[] = u"tavo_defpos.ini";

// Reads a project file into `info`: the robot name is cleared, the project folder becomes
// the absolute folder of `path`, and every key found sets its field (missing keys leave
// theirs as they were). False, with `info` untouched, when the file cannot be opened.
bool ReadProjectFile(const std::filesystem::path& path, ProjectInfo& info);
// The line handling of ReadProjectFile on an open file (the folder is not touched).
void ReadProjectRecords(TextFile& file, ProjectInfo& info);

// Writes the six records; false when the file cannot be written.
bool WriteProjectFile(const std::filesystem::path& path, const ProjectInfo& info);
void WriteProjectRecords(TextFile& file, const ProjectInfo& info);

}  // namespace pelvano
