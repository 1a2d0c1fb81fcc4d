// The servo position correction (command 40088): the robot's present posture becomes the
// current reference pose by moving every servo output's base.
#pragma once

#include <cstdint>

#include "base/message_ids.h"
#include "base/rom_settings.h"

namespace pelvano {

class BoardContext;


// The base that makes `reference` (the values of variables v0, v1, v2 in the reference pose)
// produce the output that `live` (their values on the board now) produces with `output`.
uint16_t CorrectedBase(const ServoOutput& output, const int16_t live[3],
                       const int16_t reference[3]);

// Offline: message 9; no current reference pose: message 144; then asks message 39. The
// servos go off for the change (message 70) and on again after it; the corrected settings
// are applied to board RAM (message 258, or 259 when that failed, and the program's settings
// stay as they were).
void CorrectServoPositions(BoardContext& program);

}  // namespace pelvano
