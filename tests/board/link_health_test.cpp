// The status bar's link health: the last cycle's time and the failed cycles of the last
// minute, which age out.
#include "board/link_health.h"

#include <gtest/gtest.h>

namespace pelvano {
namespace {

using namespace std::chrono_literals;

TEST(LinkHealth, LastCycleAndErrorsOfTheLastMinute) {
    LinkHealth health;
    const auto t0 = LinkHealth::Clock::now();
    EXPECT_FALSE(health.Read(t0).measured);
    health.CycleDone(2500us, false, t0);
    health.CycleDone(1200us, true, t0 + 10s);
    health.CycleDone(800us, true, t0 + 50s);
    LinkHealth::Reading r = health.Read(t0 + 55s);
    EXPECT_TRUE(r.measured);
    EXPECT_DOUBLE_EQ(r.lastCycleMs, 0.8);
    EXPECT_EQ(r.errorsLastMinute, 2);
    // A minute after the first error only the second counts.
    EXPECT_EQ(health.Read(t0 + 71s).errorsLastMinute, 1);
    EXPECT_EQ(health.Read(t0 + 111s).errorsLastMinute, 0);
    health.Reset();
    EXPECT_FALSE(health.Read(t0 + 112s).measured);
}

}  // namespace
}  // namespace pelvano
