/*
 * Translates between voice names and the numbers stored on the voice axis, using the program's
 * voice table. The Apply functions find the axis first, then look up each pose's name and
 * overwrite that one value where the name calls for it.
 */
#include "editing/motion_voice.h"

#include "base/mode_voice_table.h"
#include "base/rom_settings.h"
#include "editing/editing_context.h"

namespace pelvano {

int VoiceAxis(const RomSettings& rom) {
    // Callers use the result as an index into a pose's values, so they must stop on -1.
    return rom.voiceVariable < AXIS_COUNT ? static_cast<int>(rom.voiceVariable) : -1;
}

int FindVoiceNumber(const ModeVoiceTable& table, std::u16string_view name) {
    for (int i = 0; i < kVoiceCount; ++i) {
        // Unnamed entries are skipped, so an empty name gives 0 instead of matching the first
        // unused slot. Index 0 is reported as number 1.
        const std::u16string& path = table.voices[i].path;
        if (!path.empty() && path == name) return i + 1;
    }
    return 0;
}

int FindVoiceNumber(const EditingContext& program, std::u16string_view name) {
    return FindVoiceNumber(program.modeVoice, name);
}

std::optional<std::u16string> GetVoiceName(const ModeVoiceTable& table, int number) {
    // Entry 256 has no name here: a voice-axis value names entries 1-255 only.
    if (number < 1 || number > 255) return std::nullopt;
    return table.voices[number - 1].path;
}

std::optional<std::u16string> GetVoiceName(const EditingContext& program, int number) {
    return GetVoiceName(program.modeVoice, number);
}

namespace {

// The voice-axis value a pose with this voice name gets; nullopt where it keeps its own.
std::optional<int16_t> VoiceValue(const EditingContext& program, const Pose& pose) {
    const int number = FindVoiceNumber(program.modeVoice, pose.voiceName);
    if (number > 0) return static_cast<int16_t>(number);
    // Zero is written for an unknown name, whereas nullopt for an unnamed pose means nothing is
    // written.
    if (!pose.voiceName.empty()) return int16_t{0};
    return std::nullopt;
}

}  // namespace

void ApplyVoiceNumbers(EditingContext& program, PoseChain& poses) {
    const int axis = VoiceAxis(program.rom);
    if (axis < 0) return;
    for (Pose& pose : poses) {
        // A loose chain can be written directly.
        if (const auto value = VoiceValue(program, pose)) pose.values[axis] = *value;
    }
}

void ApplyVoiceNumbers(EditingContext& program, Motion& motion) {
    const int axis = VoiceAxis(program.rom);
    if (axis < 0) return;
    for (int i = 0; i < motion.count(); ++i) {
        if (const auto value = VoiceValue(program, motion.pose(i))) {
            // Poses inside a motion are writable only by the motion itself, hence the setter.
            motion.SetValue(i, axis, *value);
        }
    }
}

}  // namespace pelvano
