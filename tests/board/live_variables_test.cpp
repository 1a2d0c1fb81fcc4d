// The live reads of the device dialogs run on their own thread against a connected board:
// readings come without waiting, follow what the board holds, and tell a failed read (here:
// the board gone offline) from a variable holding 0.
#include "board/live_variables.h"

#include <gtest/gtest.h>

#include "online_fixture.h"

namespace pelvano::test {
namespace {

class LiveVariablesTest : public OnlineTest {};

TEST_F(LiveVariablesTest, ReadsOnItsOwnThreadAndTellsAFailedRead) {
    GoOnline();
    host.OnUi([&] {
        Pose pose = GetCurrentPose(program);
        pose.values[3] = 1234;
        StoreCurrentPose(program, pose, 1);
    });
    ASSERT_TRUE(WaitFor([&] { return program.board.liveValues[3].load() == 1234; }));

    LiveVariableReader reader(program);
    reader.Watch({3, 0, 200});
    LiveReading reading;
    ASSERT_TRUE(WaitFor([&] {
        reader.Request();
        reading = reader.Latest();
        return reading.answered && reading.values.size() == 3 && reading.values[0] == 1234;
    }));
    EXPECT_EQ(reading.variables, (std::vector<int>{3, 0, 200}));
    EXPECT_EQ(reading.values[1], 0);  // variable 0 stands for "none" and is not read

    ASSERT_TRUE(Disconnect(program));
    const int before = reader.readings();
    ASSERT_TRUE(WaitFor([&] {
        reader.Request();
        return reader.readings() > before + 1;
    }));
    EXPECT_FALSE(reader.Latest().answered);
}

}  // namespace
}  // namespace pelvano::test
