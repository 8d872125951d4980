/*
 * Checks how the settings are turned into profile entries and read back from them.
 * VarionSaveWrites yields the list of writes without touching a file, so its order and texts are
 * compared directly. The other tests go through ProfileFile in a temp directory, with absent,
 * rewritten and malformed files. The rule behind most of them is that the address table ends at
 * the first key whose value is empty or does not start with a number.
 */
#include <gtest/gtest.h>

#include "gateways/varion/VarionSettingsStore.h"
#include "platform/ProfileFile.h"
#include "support/IniFixture.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using test::TempDir;

// Sets the first and the last of the eleven options, so a shift by one in the key numbers would
// show. Device number 300 does not fit in eight bits and is stored as 300 - 256 = 44.
VarionSettings Sample()
{
    VarionSettings s;
    s.rows.Insert(VarionAddressEntry::Make(GroupAddressFromParts(1, 2, 3), 1, 5));
    s.rows.Insert(VarionAddressEntry::Make(GroupAddressFromParts(16, 0, 1), 0, 14));
    s.options[0] = true;
    s.options[10] = true;
    s.physicalAddress = PhysicalAddressFromParts(1, 1, 300);
    return s;
}

TEST(VarionSettingsStore, SaveWritesTheTableItsEndOptionsAndAddress)
{
    const auto writes = VarionSaveWrites(Sample());
    // Rows in list order: 00/0/001 (main 16, bit 31 set: negative) sorts before 01/2/003.
    const std::vector<VarionProfileWrite> expected = {
        { "GAS", "1", std::to_string(static_cast<int>(0x80010000u | 14u)) },
        { "GAS", "2", std::to_string(0x0A030105) },
        { "GAS", "3", "" },
        { "SETTINGS", "1", "1" },
        { "SETTINGS", "2", "0" },
        { "SETTINGS", "3", "0" },
        { "SETTINGS", "4", "0" },
        { "SETTINGS", "5", "0" },
        { "SETTINGS", "6", "0" },
        { "SETTINGS", "7", "0" },
        { "SETTINGS", "8", "0" },
        { "SETTINGS", "9", "0" },
        { "SETTINGS", "10", "0" },
        { "SETTINGS", "11", "1" },
        { "PA", "Address", "01.01.044" },
    };
    EXPECT_EQ(writes, expected);
    // Rows are written as signed 32-bit decimals: 0x8001000E is 2147549198, and less 4294967296
    // that gives -2147418098.
    EXPECT_EQ(writes[0].value, "-2147418098");

    const auto empty = VarionSaveWrites(VarionSettings {});
    // An empty table still writes its end key, which hides rows that an earlier save left in the
    // file.
    EXPECT_EQ(empty.front(), (VarionProfileWrite { "GAS", "1", "" }));
    EXPECT_EQ(empty.back(), (VarionProfileWrite { "PA", "Address", "00.00.000" }));
}

TEST(VarionSettingsStore, MissingFileGivesDefaults)
{
    TempDir dir;
    const auto s = LoadVarionSettings(ProfileFile(dir.File("absent.ini")));
    EXPECT_TRUE(s.rows.Empty());
    EXPECT_EQ(s.options, (std::array<bool, kVarionOptionCount> {}));
    EXPECT_EQ(s.physicalAddress, 0);
}

TEST(VarionSettingsStore, SaveThenLoadRoundTripsAndAShorterTableHidesOldKeys)
{
    TempDir dir;
    ASSERT_TRUE(test::ProfileFileReadsFiles());
    ProfileFile file(dir.File("Ombrel.INI"));

    VarionSettings longer = Sample();
    // The longer table has seven rows and its end key at 8. The shorter save writes just the keys
    // 1 to 3 of the table, so key 5 keeps its old row.
    for (int i = 1; i <= 5; ++i)
        longer.rows.Insert(VarionAddressEntry::Make(static_cast<std::uint16_t>(0x3000 + i), 0, 1));
    SaveVarionSettings(file, longer);
    const VarionSettings shorter = Sample();
    SaveVarionSettings(file, shorter);

    const auto back = LoadVarionSettings(file);
    EXPECT_EQ(back.rows.Rows(), shorter.rows.Rows());
    EXPECT_EQ(back.options, shorter.options);
    EXPECT_EQ(back.physicalAddress, 0x112C);
    // Keys of the longer table are still in the file behind the empty end key.
    EXPECT_NE(file.GetInt("GAS", "5", 0), 0);
}

TEST(VarionSettingsStore, HostileTablesLoadBoundedAndStopAtNonNumbers)
{
    TempDir dir;
    ASSERT_TRUE(test::ProfileFileReadsFiles());

    // More rows than the list holds: the load stops at the bound.
    std::string many = "[GAS]\r\n";
    // Each key gets an address of its own, i + 1 in the upper half, with format 1 in the low byte.
    for (int i = 1; i <= 5000; ++i)
        many += std::to_string(i) + "=" + std::to_string(0x00010001 + (i << 16)) + "\r\n";
    many += "[PA]\r\nAddress=garbage\r\n[SETTINGS]\r\n3=xyz\r\n4=-5\r\n";
    // Option key n belongs to index n - 1. The text xyz reads as 0 and leaves its option off,
    // while -5 is not zero and switches its option on.
    const auto big = LoadVarionSettings(ProfileFile(dir.Write("many.ini", many)));
    EXPECT_EQ(big.rows.Size(), VarionAddressList::kMaxRows);
    EXPECT_EQ(big.physicalAddress, 0);
    EXPECT_FALSE(big.options[2]);
    EXPECT_TRUE(big.options[3]);

    // 100 000 keys behind an empty value are never visited.
    std::string huge = "[GAS]\r\n1=655361\r\n2=\r\n";
    for (int i = 3; i <= 100000; ++i)
        huge += std::to_string(i) + "=655362\r\n";
    EXPECT_EQ(LoadVarionSettings(ProfileFile(dir.Write("huge.ini", huge))).rows.Size(), 1u);

    // 12abc reads as 12 and becomes a row, whereas abc has no leading number and ends the table,
    // so key 4 is not reached. The row with 12 sorts before 655361.
    const auto words = LoadVarionSettings(ProfileFile(
        dir.Write("words.ini", "[GAS]\r\n1=655361\r\n2=12abc\r\n3=abc\r\n4=655362\r\n")));
    ASSERT_EQ(words.rows.Size(), 2u);
    EXPECT_EQ(words.rows.Rows()[0].packed, 12u);
    EXPECT_EQ(words.rows.Rows()[1].packed, 655361u);
}

} // namespace
} // namespace ombrel
