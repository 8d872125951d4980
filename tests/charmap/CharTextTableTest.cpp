/*
 * Checks a table of replacement texts for byte values, the rules that consult it when data is
 * shown or sent, and the helpers for hex codes and Windows-1252. Most tests set slots and the
 * active flag in memory. The profile tests go through an INI file: a stored table is compared with
 * the file's exact bytes and loaded back, or hand-written content is loaded.
 */
#include "charmap/CharTextTable.h"
#include "charmap/ParseHexCode.h"
#include "platform/ProfileFile.h"
#include "platform/Windows1252.h"
#include "support/IniFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace ombrel;

namespace {

TEST(CharTextTable, SlotsAreCutToThirtyCharactersAndAtNul)
{
    CharTextTable table;
    table.SetText(0x41, std::string(31, 'x'));
    EXPECT_EQ(table.Text(0x41), std::string(30, 'x'));
    // The explicit length of 5 carries the NUL and "cd" into SetText, so it is the table that cuts
    // there, not the string constructor.
    table.SetText(0x42, std::string("ab\0cd", 5));
    EXPECT_EQ(table.Text(0x42), "ab");
    table.SetText(0x42, "");
    EXPECT_FALSE(table.IsMapped(0x42));
}

TEST(CharTextTable, NulAndCrRules)
{
    struct Row {
        const char* name;
        bool active;
        const char* nulText;
        const char* crText;
        const char* lfText;
        std::string_view displayNul;
        bool keepsCr;
    };
    // An inactive table ignores its texts. In an active one, a text for either CR or LF keeps a
    // lone CR, while a text for NUL does not.
    const Row rows[] = {
        { "off", false, "<NUL>", "<CR>", "", ".", false },
        { "on-nothing-set", true, "", "", "", ".", false },
        { "on-nul-set", true, "<NUL>", "", "", "<NUL>", false },
        { "on-cr-set", true, "", "<CR>", "", ".", true },
        { "on-lf-set", true, "", "", "<LF>", ".", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CharTextTable table;
        table.SetActive(row.active);
        table.SetText(0x00, row.nulText);
        table.SetText(0x0D, row.crText);
        table.SetText(0x0A, row.lfText);
        EXPECT_EQ(DisplayTextForNul(table), row.displayNul);
        EXPECT_EQ(KeepsLoneCr(table), row.keepsCr);
    }
}

TEST(CharTextTable, SendNulTextBecomesNulBytes)
{
    CharTextTable table;
    table.SetText(0x00, "<NUL>");
    EXPECT_EQ(MapSendNul("A<NUL>B", table), "A<NUL>B"); // inactive
    table.SetActive(true);
    EXPECT_EQ(MapSendNul("A<NUL>B", table), std::string("A\0B", 3));
    EXPECT_EQ(MapSendNul("<NUL><NUL>", table), std::string("\0\0", 2));
    table.SetText(0x00, "xx");
    // Matches are taken from the left without overlap: the first two of "xxx" become one NUL byte
    // and the third stays.
    EXPECT_EQ(MapSendNul("xxx", table), std::string("\0x", 2));
    table.SetText(0x00, "");
    EXPECT_EQ(MapSendNul("xxx", table), "xxx");
}

TEST(ParseHexCode, ReadsLikeTheRuntime)
{
    struct Row {
        const char* text;
        std::optional<unsigned char> value;
    };
    // Parsing stops at the first character that is no hex digit, so "3z" gives 3 and "G1" gives 0.
    // Values outside one byte give nullopt: "100" is 256.
    const Row rows[] = {
        { "", 0 },
        { "1A", 0x1A },
        { "ff", 0xFF },
        { " 7", 7 },
        { "G1", 0 },
        { "3z", 3 },
        { "+F", 0x0F },
        { "-0", 0 },
        { "-1", std::nullopt },
        { "100", std::nullopt },
        { "0x", 0 },
        { "0x1f", 0x1F },
        { "00000041", 0x41 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ParseHexCode(row.text), row.value);
    }
}

TEST(Windows1252, EveryByteRoundTrips)
{
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(UnicodeToWindows1252(Windows1252ToUnicode(static_cast<std::uint8_t>(b))), b);
    EXPECT_EQ(Windows1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Utf16ToWindows1252(u"\u20AC\u4E00"), "\x80?");
    // C1 controls other than the five free bytes stand for nothing in the code page.
    EXPECT_EQ(Utf16ToWindows1252(u"\u0081\u0080\u0085\u009F"), "\x81???");
}

// The character texts in a real settings file.
class CharTextsProfile : public ::testing::Test {
protected:
    void WriteFile(const std::string& content) { m_ini.Write(content); }
    std::string ReadFile() const { return m_ini.Read(); }

    // Must stay above m_path, which is initialised from it, because members are built in
    // declaration order.
    test::TempIni m_ini;
    const std::string m_path = m_ini.Path();
};

TEST_F(CharTextsProfile, StoreWritesActiveThenAll256Keys)
{
    ProfileFile profile(m_path);
    CharTextTable table;
    table.SetActive(true);
    table.SetText(0x0D, "<CR>");
    EXPECT_TRUE(StoreCharTexts(profile, table));

    // Unmapped slots are written too, as a decimal key with an empty value; with Active that makes
    // 257 keys.
    std::string expected = "[CharTexts]\r\nActive=1\r\n";
    for (int i = 0; i < 256; ++i)
        expected += std::to_string(i) + "=" + (i == 13 ? "<CR>" : "") + "\r\n";
    EXPECT_EQ(ReadFile(), expected);
    EXPECT_EQ(profile.KeyNames("CharTexts").size(), 257u);

    CharTextTable loaded;
    LoadCharTexts(profile, loaded);
    EXPECT_EQ(loaded, table);
}

TEST_F(CharTextsProfile, LoadTrimsQuotesCutsAndReadsActiveAsInteger)
{
    // Section and key names match in any case, and an active value of 2 counts as on. Blanks
    // around a bare value go, but those inside quotes stay.
    WriteFile("[chartexts]\r\nactive=2\r\n1=  <SOH>  \r\n2=\" STX \"\r\n3=" + std::string(40, 'y')
        + "\r\n");
    CharTextTable table;
    // Slot 0x50 would be key 80, which the file does not have, so loading must clear the old text.
    table.SetText(0x50, "stale");
    LoadCharTexts(ProfileFile(m_path), table);
    EXPECT_TRUE(table.Active());
    EXPECT_EQ(table.Text(1), "<SOH>");
    EXPECT_EQ(table.Text(2), " STX ");
    EXPECT_EQ(table.Text(3), std::string(30, 'y'));
    EXPECT_FALSE(table.IsMapped(0x50));
}

TEST(CharTextsLoad, MissingSectionGivesEmptyInactiveTable)
{
    CharTextTable table;
    table.SetActive(true);
    table.SetText(7, "x");
    LoadCharTexts(ProfileFile("/nonexistent/dir/Ombrel.INI"), table);
    EXPECT_EQ(table, CharTextTable {});
}

} // namespace
