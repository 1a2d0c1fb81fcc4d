// The shipped humanoid project written into the virtual board as "すべて上書き" writes it,
// then the board reset into each mode switch: the auto-demo switches play their scripts'
// motions in order and the operation-map switch idles and answers the pad.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/mode_voice_table.h"
#include "base/text.h"
#include "board/board_fixture.h"
#include "board/playback.h"
#include "board/rom_image.h"
#include "board/rom_writer.h"
#include "files/auto_demo_script.h"
#include "files/operation_map.h"
#include "shell/startup.h"
#include "support/any_bytes_decoder.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";
constexpr uint32_t kBoardVariables = 0x200800;  // variables 0-63 follow the axes

// The file name part of a stored path, as the motions are told apart here.
std::string FileName(std::u16string_view stored) {
    const size_t slash = stored.rfind(u'\\');
    return ToUtf8(slash == std::u16string_view::npos ? stored : stored.substr(slash + 1));
}

class ShippedModes : public test::BoardLinkTest {
protected:
    void SetUp() override {
        BoardLinkTest::SetUp();
        board().onlineWanted = false;
        // A program folder of the test's own, laid out as the shipped one, because the write
        // saves the settings and the table into the project.
        project = dir / "models/humanoid";
        fs::create_directories(project);
        fs::copy(kShipped / "models/humanoid", project, fs::copy_options::recursive);
        fs::copy(kShipped / "skins", dir / "skins", fs::copy_options::recursive);
        program.skins.SetDecoder(std::make_shared<test::AnyBytesDecoder>());
        ASSERT_TRUE(LoadProject(program, project / "humanoid.rpj", false));
        ASSERT_TRUE(host.messages().empty()) << host.messages().front().id;

        RomImageSource source;
        source.settings = program.rom;
        source.robotName = program.project.robotName;
        source.withMotions = true;
        source.switches = program.modeVoice.modeSwitches;
        source.projectFolder = project;
        source.axisCount = PlayedAxisCount(program);
        for (const RomMotionPlace& place : BuildRomImage(program, source).motions) {
            motionAt[place.address] = FileName(place.path);
        }

        host.Answer(MsgAnswer::Yes);  // a fresh board carries another robot's name
        RomWriteRequest request;
        request.writeSettings = request.writeMotions = request.writeVoices = true;
        request.checkRobotName = true;
        written = RunRomWrite(program, request);
    }

    // The written flash in a board on a manual clock, reset into mode switch k, so a run
    // of many seconds takes no real time and goes the same way every time.
    std::unique_ptr<vboard::Board> ResetInto(int k) {
        vboard::BoardConfig config;
        config.clock = std::make_shared<vboard::ManualClock>();
        auto standalone = std::make_unique<vboard::Board>(config);
        standalone->LoadFlash(vb->Flash());
        standalone->SelectModeSwitch(k);
        standalone->Reset();
        return standalone;
    }

    // Runs the board until it starts another motion (within two minutes of board time);
    // that motion's file name, or "none".
    std::string NextMotion(vboard::Board& b) {
        const size_t before = b.Running().motionsStarted.size();
        for (int period = 0; period < 12000; ++period) {
            const std::vector<uint32_t> started = b.Running().motionsStarted;
            if (started.size() > before) {
                auto found = motionAt.find(started[before]);
                return found == motionAt.end() ? "unknown" : found->second;
            }
            b.Advance(10ms);
        }
        return "none";
    }

    fs::path project;
    std::map<uint32_t, std::string> motionAt;
    int written = 0;
};

TEST_F(ShippedModes, WriteGoesThroughAndSavesTheShippedFilesUnchanged) {
    ASSERT_EQ(written, 1);
    EXPECT_EQ(host.messageIds(), (std::vector<MessageId>{kMsgOtherRobotName, kMsgRomWriteDone}));
    EXPECT_EQ(motionAt.size(), 6u);
    // The shipped settings and table are what the program itself writes.
    for (const char* file : {"tavo_rom.ini", "tavo_map.ini"}) {
        EXPECT_TRUE(test::ReadBytes(project / file) ==
                    test::ReadBytes(kShipped / "models/humanoid" / file))
            << file;
    }
}

