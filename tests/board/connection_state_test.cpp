// The steps of the connection state: the table of allowed steps, a step from a state other
// than the one it names changing nothing, and the online steps that start from either online
// state.
#include "board/connection_state.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string_view>
#include <thread>
#include <vector>

namespace pelvano {
namespace {

using enum ConnectionState;

constexpr std::array kStates = {Offline,    Connecting, CheckingName,
                                OnlineIdle, OnlineBusy, Disconnecting};

// Brings a fresh connection to `state` along the allowed steps.
void Reach(Connection& connection, ConnectionState state) {
    const std::vector<ConnectionState> path = [&]() -> std::vector<ConnectionState> {
        switch (state) {
            case Offline:
                return {};
            case Connecting:
                return {Connecting};
            case CheckingName:
                return {Connecting, CheckingName};
            case OnlineBusy:
                return {Connecting, CheckingName, OnlineBusy};
            case OnlineIdle:
                return {Connecting, CheckingName, OnlineBusy, OnlineIdle};
            case Disconnecting:
                return {Connecting, CheckingName, OnlineBusy, Disconnecting};
        }
        return {};
    }();
    for (ConnectionState next : path) ASSERT_TRUE(connection.Move(connection.State(), next));
    ASSERT_EQ(connection.State(), state);
}

TEST(ConnectionState, MovesOnlyAlongTheTableAndOnlyFromTheStateItNames) {
    // One row per state left; one column per state entered, in the order of kStates:
    // x allowed, . refused.
    struct Row {
        ConnectionState from;
        std::string_view allowed;
    };
    // clang-format off
    const Row table[] = {
        //               Off  Conn Name Idle Busy Disc
        {Offline,       " .    x    .    .    .    . "},
        {Connecting,    " x    .    x    .    .    . "},
        {CheckingName,  " x    .    .    .    x    . "},
        {OnlineIdle,    " .    .    .    .    x    x "},
        {OnlineBusy,    " .    .    .    x    .    x "},
        {Disconnecting, " x    .    .    .    .    . "},
    };
    // clang-format on
    for (const Row& row : table) {
        ASSERT_EQ(row.allowed.size(), 5 * kStates.size() - 2);
        for (size_t t = 0; t < kStates.size(); ++t) {
            const ConnectionState to = kStates[t];
            const bool allowed = row.allowed[1 + 5 * t] == 'x';
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(row.from) << " -> " << static_cast<int>(to));
            EXPECT_EQ(TransitionAllowed(row.from, to), allowed);
            Connection connection;
            Reach(connection, row.from);
            EXPECT_EQ(connection.Move(row.from, to), allowed);
            EXPECT_EQ(connection.State(), allowed ? to : row.from);
            // Named from any other state, the step is refused and nothing changes.
            for (ConnectionState other : kStates) {
                if (other == row.from) continue;
                Connection elsewhere;
                Reach(elsewhere, other);
                EXPECT_FALSE(elsewhere.Move(row.from, to));
                EXPECT_EQ(elsewhere.State(), other);
            }
        }
    }
}

TEST(ConnectionState, OnlineStepsStartFromEitherOnlineState) {
    struct Case {
        ConnectionState now;
        ConnectionState to;
        bool moved;
        ConnectionState after;
    };
    const Case cases[] = {
        {OnlineIdle, OnlineBusy, true, OnlineBusy},
        {OnlineBusy, OnlineIdle, true, OnlineIdle},
        {OnlineBusy, OnlineBusy, true, OnlineBusy},  // the poll saw the same again
        {OnlineIdle, Disconnecting, true, Disconnecting},
        {OnlineBusy, Disconnecting, true, Disconnecting},
        {OnlineIdle, Offline, false, OnlineIdle},  // not a step of the table
        {Offline, OnlineBusy, false, Offline},
        {CheckingName, OnlineBusy, false, CheckingName},
        {Disconnecting, Disconnecting, false, Disconnecting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.now) << " -> " << static_cast<int>(c.to));
        Connection connection;
        Reach(connection, c.now);
        EXPECT_EQ(connection.MoveFromOnline(c.to), c.moved);
        EXPECT_EQ(connection.State(), c.after);
        EXPECT_EQ(connection.Online(), IsOnline(c.after));
    }
}

// Two callers taking the same step at once (a second Connect, a late connection thread):
// exactly one of them makes it.
TEST(ConnectionState, OfRacingStepsExactlyOneIsTaken) {
    for (int round = 0; round < 200; ++round) {
        Connection connection;
        std::atomic<bool> go{false};
        std::atomic<int> taken{0};
        std::vector<std::thread> callers;
        for (int i = 0; i < 4; ++i) {
            callers.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                if (connection.Move(Offline, Connecting)) taken.fetch_add(1);
            });
        }
        go.store(true);
        for (std::thread& t : callers) t.join();
        ASSERT_EQ(taken.load(), 1);
    }
}

}  // namespace
}  // namespace pelvano
