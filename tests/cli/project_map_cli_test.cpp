// `pelvano-cli project map` on the shipped humanoid and on copies of it broken on purpose:
// each kind of problem is found with its severity, file and pose, and the exit status says
// the worst of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources/models/humanoid";
constexpr int kVoiceAxis = 20;  // the humanoid's voice output variable

// The defaults describe a pose without links, voice or values, so a test spells out only what
// matters: {9, -1} is a pose whose next link is 9 and whose break link is unset.
struct TestPose {
    int next = -1;
    int brk = -1;
    int voice = 0;
    int disabledValue = 0;  // the value of slider 30, which the humanoid switches off
};

// Builds a motion file with all 64 axes enabled and a fixed time of 30 for every pose. The result
// is plain text; callers pass it through Utf16File before writing it.
std::string MotionText(const std::vector<TestPose>& poses) {
    std::string text = "_MOTION_FORMAT:[ POSEDEF_WORD_N ]\n_ENABLE_AXIS:[64]\n";
    for (const TestPose& p : poses) {
        text += "_POSE:[30]-[";
        for (int axis = 0; axis < 64; ++axis) {
            // Only two axes can be non-zero. For the pose {1, -1, 5, 7}, axis 20 is written as
            // 0x0005, axis 30 as 0x0007 and the others as 0x0000.
            int value = axis == kVoiceAxis ? p.voice : axis == 30 ? p.disabledValue : 0;
            char item[16];
            // The mask keeps a negative value to four digits, so -1 becomes 0xffff. With the
            // comma, the prefix and the terminator an item needs 8 bytes, well within the buffer.
            // The first axis gets no comma.
            std::snprintf(item, sizeof item, "%s0x%04x", axis ? "," : "", value & 0xFFFF);
            text += item;
        }
        text += "]-[" + std::to_string(p.next) + "]-[" + std::to_string(p.brk) + "]-[[]]\n";
    }
    return text;
}

// Builds an auto-demo script that plays the motions in the order given. The first number of an
// entry is its loop count, and -1 stands for playing forever.
std::string ScriptText(const std::vector<std::pair<int, std::string>>& entries) {
    std::string text = "SCRIPT:[[AUTODEMO_V1]]\n\nAUTODEMO:[2]-[[test]]\n\n";
    for (const auto& [loops, motion] : entries) {
        text += "AUTODEMO_FILE:[" + std::to_string(loops) + "]-[[" + motion + "]]\n";
    }
    return text;
}

// Each test breaks its own copy of the humanoid: it writes motions and scripts, points the spare
// mode switches at them with SetSwitches, then reads the result with Map and Find.
class ProjectMap : public ::testing::Test {
protected:
    void SetUp() override {
        project = dir / "humanoid";
        // The copy must be recursive, because the scripts and motions that the map names lie in
        // subfolders.
        fs::copy(kShipped, project, fs::copy_options::recursive);
    }

    // Points mode switches 3 and 4 at the given files (kind 1 auto-demo, 0 operation map).
    void SetSwitches(const std::string& switch3, int kind3, const std::string& switch4, int kind4) {
        // The whole map file is replaced. Switches 0 to 2 are written out again with the shipped
        // scripts, so any problem found comes from switches 3 and 4. An empty name for a switch
        // adds no problem, which the warnings-only test relies on.
        std::string text;
        text += "MODESW:[0]-[1]-[[.\\script\\greeting.rsc]]\n";
        text += "MODESW:[1]-[1]-[[.\\script\\show.rsc]]\n";
        text += "MODESW:[2]-[0]-[[.\\script\\gamepad.rsc]]\n";
        text += "MODESW:[3]-[" + std::to_string(kind3) + "]-[[" + switch3 + "]]\n";
        text += "MODESW:[4]-[" + std::to_string(kind4) + "]-[[" + switch4 + "]]\n";
        test::WriteBytes(project / "tavo_map.ini", test::Utf16File(text));
    }

    // The JSON is expected even when the status is 1 or 2, so it is parsed whatever the status. If
    // the program prints none, json::parse throws and the test fails.
    json Map(int* status) {
        test::CliResult r =
            test::RunCli("project map --json " + test::Quote((project / "humanoid.rpj").string()));
        *status = r.status;
        return json::parse(r.out);
    }

    // Returns the first problem with this check and file, or null when there is none. The pointer
    // leads into map, so map must outlive it and must not be reassigned while it is in use.
    static const json* Find(const json& map, const std::string& check, const std::string& file) {
        for (const json& p : map["problems"]) {
            if (p["check"] == check && p["file"] == file) return &p;
        }
        return nullptr;
    }

    test::TempDir dir;
    fs::path project;
};

