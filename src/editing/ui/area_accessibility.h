// Screen readers and desktop automation (AT-SPI on Linux) see the two custom-drawn areas as
// what they are: the pose area as a group of sliders, each with its name, value and range and
// settable through the same edit a drag makes; the motion area as a list of pose rows with
// their number, time and links, each selectable.
#pragma once

namespace pelvano {

// Lets Qt's accessibility find our interfaces for the pose and motion areas. Safe to call more
// than once.
void InstallAreaAccessibility();

}  // namespace pelvano
