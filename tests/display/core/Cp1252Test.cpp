/*
 * Checks that text converted from Windows-1252 to UTF-16 and back loses no byte, and that a
 * character outside the code page becomes '?'.
 */
#include "display/core/Cp1252.h"

#include <gtest/gtest.h>

using namespace ombrel;

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
    EXPECT_EQ(Cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0xC4), U'\u00C4');
    EXPECT_EQ(UnicodeToCp1252(U'\u4E00'), '?');
}
