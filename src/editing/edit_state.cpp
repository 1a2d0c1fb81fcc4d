/*
 * Reads and changes the program-wide flags and toolbar values through atomics, so that threads can
 * share them, and has the host refresh the menu after a write.
 */
#include "editing/edit_state.h"

#include <algorithm>

#include "editing/editing_context.h"
#include "editing/editing_state.h"

namespace pelvano {

int32_t GetStateFlags(const EditingContext& program) { return program.edit.flags.load(); }

void SetStateFlags(EditingContext& program, int32_t bits, bool on) {
    // One atomic read-modify-write, so a servo change from the connection thread and a
    // modified mark from the user-interface thread never lose each other.
    const int32_t before =
        on ? program.edit.flags.fetch_or(bits) : program.edit.flags.fetch_and(~bits);
    if ((bits & kStateServoOn) != 0) program.editing.outbox.MarkPending();
    // `before` lets only the call that finds the bit clear append the mark; a second edit in a row
    // leaves a single " *".
    if (on && (bits & kStateModified) != 0 && (before & kStateModified) == 0) {
        std::u16string title = program.host().WindowTitle();
        title += u" *";
        program.host().SetWindowTitle(title);
    }
    program.host().RefreshMenuState();
}

int GetOverridePercent(const EditingContext& program) {
    return program.play.hasOverrideSpin.load() ? program.play.overridePercent.load() : 100;
}

void SetOverridePercent(EditingContext& program, int value) {
    if (!program.play.hasOverrideSpin.load()) return;
    // 0 becomes 1 and 1200 becomes 999.
    program.play.overridePercent.store(std::clamp(value, 1, 999));
    program.host().RefreshMenuState();
}

int GetLoopCount(const EditingContext& program) {
    // -2 lies outside the spin's -1 to 100, so it can't be taken for "forever".
    return program.play.hasLoopSpin.load() ? program.play.loopCount.load() : -2;
}

}  // namespace pelvano
