#include "board/servo_correction.h"

#include <algorithm>

#include "base/message_ids.h"
#include "base/messages.h"
#include "board/board_context.h"
#include "board/board_memory.h"
#include "board/board_settings.h"
#include "board/status_model.h"
#include "editing/edit_state.h"
#include "editing/reference_pose_editor.h"

namespace pelvano {

namespace {

// x = v0 + ((kx x v1) / 256 x v2) / 256 within the output's limits, every division truncating
// toward zero, as the board computes it.
int64_t OutputX(const ServoOutput& output, const int16_t v[3]) {
    const int64_t x = v[0] + (static_cast<int64_t>(output.xCoefficient) * v[1] / 256 * v[2]) / 256;
    return std::max<int64_t>(output.lowerLimit, std::min<int64_t>(output.upperLimit, x));
}

// The live value of board variable n: the polled one for the axes; the others are not polled
// and are read now. They are no pose axes, so the reference pose leaves them as they are.
int16_t LiveVariable(BoardContext& program, int n) {
    return n < AXIS_COUNT ? program.board.liveValues[n].load() : ReadVariable(program.board, n);
}

}  // namespace

uint16_t CorrectedBase(const ServoOutput& output, const int16_t live[3],
                       const int16_t reference[3]) {
    const int64_t kp = output.pwmCoefficient;
    const int64_t delta =
        OutputX(output, live) * kp / 32768 - OutputX(output, reference) * kp / 32768;
    return static_cast<uint16_t>(output.base + delta);
}

void CorrectServoPositions(BoardContext& program) {
    if (!program.board.connection.Online()) {
        ShowMessage(program, kMsgNotOnline, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::MainWindow);
        return;
    }
    const ReferencePoseList& refs = program.referencePoses;
    if (!refs.currentValid()) {
        ShowMessage(program, kMsgNoReferencePose, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::MainWindow);
        return;
    }
    if (ShowMessage(program, kMsgConfirmCorrection, MsgIcon::Question, MsgButtons::YesNo, {},
                    MsgOwner::MainWindow) != MsgAnswer::Yes) {
        return;
    }

    // Worked out on a copy: the program's settings change only once the board has them.
    RomSettings corrected = program.rom;
    const ReferencePose& reference = refs.entries[refs.current];
    for (ServoOutput& output : corrected.servoOutputs) {
        const uint8_t vars[3] = {output.v0, output.v1, output.v2};
        int16_t live[3];
        int16_t ref[3];
        for (int i = 0; i < 3; ++i) {
            live[i] = LiveVariable(program, vars[i]);
            ref[i] = vars[i] < AXIS_COUNT ? reference.values[vars[i]] : live[i];
        }
        output.base = CorrectedBase(output, live, ref);
    }

    const bool servosWereOn = (GetStateFlags(program) & kStateServoOn) != 0;
    if (servosWereOn) {
        ShowMessage(program, kMsgServosOffForSafety, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::MainWindow);
        if (!SetServoPower(program, false)) return;
        SetStateFlags(program, kStateServoOn, false);
    }
    AlignToReferencePose(program, -1);
    if (ApplySettingsToRam(program, corrected)) {
        program.rom = corrected;
        ShowMessage(program, kMsgAppliedToRam, MsgIcon::None, MsgButtons::Ok, {},
                    MsgOwner::MainWindow);
    } else {
        ShowMessage(program, kMsgNotAppliedToRam, MsgIcon::Warning, MsgButtons::Ok, {},
                    MsgOwner::MainWindow);
    }
    if (servosWereOn && SetServoPower(program, true)) SetStateFlags(program, kStateServoOn, true);
}

}  // namespace pelvano
