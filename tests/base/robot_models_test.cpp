/*
 * Checks how the robot model list is read from defrobots.dat: which lines become models, where
 * names and the list are cut, and how a stored folder leads to a real one. One test reads records
 * from memory, the others go through a Program with a temporary folder.
 */
#include "base/robot_models.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::TempDir;
using test::Utf16File;
using test::WriteBytes;

TEST(RobotModels, ReadsModelsInFileOrderWithNamesCut) {
    TempDir dir;
    test::ScriptedHost host;
    Program program(host, dir.path());
    std::filesystem::create_directories(dir / "models" / "humanoid");
    // Four lines give three models. The line without the ROBOT key is skipped, while "broken" has
    // the key but no folder and is kept with an empty one.
    WriteBytes(dir / "defrobots.dat",
               Utf16File("ROBOT:[[Original]]-[[models\\original\\]]\n"
                         "no key here [[x]]-[[y]]\n"
                         "ROBOT:[[ヒューマノイド二十軸ABCDEFGH]]-[[models\\Humanoid\\]]\n"
                         "ROBOT:[[broken]]\n"));
    RobotModelList models;
    ASSERT_TRUE(ReadRobotModels(program, models));
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0].displayName, u"Original");
    EXPECT_EQ(models[0].folder, u"models\\original\\");
    EXPECT_EQ(models[1].displayName, u"ヒューマノイド二十軸ABCDE");
    // The name has 18 characters, so the last three, FGH, are dropped.
    EXPECT_EQ(models[1].displayName.size(), 15u);
    EXPECT_TRUE(models[1].inUse);
    EXPECT_EQ(models[2].folder, u"");
    // Case differences of the stored folder are found on this machine.
    EXPECT_TRUE(std::filesystem::equivalent(ModelFolderPath(program, models[1]),
                                            dir / "models" / "humanoid"));
}

TEST(RobotModels, AtMostThirtyTwoAndAMissingListFails) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "ROBOT:[[m" + std::to_string(i) + "]]-[[f\\]]\n";
    auto file = TextOpenBytes(Utf16File(text));
    RobotModelList models;
    ReadRobotModelRecords(*file, models);
    EXPECT_EQ(models.size(), 32u);
    EXPECT_EQ(models.back().displayName, u"m31");

    TempDir dir;
    test::ScriptedHost host;
    Program program(host, dir.path());
    // models still holds the 32 entries from above, so the empty list afterwards shows that a
    // failed read clears it.
    EXPECT_FALSE(ReadRobotModels(program, models));
    EXPECT_TRUE(models.empty());
}

}  // namespace
}  // namespace pelvano
