/*
 * Writes runs of coloured bytes as RTF, reads them back, and gives the reader RTF in the style of
 * other programs as well as cut, damaged and deeply nested streams. A run pairs text with a colour
 * of the form 0xRRGGBB. The reader joins neighbouring text of equal colour, so expected runs are
 * stated in joined form. Non-ASCII text is compared as single bytes of code page 1252.
 */
#include "display/rtf/RtfStream.h"

#include <gtest/gtest.h>

#include <utility>

namespace ombrel {
namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGreen = 0x008000;

using Runs = std::vector<ColoredRun>;

/// Each byte with its colour, so that prefixes can be compared across run borders.
std::vector<std::pair<char, std::uint32_t>> Flatten(const Runs& runs)
{
    std::vector<std::pair<char, std::uint32_t>> out;
    for (const ColoredRun& run : runs)
        for (char c : run.text)
            out.emplace_back(c, run.rgb);
    return out;
}

std::string AllBytesFrom1()
{
    // Byte 0 is left out, so the round trip covers 1 to 255.
    std::string s;
    for (int b = 1; b < 256; ++b)
        s.push_back(static_cast<char>(b));
    return s;
}

TEST(RtfStreamTest, RoundTripKeepsEveryByteAndColour)
{
    const std::string all = AllBytesFrom1();
    // No two neighbours share a colour. If they did, the reader would join them and the comparison
    // with the input would fail.
    const Runs runs = {
        { all, kRed },
        { all, kBlue },
        { "\n", kGreen },
        { all.substr(0, 100), kRed },
        { all.substr(100), kGreen },
        { " leading blank after a control word", kBlue },
        { "\\{}\t\n\n", kRed },
    };
    const std::string rtf = WriteRtf(runs);
    ASSERT_TRUE(LooksLikeRtf(rtf));
    for (char c : rtf) // RTF is 7-bit text
        ASSERT_TRUE((c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n') << int(c);
    EXPECT_EQ(ReadRtf(rtf), runs);
}

TEST(RtfStreamTest, WriterStoresFontAndMergesOnRead)
{
    const std::string rtf = WriteRtf(
        { { "a", kRed }, { "", kBlue }, { "b", kRed }, { "c", 0xAB123456 } }, "Mono;{x}", 16);
    // A semicolon ends an entry in the font table, so the one inside the name is dropped, and the
    // braces are escaped.
    EXPECT_NE(rtf.find("Mono\\{x\\};"), std::string::npos) << rtf;
    // The \fs control word counts half points, so 12 pt is written as 24.
    EXPECT_NE(rtf.find("\\fs24"), std::string::npos) << rtf; // 16 px = 12 pt
    EXPECT_EQ(rtf.find("\\blue255"), std::string::npos) << "an empty run adds no colour";
    // The empty blue run does not keep a and b apart, and only the lower 24 bits of the colour
    // survive.
    EXPECT_EQ(ReadRtf(rtf), (Runs { { "ab", kRed }, { "c", 0x123456 } }));
    EXPECT_TRUE(ReadRtf(WriteRtf({})).empty());
}

TEST(RtfStreamTest, ReadsRtfOfOtherPrograms)
{
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0"
                            "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1 Courier;}}\r\n"
                            "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
                            "{\\stylesheet{\\s0 Normal;}}{\\*\\generator Writer 1.0;}"
                            "{\\info{\\title A title}{\\author Somebody}}\r\n"
                            "\\pard\\plain \\f0\\fs20 plain\\par\r\n"
                            "\\cf1 red {\\cf2 blue\\line}red\\tab again\r\n"
                            "\\uc1\\u8364?\\u-3913?\\u228\\'e4 \\'E4\\uc0\\u246 x\\uc2\\u252 ab"
                            "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}"
                            "\\plain\\~\\emdash\\_\\-|\\bin5 {}\\\\x"
                            "{\\*\\unknowndest {nested} text}\\\r\n"
                            "end} after the document";
    const Runs expected = {
        { "plain\n", 0 },
        { "red ", kRed },
        { "blue\n", kBlue },
        { "red\tagain\x80?\xE4 \xE4\xF6x\xFClink", kRed },
        { "\xA0\x97-|\n"
          "end",
            0 },
    };
    EXPECT_EQ(ReadRtf(rtf), expected);
}

TEST(RtfStreamTest, UnicodeEscapesUseTheCodePageOfTheWholeProgram)
{
    // The code points the page has in 0x80..0x9F, the five bytes it leaves free (read as the C1
    // controls of the same value), and C1 controls that stand for no byte.
    const std::string rtf = "{\\rtf1\\ansi\\uc0\\u8364\\u129\\u8218\\u141\\u381\\u143\\u144\\u8216"
                            "\\u157\\u376\\u128\\u133\\u159}";
    // The three question marks come from 128, 133 and 159: the page uses those byte values for
    // other characters, so these controls have no byte of their own.
    EXPECT_EQ(ReadRtf(rtf), (Runs { { "\x80\x81\x82\x8D\x8E\x8F\x90\x91\x9D\x9F???", 0 } }));
}

TEST(RtfStreamTest, TruncatedStreamGivesAPrefix)
{
    const Runs runs = { { "first line\n", kBlue }, { "\xC4g\xB0 {x}\\", kRed },
        { "\tsecond\n", kGreen }, { "\x01\x7F\xFF", kBlue } };
    const std::string rtf = WriteRtf(runs);
    const auto full = Flatten(runs);
    // Every length is tried, so the cut also falls inside control words, escapes and the colour
    // table. None of them may yield a wrong character or colour.
    for (std::size_t cut = 0; cut <= rtf.size(); ++cut) {
        const auto part = Flatten(ReadRtf(std::string_view(rtf).substr(0, cut)));
        // Has to come first, since the comparison below would run past the end of full if part
        // were longer.
        ASSERT_LE(part.size(), full.size()) << cut;
        ASSERT_TRUE(std::equal(part.begin(), part.end(), full.begin())) << "cut at " << cut;
    }
    EXPECT_EQ(Flatten(ReadRtf(std::string_view(rtf).substr(0, rtf.size() - 3))), full);
}

TEST(RtfStreamTest, CorruptStreamNeverBreaksTheReader)
{
    const std::string rtf = WriteRtf({ { "abc\n\xE4\\", kBlue }, { "{red}", kRed } })
        + "{\\*\\x{\\u-99999999999999999999?\\bin99999999999 }";
    for (std::size_t at = 0; at < rtf.size(); ++at) {
        for (char c : { '{', '}', '\\', '\'', '\0', '9', '-' }) {
            std::string broken = rtf;
            broken[at] = c;
            const Runs result = ReadRtf(broken);
            std::size_t total = 0;
            for (const ColoredRun& run : result) {
                ASSERT_FALSE(run.text.empty());
                total += run.text.size();
            }
            // Damage may lose text or change it, but never produce more bytes than were read.
            ASSERT_LE(total, broken.size());
        }
    }
    for (const char* odd : { "", "{", "}", "\\", "{\\", "{\\'", "{\\'4", "{\\u", "{\\cf-",
             "}}}{\\rtf1 x", "{\\rtf1\\bin-5 x}", "{\\colortbl;\\red999;}" })
        (void)ReadRtf(odd);
    // Colour parts are limited to 0..255, so 999 becomes 255 and -4 becomes 0. Index 7 lies beyond
    // the table and gives colour 0.
    EXPECT_EQ(ReadRtf("{\\rtf1{\\colortbl;\\red999\\green-4;}\\cf1 x\\cf7 y"),
        (Runs { { "x", 0xFF0000 }, { "y", 0 } }));
}

TEST(RtfStreamTest, DeepNestingIsBoundedAndBalanced)
{
    const std::string head = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                             "\\cf1 ";
    // Deep enough to exhaust the stack of a reader that calls itself for each group.
    const std::size_t depth = 100000;
    const std::string deep = head + std::string(depth, '{') + "\\cf2 deep" + std::string(depth, '}')
        + " after}ignored";
    // Every closing brace has to be matched, however deep: only then is red back for " after", and
    // only the last brace ends the document.
    EXPECT_EQ(ReadRtf(deep), (Runs { { "deep", kBlue }, { " after", kRed } }));

    const std::string open = head + std::string(depth, '{') + "x";
    // Groups left open inherit the red set outside them, and the text is still returned.
    EXPECT_EQ(ReadRtf(open), (Runs { { "x", kRed } }));
}

TEST(RtfStreamTest, LooksLikeRtf)
{
    EXPECT_TRUE(LooksLikeRtf("{\\rtf1\\ansi x}"));
    EXPECT_TRUE(LooksLikeRtf("{\\rtf"));
    // The check is case-sensitive and accepts nothing before the brace, not even a blank.
    for (const char* other : { "", "{\\rt", " {\\rtf1", "{\\RTF1", "plain text" })
        EXPECT_FALSE(LooksLikeRtf(other)) << other;
}

} // namespace
} // namespace ombrel
