// The conversion table of the older-board import: which KB-QL16/R2 channel feeds which of
// the first 30 axes, with an offset and an optional sign inversion.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pelvano {

class FilesContext;
class TextFile;

// Axes 0-29 sit on the connectors CN1-CN5 of the board; axes 30-63 are never imported.
inline constexpr int kOldMotionAxisCount = 30;
// Only channels 0-27 exist on the older board.
inline constexpr int kOldMotionChannelCount = 28;
inline constexpr const char16_t* kOldMotionTableFile = u"tavo_loadoldmot.ini";

struct OldMotionAxis {
    int32_t oldChannel = -1;  // -1 = nothing feeds this axis
    int16_t offset = 0;       // added after the conversion
    int32_t invert = 0;       // non-zero: the converted value is negated first
};

struct OldMotionConversion {
    std::array<OldMotionAxis, kOldMotionAxisCount> axes;

    // The table in force before any settings file has been read.
    static OldMotionConversion BuiltIn();
    // The lowest axis fed by each old channel, -1 where none is.
    std::array<int, kOldMotionChannelCount> AxisByChannel() const;
};

// Reads the lines of an opened settings file into the table, which is reset to "nothing
// fed" first.
void ReadOldMotionConversion(TextFile* file, OldMotionConversion& table);
// The same from a file; false (and the table untouched) when it cannot be opened.
bool ReadOldMotionConversionFile(const std::filesystem::path& file, OldMotionConversion& table);

// The text that shows the user the whole table before an import (messages 352-354).
std::u16string OldMotionConfirmationText(FilesContext& program, const OldMotionConversion& table);

}  // namespace pelvano
