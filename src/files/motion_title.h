// The main window's title after a motion was loaded, saved or imported: robot name,
// program name and the motion file's name, and the modified mark cleared.
#pragma once

namespace pelvano {

class FilesContext;

void RefreshMotionTitle(FilesContext& program);

}  // namespace pelvano
