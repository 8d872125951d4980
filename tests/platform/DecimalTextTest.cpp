/*
 * Checks that one parse of a leading decimal number serves callers with different overflow rules.
 * ReadLeadingDecimal parses the text once, and the accessors of its result wrap, refuse or
 * saturate the same value.
 */
#include "platform/DecimalText.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

TEST(DecimalText, OneReadingGivesEachCallersResult)
{
    // The row 4294967295 shows the differences: wrapped to 32 bits it is -1, as an int32 it has no
    // value, unsigned it fits exactly, and limited to 255 it gives 255.
    const struct {
        const char* text;
        std::int32_t wrapped;
        std::optional<std::int32_t> int32;
        std::uint32_t unsignedSaturated;
        std::int64_t saturated255;
    } cases[] = {
        { "42abc", 42, 42, 42u, 42 },
        { " \t\n-7", -7, -7, 0xFFFFFFF9u, -7 },
        { "+2147483647", 2147483647, 2147483647, 2147483647u, 255 },
        { "2147483648", INT32_MIN, std::nullopt, 2147483648u, 255 },
        { "-2147483648", INT32_MIN, INT32_MIN, 2147483648u, -255 },
        { "-2147483649", 2147483647, std::nullopt, 2147483647u, -255 },
        { "4294967295", -1, std::nullopt, 0xFFFFFFFFu, 255 },
        { "4294967296", 0, std::nullopt, 0xFFFFFFFFu, 255 },
        { "-4294967296", 0, std::nullopt, 0xFFFFFFFFu, -255 },
        // Far beyond 64 bits: saturates instead of wrapping into something small.
        { "99999999999999999999999999", -469762049, std::nullopt, 0xFFFFFFFFu, 255 },
        { "--5", 0, 0, 0u, 0 },
        { "", 0, 0, 0u, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LeadingDecimal d = ReadLeadingDecimal(c.text);
        EXPECT_EQ(d.Wrapped32(), c.wrapped);
        EXPECT_EQ(d.Int32(), c.int32);
        EXPECT_EQ(d.UnsignedSaturated32(), c.unsignedSaturated);
        EXPECT_EQ(d.Saturated(255), c.saturated255);
    }
}

TEST(DecimalText, SpaceSignAndWholeTextFollowTheOptions)
{
    // Zero digits means that no number was read. Blanks covers space and tab but not a line feed.
    EXPECT_EQ(ReadLeadingDecimal("\n5", { LeadingSpace::Blanks }).digits, 0u);
    EXPECT_EQ(ReadLeadingDecimal(" \t5", { LeadingSpace::Blanks }).Wrapped32(), 5);
    EXPECT_EQ(ReadLeadingDecimal(" 5", { LeadingSpace::None }).digits, 0u);
    EXPECT_EQ(ReadLeadingDecimal("-5", { LeadingSpace::CSpace, false }).digits, 0u);
    // The end is an offset from the start of the text: one blank, the sign and two digits.
    EXPECT_EQ(ReadLeadingDecimal(" -12x").end, 4u);

    // Blanks may follow the number here, but other text or a second number makes the whole text
    // invalid.
    EXPECT_EQ(ReadWholeDecimal(" 12 ", { LeadingSpace::Blanks })->Int32(), 12);
    EXPECT_FALSE(ReadWholeDecimal("12x"));
    EXPECT_FALSE(ReadWholeDecimal(" - "));
    EXPECT_FALSE(ReadWholeDecimal("1 2"));
}

} // namespace
} // namespace ombrel
