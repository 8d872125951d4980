/*
 * Checks how the path of the settings file is chosen: the OMBREL_INI variable first, then the
 * program's directory, then a per-user directory under XDG_CONFIG_HOME. Directories are passed
 * with their trailing separator, since the file name is appended as it is. The last test changes
 * the environment of the whole process and removes both variables at its end.
 */
#include "platform/SettingsPath.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"

namespace ombrel {
namespace {

TEST(SettingsPathTest, DirectoryOfExecutable)
{
    const struct {
        const char* exe;
        const char* dir;
    } cases[] = {
        { "C:\\a\\b.exe", "C:\\a\\" },
        { "/x/y", "/x/" },
        { "/ombrel", "/" },
        { "ombrel", "" },
        { "C:\\a/b\\c.exe", "C:\\a/b\\" },
        { "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(DirectoryOfExecutable(c.exe), c.dir);
    }
    // Without a directory part the result is a bare name, relative to the current directory.
    EXPECT_EQ(SettingsPathInDirectory(DirectoryOfExecutable("ombrel")), "Ombrel.INI");
    EXPECT_EQ(SettingsPathInDirectory(DirectoryOfExecutable("/opt/o/ombrel")), "/opt/o/Ombrel.INI");
}

TEST(SettingsPathTest, ProgramDirectoryIsThatOfThisBinary)
{
    const std::string dir = ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(dir.front(), '/');
}

TEST(SettingsPathTest, ChoosesOverrideThenProgramDirectoryThenXdg)
{
    test::TempDir dir;
    ::unsetenv("OMBREL_INI");
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    const std::string programDir = dir.Path() + "/";

    EXPECT_EQ(SettingsFilePathFor(programDir), programDir + "Ombrel.INI");
    // A directory that does not exist cannot hold the file, so the per-user path is used and its
    // Ombrel directory must exist afterwards.
    EXPECT_EQ(SettingsFilePathFor("/no/such/dir/"), dir.Path() + "/Ombrel/Ombrel.INI");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/Ombrel"));
    // An installed copy keeps its settings per user, also for root, who may write to /usr/bin.
    EXPECT_EQ(SettingsFilePathFor("/usr/bin/"), dir.Path() + "/Ombrel/Ombrel.INI");
    EXPECT_EQ(SettingsFilePathFor("/usr/local/bin/"), dir.Path() + "/Ombrel/Ombrel.INI");
    EXPECT_FALSE(IsSystemProgramDirectory("/opt/ombrel/"));
    // Shares the letters /usr but is not below /usr/, so comparing without the slash would
    // misjudge it.
    EXPECT_FALSE(IsSystemProgramDirectory("/usrlocal/"));

    ::setenv("OMBREL_INI", "/elsewhere/test.ini", 1);
    EXPECT_EQ(SettingsFilePathFor(programDir), "/elsewhere/test.ini");
    EXPECT_EQ(SettingsFilePath(), "/elsewhere/test.ini");
    ::setenv("OMBREL_INI", "", 1);
    // An empty override counts as none.
    EXPECT_EQ(SettingsFilePathFor(programDir), programDir + "Ombrel.INI");
    ::unsetenv("OMBREL_INI");
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace ombrel
