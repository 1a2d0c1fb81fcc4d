// The name of each command, for the object names of the controls that run it
// ("undo" -> the toolbar's "toolbarUndoButton", the menu's "undoAction").
#pragma once

#include <string>

namespace pelvano {

// lowerCamelCase: "newMotion", "referencePose3" (a reference pose by its place in the list),
// "recentProject0"; an id that is no command gives "command<id>".
std::string CommandName(int commandId);

// "toolbarUndoButton": the toolbar button of `commandId`.
std::string ToolbarButtonName(int commandId);
// "undoAction": the menu item of `commandId`.
std::string CommandActionName(int commandId);

}  // namespace pelvano
