// Feeds arbitrary bytes to the motion file reader under a setting picked by the first byte
// (voice axis, disabled-slider policy, narrow slider ranges), runs the loop analysis on the
// result and checks that the poses read are written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "editing/edit_state.h"
#include "editing/motion_analysis.h"
#include "files/motion_file.h"
#include "shell/program.h"

namespace {

// Answers every question, alternating Yes and No.
class FuzzHost : public pelvano::Host {
public:
    pelvano::MsgAnswer ShowMessageBox(pelvano::MessageId, std::u16string_view, pelvano::MsgIcon,
                                      pelvano::MsgButtons, pelvano::MsgOwner) override {
        yes_ = !yes_;
        return yes_ ? pelvano::MsgAnswer::Yes : pelvano::MsgAnswer::No;
    }

private:
    bool yes_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pelvano;
    if (size == 0) return 0;
    const uint8_t setting = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    FuzzHost host;
    auto program = std::make_unique<Program>(host, std::filesystem::path("."));
    const bool voice = (setting & 1) != 0;
    program->rom.voiceVariable = voice ? 3 : 64;
    program->modeVoice.voices[0].path = u"a.wav";
    program->modeVoice.voices[2].path = u"c.wav";
    program->modeVoice.voices[2].enabled = 0;
    program->edit.flags = ((setting >> 1) & 3) == 1   ? kStateDisabledAsk
                          : ((setting >> 1) & 3) == 2 ? kStateDisabledKeep
                                                      : 0;
    program->referencePoses.entries[0].inUse = true;
    program->referencePoses.entries[0].axisEnabled.fill(true);
    program->referencePoses.entries[0].values.fill(0x1234);
    const bool narrow = (setting & 8) != 0;
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        SliderDef& slider = program->sliders.defs[axis];
        slider.lowerLimit = narrow ? -1000 : INT16_MIN;
        slider.upperLimit = narrow ? 1000 : INT16_MAX;
        if ((setting & 16) != 0 && axis % 3 == 0) slider.flagsB = kSliderDisabled;
    }

    std::optional<PoseChain> poses = ReadMotionBytes(*program, bytes, "fuzz.txt");
    if (!poses) return 0;
    std::vector<PoseLinks> links;
    for (const auto& node : *poses) {
        const Pose& pose = node;
        links.push_back({pose.nextPose, pose.breakPose});
        for (int axis = 0; axis < AXIS_COUNT; ++axis) {
            const SliderDef& slider = program->sliders.defs[axis];
            if (pose.values[axis] < slider.lowerLimit || pose.values[axis] > slider.upperLimit) {
                __builtin_trap();
            }
        }
    }
    MayLoopForever(links);
    PredictEndPose(links, setting >> 5);

    const std::string written = MotionFileBytes(*program, *poses);
    std::optional<PoseChain> back = ReadMotionBytes(*program, written, "fuzz.txt");
    if (!back || back->size() != poses->size()) __builtin_trap();
    // Without a voice axis nothing is derived on the way, so the poses come back as they were
    // (values of sliders disabled now are stored with "0X" and read as they stand).
    if (!voice) {
        for (size_t i = 0; i < poses->size(); ++i) {
            if (!((*back)[i] == (*poses)[i])) __builtin_trap();
        }
    }
    return 0;
}
