/*
 * Checks the object names built from command ids in two ways: a table of chosen ids with their
 * exact names, and a sweep over a whole id range for form and uniqueness. The table fixes how
 * button and action names follow from the command's name. The sweep needs no expected names, so it
 * also covers ids that the table leaves out.
 */
#include "base/command_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "base/command_ids.h"

namespace pelvano {
namespace {

TEST(CommandNames, ControlsAreNamedAfterTheirCommand) {
    // Numbered names count from 0: the third reference pose is referencePose2. The id 12345 has no
    // word of its own and falls back to its number.
    const struct {
        int id;
        const char* command;
        const char* button;
        const char* action;
    } cases[] = {
        {kCmdUndo, "undo", "toolbarUndoButton", "undoAction"},
        {kCmdNewMotion, "newMotion", "toolbarNewMotionButton", "newMotionAction"},
        {kCmdCopyLeftToRight, "copyLeftToRight", "toolbarCopyLeftToRightButton",
         "copyLeftToRightAction"},
        // A command row inside the reference-pose range keeps its own name.
        {kCmdEditReferencePoses, "editReferencePoses", "toolbarEditReferencePosesButton",
         "editReferencePosesAction"},
        {kCmdReferencePoseFirst + 2, "referencePose2", "toolbarReferencePose2Button",
         "referencePose2Action"},
        {kCmdRecentProjectFirst + kRecentProjectCommands - 1, "recentProject31",
         "toolbarRecentProject31Button", "recentProject31Action"},
        {12345, "command12345", "toolbarCommand12345Button", "command12345Action"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CommandName(c.id), c.command);
        EXPECT_EQ(ToolbarButtonName(c.id), c.button);
        EXPECT_EQ(CommandActionName(c.id), c.action);
    }
}

// Every id of the command space has a name of its own, in lowerCamelCase: two controls never
// share an object name.
TEST(CommandNames, EveryCommandHasItsOwnName) {
    std::map<std::string, int> seen;
    for (int id = 40000; id < 41000; ++id) {
        const std::string name = CommandName(id);
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(name[0]))) << name;
        for (char ch : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << name;
        // emplace leaves an existing entry alone, so on a clash the message can show both the
        // earlier id and this one.
        const auto [at, fresh] = seen.emplace(name, id);
        EXPECT_TRUE(fresh) << name << " names " << at->second << " and " << id;
    }
}

}  // namespace
}  // namespace pelvano
