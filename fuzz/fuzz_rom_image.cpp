// The ROM image built from fuzzed auto-demo scripts and operation maps (the input split at
// its first 0x00 0x00 0xFF 0xFF into a script and a map file): no crash, and nothing lands at
// or past 0x10000 of the image.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "board/rom_image.h"
#include "files/motion_file.h"
#include "fuzz_support.h"
#include "shell/program.h"

namespace {

using namespace pelvano;
namespace fs = std::filesystem;

using fuzz::NullHost;

// Builds one ROM image per input and checks its size and its tail. Setup is constructed on the
// first input and serves the whole run: it holds the program, a scratch folder and two motion
// files, while each input replaces only the script and the map in that folder. The process id in
// the folder name keeps parallel runs apart. Sliders from 4 on are disabled, in step with the
// axisCount of 4 given to the builder.
struct Setup {
    Setup() : program(host, fs::temp_directory_path()) {
        folder = fs::temp_directory_path() / ("pelvano_fuzz_rom_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (int a = 4; a < AXIS_COUNT; ++a) program.sliders.defs[a].flagsB |= kSliderDisabled;
        PoseChain poses;
        for (int i = 0; i < 3; ++i) {
            Pose pose;
            pose.time = 5;
            // Links pose 0 to 1 and 1 to 2; -1 ends the chain.
            pose.nextPose = static_cast<int16_t>(i < 2 ? i + 1 : -1);
            poses.push_back(pose);
        }
        WriteMotionFile(program, folder / "m.txt", poses);
        WriteMotionFile(program, folder / "n.txt", poses);
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    NullHost host;
    Program program;
    fs::path folder;
};

// Truncating drops what a longer earlier input left, and the temporary stream closes with the
// statement, so the bytes are written before the image is built.
void Write(const fs::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The explicit length is needed because the pattern starts with a zero byte, which would end a
    // plain literal. Without a separator the whole input is the script and the map is empty.
    const size_t split = input.find(std::string_view("\x00\x00\xFF\xFF", 4));
    Write(setup.folder / "script.rsc", input.substr(0, split));
    Write(setup.folder / "map.rsc",
          split == std::string_view::npos ? std::string_view() : input.substr(split + 4));

    RomImageSource source;
    source.withMotions = true;
    source.robotName = u"Fuzz";
    source.projectFolder = setup.folder;
    source.axisCount = 4;
    source.switches[0] = {u"script.rsc", kScriptAutoDemo};
    source.switches[1] = {u"map.rsc", kScriptOperationMap};
    source.switches[2] = {u"script.rsc", kScriptAutoDemo};
    const RomImage image = BuildRomImage(setup.program, source);
    // The size is tested first, so the scan starts from a buffer of known length.
    if (image.bytes.size() != board::kRomImageBuffer ||
        !std::all_of(image.bytes.begin() + board::kRomSettingsAreaEnd, image.bytes.end(),
                     [](uint8_t b) { return b == 0; })) {
        std::abort();
    }
    return 0;
}
