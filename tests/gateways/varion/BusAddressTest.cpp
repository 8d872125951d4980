/*
 * Checks the conversion of bus addresses between text and 16-bit values, above all for input
 * outside the usual ranges. The parse tests run tables of named cases, the format test shows which
 * bits a text form drops, and the last test covers blanks, signs and junk around numbers.
 */
#include <gtest/gtest.h>

#include "gateways/common/BusAddress.h"

namespace ombrel {
namespace {

struct ParseCase {
    const char* name;
    const char* text;
    std::uint16_t value;
};

TEST(BusAddress, ParseGroupAddress)
{
    // A three-part value is main << 11 | middle << 8 | sub, cut to 16 bits. 1/9/3 gives 0x0800 |
    // 0x0900 | 3 = 0x0903: the parts are ORed, so a bit they share counts once, where a sum would
    // give 0x1103.
    const ParseCase cases[] = {
        { "three-level", "01/2/003", 0x0A03 },
        { "middle-9-folds-into-main", "1/9/3", 0x0903 },
        { "main-16-sets-bit-15", "16/0/001", 0x8001 },
        { "main-31", "31/7/255", 0xFFFF },
        { "main-32-wraps-away", "32/0/5", 0x0005 },
        { "sub-300-spills-into-middle", "0/0/300", 0x012C },
        { "two-level", "1/5", 0x0805 },
        { "two-level-sub-spills", "0/4096", 0x1000 },
        { "two-level-kept-to-16-bits", "40/0", 0x4000 },
        { "no-slash", "123", 0 },
        { "empty", "", 0 },
        { "zero", "0/0/000", 0 },
        { "atoi-leading-space-and-junk", " 2x/ 3y/ 4z", 0x1304 },
        { "non-numbers", "a/b/c", 0 },
        { "negative-main", "-1/0/0", 0xF800 },
        { "extra-parts-ignored", "1/2/3/4", 0x0A03 },
        { "huge-number-wraps", "99999999999/0/0", 0xF800 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseGroupAddress(c.text), c.value) << c.name;
}

TEST(BusAddress, ParsePhysicalAddress)
{
    // Here it is area << 12 | line << 8 | device. 1.1.300 gives 0x1000 | 0x0100 | 0x012C = 0x112C,
    // the same as 1.1.44.
    const ParseCase cases[] = {
        { "plain", "01.01.044", 0x112C },
        { "device-300-spills-into-line", "1.1.300", 0x112C },
        { "area-15-line-15", "15.15.255", 0xFFFF },
        { "line-16-spills-into-area", "0.16.0", 0x1000 },
        { "area-16-wraps-away", "16.0.1", 0x0001 },
        { "one-dot", "1.1", 0 },
        { "no-dot", "112", 0 },
        { "empty", "", 0 },
        { "zero", "00.00.000", 0 },
        { "empty-parts", "..", 0 },
        { "third-dot-ignored-by-atoi", "1.2.3.4", 0x1203 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParsePhysicalAddress(c.text), c.value) << c.name;
}

TEST(BusAddress, TextFormsMaskTheirFields)
{
    EXPECT_EQ(FormatGroupAddress(0x0A03), "01/2/003");
    EXPECT_EQ(FormatGroupAddress(0x0903), "01/1/003");
    // Bit 15 is kept in the value but not shown: main 16 shows as 00.
    EXPECT_EQ(FormatGroupAddress(0x8001), "00/0/001");
    EXPECT_EQ(FormatGroupAddress(0xFFFF), "15/7/255");
    EXPECT_EQ(FormatGroupAddress(0), "00/0/000");
    // The KNX M-Bus form keeps all five bits of main.
    EXPECT_EQ(FormatGroupAddressFull(0x0801), "01/0/001");
    EXPECT_EQ(FormatGroupAddressFull(0x8001), "16/0/001");
    EXPECT_EQ(FormatGroupAddressFull(0xFFFF), "31/7/255");
    EXPECT_EQ(FormatPhysicalAddress(0x112C), "01.01.044");
    EXPECT_EQ(FormatPhysicalAddress(0xFFFF), "15.15.255");
    EXPECT_EQ(FormatPhysicalAddress(0), "00.00.000");
}

TEST(BusAddress, AtoiLike)
{
    EXPECT_EQ(AtoiLike(""), 0);
    EXPECT_EQ(AtoiLike("  \t+42abc"), 42);
    EXPECT_EQ(AtoiLike("-7"), -7);
    // A sign counts only with a digit right behind it.
    EXPECT_EQ(AtoiLike("- 7"), 0);
    EXPECT_EQ(AtoiLike("x1"), 0);
    EXPECT_EQ(AtoiLike("2147483647"), 2147483647);
}

} // namespace
} // namespace ombrel
