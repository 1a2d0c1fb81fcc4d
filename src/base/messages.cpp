/*
 * Turns a string-table id into the final text and passes it to the host's message box, whose
 * answer goes back to the caller.
 */
#include "base/messages.h"

#include "base/base_context.h"

namespace pelvano {

std::u16string MessageText(BaseContext& program, MessageId id,
                           std::initializer_list<FormatArg> args) {
    std::u16string format(program.ResString(id));
    // Without arguments the text skips formatting, so a "%" in it stays as written.
    return args.size() == 0 ? format : FormatText(format, args);
}

MsgAnswer ShowMessage(BaseContext& program, MessageId id, MsgIcon icon, MsgButtons buttons,
                      std::initializer_list<FormatArg> args, MsgOwner owner) {
    return program.host().ShowMessageBox(id, MessageText(program, id, args), icon, buttons, owner);
}

}  // namespace pelvano
