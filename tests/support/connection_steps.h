// For tests without a connection thread: the steps that thread takes, so that the
// connection state reads online (idle) or offline without a board.
#pragma once

#include "board/connection_state.h"

namespace pelvano::test {

// From offline to online and idle; false when a step was refused.
inline bool StepOnline(Connection& connection) {
    using enum ConnectionState;
    return connection.Move(Offline, Connecting) && connection.Move(Connecting, CheckingName) &&
           connection.Move(CheckingName, OnlineBusy) && connection.Move(OnlineBusy, OnlineIdle);
}

// From online back to offline; false when a step was refused.
inline bool StepOffline(Connection& connection) {
    using enum ConnectionState;
    return connection.MoveFromOnline(Disconnecting) && connection.Move(Disconnecting, Offline);
}

}  // namespace pelvano::test
