// Voice numbers and voice names of poses: the voice axis (named by the voice output
// variable of the CPU settings) holds a voice number, 0 for none and n for voice-table
// entry n; a pose also carries the voice file name, which a motion file treats as the
// authority.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editing/motion.h"

namespace pelvano {

class EditingContext;
struct ModeVoiceTable;
struct RomSettings;

// The axis that carries the voice number, or -1 when the voice output variable names none
// (64 or more).
int VoiceAxis(const RomSettings& rom);

// The 1-based number of the first voice entry whose file name is not empty and equals
// `name` exactly; 0 when there is none. The entry's enabled flag is not consulted.
int FindVoiceNumber(const ModeVoiceTable& table, std::u16string_view name);
int FindVoiceNumber(const EditingContext& program, std::u16string_view name);

// The file name of voice entry `number` (1-255), which may be empty; nothing for any other
// number.
std::optional<std::u16string> GetVoiceName(const ModeVoiceTable& table, int number);
std::optional<std::u16string> GetVoiceName(const EditingContext& program, int number);

// When a voice axis exists, sets each pose's voice-axis value from its voice name: the
// entry's number when the name is in the table, 0 when a name is given but not found; a
// pose without a name keeps its value.
void ApplyVoiceNumbers(EditingContext& program, PoseChain& poses);
void ApplyVoiceNumbers(EditingContext& program, Motion& motion);

}  // namespace pelvano