// Each auto-demo switch plays its start-up motion, then its list in order and round again;
// after the start-up motion the robot stands in the home position.
TEST_F(ShippedModes, AutoDemoSwitchesPlayTheirScriptsInOrder) {
    ASSERT_EQ(written, 1);
    const auto& switches = program.modeVoice.modeSwitches;
    ASSERT_EQ(switches[0].kind, kScriptAutoDemo);
    ASSERT_EQ(switches[1].kind, kScriptAutoDemo);
    const ReferencePose& home = program.referencePoses.entries[program.referencePoses.current];
    ASSERT_EQ(home.name, u"ホームポジション");

    for (int k = 0; k < kModeSwitchCount; ++k) {
        if (switches[k].kind != kScriptAutoDemo || switches[k].path.empty()) continue;
        SCOPED_TRACE(ToUtf8(switches[k].path));
        AutoDemoScript script;
        ASSERT_TRUE(ReadAutoDemoScript(project, switches[k].path, script));
        ASSERT_FALSE(script.startupMotion.empty());
        ASSERT_FALSE(script.entries.empty());
        std::vector<std::string> expected{FileName(script.startupMotion)};
        for (int round = 0; round < 2; ++round) {
            for (const AutoDemoEntry& entry : script.entries) {
                expected.push_back(FileName(entry.motion));
            }
        }

        const std::unique_ptr<vboard::Board> b = ResetInto(k);
        EXPECT_EQ(b->Running().modeSwitch, k);
        std::vector<std::string> played{NextMotion(*b), NextMotion(*b)};
        const std::vector<uint8_t> axes = b->Peek(kBoardVariables, 2 * AXIS_COUNT);
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            if (!home.axisEnabled[axis]) continue;
            const auto value = static_cast<int16_t>(axes[2 * axis] | axes[2 * axis + 1] << 8);
            EXPECT_EQ(value, home.values[axis]) << "axis " << axis;
        }
        while (played.size() < expected.size()) played.push_back(NextMotion(*b));
        EXPECT_EQ(played, expected);
        EXPECT_EQ(b->Running().errorCode, 0);
    }
}

// With no input the map idles; each pad button with a row interrupts the idling with its
// motion, and once the button is let go the idling comes back.
TEST_F(ShippedModes, OperationMapIdlesAndAnswersEachButton) {
    ASSERT_EQ(written, 1);
    const ModeSwitchEntry& entry = program.modeVoice.modeSwitches[2];
    ASSERT_EQ(entry.kind, kScriptOperationMap);
    OperationMap map;
    ASSERT_TRUE(ReadOperationMap(project, entry.path, map));
    const ControllerMap& first = map.maps[0];
    ASSERT_TRUE(first.enabled);
    const std::string idle = FileName(first.rows[kIdleRow].motion);

    const std::unique_ptr<vboard::Board> b = ResetInto(2);
    EXPECT_EQ(NextMotion(*b), idle);
    int buttons = 0;
    // Rows 1-16 answer digital inputs 0-15.
    for (int row = 1; row <= 16; ++row) {
        if (first.rows[row].motion.empty()) continue;
        SCOPED_TRACE(row);
        ++buttons;
        vboard::ControllerState pad;
        pad.buttons = static_cast<uint16_t>(1u << (row - 1));
        b->SetController(pad);
        EXPECT_EQ(NextMotion(*b), FileName(first.rows[row].motion));
        b->SetController(vboard::ControllerState{});
        EXPECT_EQ(NextMotion(*b), idle);
    }
    EXPECT_GE(buttons, 4);
    EXPECT_EQ(b->Running().modeSwitch, 2);
    EXPECT_EQ(b->Running().errorCode, 0);
}

}  // namespace
}  // namespace pelvano
