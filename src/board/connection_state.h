// The state of the online connection, one value in one atomic, and the only place it changes.
// Each step names the state it expects to leave; a step from any other state, or one the
// table does not allow, changes nothing and says so to its caller.
#pragma once

#include <atomic>
#include <cstdint>

namespace pelvano {

enum class ConnectionState : uint8_t {
    // No connection, and no connection thread that still owns one.
    Offline,
    // Connect started the connection thread; the board's settings are not read yet. A thread
    // that fails here leaves the state to Connect, which waits out its time first.
    Connecting,
    // The settings are read; the robot names are compared (a question may be open).
    CheckingName,
    // Online, the board ready for the next live pose.
    OnlineIdle,
    // Online, the board still moving (or not polled yet): live poses wait.
    OnlineBusy,
    // The link is closed; the connection thread is finishing.
    Disconnecting,
};

constexpr bool IsOnline(ConnectionState state) {
    return state == ConnectionState::OnlineIdle || state == ConnectionState::OnlineBusy;
}

// Whether the connection may go from `from` to `to` in one step.
bool TransitionAllowed(ConnectionState from, ConnectionState to);

// The connection state shared by the user-interface thread and the connection thread.
class Connection {
public:
    ConnectionState State() const { return state_.load(); }
    bool Online() const { return IsOnline(State()); }

    // Goes from `from` to `to`: false, with nothing changed, when the state is not `from` now
    // or the table does not allow the step.
    bool Move(ConnectionState from, ConnectionState to);
    // Goes to `to` from whichever online state holds now; true without a change when that is
    // `to` already. False when not online or the step is not allowed.
    bool MoveFromOnline(ConnectionState to);

private:
    std::atomic<ConnectionState> state_{ConnectionState::Offline};
};

}  // namespace pelvano
