// Predicting a played motion from its links: whether it may never end, and where it ends.
#include "editing/motion_analysis.h"

#include <gtest/gtest.h>

#include "editing/motion.h"

namespace pelvano {
namespace {

// Tables of small link graphs check two predictions: whether a motion may run forever, and which
// pose it stops on for a given loop count. The larger cases follow, and the last test feeds the
// same functions a Motion instead of a plain link list.
struct LoopCase {
    const char* name;
    std::vector<PoseLinks> links;  // {next, break} per pose
    // Also true when a reachable link points past the last pose; a negative next simply ends the
    // motion.
    bool mayLoop;
};

TEST(MayLoopForever, FollowsNextAndBreakLinks) {
    const std::vector<LoopCase> cases = {
        {"empty motion", {}, false},
        {"one pose", {{-1, -1}}, false},
        {"straight line", {{1, -1}, {2, -1}, {-1, -1}}, false},
        {"any negative link ends", {{1, -1}, {-9, -1}}, false},
        {"next cycle", {{1, -1}, {0, -1}}, true},
        {"pose linked to itself", {{0, -1}}, true},
        {"breaks that end", {{1, 2}, {-1, -1}, {-1, -1}}, false},
        {"cycle left by its break", {{1, -1}, {0, 2}, {-1, -1}}, false},
        {"a last pose's break is never taken", {{-1, 1}, {2, -1}, {1, -1}}, false},
        {"cycle reached through a break", {{1, 2}, {-1, -1}, {3, -1}, {2, -1}}, true},
        {"next cycle beside a break", {{1, 3}, {2, -1}, {1, -1}, {-1, -1}}, true},
        {"next leads outside", {{5, -1}, {-1, -1}}, true},
        {"break leads outside", {{1, 300}, {-1, -1}}, true},
        {"dangling link never reached", {{-1, -1}, {99, -1}}, false},
    };
    for (const LoopCase& c : cases) EXPECT_EQ(MayLoopForever(c.links), c.mayLoop) << c.name;
}

TEST(MayLoopForever, LongMotionWithBreakOnEveryPoseEnds) {
    std::vector<PoseLinks> links(3000);
    // The last pose breaks to itself, which is harmless while its next is -1, because the motion
    // ends there first.
    for (int i = 0; i < 3000; ++i) links[i] = {i + 1 < 3000 ? i + 1 : -1, 2999};
    EXPECT_FALSE(MayLoopForever(links));
    // Now the last pose has a next, so its break counts: once breaks are taken, 2999 leads to 2999
    // without end.
    links[2999].nextPose = 0;
    EXPECT_TRUE(MayLoopForever(links));
}

struct EndCase {
    const char* name;
    std::vector<PoseLinks> links;
    // How many break poses are passed by their next link before breaks are taken; -1 never takes
    // them.
    int loops;
    // Empty for an endless walk, a link outside the motion or a motion without poses.
    std::optional<int> end;
};

TEST(PredictEndPose, WalksTheLoopsAndThenTheBreaks) {
    // Pose 1 loops back to 0 and breaks out to 2.
    const std::vector<PoseLinks> breakLoop = {{1, -1}, {0, 2}, {-1, -1}};
    const std::vector<EndCase> cases = {
        {"forever", breakLoop, -1, std::nullopt},
        {"no loop", breakLoop, 0, 2},
        {"three loops", breakLoop, 3, 2},
        {"no breaks: loop count ignored", {{1, -1}, {2, -1}, {-1, -1}}, 7, 2},
        {"single pose", {{-1, -1}}, 0, 0},
        {"break cycle never ends", {{1, -1}, {0, 0}}, 2, std::nullopt},
        {"next cycle without a break", {{1, 3}, {2, -1}, {1, -1}, {-1, -1}}, 5, std::nullopt},
        {"huge loop count", breakLoop, 1'000'000'000, 2},
        {"link outside", {{7, -1}}, 1, std::nullopt},
        {"break outside", {{1, -1}, {0, 40}}, 0, std::nullopt},
        {"empty motion", {}, 3, std::nullopt},
    };
    for (const EndCase& c : cases) EXPECT_EQ(PredictEndPose(c.links, c.loops), c.end) << c.name;
}

TEST(PredictEndPose, CountsOnlyTheBreakPosesPassed) {
    // 0 -> 1 (break 3) -> 2 (break 4) -> 0 ...: each round passes two break poses.
    const std::vector<PoseLinks> links = {{1, -1}, {2, 3}, {0, 4}, {-1, -1}, {-1, -1}};
    EXPECT_EQ(PredictEndPose(links, 0), 3);
    EXPECT_EQ(PredictEndPose(links, 1), 4);
    // Poses 1 and 2 use up the two loops, so the second visit to pose 1 breaks to 3.
    EXPECT_EQ(PredictEndPose(links, 2), 3);
    EXPECT_EQ(PredictEndPose(links, 3), 4);
    // An odd count is used up at pose 1, leaving pose 2 to break to 4.
    EXPECT_EQ(PredictEndPose(links, 1001), 4);
}

TEST(MotionAnalysis, ReadsTheLinksOfTheMotion) {
    Motion motion;
    for (int16_t next : {1, 2, 0}) {
        Pose pose;
        pose.nextPose = next;
        // Inserting at the count appends, so pose indexes match the order of the list and the
        // links form 0, 1, 2, 0.
        motion.InsertNodes(motion.count(), {pose});
    }
    EXPECT_TRUE(MayLoopForever(motion));
    EXPECT_EQ(PredictEndPose(motion, 3), std::nullopt);
    motion.SetNextPose(2, -1);
    motion.SetBreakPose(0, 2);
    EXPECT_FALSE(MayLoopForever(motion));
    // Both ways out of pose 0 reach pose 2, whose next is now -1.
    EXPECT_EQ(PredictEndPose(motion, 3), 2);
}

}  // namespace
}  // namespace pelvano
