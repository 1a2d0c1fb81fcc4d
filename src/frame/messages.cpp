/*
 * Builds a message's final text and hands it to the host's message box.
 */
#include "frame/messages.h"

#include "frame/program.h"

namespace pelvano {

std::u16string MessageText(Program& program, int id, std::initializer_list<FormatArg> args) {
    std::u16string format(program.ResString(id));
    // Without arguments the text skips FormatText, so its percent signs stay as stored.
    return args.size() == 0 ? format : FormatText(format, args);
}

MsgAnswer ShowMessage(Program& program, int id, MsgIcon icon, MsgButtons buttons,
                      std::initializer_list<FormatArg> args, MsgOwner owner) {
    return program.host().ShowMessageBox(id, MessageText(program, id, args), icon, buttons, owner);
}

}  // namespace pelvano
