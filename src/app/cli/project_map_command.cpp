// pelvano-cli project map: what the robot runs on its own from each mode switch, every motion
// it plays with its links, the flash each item takes, and the problems found before writing.
// Exit status: 0 no problem, 1 warnings only, 2 errors (or a project that cannot be read).
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/cli/commands.h"
#include "app/cli/rom_cli.h"
#include "base/text.h"
#include "board/program_map.h"
#include "shell/program.h"

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string U8(std::u16string_view text) { return ToUtf8(text); }

// Used for both the switch's kind and its fileKind, which MapJson prints side by side; any other
// value gives "unknown" instead of failing.
const char* KindName(int kind) {
    switch (kind) {
        case kScriptAutoDemo:
            return "autoDemo";
        case kScriptOperationMap:
            return "operationMap";
        default:
            return "unknown";
    }
}

// Whatever is not an Error counts as a warning, which agrees with the totals at the end of
// PrintMap.
const char* SeverityName(MapSeverity severity) {
    return severity == MapSeverity::Error ? "error" : "warning";
}

// Pads to six digits, so 0x1F00 gives "0x001F00". A full 32-bit address needs 11 bytes with its
// prefix and end mark, which fits the buffer.
std::string Hex(uint32_t address) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%06X", address);
    return buffer;
}

// A capacity of 0 gives 0 instead of a division by zero. The result is not capped: 300 used of 200
// gives 150.
double Percent(int64_t used, int64_t capacity) {
    return capacity > 0 ? 100.0 * static_cast<double>(used) / static_cast<double>(capacity) : 0;
}

// The motion is an index into the motions of the same map, so both arguments must belong together.
// A map number of 0 or more marks a use from an operation map row and gives "map" and "row"; a
// negative one gives "startup" and "loops" instead, so the keys present tell the two kinds apart.
json UseJson(const ProgramMap& map, const MapUse& use) {
    json j = {{"motion", U8(map.motions[use.motion].path)}};
    if (use.map >= 0) {
        j["map"] = use.map;
        j["row"] = use.row;
    } else {
        j["startup"] = use.startup;
        j["loops"] = use.loops;
    }
    return j;
}

json MapJson(const fs::path& project, const ProgramMap& map) {
    json switches = json::array();
    for (int k = 0; k < kModeSwitchCount; ++k) {
        const MapSwitch& s = map.switches[k];
        // Switches without a file are skipped, which is why each entry carries its own "switch"
        // number.
        if (s.path.empty()) continue;
        json uses = json::array();
        for (const MapUse& use : s.uses) uses.push_back(UseJson(map, use));
        switches.push_back({{"switch", k},
                            {"kind", KindName(s.kind)},
                            {"fileKind", KindName(s.fileKind)},
                            {"path", U8(s.path)},
                            {"readable", s.readable},
                            {"romAddress", s.romAddress},
                            {"romBytes", s.romBytes},
                            {"uses", uses}});
    }
    json motions = json::array();
    for (const MapMotion& m : map.motions) {
        json links = json::array();
        // Each pose adds a pair [next, break] at its own index: links[2] holding [3, -1] means
        // that pose 2 has next 3 and break -1.
        for (const MapPose& p : m.poses) links.push_back({p.links.nextPose, p.links.breakPose});
        motions.push_back({{"path", U8(m.path)},
                           {"readable", m.readable},
                           {"poses", m.poses.size()},
                           {"links", links},
                           {"mayLoopForever", m.mayLoopForever},
                           {"unreachable", m.unreachable},
                           {"romAddress", m.romAddress},
                           {"romBytes", m.romBytes}});
    }
    json problems = json::array();
    for (const MapProblem& p : map.problems) {
        json j = {{"severity", SeverityName(p.severity)},
                  {"check", MapCheckName(p.check)},
                  {"file", U8(p.file)},
                  {"text", p.text}};
        // A negative pose or mode switch means that the problem is not tied to one, so the key is
        // left out and a reader must test for it.
        if (p.pose >= 0) j["pose"] = p.pose;
        if (p.modeSwitch >= 0) j["modeSwitch"] = p.modeSwitch;
        problems.push_back(j);
    }
    // Addresses and sizes in this JSON are plain numbers; the 0x form appears in the printed text
    // alone.
    const MapFlash& f = map.flash;
    return {{"project", project.string()},
            {"modeSwitches", switches},
            {"motions", motions},
            {"voicesUsed", map.voicesUsed},
            {"flash",
             {{"settingsArea",
               {{"used", f.settingsUsed},
                {"capacity", f.settingsCapacity},
                {"percent", Percent(f.settingsUsed, f.settingsCapacity)},
                {"overflow", f.settingsOverflow}}},
              {"voiceArea",
               {{"used", f.voiceUsed},
                {"capacity", f.voiceCapacity},
                {"percent", Percent(f.voiceUsed, f.voiceCapacity)},
                {"overflow", f.voiceOverflow}}}}},
            {"problems", problems},
            {"status", map.Worst()}};
}