TEST_F(ProjectMap, ShippedHumanoidIsSoundAndMeasuredAsTheRomBuildMeasuresIt) {
    int status = -1;
    const json map = Map(&status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(map["problems"].empty()) << map["problems"].dump();
    EXPECT_EQ(map["modeSwitches"].size(), 3u);
    EXPECT_EQ(map["modeSwitches"][2]["kind"], "operationMap");

    const test::CliResult rom =
        test::RunCli("rom build " + test::Quote((project / "humanoid.rpj").string()) + " -o " +
                     test::Quote((dir / "rom").string()));
    ASSERT_EQ(rom.status, 0) << rom.err;
    const json layout = json::parse(rom.out);
    // The two areas are compared by different fields: the settings area by where its content ends,
    // the voice area by its size.
    EXPECT_EQ(map["flash"]["settingsArea"]["used"], layout["settingsArea"]["end"]);
    EXPECT_EQ(map["flash"]["voiceArea"]["used"], layout["voiceArea"]["size"]);
    // Goes from the ROM layout to the map, matching by path: each motion placed in the ROM must
    // appear in the map with the same address and size. A motion found only in the map would not
    // be noticed here.
    for (const json& place : layout["settingsArea"]["motions"]) {
        bool found = false;
        for (const json& m : map["motions"]) {
            if (m["path"] != place["path"]) continue;
            found = true;
            EXPECT_EQ(m["romAddress"], place["address"]);
            EXPECT_EQ(m["romBytes"], place["size"]);
        }
        EXPECT_TRUE(found) << place["path"];
    }
}

TEST_F(ProjectMap, FindsEachKindOfProblem) {
    // broken: pose 1 links outside, poses 2 and 3 are reached by nothing, pose 0 plays
    // voice 5 (no file) and holds a value on the switched-off slider 30.
    test::WriteBytes(project / "motion/broken.txt",
                     test::Utf16File(MotionText({{1, -1, 5, 7}, {9, -1}, {3, -1}, {-1, -1}})));
    // loop: the last pose goes back to the first, with no break.
    test::WriteBytes(project / "motion/loop.txt", test::Utf16File(MotionText({{1, -1}, {0, -1}})));
    // loop2.txt and missing.txt are never created, so each must give its own missing-file error,
    // whatever its loop count. loop.txt is played a fixed two times, so its endless chain is a
    // problem.
    test::WriteBytes(project / "script/bad.rsc",
                     test::Utf16File(ScriptText({{1, ".\\motion\\broken.txt"},
                                                 {2, ".\\motion\\loop.txt"},
                                                 {-1, ".\\motion\\loop2.txt"},
                                                 {1, ".\\motion\\missing.txt"}})));
    // The greeting script named as an operation map.
    SetSwitches(".\\script\\bad.rsc", 1, ".\\script\\greeting.rsc", 0);

    int status = -1;
    const json map = Map(&status);
    // Warnings and errors are both present, and the worse of them decides the status.
    EXPECT_EQ(status, 2);

    struct Expected {
        const char* check;
        const char* file;
        const char* severity;
        int pose;
    };
    // A pose of -1 here means that the pose is not compared. Poses 2 and 3 of broken.txt are both
    // unreachable, but they give one problem that names the first of them.
    const Expected expected[] = {
        {"link-outside-motion", ".\\motion\\broken.txt", "error", 1},
        {"unreachable-poses", ".\\motion\\broken.txt", "warning", 2},
        {"voice-without-file", ".\\motion\\broken.txt", "warning", 0},
        {"disabled-slider-values", ".\\motion\\broken.txt", "warning", 0},
        {"may-not-end", ".\\motion\\loop.txt", "warning", -1},
        {"missing-file", ".\\motion\\missing.txt", "error", -1},
        {"missing-file", ".\\motion\\loop2.txt", "error", -1},
        {"wrong-kind", ".\\script\\greeting.rsc", "error", -1},
    };
    for (const Expected& e : expected) {
        const json* p = Find(map, e.check, e.file);
        // This must be an ASSERT, since the next lines dereference p. The full problem list is
        // printed to show what was found instead.
        ASSERT_NE(p, nullptr) << e.check << " " << e.file << "\n" << map["problems"].dump(1);
        EXPECT_EQ((*p)["severity"], e.severity) << e.check;
        if (e.pose >= 0) {
            EXPECT_EQ((*p)["pose"], e.pose) << e.check;
        }
    }
    // A motion played forever may loop; that is no problem.
    EXPECT_EQ(map["problems"].size(), std::size(expected)) << map["problems"].dump(1);
}

TEST_F(ProjectMap, WarningsAloneExitOneAndAnOverflowIsAnError) {
    test::WriteBytes(project / "motion/loop.txt", test::Utf16File(MotionText({{1, -1}, {0, -1}})));
    // One play of a motion that loops back on itself gives a warning and no error, which is what
    // status 1 needs.
    test::WriteBytes(project / "script/loop.rsc",
                     test::Utf16File(ScriptText({{1, ".\\motion\\loop.txt"}})));
    SetSwitches(".\\script\\loop.rsc", 1, "", 0);
    int status = -1;
    json map = Map(&status);
    EXPECT_EQ(status, 1) << map["problems"].dump(1);

    // About 45 bytes a pose on the board: 2,000 poses do not fit 64 KB.
    std::vector<TestPose> many(2000);
    // Links each pose to the following one and stops before the last, which keeps -1. A link from
    // pose 1999 to 2000 would add a link-outside-motion error and blur the cause of status 2.
    for (int i = 0; i + 1 < 2000; ++i) many[i].next = i + 1;
    test::WriteBytes(project / "motion/long.txt", test::Utf16File(MotionText(many)));
    test::WriteBytes(project / "script/long.rsc",
                     test::Utf16File(ScriptText({{1, ".\\motion\\long.txt"}})));
    SetSwitches(".\\script\\long.rsc", 1, "", 0);
    map = Map(&status);
    EXPECT_EQ(status, 2);
    // The overflow belongs to the area as a whole, so the problem carries an empty file name.
    EXPECT_NE(Find(map, "settings-area-overflow", ""), nullptr) << map["problems"].dump(1);
    EXPECT_TRUE(map["flash"]["settingsArea"]["overflow"].get<bool>());
    // At about 45 bytes each, 2,000 poses take some 90,000 bytes of 65,536, or roughly 137
    // percent.
    EXPECT_GT(map["flash"]["settingsArea"]["percent"].get<double>(), 100.0);
}

}  // namespace
}  // namespace pelvano
