// The file floor's part of the program context: the display settings, what the file editors
// remember and the older-board import table.
#pragma once

#include "editing/editing_context.h"
#include "files/display_settings.h"
#include "files/editor_dialog_memory.h"
#include "files/old_motion_table.h"

namespace pelvano {

class FilesContext : public EditingContext {
public:
    // What the auxiliary editor dialogs keep for the rest of the run.
    EditorDialogMemory editorDialogs;
    DisplaySettings display;
    // The older-board import table: built in until a settings file has been read.
    OldMotionConversion oldMotionConversion = OldMotionConversion::BuiltIn();

protected:
    using EditingContext::EditingContext;
};

}  // namespace pelvano
