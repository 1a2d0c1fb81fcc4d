// The host of the command-line tool: messages become lines on stderr with their ids;
// questions are answered by an option or fail safe (No / Cancel).
#pragma once

#include <iostream>

#include "frame/host.h"

namespace pelvano::cli {

class ConsoleHost : public Host {
public:
    explicit ConsoleHost(std::ostream& err = std::cerr) : err_(err) {}
    MsgAnswer ShowMessageBox(int id, std::u16string_view text, MsgIcon icon, MsgButtons buttons,
                             MsgOwner owner) override;
    void ProgressText(std::u16string_view text) override;

    // With assumeYes set, Yes/Ok/Retry questions are answered positively.
    bool assumeYes = false;
    bool quietProgress = false;
    int messageCount = 0;

private:
    std::ostream& err_;
};

}  // namespace pelvano::cli
