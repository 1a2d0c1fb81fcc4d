// pelvano-cli board play on the embedded virtual board: the poses played and the end pose, and
// the refusals of bad input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"

namespace pelvano::test {
namespace {

using nlohmann::json;

class BoardPlayCli : public ::testing::Test {
protected:
    std::string Motion(const char* name, const std::string& poses) {
        WriteBytes(dir / name,
                   Utf16File("_MOTION_FORMAT:[ POSEDEF_WORD_N ]\n_ENABLE_AXIS:[2]\n" + poses));
        return Quote((dir / name).string());
    }
    TempDir dir;
};

TEST_F(BoardPlayCli, PlaysTheMotionAndReportsThePosesPlayed) {
    // 0 -> 1 -> 2 -> 0 ...; pose 1 breaks out to 3 once the loops are used up.
    // Times of 12 at 200 % are 24 board periods: each pose plays long enough to be seen.
    const std::string motion = Motion("walk.txt",
                                      "_POSE:[12]-[0x0064,0x0000]-[1]-[-1]-[[]]\n"
                                      "_POSE:[12]-[0xff38,0x0000]-[2]-[3]-[[]]\n"
                                      "_POSE:[12]-[0x012c,0x0000]-[0]-[-1]-[[]]\n"
                                      "_POSE:[12]-[0x0000,0x0000]-[-1]-[-1]-[[]]\n");
    CliResult r = RunCli("board play " + motion + " --loops 1 --override 200");
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = json::parse(r.out);
    EXPECT_EQ(out["posesPlayed"], json({0, 1, 2, 0, 1, 3}));
    EXPECT_EQ(out["endPose"], 3);
    EXPECT_EQ(out["predictedEndPose"], 3);
    EXPECT_EQ(out["override"], 200);
}

TEST_F(BoardPlayCli, RefusesBadInput) {
    const std::string loop = Motion("loop.txt",
                                    "_POSE:[8]-[0x0064,0x0000]-[1]-[-1]-[[]]\n"
                                    "_POSE:[8]-[0x0000,0x0000]-[0]-[-1]-[[]]\n");
    WriteBytes(dir / "notes.txt", Utf16File("just some text\n"));
    struct Case {
        std::string arguments;
        std::string error;
    };
    const Case cases[] = {
        {"board play " + Quote((dir / "missing.txt").string()), "cannot read"},
        {"board play " + Quote((dir / "notes.txt").string()), "not a motion file"},
        {"board play " + loop + " --override 0", "--override"},
        {"board play " + loop + " --loops 101", "--loops"},
        // The motion may loop forever; without --yes the question is answered no.
        {"board play " + loop, "warning 36:"},
    };
    for (const Case& c : cases) {
        CliResult r = RunCli(c.arguments);
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.arguments << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << c.arguments;
    }
}

}  // namespace
}  // namespace pelvano::test
