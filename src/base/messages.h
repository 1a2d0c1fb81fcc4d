// Message boxes by string-table id: the text is loaded, formatted and shown through the host.
#pragma once

#include <initializer_list>

#include "base/host.h"
#include "base/message_ids.h"
#include "base/text.h"

namespace pelvano {

class BaseContext;

// Shows message `id` formatted with `args` (printf-style), caption kMsgCaption.
MsgAnswer ShowMessage(BaseContext& program, MessageId id, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok,
                      std::initializer_list<FormatArg> args = {}, MsgOwner owner = MsgOwner::None);

// The formatted text of message `id`, without showing it.
std::u16string MessageText(BaseContext& program, MessageId id,
                           std::initializer_list<FormatArg> args = {});

}  // namespace pelvano
