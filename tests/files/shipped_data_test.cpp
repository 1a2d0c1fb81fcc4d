// The data shipped in the program folder (resources/ is laid out as the program folder
// holds it): the robot-model list, the model folders, the temporary project and the skins
// they name. Each is read through the program's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/mode_voice_table.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/reference_pose_file.h"
#include "base/robot_models.h"
#include "base/rom_settings.h"
#include "base/slider_file.h"
#include "base/text.h"
#include "editing/editing_state.h"
#include "editing/motion.h"
#include "editing/motion_analysis.h"
#include "editing/pose_edit.h"
#include "files/auto_demo_script.h"
#include "files/display_settings.h"
#include "files/motion_file.h"
#include "files/operation_map.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "support/any_bytes_decoder.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

namespace fs = std::filesystem;
using test::AnyBytesDecoder;

const fs::path kShipped = fs::path(PELVANO_SOURCE_DIR) / "resources";

const char* const kProjects[] = {"models/template/template.rpj", "models/humanoid/humanoid.rpj",
                                 "temp/temp.rpj"};
const char16_t* const kSettingsNames[] = {kRomSettingsName, kDisplaySettingsName,
                                          kModeVoiceTableName, kReferencePoseName,
                                          kSliderSettingsName};

std::vector<fs::path> ShippedTextFiles() {
    std::vector<fs::path> files{kShipped / "defrobots.dat"};
    for (const char* folder : {"models", "temp"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kShipped / folder)) {
            // Robot descriptions are URDF, an XML format of its own.
            if (entry.is_regular_file() && entry.path().extension() != ".urdf") {
                files.push_back(entry.path());
            }
        }
    }
    return files;
}

// What is wrong with a file in our text format, or empty: the byte-order mark, whole UTF-16
// units, a CR before every LF and none elsewhere, no NUL, paired surrogates, and on every
// line fields that open and close ("[..]" or "[[..]]") within a line limit.
std::string TextFormatFault(const std::string& bytes, size_t lineLimit) {
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return "no FF FE";
    if (bytes.size() % 2) return "odd byte count";
    std::u16string text;
    for (size_t i = 2; i < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                      static_cast<uint8_t>(bytes[i + 1]) << 8);
    }
    if (text.empty() || !text.ends_with(u"\r\n")) return "the last line has no CR LF";
    size_t lineStart = 0;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const std::string where = " in line at unit " + std::to_string(lineStart);
        if (c == 0) return "NUL" + where;
        if (c >= 0xD800 && c < 0xDC00 &&
            !(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)) {
            return "unpaired surrogate" + where;
        }
        if (c == u'\r' && text[i + 1] != u'\n') return "CR without LF" + where;
        if (c == u'\n' && text[i - 1] != u'\r') return "LF without CR" + where;
        if (c == u'[' && ++depth > 2) return "field opened inside a text field" + where;
        if (c == u']' && --depth < 0) return "field closed that was not opened" + where;
        if (c == u'\n') {
            if (depth != 0) return "field left open" + where;
            if (i - 1 - lineStart > lineLimit) return "line over its limit" + where;
            lineStart = i + 1;
        }
    }
    return "";
}

TEST(ShippedText, EveryFileIsOurUtf16FormatWithBalancedFields) {
    const std::vector<fs::path> files = ShippedTextFiles();
    EXPECT_GE(files.size(), 1u + 3 * 6);
    for (const fs::path& file : files) {
        const size_t limit =
            file.filename() == "tavo_sld.ini" ? kLineLimitSliders : kLineLimitDefault;
        EXPECT_EQ(TextFormatFault(test::ReadBytes(file), limit), "") << file;
    }
}

