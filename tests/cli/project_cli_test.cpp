/*
 * Runs project check through RunCli and judges it by exit status, by message numbers on standard
 * error and, for the shipped project, by the JSON summary on standard output. The failing projects
 * live in a temporary folder that goes away with the test. A last case covers a command the
 * program does not know.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/cli_runner.h"

namespace pelvano::test {
namespace {

using nlohmann::json;

std::string Shipped(const std::string& relative) {
    return Quote(std::string(PELVANO_SOURCE_DIR) + "/resources/" + relative);
}

TEST(ProjectCheck, ShippedHumanoidReadsEveryFileAndSkin) {
    CliResult r = RunCli("project check " + Shipped("models/humanoid/humanoid.rpj"));
    ASSERT_EQ(r.status, 0) << r.err;
#if PELVANO_WITH_UI
    // Skins are decoded by Qt's image reader, which a build without the editor lacks.
    EXPECT_EQ(r.err, "");
#endif
    json summary = json::parse(r.out);
    EXPECT_EQ(summary["robotName"], "Humanoid20");
    std::string text = summary.dump();
    // dump() without an indent writes no spaces, so this one search finds a false "read" at any
    // depth of the summary.
    EXPECT_EQ(text.find("\"read\":false"), std::string::npos) << text;
}

TEST(ProjectCheck, MissingProjectGivesMessage231AndFails) {
    TempDir dir;
    CliResult r = RunCli("project check " + Quote((dir / "none.rpj").string()));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("231"), std::string::npos) << r.err;
}

TEST(ProjectCheck, MissingSliderFileIsFatalWith135) {
    TempDir dir;
    // none.ini is never created, and no SLDINI line is given.
    WriteBytes(dir / "p.rpj", Utf16File("MODELNAME:[[X]]\nSYSINI:[[none.ini]]\n"));
    CliResult r = RunCli("project check " + Quote((dir / "p.rpj").string()));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("135"), std::string::npos) << r.err;
}

TEST(Cli, UnknownCommandFailsWithUsage) {
    CliResult r = RunCli("no-such-command");
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace pelvano::test
