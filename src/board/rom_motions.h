// What the mode switches of a ROM write bring along: their auto-demo scripts and operation
// maps as read, and the motions those use, each read and encoded once at the ROM address it
// will take.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/message_ids.h"
#include "base/mode_voice_table.h"
#include "files/auto_demo_script.h"
#include "files/operation_map.h"

namespace pelvano {

class BoardContext;

// Motion files larger than this are not read for the ROM: the settings area holds 64 KB.
inline constexpr uintmax_t kRomMotionFileLimit = 64u << 20;

struct CollectedMotion {
    std::u16string path;  // as the first script that used it names it
    std::vector<uint8_t> data;
    uint32_t address = 0;
};

// The script or map of one mode switch.
struct SwitchContent {
    std::u16string path;  // empty: the switch starts nothing
    int kind = kScriptOperationMap;
    TextLines lines;  // the file's, which a map's texts view
    std::optional<AutoDemoScript> script;
    std::optional<OperationMapView> map;
    // The slot of each motion it names, in the order they were collected: a script's start-up
    // lines then its list, a map's rows map by map.
    std::vector<int> slots;
};

// Reads, encodes and places motions one after the other from `start`; a path is read once
// however many scripts name it (paths naming the same file count as one).
class MotionCollector {
public:
    MotionCollector(BoardContext& program, std::filesystem::path projectFolder, int axisCount,
                    uint32_t start, uint32_t areaEnd);

    // Collects the motion `motionPath` that `scriptPath` uses. A file that cannot be opened or
    // has no supported header is reported (messages 69, 134, 223) and left out, as is a motion
    // the board format cannot hold. Once the motions reach `areaEnd` no more are read: they
    // cannot be written anyway (overflow()).
    // Gives the motion's slot (its place in motions()), -1 when it was left out or the path is
    // empty; every path naming it gives the same slot.
    int Collect(std::u16string_view scriptPath, std::u16string_view motionPath);
    // The ROM address of the motion in a slot Collect gave; none for -1.
    std::optional<uint32_t> AddressAt(int slot) const;

    const std::vector<CollectedMotion>& motions() const { return motions_; }
    // The byte after the last motion.
    uint32_t end() const { return end_; }
    bool overflow() const { return overflow_ || end_ > areaEnd_; }

private:
    // The file a stored path names, as found on disk.
    std::filesystem::path Resolve(std::u16string_view motionPath) const;
    std::optional<std::vector<uint8_t>> ReadAndEncode(const std::filesystem::path& file,
                                                      std::u16string_view scriptPath,
                                                      std::u16string_view motionPath);

    BoardContext& program_;
    std::filesystem::path projectFolder_;
    int axisCount_;
    uint32_t end_;
    uint32_t areaEnd_;
    bool overflow_ = false;
    std::vector<CollectedMotion> motions_;
    // Each file's index into motions_, or -1 for one that was left out.
    std::map<std::filesystem::path, int> byFile_;
    // The same for each stored path as written: scripts and maps name the same motions again
    // and again, and finding a path costs the file system a look-up per folder.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const {
            return std::hash<std::u16string_view>{}(text);
        }
    };
    std::unordered_map<std::u16string, int, TextHash, std::equal_to<>> byText_;
};

// Reads the script or map of each of the ten switches that has a path. A file that cannot be
// opened gives message 270, one whose kind line is not that of the switch's kind message
// 224; such a switch is cleared in `switches` and starts nothing. The motions of the rest are
// collected in switch order, scripts by their start-up lines then their list, maps by map and
// row.
std::array<SwitchContent, kModeSwitchCount> LoadModeSwitches(
    BoardContext& program, const std::filesystem::path& projectFolder,
    std::array<ModeSwitchEntry, kModeSwitchCount>& switches, MotionCollector& collector);

}  // namespace pelvano
