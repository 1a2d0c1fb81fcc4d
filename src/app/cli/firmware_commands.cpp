// pelvano-cli firmware commands: `firmware make` writes a firmware image in the virtual
// board's own format (magic, version, build, length, CRC-32, code), for updates of a virtual
// board.
#include <cmath>
#include <iostream>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/cli/rom_cli.h"
#include "fileio/file_error.h"
#include "fileio/read_file.h"
#include "vboard/firmware_image.h"

namespace pelvano::cli {

namespace {

namespace fs = std::filesystem;

// The firmware area holds the header and at most this much code.
constexpr size_t kMaxCodeSize = size_t{0x1F0000} - vboard::kFirmwareHeaderSize;

// The code of a made-up firmware: `size` bytes that depend on version and build, so two
// images differ where their firmware would.
std::vector<uint8_t> FillerCode(size_t size, uint16_t version, uint32_t build) {
    std::vector<uint8_t> code(size);
    uint32_t x = 0x9E3779B9u ^ (static_cast<uint32_t>(version) << 16) ^ build;
    for (uint8_t& b : code) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return code;
}

int Make(double version, uint32_t build, const std::string& codeFile, size_t size,
         const fs::path& output) {
    const double scaled = std::round(version * 256.0);
    if (!(scaled >= 0 && scaled <= 65535)) {
        std::cerr << "pelvano-cli: the version must lie between 0 and 255.996\n";
        return 1;
    }
    const auto versionWord = static_cast<uint16_t>(scaled);
    if (!CheckOutputFile(output)) return 1;
    std::vector<uint8_t> code;
    if (codeFile.empty()) {
        code = FillerCode(size, versionWord, build);
    } else {
        // The image must fit the board's firmware area.
        std::error_code error;
        std::optional<std::vector<uint8_t>> bytes =
            fileio::ReadFileData(codeFile, kMaxCodeSize, error);
        if (!bytes) {
            std::cerr << "pelvano-cli: cannot read " << fileio::Describe(codeFile, error);
            if (error == fileio::FileError::kTooLarge) {
                std::cerr << " (the code takes at most " << kMaxCodeSize << " bytes)";
            }
            std::cerr << "\n";
            return 1;
        }
        code = std::move(*bytes);
    }
    const std::vector<uint8_t> image = vboard::MakeFirmwareImage(versionWord, build, code);
    if (!WriteOutputFile(output, image)) return 1;
    return 0;
}

}  // namespace

void AddFirmwareCommands(CLI::App& app, int& status) {
    CLI::App* firmware = app.add_subcommand("firmware", "Firmware images of the virtual board");
    firmware->require_subcommand(1);

    struct MakeOptions {
        double version = 0;
        uint32_t build = 0;
        std::string output;
        std::string code;
        size_t size = 4096;
    };
    auto options = std::make_shared<MakeOptions>();
    CLI::App* make = firmware->add_subcommand(
        "make", "Write a firmware image that a virtual board takes in an update");
    make->add_option("--version", options->version,
                     "the firmware version, as the editor shows it (1.25 is stored as 320)")
        ->required();
    make->add_option("--build", options->build, "the build number")->required();
    make->add_option("-o,--output", options->output, "the image file to write (.bin)")->required();
    CLI::Option* code =
        make->add_option("--code", options->code, "a file whose bytes become the code");
    make->add_option("--size", options->size, "bytes of made-up code (default 4096)")
        ->check(CLI::Range(size_t{1}, kMaxCodeSize))
        ->excludes(code);
    make->callback([options, &status] {
        status = Make(options->version, options->build, options->code, options->size,
                      fs::path(options->output));
    });
}

}  // namespace pelvano::cli
