#include "board/connection_state.h"

namespace pelvano {

bool TransitionAllowed(ConnectionState from, ConnectionState to) {
    using enum ConnectionState;
    switch (from) {
        case Offline:
            return to == Connecting;
        case Connecting:
            // Offline: Connect gave up waiting for the settings.
            return to == CheckingName || to == Offline;
        case CheckingName:
            // A new connection waits for the board's first status before live poses go out.
            return to == OnlineBusy || to == Offline;
        case OnlineIdle:
            return to == OnlineBusy || to == Disconnecting;
        case OnlineBusy:
            return to == OnlineIdle || to == Disconnecting;
        case Disconnecting:
            return to == Offline;
    }
    return false;
}

bool Connection::Move(ConnectionState from, ConnectionState to) {
    if (!TransitionAllowed(from, to)) return false;
    return state_.compare_exchange_strong(from, to);
}

bool Connection::MoveFromOnline(ConnectionState to) {
    ConnectionState now = state_.load();
    while (IsOnline(now)) {
        if (now == to) return true;
        if (!TransitionAllowed(now, to)) return false;
        // A failed exchange loads the state found; the loop looks at it again.
        if (state_.compare_exchange_weak(now, to)) return true;
    }
    return false;
}

}  // namespace pelvano
