// The toolbar's pictures and the program icon, drawn as vector shapes on a 16 x 15 grid so
// they stay sharp at any screen scale.
#pragma once

#include <QIcon>

namespace pelvano {

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;
inline constexpr int kToolbarImageCount = 22;

// Image `index` (0-21) for toolbar button `index`; disabled buttons get a grey version.
QIcon ToolbarIcon(int index);
// The program's window icon.
QIcon ProgramIcon();

}  // namespace pelvano
