/*
 * Copies settings files inside a temporary directory and reads them back, to show that
 * CopySettingsFile(source, target) is byte-exact and reports failure by returning false.
 */
#include "platform/SettingsFileCopy.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace ombrel {
namespace {

using test::ReadBytes;
using test::WriteBytes;

TEST(SettingsFileCopyTest, CopiesEveryByteAndOverwrites)
{
    test::TempDir dir;
    std::string all;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
    // LF, CRLF and a lone CR stand side by side, so a copy that translated line ends would change
    // the bytes.
    all += "[Com]\nPort=1\r\n\r\r\n";
    const std::string ini = dir.File("Ombrel.INI");
    const std::string spt = dir.File("Ombrel.spt");
    WriteBytes(ini, all);
    WriteBytes(spt, "an older and much longer export that must vanish completely");

    ASSERT_TRUE(CopySettingsFile(ini, spt));
    EXPECT_EQ(ReadBytes(spt), all);
    // And back (the import direction), over a file that differs.
    WriteBytes(ini, "[Com]\r\n");
    ASSERT_TRUE(CopySettingsFile(spt, ini));
    EXPECT_EQ(ReadBytes(ini), all);
}

TEST(SettingsFileCopyTest, FailedCopyLeavesTheTargetAlone)
{
    test::TempDir dir;
    const std::string ini = dir.File("Ombrel.INI");
    WriteBytes(ini, "[Com]\r\nPort=2\r\n");
    EXPECT_FALSE(CopySettingsFile(dir.File("missing.spt"), ini));
    // A directory cannot be read as a file; this must be found out before ini is truncated.
    EXPECT_FALSE(CopySettingsFile(dir.Path(), ini));
    EXPECT_EQ(ReadBytes(ini), "[Com]\r\nPort=2\r\n");
    EXPECT_FALSE(CopySettingsFile(ini, dir.File("no/such/dir.spt")));
}

} // namespace
} // namespace ombrel
