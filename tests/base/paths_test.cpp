/*
 * Tests the path helpers: resolving a stored name to a real file, turning a chosen file into a
 * stored name, and finding a file's folder and the program's folder. Tests that depend on what
 * exists on disk build their own tree in a temporary folder, while the others work on path text
 * alone.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace pelvano {
namespace {

using test::TempDir;
using test::WriteBytes;

TEST(Paths, StoredNamesResolveWithBackslashesAndAnyCase) {
    TempDir dir;
    fs::create_directories(dir / "Motion" / "Walk");
    WriteBytes(dir / "Motion" / "Walk" / "Step.TXT", "x");
    struct Case {
        std::u16string stored;
        fs::path expected;
    } cases[] = {
        {u"Motion\\Walk\\Step.TXT", dir / "Motion/Walk/Step.TXT"},
        {u".\\motion\\walk\\step.txt", dir / "Motion/Walk/Step.TXT"},  // found case-insensitively
        {u"MOTION/walk/STEP.txt", dir / "Motion/Walk/Step.TXT"},
        {u"missing\\a.txt", dir / "missing/a.txt"},  // kept as written when nothing matches
        {u"", fs::path()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveStoredPath(dir.path(), c.stored), c.expected.lexically_normal());
    }
    // An absolute stored name is not placed under the project folder.
    EXPECT_EQ(ResolveStoredPath(dir.path(), u"/etc/hostname"), fs::path("/etc/hostname"));
}

TEST(Paths, ChosenFilesAreStoredRelativeToTheProject) {
    fs::path project = "/home/u/robot";
    EXPECT_EQ(MakeProjectRelativePath(project, "/home/u/robot/motion/a.txt"), u".\\motion\\a.txt");
    EXPECT_EQ(MakeProjectRelativePath(project, "/home/u/robot/a.txt"), u".\\a.txt");
    // A file outside the project climbs with two dots and gets no single-dot prefix.
    EXPECT_EQ(MakeProjectRelativePath(project, "/home/u/shared/b.wav"), u"..\\shared\\b.wav");
    // With no project loaded the absolute path is stored.
    EXPECT_EQ(MakeProjectRelativePath(fs::path(), "/home/u/a.txt"), u"\\home\\u\\a.txt");
}

TEST(Paths, FolderOfAFileIsAbsolute) {
    EXPECT_EQ(FolderOf("/a/b/c.rpj"), fs::path("/a/b/"));
    // A path that ends in a separator has an empty filename, so this checks only the trailing
    // separator. Where a backslash does not separate, the whole string is one file name.
    EXPECT_EQ(FolderOf("C:\\x\\y.rpj").filename(), fs::path());
    EXPECT_TRUE(FolderOf("p.rpj").is_absolute());
    EXPECT_TRUE(FolderOf("sub/p.rpj").is_absolute());
}

// The program folder beside the binaries: the build folder holds the data next to them, an
// installed copy in ../share/pelvano.
TEST(Paths, ProgramFolderIsFoundBesideTheBinaries) {
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "build/bin");
    WriteBytes(dir / "build/bin/tavo_resource.ini", "");
    fs::create_directories(dir / "usr/bin");
    fs::create_directories(dir / "usr/share/pelvano");
    fs::create_directories(dir / "loose");
    EXPECT_EQ(ProgramFolderBeside(dir / "build/bin"), dir / "build/bin");
    EXPECT_EQ(ProgramFolderBeside(dir / "usr/bin"), dir / "usr/share/pelvano");
    // With neither the data file nor the share folder, the given folder itself comes back.
    EXPECT_EQ(ProgramFolderBeside(dir / "loose"), dir / "loose");
}

}  // namespace
}  // namespace pelvano
