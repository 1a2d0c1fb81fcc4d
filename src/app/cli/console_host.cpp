#include "app/cli/console_host.h"

#include <string>

#include "frame/text.h"

namespace pelvano::cli {

namespace {

const char* IconWord(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Error:
            return "error";
        case MsgIcon::Warning:
            return "warning";
        case MsgIcon::Question:
            return "question";
        case MsgIcon::Information:
            return "info";
        case MsgIcon::None:
            break;
    }
    return "message";
}

}  // namespace

MsgAnswer ConsoleHost::ShowMessageBox(int id, std::u16string_view text, MsgIcon icon,
                                      MsgButtons buttons, MsgOwner) {
    ++messageCount;
    // One line per message: the text's line breaks become blanks.
    std::string line;
    for (char c : ToUtf8(text)) {
        if (c == '\r') continue;
        line += c == '\n' ? ' ' : c;
    }
    err_ << IconWord(icon) << " " << id << ": " << line;
    MsgAnswer answer = MsgAnswer::Ok;
    switch (buttons) {
        case MsgButtons::Ok:
            break;
        case MsgButtons::OkCancel:
            answer = assumeYes ? MsgAnswer::Ok : MsgAnswer::Cancel;
            break;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel:
            answer = assumeYes ? MsgAnswer::Yes : MsgAnswer::No;
            break;
        case MsgButtons::RetryCancel:
        case MsgButtons::AbortRetryIgnore:
            answer = MsgAnswer::Cancel;
            if (buttons == MsgButtons::AbortRetryIgnore) answer = MsgAnswer::Abort;
            break;
    }
    if (buttons != MsgButtons::Ok) {
        err_ << " -> " << (answer == MsgAnswer::Yes || answer == MsgAnswer::Ok ? "yes" : "no");
    }
    err_ << "\n";
    return answer;
}

void ConsoleHost::ProgressText(std::u16string_view text) {
    if (!quietProgress) err_ << "  " << ToUtf8(text) << "\n";
}

}  // namespace pelvano::cli