TEST(ShippedText, FaultsOfTheFormatAreSeen) {
    const std::string good = test::Utf16File("A:[1]\n\nB:[[x]]\n");
    EXPECT_EQ(TextFormatFault(good, 8), "");
    const std::pair<std::string, std::string> faults[] = {
        {good.substr(2), "no FF FE"},
        {test::Utf16File("A:[1\n"), "field left open"},
        {test::Utf16File("A:[[x]]]\n"), "field closed that was not opened"},
        {test::Utf16File("A:[[[x]]]\n"), "field opened inside a text field"},
        {std::string(good).erase(2 + 2 * 5, 2), "LF without CR"},
        {test::Utf16File("A:[1]"), "the last line has no CR LF"},
        {test::Utf16File("A:[123456]\n"), "line over its limit"},
    };
    for (const auto& [bytes, fault] : faults) {
        EXPECT_TRUE(TextFormatFault(bytes, 8).starts_with(fault))
            << fault << ": " << TextFormatFault(bytes, 8);
    }
}

class ShippedProject : public ::testing::TestWithParam<const char*> {
protected:
    ShippedProject() { program.skins.SetDecoder(std::make_shared<AnyBytesDecoder>()); }

    const SliderDef& Slider(int axis) const { return program.sliders.defs[axis]; }

    test::ScriptedHost host;
    Program program{host, kShipped};
};

// Opening the project reads every file and every skin, with no message at all.
TEST_P(ShippedProject, LoadsEveryFileAndSkinWithoutAMessage) {
    LoadReport report;
    ASSERT_TRUE(LoadProject(program, kShipped / GetParam(), false, &report));
    EXPECT_TRUE(report.projectFile && report.displaySettings && report.sliders &&
                report.referencePoses && report.romSettings && report.modeVoiceTable);
    EXPECT_TRUE(host.messages().empty()) << host.messages().front().id;
    EXPECT_EQ(program.skins.LoadedCount(), kSkinCount);
    EXPECT_FALSE(program.project.robotName.empty());
    EXPECT_LE(program.project.robotName.size(), kRobotNameLimit);
    // The names a new project is written with, so the copied folder opens as it is.
    EXPECT_EQ(program.project.romSettingsFile, kRomSettingsName);
    EXPECT_EQ(program.project.displaySettingsFile, kDisplaySettingsName);
    EXPECT_EQ(program.project.modeVoiceTableFile, kModeVoiceTableName);
    EXPECT_EQ(program.project.referencePoseFile, kReferencePoseName);
    EXPECT_EQ(program.project.sliderSettingsFile, kSliderSettingsName);
    // Skins come from the program folder, so every project made from a model shares them.
    for (const SkinSetting& skin : program.display.skins) EXPECT_EQ(skin.baseFlag, 0);

    const WindowValues& window = program.sliders.window;
    EXPECT_EQ(window.clientWidth, 880);
    EXPECT_EQ(window.clientHeight, 640);
    EXPECT_DOUBLE_EQ(window.splitRatio, 0.6);
    EXPECT_EQ(window.motionAreaMinimised, 0);
}

// Every enabled slider can be used, the current reference pose covers exactly the enabled
// sliders within their ranges, and every powered servo output follows an enabled slider
// without leaving its range.
TEST_P(ShippedProject, SlidersPosesAndServosAgree) {
    ASSERT_TRUE(LoadProject(program, kShipped / GetParam(), true));
    std::set<int> enabled;
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& s = Slider(axis);
        if (!s.enabled()) continue;
        enabled.insert(axis);
        EXPECT_LT(s.lowerLimit, s.upperLimit) << axis;
        EXPECT_GT(s.step, 0) << axis;
        EXPECT_FALSE(s.name.empty()) << axis;
        EXPECT_GE(s.x, 0) << axis;
        EXPECT_GE(s.y, 0) << axis;
        if (s.displayFormat == kFormatAngle) {
            EXPECT_GT(s.unitsPerDegree, 0.0) << axis;
        }
    }

    const ReferencePoseList& poses = program.referencePoses;
    ASSERT_TRUE(poses.currentValid());
    for (int i = 0; i < poses.countInUse(); ++i) {
        const ReferencePose& pose = poses.entries[i];
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            EXPECT_EQ(pose.axisEnabled[axis], enabled.contains(axis)) << ToUtf8(pose.name);
            if (!pose.axisEnabled[axis]) continue;
            EXPECT_GE(pose.values[axis], Slider(axis).lowerLimit) << ToUtf8(pose.name) << axis;
            EXPECT_LE(pose.values[axis], Slider(axis).upperLimit) << ToUtf8(pose.name) << axis;
        }
    }

    int powered = 0;
    for (const ServoOutput& out : program.rom.servoOutputs) {
        if (out.powerOnDelay == 0) continue;
        ++powered;
        ASSERT_TRUE(enabled.contains(out.v0)) << ToUtf8(out.name);
        EXPECT_EQ(out.lowerLimit, Slider(out.v0).lowerLimit) << ToUtf8(out.name);
        EXPECT_EQ(out.upperLimit, Slider(out.v0).upperLimit) << ToUtf8(out.name);
        EXPECT_EQ(out.xCoefficient, 0) << ToUtf8(out.name);
        EXPECT_GT(out.pwmCoefficient, 0) << ToUtf8(out.name);
    }
    EXPECT_GT(powered, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedProject, ::testing::ValuesIn(kProjects));

