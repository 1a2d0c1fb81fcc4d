// pelvano-cli motion commands: `motion dump` prints a motion file's poses as JSON, `motion
// check` tells whether a motion file is sound, `motion import-old` converts a KB-QL16/R2
// motion into a motion file.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/cli/commands.h"
#include "app/cli/console_host.h"
#include "base/paths.h"
#include "base/text.h"
#include "editing/edit_state.h"
#include "editing/editing_state.h"
#include "editing/motion_analysis.h"
#include "editing/motion_voice.h"
#include "files/motion_file.h"
#include "files/old_motion_import.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Without a project every slider is in use over the whole 16-bit range, no axis carries a
// voice, and values of sliders that were disabled at save time are shown as stored (there
// is no reference pose to put in their place).
void UseNeutralSettings(Program& program) {
    // This flag is what keeps the stored values of disabled sliders; the loop below then enables
    // each slider and opens its limits to -32768..32767.
    SetStateFlags(program, kStateDisabledKeep, true);
    for (SliderDef& slider : program.sliders.defs) {
        slider.flagsB &= ~kSliderDisabled;
        slider.lowerLimit = INT16_MIN;
        slider.upperLimit = INT16_MAX;
    }
    // One past the last axis, since axes run from 0 to AXIS_COUNT - 1; no axis number can match
    // it.
    program.rom.voiceVariable = AXIS_COUNT;
}

// The console host, silenced while a project loads: only its sliders, voice table and
// reference poses matter here, not its skins.
class MotionHost : public ConsoleHost {
public:
    MotionHost() : ConsoleHost(std::cerr) {}
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override {
        // While muted, nothing is printed or counted in messageCount, and assumeYes has no say: a
        // plain message gets Ok and any question gets No.
        if (muted) return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
        return ConsoleHost::ShowMessageBox(id, text, icon, buttons, owner);
    }
    bool muted = false;
};

// Loads the project's sliders, voice table and reference poses, or the neutral settings.
bool PrepareProgram(Program& program, MotionHost& host, const std::string& project) {
    if (project.empty()) {
        UseNeutralSettings(program);
        return true;
    }
    // Muted just for the load, so messages raised later, while a motion is read or written, still
    // reach stderr. The line printed below on failure stands in for those held back here.
    host.muted = true;
    const bool loaded = LoadProject(program, fs::path(project), true);
    host.muted = false;
    if (loaded) return true;
    std::cerr << "error: cannot load the project " << project
              << " (pelvano-cli project check tells why)\n";
    return false;
}

// Valid leaves the switch and takes the last return, so the word matches the "header" value that
// Check prints.
const char* HeaderWord(MotionHeader header) {
    switch (header) {
        case MotionHeader::Valid:
            break;
        case MotionHeader::Missing:
            return "missing";
        case MotionHeader::Unsupported:
            return "unsupported";
    }
    return "valid";
}

// Tells three outcomes apart: opened is false when the file could not be opened, and header then
// keeps its initial Missing without having been looked at; opened with another header than Valid
// leaves poses empty; a Valid header goes on to the poses and the links clipped while reading
// them.
struct ReadResult {
    bool opened = false;
    MotionHeader header = MotionHeader::Missing;
    std::optional<PoseChain> poses;  // when the header passed
    std::vector<ClippedLink> clipped;
};

// Reads a motion file as the editor's open command does, without touching the edited motion.
ReadResult ReadMotion(Program& program, const fs::path& path) {
    ReadResult result;
    // A failed open returns before TextClose; from here on both branches below run down to the one
    // close at the end.
    TextFilePtr file = TextOpen(path, "r");
    if (!file) {
        std::cerr << "error: cannot read " << path.string() << "\n";
        return result;
    }
    result.opened = true;
    // The header check and the pose reader work on the same open file, so the check comes first
    // and the poses are read only after it passes.
    result.header = CheckMotionHeader(file.get());
    if (result.header == MotionHeader::Valid) {
        result.poses = ReadMotionPoses(program, file.get(), MsgOwner::None, path, &result.clipped);
    } else {
        std::cerr << "error: " << path.string() << ": motion format " << HeaderWord(result.header)
                  << "\n";
    }
    TextClose(std::move(file));
    return result;
}

