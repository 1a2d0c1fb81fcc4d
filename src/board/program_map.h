// The map of what a robot runs on its own: the ten mode switches, the auto-demo script or
// operation map each starts, every motion those play with its next/break graph, the voices
// the poses use, and the flash each item takes. Built without a board, with the checks a user
// wants before writing: links outside a motion, poses nothing reaches, motions that may never
// end where a script waits for them, missing or wrong-kind files, voices without a file,
// disabled sliders that carry values, and the two ROM areas overflowing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/mode_voice_table.h"
#include "editing/motion_analysis.h"

namespace pelvano {

class BoardContext;

enum class MapSeverity { Warning = 1, Error = 2 };

enum class MapCheck {
    LinkOutsideMotion,     // error: a next or break link names a pose the motion does not have
    UnreachablePoses,      // warning: poses no path from the first pose reaches
    MayNotEnd,             // warning: a script waits for a motion that may never end
    MissingFile,           // error: a script, map, motion or voice file that cannot be read
    WrongKind,             // error: a file that is not what the mode switch says it is
    VoiceWithoutFile,      // warning: a pose plays a voice number that names no file
    DisabledSliderValues,  // warning: poses hold values on a slider that is switched off
    SettingsAreaOverflow,  // error: motions, scripts and maps do not fit the 64 KB area
    VoiceAreaOverflow,     // error: the voices do not fit the voice area
};

struct MapProblem {
    MapSeverity severity = MapSeverity::Warning;
    MapCheck check = MapCheck::MissingFile;
    std::u16string file;  // as stored in the project (the motion, script, map or voice)
    int pose = -1;        // the pose concerned, when there is one
    int modeSwitch = -1;  // the mode switch concerned, when there is one
    std::string text;     // one line, English, for the command line and the window
};

// One pose of a motion graph.
struct MapPose {
    PoseLinks links;
    int voice = 0;  // the voice number it plays, 0 for none
};

struct MapMotion {
    std::u16string path;  // as the first script or map that uses it names it
    bool readable = false;
    std::vector<MapPose> poses;
    bool mayLoopForever = false;
    bool linkOutside = false;
    std::vector<int> unreachable;  // pose numbers
    uint32_t romAddress = 0;       // where the write puts it; 0 when it is left out
    uint32_t romBytes = 0;
};

// One motion a script or map plays, with what it is for.
struct MapUse {
    int motion = -1;       // index into ProgramMap::motions
    int loops = 1;         // auto-demo: the loop count (-1 forever); maps: unused
    bool startup = false;  // auto-demo: a start-up motion
    int map = -1;          // operation map: map 0-3
    int row = -1;          // operation map: row 0-26
};

struct MapSwitch {
    std::u16string path;             // empty: the switch starts nothing
    int kind = kScriptOperationMap;  // what the table says
    int fileKind = kScriptUnknown;   // what the file says (DetectScriptKind)
    bool readable = false;
    std::vector<MapUse> uses;
    uint32_t romAddress = 0;
    uint32_t romBytes = 0;
};

struct MapFlash {
    uint32_t settingsUsed = 0;      // bytes of the settings-and-motion area in use
    uint32_t settingsCapacity = 0;  // 0x10000
    int64_t voiceUsed = 0;
    int64_t voiceCapacity = 0;
    bool settingsOverflow = false;
    bool voiceOverflow = false;
};

struct ProgramMap {
    std::array<MapSwitch, kModeSwitchCount> switches{};
    std::vector<MapMotion> motions;
    std::vector<int> voicesUsed;  // voice numbers some pose plays, ascending
    MapFlash flash;
    std::vector<MapProblem> problems;

    // 0 no problem, 1 warnings only, 2 errors.
    int Worst() const;
};

// Builds the map of the loaded project. The flash figures are those a write of everything
// reaches; the messages that building the ROM areas shows go to the program's host.
ProgramMap BuildProgramMap(BoardContext& program);

// The stable name of a check ("link-outside-motion", ...), for files and tools.
const char* MapCheckName(MapCheck check);

// Pose numbers no path of next and break links from pose 0 reaches.
std::vector<int> UnreachablePoses(const std::vector<PoseLinks>& links);

}  // namespace pelvano
