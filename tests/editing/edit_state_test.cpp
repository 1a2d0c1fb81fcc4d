// The program-wide state word and the play settings behind the toolbar spins.
#include "editing/edit_state.h"

#include <gtest/gtest.h>

#include "editing/editing_state.h"
#include "editing_fixture.h"

namespace pelvano::test {
namespace {

using EditStateTest = EditingTest;

// The mark is added when the modified flag goes from clear to set. Setting it again adds nothing,
// and clearing it leaves the title alone, so a second set after a clear adds a second mark.
TEST_F(EditStateTest, ModifiedMarkAppendsToTheTitleOnlyOnTheFirstSet) {
    host.SetWindowTitle(u"Pelvano - walk.txt");
    SetStateFlags(program, kStateModified | kStateShowToolbar, true);
    SetStateFlags(program, kStateModified, true);
    EXPECT_EQ(host.WindowTitle(), u"Pelvano - walk.txt *");
    EXPECT_EQ(GetStateFlags(program), kStateModified | kStateShowToolbar);
    SetStateFlags(program, kStateModified, false);
    EXPECT_EQ(GetStateFlags(program), kStateShowToolbar);
    SetStateFlags(program, kStateModified, true);
    EXPECT_EQ(host.WindowTitle(), u"Pelvano - walk.txt * *") << "set again after a clear";
    // Each of the four calls refreshes the menus, even the second, which changes no flag.
    EXPECT_EQ(host.menuRefreshes, 4);
}

TEST_F(EditStateTest, TouchingTheServoBitResendsTheLastPose) {
    Pose p;
    p.values[0] = 5;
    program.editing.outbox.Post(p, 18);
    Pose sent;
    // Taking the pose empties the outbox, so whatever is pending later was posted again by
    // SetStateFlags.
    ASSERT_TRUE(program.editing.outbox.Take(sent));
    SetStateFlags(program, kStateMotionBackground, true);
    // A flag other than the servo bit must not send anything.
    EXPECT_FALSE(program.editing.outbox.pending());
    // Both directions count: switching the servo on and switching it off each resend the pose with
    // its values and its time.
    for (bool on : {true, false}) {
        SetStateFlags(program, kStateServoOn, on);
        ASSERT_TRUE(program.editing.outbox.Take(sent));
        EXPECT_EQ(sent.values[0], 5);
        EXPECT_EQ(sent.time, 18);
    }
}

TEST_F(EditStateTest, SpinsAreReadAsDefaultsUntilTheToolbarHasThem) {
    program.play.overridePercent = 150;
    program.play.loopCount = 7;
    EXPECT_EQ(GetOverridePercent(program), 100);
    EXPECT_EQ(GetLoopCount(program), -2);
    SetOverridePercent(program, 300);
    EXPECT_EQ(program.play.overridePercent, 150) << "nothing without the spin";

    program.play.hasOverrideSpin = true;
    program.play.hasLoopSpin = true;
    EXPECT_EQ(GetOverridePercent(program), 150);
    EXPECT_EQ(GetLoopCount(program), 7);
    // Values are limited to 1 to 999: 300 passes unchanged, 0 becomes 1 and 1200 becomes 999.
    for (auto [value, shown] : {std::pair{300, 300}, {0, 1}, {1200, 999}}) {
        SetOverridePercent(program, value);
        EXPECT_EQ(GetOverridePercent(program), shown);
    }
}

}  // namespace
}  // namespace pelvano::test
