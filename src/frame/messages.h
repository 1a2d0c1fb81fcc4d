// Message boxes by string-table id: the text is loaded, formatted and shown through the host.
#pragma once

#include <initializer_list>

#include "frame/host.h"
#include "frame/text.h"

namespace pelvano {

class Program;

// Shows message `id` formatted with `args` (printf-style), caption message 4.
MsgAnswer ShowMessage(Program& program, int id, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok,
                      std::initializer_list<FormatArg> args = {}, MsgOwner owner = MsgOwner::None);

// The formatted text of message `id`, without showing it.
std::u16string MessageText(Program& program, int id, std::initializer_list<FormatArg> args = {});

}  // namespace pelvano