// The index is written out because next and break name poses by it: "next": 4 leads to the entry
// with "index": 4.
json PoseJson(const Pose& pose, int index) {
    json values = json::array();
    for (int16_t v : pose.values) values.push_back(v);
    return {{"index", index},        {"time", pose.time},       {"values", values},
            {"next", pose.nextPose}, {"break", pose.breakPose}, {"voice", ToUtf8(pose.voiceName)}};
}

int Dump(const std::string& file, const std::string& project) {
    MotionHost host;
    Program program(host, RunningProgramFolder());
    // Has to come before ReadMotion, which reads the poses with the sliders, voice table and
    // reference poses held in the program.
    if (!PrepareProgram(program, host, project)) return 1;
    std::optional<PoseChain> poses = ReadMotion(program, fs::path(file)).poses;
    // ReadMotion has already told the reason on stderr when it could not open the file or rejected
    // the header, so stdout stays empty and a script gets either a whole JSON document or none.
    if (!poses) return 1;
    json list = json::array();
    for (size_t i = 0; i < poses->size(); ++i) {
        list.push_back(PoseJson((*poses)[i], static_cast<int>(i)));
    }
    // A negative axis means that no axis carries a voice and becomes null in the JSON; "project"
    // is null likewise when none was given.
    const int voiceAxis = VoiceAxis(program.rom);
    json out = {{"file", file},
                {"project", project.empty() ? json(nullptr) : json(project)},
                {"voiceAxis", voiceAxis >= 0 ? json(voiceAxis) : json(nullptr)},
                {"poseCount", poses->size()},
                {"poses", list}};
    std::cout << out.dump(2) << "\n";
    return 0;
}

// Takes no project: the neutral settings let the file be judged by itself. A file that cannot be
// opened gives no JSON; one with a bad header gives just "file" and "header"; otherwise the full
// report follows. The first two return 1.
int Check(const std::string& file, int loops) {
    ConsoleHost host(std::cerr);
    Program program(host, RunningProgramFolder());
    UseNeutralSettings(program);
    ReadResult read = ReadMotion(program, fs::path(file));
    if (!read.opened) return 1;
    std::optional<PoseChain>& poses = read.poses;
    json out = {{"file", file}, {"header", HeaderWord(read.header)}};
    if (!poses) {
        std::cout << out.dump(2) << "\n";
        return 1;
    }

    std::vector<PoseLinks> links;
    json dangling = json::array();
    const int count = static_cast<int>(poses->size());
    for (int i = 0; i < count; ++i) {
        const Pose& pose = (*poses)[i];
        links.push_back({pose.nextPose, pose.breakPose});
        // Poses count from 0, so a target equal to the count is already past the end: with 3
        // poses, 2 is the last good target and 3 is listed. Negative values are not listed here.
        if (pose.nextPose >= count) {
            dangling.push_back({{"pose", i}, {"link", "next"}, {"target", pose.nextPose}});
        }
        if (pose.breakPose >= count) {
            dangling.push_back({{"pose", i}, {"link", "break"}, {"target", pose.breakPose}});
        }
    }
    // Links clipped on reading point at pose 32767, which may be the pose itself.
    json clipped = json::array();
    // Kept apart from the dangling links because a motion with 32768 poses does have a pose 32767,
    // and the changed link would then look sound. In a shorter motion the same link shows up in
    // both lists. "read" gives the value found in the file, "target" the one used instead.
    for (const ClippedLink& c : read.clipped) {
        clipped.push_back({{"pose", c.pose},
                           {"link", c.breakLink ? "break" : "next"},
                           {"read", c.value},
                           {"target", INT16_MAX}});
    }
    const bool mayLoop = MayLoopForever(links);
    // The loop count affects the predicted end pose alone, not the exit status; no prediction is
    // printed as null.
    const std::optional<int> end = PredictEndPose(links, loops);
    out["poseCount"] = count;
    out["danglingLinks"] = dangling;
    out["clippedLinks"] = clipped;
    out["mayLoopForever"] = mayLoop;
    out["loops"] = loops;
    out["endPose"] = end ? json(*end) : json(nullptr);
    std::cout << out.dump(2) << "\n";
    // An empty motion fails as well, even though it has no bad link to list.
    return count > 0 && dangling.empty() && clipped.empty() && !mayLoop ? 0 : 1;
}

