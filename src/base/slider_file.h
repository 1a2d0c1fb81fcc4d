// The slider settings file "tavo_sld.ini": the window-level values and the 64 slider
// definitions.
#pragma once

#include <filesystem>

#include "base/slider_defs.h"
#include "base/text_format.h"

namespace pelvano {

class BaseContext;

// Reads the project's slider settings file (its SLDINI: name, resolved against the project
// folder) into program.sliders. False, with nothing changed, when it cannot be opened.
bool ReadSliderFile(BaseContext& program);
bool ReadSliderFile(const std::filesystem::path& path, SliderSet& sliders);
// The line handling: clears the 64 definitions (the window values keep what the file does
// not set) and reads the records.
void ReadSliderRecords(TextFile& file, SliderSet& sliders);

// Writes "tavo_sld.ini" into the project folder, whatever name the project file gives.
bool WriteSliderFile(BaseContext& program);
bool WriteSliderFile(const std::filesystem::path& path, const SliderSet& sliders);
void WriteSliderRecords(TextFile& file, const SliderSet& sliders);

}  // namespace pelvano