class ShippedHumanoid : public ShippedProject {
protected:
    ShippedHumanoid() {
        EXPECT_TRUE(LoadProject(program, kShipped / "models/humanoid/humanoid.rpj", true));
    }
};

TEST_F(ShippedHumanoid, HasPairedMirroredSidesAndAVoiceAxis) {
    int enabled = 0, pairs = 0;
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& s = Slider(axis);
        if (!s.enabled()) continue;
        ++enabled;
        if (s.attribute != kAttrRight && s.attribute != kAttrLeft) continue;
        ASSERT_GE(s.partner, 0);
        ASSERT_LT(s.partner, AXIS_COUNT);
        const SliderDef& p = Slider(s.partner);
        EXPECT_TRUE(p.enabled()) << axis;
        EXPECT_EQ(p.partner, axis) << axis;
        EXPECT_EQ(p.attribute, s.attribute == kAttrRight ? kAttrLeft : kAttrRight) << axis;
        if (s.attribute != kAttrRight) continue;
        ++pairs;
        // Mirror-mounted servos: the same sign-inversion setting on both sides, so copying
        // and mirroring negate; the left side runs the other way on screen and its range is
        // the right side's mirrored.
        EXPECT_EQ(s.flagsB & kSliderSignInverted, p.flagsB & kSliderSignInverted) << axis;
        EXPECT_TRUE(p.flagsA & kSliderDisplayInverted) << axis;
        EXPECT_EQ(p.lowerLimit, -s.upperLimit) << axis;
        EXPECT_EQ(p.upperLimit, -s.lowerLimit) << axis;
        // The robot's right side is on the screen's left.
        EXPECT_LT(s.x, p.x) << axis;
        EXPECT_EQ(s.y, p.y) << axis;
    }
    EXPECT_GE(enabled, 17);
    EXPECT_LE(enabled, 22);
    EXPECT_GE(pairs, 8);

    const int voice = program.rom.voiceVariable;
    ASSERT_LT(voice, AXIS_COUNT);
    EXPECT_TRUE(Slider(voice).enabled());
    EXPECT_EQ(Slider(voice).displayFormat, kFormatVoice);
    EXPECT_EQ(Slider(voice).lowerLimit, 0);
    EXPECT_EQ(program.rom.voiceOutput, 1);
}

// The reference poses are symmetric: mirroring one and copying either side onto the other
// must give it back, which only holds when the pair rule negates for this robot's pairs.
TEST_F(ShippedHumanoid, MirrorAndSideCopiesKeepASymmetricPose) {
    for (auto operation : {&MirrorPose, &CopyLeftToRight, &CopyRightToLeft}) {
        Pose before = GetCurrentPose(program);
        operation(program);
        Pose after = GetCurrentPose(program);
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            EXPECT_EQ(after.values[axis], before.values[axis]) << axis;
        }
    }
}