// Lists the table by axis, with the connector worked out from six axes to each: axis 0 is CN1-1,
// axis 5 is CN1-6 and axis 7 is CN2-2 (7 / 6 + 1 and 7 % 6 + 1).
json TableJson(const OldMotionConversion& table) {
    json rows = json::array();
    for (int j = 0; j < kOldMotionAxisCount; ++j) {
        const OldMotionAxis& a = table.axes[j];
        rows.push_back(
            {{"axis", j},
             {"connector", "CN" + std::to_string(j / 6 + 1) + "-" + std::to_string(j % 6 + 1)},
             {"oldChannel", a.oldChannel},
             {"offset", a.offset},
             {"invert", a.invert}});
    }
    return rows;
}

// Works through the program's own edited motion: prepare the settings, read the table, convert and
// install the poses, then write them out. Each step uses what the one before left in the program,
// so the order matters. Any failure returns 1 without JSON.
int ImportOld(const std::string& input, const std::string& tableFile, const std::string& output,
              const std::string& project) {
    MotionHost host;
    Program program(host, RunningProgramFolder());
    if (!PrepareProgram(program, host, project)) return 1;
    // Read into the program before the conversion below uses it; without a table file the
    // program's present table stays in force.
    if (!tableFile.empty() &&
        !ReadOldMotionConversionFile(fs::path(tableFile), program.oldMotionConversion)) {
        std::cerr << "error: cannot read the conversion table " << tableFile << "\n";
        return 1;
    }
    TextFilePtr in = TextOpen(fs::path(input), "r");
    if (!in) {
        std::cerr << "error: cannot read " << input << "\n";
        return 1;
    }
    // As in the editor, a file without poses becomes the one-pose new motion.
    InstallMotion(program, ReadOldMotionPoses(in.get(), program.oldMotionConversion));
    TextClose(std::move(in));
    // Done before writing, so the written file and the "poseCount" below both include the new
    // motion's pose.
    if (program.editing.motion.empty()) NewMotion(program);

    std::u16string reason;
    if (!WriteMotionFile(program, fs::path(output), program.editing.motion, &reason)) {
        std::cerr << "error: cannot write " << output << ": " << ToUtf8(reason) << "\n";
        return 1;
    }
    // The table is printed as it was used, so the result shows which old channel, offset and
    // inversion each axis got.
    json out = {{"input", input},
                {"output", output},
                {"poseCount", program.editing.motion.count()},
                {"table", TableJson(program.oldMotionConversion)}};
    std::cout << out.dump(2) << "\n";
    return 0;
}

}  // namespace

void AddMotionCommands(CLI::App& app, int& status) {
    CLI::App* motion = app.add_subcommand("motion", "Motion files");
    // Exactly one subcommand runs per call, which lets the three share one Options object.
    motion->require_subcommand(1);

    struct Options {
        std::string file;
        std::string project;
        std::string table;
        std::string output;
        int loops = 3;
    };
    // The options are bound to these fields and read when main parses, after this function has
    // returned. The callbacks hold the shared pointer by value to keep them alive, while status is
    // a reference to main's variable.
    auto options = std::make_shared<Options>();

    CLI::App* dump = motion->add_subcommand("dump", "Print the poses of a motion file as JSON");
    dump->add_option("FILE", options->file, "the motion file (.txt)")->required();
    dump->add_option("--project", options->project,
                     "read with this project's sliders, voice table and reference poses");
    dump->callback([options, &status] { status = Dump(options->file, options->project); });

    CLI::App* check = motion->add_subcommand(
        "check",
        "Check a motion file: header, pose count, dangling links, endless loops and the end "
        "pose; exit status 1 when the file does not read or has any of these problems");
    check->add_option("FILE", options->file, "the motion file (.txt)")->required();
    check->add_option("--loops", options->loops, "loop count for the end pose (-1 = forever)")
        ->check(CLI::Range(-1, 100000));
    check->callback([options, &status] { status = Check(options->file, options->loops); });

    CLI::App* importOld =
        motion->add_subcommand("import-old", "Convert a KB-QL16/R2 motion into a motion file");
    // Shares the file field with FILE of the other two subcommands.
    importOld->add_option("OLD", options->file, "the older board's motion file")->required();
    importOld->add_option("--table", options->table,
                          "conversion settings (tavo_loadoldmot.ini); default: the built-in "
                          "table");
    importOld->add_option("-o,--output", options->output, "the motion file to write")->required();
    importOld->add_option("--project", options->project, "write with this project's slider layout");
    importOld->callback([options, &status] {
        status = ImportOld(options->file, options->table, options->output, options->project);
    });
}

}  // namespace pelvano::cli
