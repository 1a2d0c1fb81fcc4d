// URDF robot descriptions read with Qt's XML reader: links with box, cylinder and sphere
// visuals (meshes are passed over), materials with colours, and joints with origin, axis and
// limits. Anything else in the file is ignored.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>

#include "editing/robot_model.h"

namespace pelvano {

// The description in `xml`; nothing when it is not a URDF robot, with the reason in `error`.
std::optional<RobotDescription> ReadUrdf(const QByteArray& xml, std::string* error = nullptr);

// The same from a file (regular files up to 4 MB).
std::optional<RobotDescription> ReadUrdfFile(const std::filesystem::path& file,
                                             std::string* error = nullptr);

}  // namespace pelvano