TEST_F(ShippedHumanoid, OffersTheUsualReferencePoses) {
    std::vector<std::u16string> names;
    for (int i = 0; i < program.referencePoses.countInUse(); ++i) {
        names.push_back(program.referencePoses.entries[i].name);
    }
    for (const char16_t* name : {u"ホームポジション", u"気をつけ", u"しゃがみ"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << ToUtf8(name);
    }
    EXPECT_EQ(program.referencePoses.entries[program.referencePoses.current].name,
              u"ホームポジション");
}

// The temporary project is the humanoid; only the robot name differs.
TEST(ShippedTemporaryProject, IsTheHumanoidModel) {
    for (const char16_t* name : kSettingsNames) {
        const fs::path file = fs::path(ToUtf8(name));
        EXPECT_TRUE(test::ReadBytes(kShipped / "temp" / file) ==
                    test::ReadBytes(kShipped / "models/humanoid" / file))
            << file;
    }
}

// The samples come along too: every file of the humanoid's model folder but its project file.
TEST(ShippedTemporaryProject, HoldsTheHumanoidSamples) {
    const fs::path model = kShipped / "models/humanoid";
    int samples = 0;
    for (const auto& entry : fs::recursive_directory_iterator(model)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".rpj") continue;
        const fs::path relative = entry.path().lexically_relative(model);
        samples += relative.has_parent_path();
        EXPECT_TRUE(test::ReadBytes(kShipped / "temp" / relative) == test::ReadBytes(entry.path()))
            << relative;
    }
    EXPECT_GT(samples, 0);
}

// The humanoid's sample motions, auto-demo scripts and operation map.
class ShippedSamples : public ShippedHumanoid {
protected:
    fs::path Folder() const { return program.project.projectFolder; }
    fs::path File(std::u16string_view stored) const { return ResolveStoredPath(Folder(), stored); }
    std::vector<fs::path> Motions() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(Folder() / "motion")) {
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    const PoseNodes& Poses() const { return program.editing.motion.nodes(); }
};

// Each motion loads without a message and writes back byte for byte (so every value is within
// its slider's range and carries the right prefix), ends for any loop count, keeps its times
// within what the board plays as they are, and starts and ends in the home position.
TEST_F(ShippedSamples, MotionsLoadAsWrittenEndAndRestAtHome) {
    const ReferencePose& home = program.referencePoses.entries[program.referencePoses.current];
    ASSERT_EQ(home.name, u"ホームポジション");
    const std::vector<fs::path> files = Motions();
    EXPECT_GE(files.size(), 4u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename());
        ASSERT_EQ(file.extension(), ".txt");
        host.ClearMessages();
        ASSERT_TRUE(LoadMotionFile(program, MsgOwner::None, file));
        EXPECT_TRUE(host.messages().empty());
        EXPECT_TRUE(MotionFileBytes(program, program.editing.motion) == test::ReadBytes(file));
        EXPECT_FALSE(MayLoopForever(program.editing.motion));
        const int last = static_cast<int>(Poses().size()) - 1;
        for (int loops : {0, 1, 3}) EXPECT_EQ(PredictEndPose(program.editing.motion, loops), last);
        for (const auto& node : Poses()) {
            EXPECT_GE(node->pose().time, 1);
            EXPECT_LE(node->pose().time, 239);
        }
        for (const PoseNode* end : {Poses().front().get(), Poses().back().get()}) {
            for (int axis = 0; axis < AXIS_COUNT; ++axis) {
                if (home.axisEnabled[axis]) {
                    EXPECT_EQ(end->pose().values[axis], home.values[axis]) << axis;
                }
            }
        }
    }
}

