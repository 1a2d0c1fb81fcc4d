/*
 * Builds the main window's title from the robot name and the name part of currentMotionFile, or a
 * resource text for a motion without a file. It reads the path as it stands, so callers set or
 * clear currentMotionFile first.
 */
#include "files/motion_title.h"

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "editing/edit_state.h"
#include "files/files_context.h"

namespace pelvano {

namespace {


}  // namespace

void RefreshMotionTitle(FilesContext& program) {
    std::u16string name;
    if (program.edit.currentMotionFile.empty()) {
        name = program.ResString(kMsgNewMotion);
    } else {
        // Stored names may use backslashes; the title shows what follows the last one.
        name = PathToText(program.edit.currentMotionFile);
        // With no separator in the text, the whole name is shown.
        const size_t cut = name.find_last_of(u"\\/");
        if (cut != std::u16string::npos) name.erase(0, cut + 1);
    }
    std::u16string title = MessageText(program, kMsgTitle, {program.project.robotName});
    title += FormatText(u"  [%s]", {name});
    program.host().SetWindowTitle(title);
    SetStateFlags(program, kStateModified, false);
}

}  // namespace pelvano
