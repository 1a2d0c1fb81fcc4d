// pelvano-cli rom commands: `rom build PROJECT.rpj -o DIR` builds the two ROM areas exactly as
// a write of everything would program them, writes them into DIR and prints their layout.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "app/cli/commands.h"
#include "app/cli/rom_cli.h"
#include "base/message_ids.h"
#include "base/messages.h"
#include "base/text.h"
#include "board/board_memory.h"
#include "board/playback.h"
#include "board/rom_compare.h"
#include "board/rom_image.h"
#include "board/rom_voices.h"
#include "shell/program.h"

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Fixed names inside the output folder: a second build into the same folder replaces the first
// one's files.
constexpr const char* kSettingsFileName = "rom_settings.bin";
constexpr const char* kVoicesFileName = "rom_voices.bin";

// Any kind byte other than the two named here reads as "nothing"; the report gives the raw byte
// beside it as kindByte, so no value is lost.
const char* KindName(uint8_t kind) {
    switch (kind) {
        case board::kSwitchAutoDemo:
            return "autoDemo";
        case board::kSwitchOperationMap:
            return "operationMap";
        default:
            return "nothing";
    }
}

// `file` is empty when nothing was written.
json SettingsAreaJson(const RomImage& image, const fs::path& file) {
    // Made an array from the start, so a project without motions prints [] and not null.
    json motions = json::array();
    for (const RomMotionPlace& m : image.motions) {
        motions.push_back({{"path", ToUtf8(m.path)}, {"address", m.address}, {"size", m.size}});
    }
    json switches = json::array();
    // Every switch gets an entry, also one that does nothing, and is numbered from 0, unlike the
    // voices, which count from 1.
    for (int k = 0; k < kModeSwitchCount; ++k) {
        const RomSwitchPlace& s = image.switches[k];
        switches.push_back({{"switch", k},
                            {"kind", KindName(s.kind)},
                            {"kindByte", s.kind},
                            {"address", s.address},
                            {"size", s.size},
                            {"path", ToUtf8(s.path)}});
    }
    // "length" is the number of bytes Build puts into the settings file, while "end" is passed on
    // as the image holds it.
    return {{"file", file.string()},
            {"address", 0},
            {"length", image.WriteLength()},
            {"end", image.end},
            {"overflow", image.overflow},
            {"nameAddress", image.nameAddress},
            {"deviceTable",
             {{"address", board::kRomDeviceTable},
              {"devices", image.devices},
              {"recordBytes", image.deviceRecordBytes},
              {"leftOut", image.devicesLeftOut}}},
            {"motions", motions},
            {"modeSwitches", switches}};
}

json VoiceAreaJson(const VoiceBlock& block, const ModeVoiceTable& table, const fs::path& file) {
    json voices = json::array();
    for (int i = 0; i < kVoiceCount; ++i) {
        // Address 0 marks a voice without a place in the block. It is left out, but the others
        // keep their numbers: with only entries 0 and 2 placed, the list shows voices 1 and 3.
        if (block.addresses[i] == 0) continue;
        voices.push_back({{"voice", i + 1},
                          {"path", ToUtf8(table.voices[i].path)},
                          {"address", block.addresses[i]},
                          {"size", block.sizes[i]}});
    }
    return {{"file", file.string()},
            {"address", board::kRomVoiceArea},
            {"size", block.size},
            {"tooLarge", block.tooLarge},
            {"voices", voices}};
}

int Build(const fs::path& project, const fs::path& folder) {
    // An empty folder joined with a file name is just the file name, so the images would land in
    // the current directory.
    if (folder.empty()) {
        std::cerr << "pelvano-cli: the output folder name is empty\n";
        return 1;
    }
    // Messages go to stderr because stdout carries the JSON. The host is declared before the
    // program, which keeps a pointer to it, and so is destroyed after it.
    ConsoleHost host(std::cerr);
    Program program(host, CliProgramFolder());
    if (!LoadProjectForBoard(program, project)) return 1;

    RomImageSource source = ProjectRomSource(program, true);
    const RomImage image = BuildRomImage(program, source);
    const VoiceBlock voices = BuildVoiceBlock(program, program.modeVoice, program.ProjectFolder());
    const fs::path settingsFile = folder / kSettingsFileName;
    const fs::path voicesFile = folder / kVoicesFileName;

    // The two images are one ROM: when either does not fit, neither is written, so the
    // folder never holds a pair that no board write would program.
    int status = 0;
    // When both areas are too large, the line on stderr names only the settings area; the JSON
    // still shows both flags.
    if (image.overflow || voices.tooLarge) {
        if (image.overflow) ShowMessage(program, kMsgRomOverflow, MsgIcon::Error);
        std::cerr << "pelvano-cli: the " << (image.overflow ? "settings" : "voice")
                  << " area does not fit the ROM; nothing was written\n";
        // No return here: the layout is still printed, with empty file names, so the user can see
        // what takes up the room.
        status = 1;
    } else {
        // The error is not looked at here: if the folder could not be made, the write below fails
        // and gives the reason.
        std::error_code ec;
        fs::create_directories(folder, ec);
        // Only the first WriteLength() bytes of the image go into the file. A failed settings
        // write skips the voice file, and any failed write ends the command without JSON.
        if (!WriteOutputFile(settingsFile, std::span(image.bytes).first(image.WriteLength())) ||
            !WriteOutputFile(voicesFile, voices.bytes)) {
            return 1;
        }
    }

    json out = {{"project", project.string()},
                {"robotName", ToUtf8(program.project.robotName)},
                {"axisCount", source.axisCount},
                {"settingsArea", SettingsAreaJson(image, status == 0 ? settingsFile : fs::path())},
                {"voiceArea",
                 VoiceAreaJson(voices, program.modeVoice, status == 0 ? voicesFile : fs::path())}};
    std::cout << out.dump(2) << "\n";
    return status;
}

}  // namespace

void AddRomCommands(CLI::App& app, int& status) {
    CLI::App* rom = app.add_subcommand("rom", "The board ROM images of a project");
    // Without a subcommand, "rom" alone is a usage error.
    rom->require_subcommand(1);

    struct BuildOptions {
        std::string project;
        std::string output;
    };
    // The parser fills these fields and runs the callback after this function has returned, so the
    // options live on the heap and the callback's copy of the pointer keeps them alive. status is
    // held by reference and must outlive the parse.
    auto options = std::make_shared<BuildOptions>();
    CLI::App* build = rom->add_subcommand(
        "build",
        "Build the settings-and-motion area (rom_settings.bin, from ROM 0) and the voice area "
        "(rom_voices.bin, from ROM 0x10000) as a write of everything would program them; the "
        "layout as JSON on stdout, messages on stderr");
    build->add_option("PROJECT", options->project, "the robot project file (.rpj)")->required();
    build->add_option("-o,--output", options->output, "the folder the two files go into")
        ->required();
    build->callback([options, &status] {
        status = Build(fs::path(options->project), fs::path(options->output));
    });
}

}  // namespace pelvano::cli