// The sides are mirrored the way the robot's servos are mounted: mirroring a symmetric pose
// gives it back, and mirroring a pose that leans or lifts a leg on one side gives the pose
// that does the same on the other side.
TEST_F(ShippedSamples, MirroredPosesAreTheOtherSidesPoses) {
    struct Case {
        const char* motion;
        std::vector<std::pair<int, int>> mirrors;  // mirroring pose i gives pose j
    };
    const Case cases[] = {
        {"おじぎ.txt", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"ばんざい.txt", {{1, 1}, {2, 2}, {5, 5}}},
        {"足踏み.txt", {{0, 0}, {1, 4}, {2, 5}, {3, 6}, {4, 1}}},
        {"右へ歩く.txt", {{1, 6}, {6, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        ASSERT_TRUE(LoadMotionFile(program, MsgOwner::None, Folder() / "motion" / c.motion));
        // Mirroring changes the pose in the motion, so compare with the poses as loaded.
        std::vector<std::array<int16_t, AXIS_COUNT>> loaded;
        for (const auto& node : Poses()) loaded.push_back(node->pose().values);
        for (const auto& [i, j] : c.mirrors) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(SelectPose(program, i, SelectHow::Number, SendMode::DragTime));
            MirrorPose(program);
            EXPECT_EQ(GetCurrentPose(program).values, loaded[j]);
        }
    }
}

// Switches 0 and 1 start the two auto-demo scripts, switch 2 the operation map; each file is
// of the kind its switch says, reads back as written, and names motions that exist, and every
// sample motion is used.
TEST_F(ShippedSamples, ModeSwitchesNameUsableScriptsAndMaps) {
    const auto& switches = program.modeVoice.modeSwitches;
    const int kinds[] = {kScriptAutoDemo, kScriptAutoDemo, kScriptOperationMap};
    std::set<fs::path> used;
    for (int k = 0; k < kModeSwitchCount; ++k) {
        const ModeSwitchEntry& entry = switches[k];
        SCOPED_TRACE(k);
        if (k >= 3) {
            EXPECT_TRUE(entry.path.empty());
            continue;
        }
        EXPECT_EQ(entry.kind, kinds[k]);
        EXPECT_TRUE(entry.path.starts_with(u".\\script\\")) << ToUtf8(entry.path);
        ASSERT_EQ(DetectScriptKind(Folder(), entry.path), entry.kind);
        const std::string bytes = test::ReadBytes(File(entry.path));
        std::vector<std::u16string> motions;
        if (entry.kind == kScriptAutoDemo) {
            AutoDemoScript script;
            ASSERT_TRUE(ReadAutoDemoScript(Folder(), entry.path, script));
            EXPECT_TRUE(AutoDemoScriptBytes(script) == bytes);
            EXPECT_FALSE(script.memo.empty());
            motions.push_back(script.startupMotion);
            for (const AutoDemoEntry& e : script.entries) motions.push_back(e.motion);
        } else {
            OperationMap map;
            ASSERT_TRUE(ReadOperationMap(Folder(), entry.path, map));
            EXPECT_TRUE(OperationMapBytes(map) == bytes);
            EXPECT_TRUE(map.maps[0].enabled);
            EXPECT_FALSE(map.maps[0].rows[kIdleRow].motion.empty());
            for (const ControllerMap& m : map.maps) {
                for (const MapRow& row : m.rows) {
                    if (!row.motion.empty()) motions.push_back(row.motion);
                }
            }
        }
        for (const std::u16string& motion : motions) {
            EXPECT_TRUE(motion.starts_with(u".\\motion\\")) << ToUtf8(motion);
            const fs::path file = File(motion);
            EXPECT_TRUE(fs::is_regular_file(file)) << ToUtf8(motion);
            used.insert(file);
        }
    }
    const std::vector<fs::path> all = Motions();
    EXPECT_EQ(used, std::set<fs::path>(all.begin(), all.end()));
}

TEST(ShippedRobotModels, ListTheTemplateFirstAndEveryModelHoldsItsFiles) {
    test::ScriptedHost host;
    Program program(host, kShipped);
    RobotModelList models;
    ASSERT_TRUE(ReadRobotModels(program, models));
    ASSERT_GE(models.size(), 2u);
    EXPECT_EQ(models[0].folder, u"models\\template\\");
    bool humanoid = false;
    for (const RobotModel& model : models) {
        EXPECT_TRUE(model.inUse);
        EXPECT_FALSE(model.displayName.empty());
        EXPECT_TRUE(model.folder.ends_with(u"\\")) << ToUtf8(model.folder);
        humanoid |= model.folder == u"models\\humanoid\\";
        const fs::path folder = ModelFolderPath(program, model);
        for (const char16_t* name : kSettingsNames) {
            EXPECT_TRUE(fs::is_regular_file(folder / ToUtf8(name))) << folder << ToUtf8(name);
        }
    }
    EXPECT_TRUE(humanoid);
}

}  // namespace
}  // namespace pelvano
