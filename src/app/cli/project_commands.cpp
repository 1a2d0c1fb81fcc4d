// pelvano-cli project commands: `project check PROJECT.rpj` loads a project as the editor
// does and tells what was read and why it would not open.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/cli/commands.h"
#include "app/cli/console_host.h"
#include "base/mode_voice_table_json.h"
#include "base/paths.h"
#include "base/rom_settings.h"
#include "base/text.h"
#include "files/display_settings_json.h"
#include "shell/program.h"
#include "shell/startup.h"

#if PELVANO_CLI_QT_DECODER
#include "files/ui/qt_image_decoder.h"
#endif

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The program's own data: next to the binary in a build tree, share/pelvano when installed.
fs::path DefaultProgramFolder() {
    // Looks for defrobots.dat beside the binary first. Otherwise a binary in /usr/bin leads to
    // /usr/bin/../share/pelvano, normalised to /usr/share/pelvano. If that is no folder either,
    // the binary's own folder is returned, so the result is not proof that the data exists. The
    // error_code overloads keep a failed lookup from throwing.
    fs::path here = RunningProgramFolder();
    std::error_code ec;
    if (fs::exists(here / "defrobots.dat", ec)) return here;
    fs::path installed = (here / ".." / "share" / "pelvano").lexically_normal();
    return fs::is_directory(installed, ec) ? installed : here;
}

std::string U8(std::u16string_view text) { return ToUtf8(text); }

// Describes one file the project names: the name as stored, the path it resolves to from the
// project folder, and whether the load read it. An empty name counts as inside the project, so a
// file that is not set causes no warning. The warning goes to stderr to keep the JSON on stdout
// parseable.
json FileJson(const Program& program, const char* key, const std::u16string& name, bool read) {
    fs::path resolved = ResolveStoredPath(program.ProjectFolder(), name);
    // Such a file is read, but the program never writes it without asking.
    const bool inside = name.empty() || IsInsideFolder(program.ProjectFolder(), resolved);
    if (!inside) {
        std::cerr << "warning: " << key << " names " << resolved.string()
                  << ", outside the project folder: it is read, but not written without asking\n";
    }
    return {{"key", key},
            {"name", U8(name)},
            {"path", resolved.string()},
            {"read", read},
            {"insideProject", inside}};
}

json SlidersJson(const SliderSet& sliders) {
    json list = json::array();
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& d = sliders.defs[axis];
        // Disabled sliders are left out, so a place in the list is not the axis number: with axes
        // 0 and 3 enabled, the second entry has "axis": 3.
        if (!d.enabled()) continue;
        list.push_back({{"axis", axis},
                        {"name", U8(d.name)},
                        {"x", d.x},
                        {"y", d.y},
                        {"lower", d.lowerLimit},
                        {"upper", d.upperLimit},
                        {"step", d.step},
                        {"displayFormat", d.displayFormat},
                        {"attribute", d.attribute},
                        {"partner", d.partner}});
    }
    return list;
}

// Lists the poses in use under their original index, because "current" refers to the full list and
// not to this shortened one.
json ReferencePosesJson(const ReferencePoseList& list) {
    json poses = json::array();
    for (int i = 0; i < kReferencePoseCount; ++i) {
        const ReferencePose& pose = list.entries[i];
        if (!pose.inUse) continue;
        json axes = json::object();
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            // JSON keys are text, so axis 5 at 100 becomes "5": 100, and an axis the pose does not
            // set has no key. The keys sort as text, which puts "10" before "2".
            if (pose.axisEnabled[axis]) axes[std::to_string(axis)] = pose.values[axis];
        }
        poses.push_back({{"index", i}, {"name", U8(pose.name)}, {"axes", axes}});
    }
    return {{"current", list.current}, {"currentValid", list.currentValid()}, {"poses", poses}};
}

// Also called after a failed load: it then shows what the program holds at that point, and the
// report's flags tell which files were read. Building it has a side effect, as FileJson may print
// warnings.
json Summary(Program& program, const fs::path& path, const LoadReport& report, bool loaded) {
    const ProjectInfo& p = program.project;
    const WindowValues& w = program.sliders.window;
    // Braced pairs that start with a text become JSON objects, while the five FileJson results
    // become an array; mixing the two forms in one list would change its shape.
    json summary = {
        {"project", path.string()},
        {"loaded", loaded},
        {"projectFileRead", report.projectFile},
        {"robotName", U8(p.robotName)},
        {"folder", p.projectFolder.string()},
        {"files",
         {FileJson(program, "SYSINI", p.displaySettingsFile, report.displaySettings),
          FileJson(program, "SLDINI", p.sliderSettingsFile, report.sliders),
          FileJson(program, "DEFPOSINI", p.referencePoseFile, report.referencePoses),
          FileJson(program, "ROMINI", p.romSettingsFile, report.romSettings),
          FileJson(program, "MAPINI", p.modeVoiceTableFile, report.modeVoiceTable)}},
        {"window",
         {{"splitRatio", w.splitRatio},
          {"motionAreaMinimised", w.motionAreaMinimised},
          {"clientWidth", w.clientWidth},
          {"clientHeight", w.clientHeight}}},
        {"enabledSliders", SlidersJson(program.sliders)},
        {"referencePoses", ReferencePosesJson(program.referencePoses)},
        {"romSettings", ToJson(program.rom)},
        {"modeVoiceTable", ToJson(program.modeVoice)},
        {"displaySettings", ToJson(program.display, program.edit.flags.load())},
        {"skins", ToJson(program.skins)},
    };
    return summary;
}

// Prints the summary whether or not the load succeeded, so a script can see how far it got; the
// exit status carries the verdict.
int CheckProject(const fs::path& path, const fs::path& programFolder) {
    ConsoleHost host(std::cerr);
    Program program(host, programFolder);
#if PELVANO_CLI_QT_DECODER
    // Set before LoadProject, so that any skin image met during the load finds the decoder in
    // place.
    program.skins.SetDecoder(std::make_shared<QtImageDecoder>());
#endif
    LoadReport report;
    const bool loaded = LoadProject(program, path, false, &report);
    std::cout << Summary(program, path, report, loaded).dump(2) << "\n";
    return loaded ? 0 : 1;
}

}  // namespace

void AddProjectCommands(CLI::App& app, int& status) {
    CLI::App* project = app.add_subcommand("project", "Robot project files");
    project->require_subcommand(1);

    struct CheckOptions {
        std::string project;
        std::string programFolder;
    };
    // Shared with the callback, which runs during parsing in main, after this function has
    // returned.
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = project->add_subcommand(
        "check", "Load a project as the editor does; messages on stderr, a JSON summary on stdout");
    check->add_option("PROJECT", options->project, "the robot project file (.rpj)")->required();
    check->add_option("--program-folder", options->programFolder,
                      "the program's data folder (defrobots.dat, skins); default: next to the "
                      "program or its share/pelvano");
    check->callback([options, &status] {
        // Worked out when the command runs, so the default folder is looked up only if none was
        // given.
        fs::path folder = options->programFolder.empty() ? DefaultProgramFolder()
                                                         : fs::path(options->programFolder);
        status = CheckProject(fs::path(options->project), folder);
    });
    // Added to this same group, so `map` counts as the one subcommand the group requires.
    AddProjectMapCommand(*project, status);
}

}  // namespace pelvano::cli
