/*
 * Checks packed address entries and the sorted list that holds them. Group parts are packed into
 * 16 bits, an entry adds a receive byte and a format byte, and the list sorts and matches by the
 * address as shown, not by the raw value. Two different raw addresses can therefore count as the
 * same row. Each list test builds its own list, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "gateways/varion/VarionAddressList.h"

namespace ombrel {
namespace {

std::vector<std::string> Texts(const VarionAddressList& list)
{
    std::vector<std::string> texts;
    for (const auto& row : list.Rows())
        texts.push_back(row.GroupText());
    return texts;
}

TEST(VarionAddressEntry, PacksFieldsAndFormsTheTransferLine)
{
    const auto entry = VarionAddressEntry::Make(GroupAddressFromParts(1, 2, 3), 1, 5);
    // The address fills the high 16 bits, then the receive byte, then the format: 1<<11 | 2<<8 | 3
    // is 0x0A03, followed by 01 and 05.
    EXPECT_EQ(entry.packed, 0x0A030105u);
    EXPECT_EQ(entry.GroupText(), "01/2/003");
    EXPECT_STREQ(entry.ReceiveText(), "D");
    EXPECT_STREQ(VarionFormatText(entry.Format()), "5: 1 byte unsigned");
    EXPECT_EQ(entry.TransferLine(), "S01/2/003:5,D\r\n");

    // Any non-zero receive byte means disabled.
    EXPECT_STREQ(VarionAddressEntry::FromStored(0x0A03FF01).ReceiveText(), "D");
    EXPECT_STREQ(VarionAddressEntry::FromStored(0x0A030001).ReceiveText(), "E");
}

TEST(VarionAddressEntry, MainGroupAbove15IsStoredNegativeButShownMasked)
{
    const auto entry = VarionAddressEntry::Make(GroupAddressFromParts(16, 0, 1), 0, 14);
    EXPECT_EQ(entry.GroupAddress(), 0x8001);
    // Bit 15 of the address becomes the sign bit of the stored value (0x8001000E), so a negative
    // stored number is a valid entry and must survive the round trip.
    EXPECT_LT(entry.Stored(), 0);
    EXPECT_EQ(VarionAddressEntry::FromStored(entry.Stored()), entry);
    EXPECT_EQ(entry.TransferLine(), "S00/0/001:14,E\r\n");
}

TEST(VarionAddressEntry, FormatTextsAndEditFolding)
{
    // Formats run from 1 to 21; outside that range the result is null, so callers must check it
    // before using it as a string.
    EXPECT_EQ(VarionFormatText(0), nullptr);
    EXPECT_STREQ(VarionFormatText(1), "1: 1 - 6 bit decimal");
    EXPECT_STREQ(VarionFormatText(21), "21: 1 - 6 bit hexadecimal");
    EXPECT_EQ(VarionFormatText(22), nullptr);

    EXPECT_EQ(GroupTextFromParts(1, 9, 3), "01/9/003");
    // The text keeps the 9 as given, but packing ORs the parts: bit 3 of the 9 falls on bit 11,
    // which main group 1 already sets, so 0x0800 | 0x0900 | 3 gives 0x0903.
    EXPECT_EQ(GroupAddressFromParts(1, 9, 3), 0x0903);
    EXPECT_EQ(PhysicalAddressFromParts(1, 1, 300), 0x112C);
}

TEST(VarionAddressList, StaysSortedAndAddReplacesTheRowWithTheSameText)
{
    VarionAddressList list;
    EXPECT_EQ(list.AddOrReplace(VarionAddressEntry::Make(0x2801, 0, 1)), 0); // 05/0/001
    EXPECT_EQ(list.AddOrReplace(VarionAddressEntry::Make(0x0A03, 0, 1)), 0); // 01/2/003
    EXPECT_EQ(list.AddOrReplace(VarionAddressEntry::Make(0x0B00, 0, 1)), 1); // 01/3/000
    EXPECT_EQ(Texts(list), (std::vector<std::string> { "01/2/003", "01/3/000", "05/0/001" }));

    EXPECT_EQ(list.AddOrReplace(VarionAddressEntry::Make(0x0A03, 1, 7)), 0);
    EXPECT_EQ(list.Size(), 3u);
    EXPECT_EQ(list.Rows()[0].packed, 0x0A030107u);

    // 17/2/003 shows as 01/2/003 and replaces that row; 16/2/003 shows as 00/2/003, sorts first.
    EXPECT_EQ(
        list.AddOrReplace(VarionAddressEntry::Make(GroupAddressFromParts(17, 2, 3), 0, 2)), 0);
    // The new row keeps its full address 0x8A03, although its text equals that of the row it
    // replaced.
    EXPECT_EQ(list.Rows()[0].packed, 0x8A030002u);
    EXPECT_EQ(
        list.AddOrReplace(VarionAddressEntry::Make(GroupAddressFromParts(16, 2, 3), 0, 3)), 0);
    EXPECT_EQ(list.Size(), 4u);
    EXPECT_EQ(list.Rows()[0].packed, 0x82030003u);
}

TEST(VarionAddressList, InsertKeepsDuplicatesInArrivalOrder)
{
    VarionAddressList list;
    list.Insert(VarionAddressEntry::Make(0x0A03, 0, 1));
    list.Insert(VarionAddressEntry::Make(0x0001, 0, 1));
    list.Insert(VarionAddressEntry::Make(0x0A03, 0, 2));
    ASSERT_EQ(list.Size(), 3u);
    // Row 0 is now 0x0001, so the two equal addresses follow at 1 and 2, the earlier insert first.
    EXPECT_EQ(list.Rows()[1].Format(), 1);
    EXPECT_EQ(list.Rows()[2].Format(), 2);
}

TEST(VarionAddressList, RemoveMatchesTheTextExactly)
{
    VarionAddressList list;
    list.Insert(VarionAddressEntry::Make(GroupAddressFromParts(1, 9, 3), 0, 1)); // 01/1/003
    list.Insert(VarionAddressEntry::Make(0x2801, 0, 1));
    // The stored row reads 01/1/003 after packing, so the unfolded text 01/9/003 finds nothing and
    // the list stays as it was.
    EXPECT_EQ(list.Remove(GroupTextFromParts(1, 9, 3)), -1);
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Remove("01/1/003"), 0);
    EXPECT_EQ(Texts(list), (std::vector<std::string> { "05/0/001" }));
    EXPECT_EQ(list.Remove("05/0/001"), 0);
    EXPECT_TRUE(list.Empty());
}

TEST(VarionAddressList, RefusesRowsBeyondItsBound)
{
    VarionAddressList list;
    for (std::size_t i = 0; i < VarionAddressList::kMaxRows; ++i)
        ASSERT_GE(
            list.Insert(VarionAddressEntry::Make(static_cast<std::uint16_t>(i + 1), 0, 1)), 0);
    EXPECT_TRUE(list.Full());
    EXPECT_EQ(list.Insert(VarionAddressEntry::Make(0x7000, 0, 1)), -1);
    // 0x7000 shows as 14/0/000, which no row has, so this would need a new row and is refused like
    // the insert.
    EXPECT_EQ(list.AddOrReplace(VarionAddressEntry::Make(0x7000, 0, 1)), -1);
    // Replacing an existing row still works on a full list.
    EXPECT_EQ(list.AddOrReplace(VarionAddressEntry::Make(0x0001, 1, 9)), 0);
    EXPECT_EQ(list.Size(), VarionAddressList::kMaxRows);
}

} // namespace
} // namespace ombrel
