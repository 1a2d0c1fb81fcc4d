// Previews for checking the skins by eye: the default screen drawn by the layout rules of
// the pose and motion areas, and an enlarged sheet of all twelve skins.
#pragma once

#include <QImage>
#include <vector>

#include "settings_reader.h"
#include "skins.h"

namespace skingen {

// The main window's client area at the project's stored size, with a new motion's first
// pose (the current reference pose) in the pose area and a sample motion in the motion area.
QImage RenderScreen(const PreviewProject& project);

// Every skin enlarged `zoom` times on a neutral sheet.
QImage RenderSheet(const std::vector<Skin>& skins, int zoom);

}  // namespace skingen