// Prints the same map for people: each switch with its motions in order, then the two flash areas,
// the problems and the totals. Motions get no list of their own, so one used twice appears twice.
void PrintMap(std::ostream& out, const ProgramMap& map) {
    for (int k = 0; k < kModeSwitchCount; ++k) {
        const MapSwitch& s = map.switches[k];
        if (s.path.empty()) continue;
        out << "mode switch " << k << ": "
            << (s.kind == kScriptAutoDemo ? "auto-demo " : "operation map ") << U8(s.path);
        // The address is shown only when the item takes space; with 0 bytes there is no range to
        // show.
        if (s.romBytes > 0) out << "  [" << Hex(s.romAddress) << ", " << s.romBytes << " bytes]";
        out << "\n";
        for (const MapUse& use : s.uses) {
            const MapMotion& m = map.motions[use.motion];
            out << "  ";
            // The order of these tests matters: row uses are settled first, start-up comes before
            // the loop count, and -1 has to be caught before the count is printed as a number.
            if (use.map >= 0) {
                out << "map " << use.map << " row " << use.row << ": ";
            } else if (use.startup) {
                out << "start-up: ";
            } else if (use.loops == -1) {
                out << "forever: ";
            } else {
                out << use.loops << " time(s): ";
            }
            out << U8(m.path);
            // An unreadable motion shows just its path, since a pose count would suggest that it
            // had been read.
            if (m.readable) {
                out << " (" << m.poses.size() << " poses"
                    << (m.mayLoopForever ? ", may loop forever" : "") << ")";
            }
            out << "\n";
        }
    }
    const MapFlash& f = map.flash;
    char line[160];
    // The overflow note comes from the map's own flag, not from the percentage, which is rounded
    // to one decimal for display.
    std::snprintf(line, sizeof line, "settings area: %u of %u bytes (%.1f%%)%s\n", f.settingsUsed,
                  f.settingsCapacity, Percent(f.settingsUsed, f.settingsCapacity),
                  f.settingsOverflow ? ", overflow" : "");
    out << line;
    // The casts make the arguments match %lld, whatever integer type the fields have.
    std::snprintf(line, sizeof line, "voice area: %lld of %lld bytes (%.1f%%)%s\n",
                  static_cast<long long>(f.voiceUsed), static_cast<long long>(f.voiceCapacity),
                  Percent(f.voiceUsed, f.voiceCapacity), f.voiceOverflow ? ", overflow" : "");
    out << line;
    for (const MapProblem& p : map.problems) {
        out << SeverityName(p.severity) << ": " << p.text << "\n";
    }
    const size_t errors =
        std::count_if(map.problems.begin(), map.problems.end(),
                      [](const MapProblem& p) { return p.severity == MapSeverity::Error; });
    // Errors are a subset of the problems, so the unsigned subtraction cannot go below zero: 5
    // problems with 2 errors leave 3 warnings.
    out << errors << " error(s), " << map.problems.size() - errors << " warning(s)\n";
}

int MapProject(const fs::path& project, bool asJson) {
    ConsoleHost host(std::cerr);
    Program program(host, CliProgramFolder());
    // A project that cannot be loaded returns the same 2 as a map with errors, but prints nothing
    // on stdout, which is how a script can tell them apart.
    if (!LoadProjectForBoard(program, project)) return 2;
    const ProgramMap map = BuildProgramMap(program);
    if (asJson) {
        std::cout << MapJson(project, map).dump(2) << "\n";
    } else {
        PrintMap(std::cout, map);
    }
    // The same value as "status" in the JSON, so both forms of output end with the same exit
    // status.
    return map.Worst();
}

}  // namespace

void AddProjectMapCommand(CLI::App& project, int& status) {
    struct MapOptions {
        std::string project;
        bool json = false;
    };
    // Held by the callback as well, since parsing fills the fields and runs it after this function
    // has returned.
    auto options = std::make_shared<MapOptions>();
    CLI::App* map = project.add_subcommand(
        "map",
        "What each mode switch runs, every motion it plays and the flash it takes, with the "
        "problems found before writing; exit 0 none, 1 warnings, 2 errors");
    map->add_option("PROJECT", options->project, "the robot project file (.rpj)")->required();
    map->add_flag("--json", options->json, "print the map as JSON");
    map->callback(
        [options, &status] { status = MapProject(fs::path(options->project), options->json); });
}

}  // namespace pelvano::cli
