// What the harnesses share: a host that answers No, and for the virtual-board ones one board on a
// manual clock for the whole run (building one per input would cost more than most inputs' work),
// and the greeting that opens the link to it.
#pragma once

#include <cstdint>
#include <memory>

#include "base/host.h"
#include "vboard/board.h"

namespace fuzz {

// A host that answers every question No: the harnesses that build a program need one.
class NullHost : public pelvano::Host {
public:
    pelvano::MsgAnswer ShowMessageBox(pelvano::MessageId, std::u16string_view, pelvano::MsgIcon,
                                      pelvano::MsgButtons, pelvano::MsgOwner) override {
        return pelvano::MsgAnswer::No;
    }
};

inline vboard::Board& TheBoard() {
    static vboard::Board board([] {
        vboard::BoardConfig config;
        config.clock = std::make_shared<vboard::ManualClock>();
        return config;
    }());
    return board;
}

// The open values the board library greets the board with.
inline void GreetBoard(vboard::Board& board) {
    const std::int32_t open[4] = {6498, 4096, 256, 511};
    board.Greet(open);
}

}  // namespace fuzz
