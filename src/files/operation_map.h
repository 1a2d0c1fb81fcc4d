// Operation maps (.rsc): four maps that give each controller input (directions, buttons,
// moves between maps, analog conditions) a motion the board plays when the input comes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/text_format.h"

namespace pelvano {

inline constexpr const char16_t* kOperationMapKind = u"PROPOMAP_V1";
inline constexpr int kMapCount = 4;
inline constexpr int kMapRowCount = 27;
inline constexpr int kAnalogConditionCount = 4;
inline constexpr size_t kMapNameLimit = 127;
// Row 0 is the idling motion; rows 17-20 the moves to maps 0-3; rows 23-26 the analog
// conditions 0-3.
inline constexpr int kIdleRow = 0;
inline constexpr int kFirstMapMoveRow = 17;
inline constexpr int kFirstAnalogRow = 23;

// Analog condition types.
inline constexpr uint8_t kConditionUnused = 0;
inline constexpr uint8_t kConditionAtOrAbove = 1;
inline constexpr uint8_t kConditionAtOrBelow = 2;
inline constexpr uint8_t kConditionBitPattern = 3;

// The record's texts are strings; in the views of a map (BasicOperationMap of
// std::u16string_view) they view the lines the map was read from.
template <typename Text>
struct BasicMapRow {
    Text motion;            // project-relative path; empty = none
    uint8_t accept = 0;     // "受入"
    uint8_t interrupt = 0;  // "割込"
};

struct AnalogCondition {
    uint8_t variable = 0;  // board variable 0-255
    uint8_t type = kConditionUnused;
    // Types 1 and 2: the threshold. Type 3: trigger value in the high byte, mask of the
    // valid bits in the low byte.
    int16_t threshold = 0;
};

template <typename Text>
struct BasicControllerMap {
    Text name;
    uint8_t enabled = 0;  // "このマップを使用する"
    std::array<BasicMapRow<Text>, kMapRowCount> rows{};
    std::array<AnalogCondition, kAnalogConditionCount> conditions{};
};

template <typename Text>
struct BasicOperationMap {
    std::array<BasicControllerMap<Text>, kMapCount> maps{};
};

using MapRow = BasicMapRow<std::u16string>;
using ControllerMap = BasicControllerMap<std::u16string>;
using OperationMap = BasicOperationMap<std::u16string>;
// A map as read for a look only (the ROM image): its texts view the lines it was read from.
using OperationMapView = BasicOperationMap<std::u16string_view>;

// Reads a map file's lines into a cleared record. Lines count from a "PROPOMAP_NAME:" line
// with map number 0-3 up to the next name line; flags read as 0 or 1, a variable outside
// 0-255 and a threshold outside 16 bits are clamped, an unknown condition type reads as
// unused.
void ReadOperationMapFrom(TextFile& file, OperationMap& map);
// The same from lines in memory, without a copy of any text: valid while `lines` lives.
void ReadOperationMapFrom(TextLines& lines, OperationMapView& map);
// The same from a file named relative to the project folder; false (the record untouched)
// when it cannot be opened or is too large to be a map.
bool ReadOperationMap(const std::filesystem::path& projectFolder, std::u16string_view path,
                      OperationMap& map);

// The file's bytes: the kind line, then the four maps.
std::string OperationMapBytes(const OperationMap& map);
// Writes the file through a temporary file renamed into place; false when that fails.
bool WriteOperationMap(const std::filesystem::path& projectFolder, std::u16string_view path,
                       const OperationMap& map);

}  // namespace pelvano
