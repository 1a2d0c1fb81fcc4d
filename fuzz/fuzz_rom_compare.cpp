// Comparing a project's ROM plan with what a board's flash holds: the board's bytes are the
// plan's own with the fuzzed patches applied (three bytes each: a 16-bit offset into the
// settings area or the voice table, the new byte) and cut to a fuzzed length, so the
// comparison meets scripts, maps, motions and voice tables that are almost right. No crash,
// no read outside the bytes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "board/rom_compare.h"
#include "files/auto_demo_script.h"
#include "files/motion_file.h"
#include "files/operation_map.h"
#include "fuzz_support.h"
#include "shell/program.h"

namespace {

using namespace pelvano;
namespace fs = std::filesystem;

using fuzz::NullHost;

struct Setup {
    Setup() : program(host, fs::temp_directory_path()) {
        folder = fs::temp_directory_path() / ("pelvano_fuzz_cmp_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        program.project.projectFolder = folder;
        for (int a = 4; a < AXIS_COUNT; ++a) program.sliders.defs[a].flagsB |= kSliderDisabled;
        PoseChain poses;
        for (int i = 0; i < 4; ++i) {
            Pose pose;
            pose.time = 5;
            pose.values[0] = static_cast<int16_t>(100 * i);
            pose.nextPose = static_cast<int16_t>(i < 3 ? i + 1 : -1);
            if (i == 2) pose.breakPose = 0;
            poses.push_back(pose);
        }
        WriteMotionFile(program, folder / "m.txt", poses);
        WriteMotionFile(program, folder / "n.txt", poses);
        AutoDemoScript script;
        script.startupMotion = u"m.txt";
        script.startupLines = {u"m.txt"};
        script.entries = {{u"n.txt", 2}, {u"m.txt", kLoopForever}};
        WriteAutoDemoScript(folder, u"s.rsc", script);
        OperationMap map;
        map.maps[0].enabled = 1;
        map.maps[0].rows[0] = {u"n.txt", 1, 0};
        map.maps[1].rows[5] = {u"m.txt", 1, 1};
        map.maps[1].conditions[0] = {3, kConditionAtOrAbove, 100};
        WriteOperationMap(folder, u"o.rsc", map);
        program.project.robotName = u"Fuzz";
        program.modeVoice.modeSwitches[0] = {u"s.rsc", kScriptAutoDemo};
        program.modeVoice.modeSwitches[3] = {u"o.rsc", kScriptOperationMap};
        RomWriteRequest request;
        request.writeSettings = request.writeMotions = request.writeVoices = true;
        plan = PlanRomWrite(program, request);
        rom.assign(plan.image.bytes.begin(), plan.image.bytes.begin() + 0x10000);
        rom.insert(rom.end(), plan.voiceBytes.begin(), plan.voiceBytes.end());
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    NullHost host;
    Program program;
    fs::path folder;
    RomPlan plan;
    std::vector<uint8_t> rom;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    std::vector<uint8_t> board = setup.rom;
    size_t at = 0;
    if (size >= 2) {
        const size_t keep = (static_cast<size_t>(data[0]) << 8 | data[1]) * board.size() / 0xFFFF;
        board.resize(keep);
        at = 2;
    }
    for (; at + 3 <= size; at += 3) {
        // Offsets reach the settings area and, from 0xF000 on, the voice table.
        uint32_t offset = static_cast<uint32_t>(data[at]) << 8 | data[at + 1];
        if (offset >= 0xF000) offset = 0x10000 + (offset - 0xF000);
        if (offset < board.size()) board[offset] = data[at + 2];
    }
    CompareRom(setup.plan, board);
    return 0;
}
