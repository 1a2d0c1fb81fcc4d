// The words for one row of the motion area: its number, time, links and voice, as its tooltip
// shows them and as screen readers read them.
#pragma once

#include <string>

namespace pelvano {

class EditingContext;

// Empty for a row the motion does not have.
std::u16string MotionRowText(EditingContext& program, int row);

}  // namespace pelvano
