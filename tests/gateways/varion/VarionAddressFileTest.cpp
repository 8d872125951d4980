#include <gtest/gtest.h>

#include <sstream>

#include "gateways/varion/VarionAddressFile.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using test::TempDir;

VarionAddressList ReadText(const std::string& text)
{
    VarionAddressList rows;
    std::istringstream in(text);
    ReadAddressText(in, rows);
    return rows;
}

std::vector<std::uint32_t> Packed(const VarionAddressList& rows)
{
    std::vector<std::uint32_t> out;
    for (const auto& r : rows.Rows())
        out.push_back(r.packed);
    return out;
}

TEST(VarionAddressText, SaveAndLoadReproduceTheRows)
{
    TempDir dir;
    VarionAddressList rows;
    rows.Insert(VarionAddressEntry::Make(0x0A03, 0, 5));
    rows.Insert(VarionAddressEntry::Make(0x8001, 1, 21)); // main 16: shown and saved as 00
    rows.Insert(VarionAddressEntry::Make(0x7FFF, 1, 9));
    const std::string path = dir.File("Ombrel.txt");
    ASSERT_TRUE(WriteAddressTextFile(path, rows));
    EXPECT_EQ(dir.Read("Ombrel.txt"), "S00/0/001:21,D\r\nS01/2/003:5,E\r\nS15/7/255:9,D\r\n");

    VarionAddressList back;
    back.Insert(VarionAddressEntry::Make(0x1234, 0, 1)); // replaced by the load
    ASSERT_TRUE(LoadAddressTextFile(path, back));
    // Bit 15 is not in the text, so main 16 comes back as main 0; all else is kept.
    EXPECT_EQ(Packed(back), (std::vector<std::uint32_t> { 0x00010115, 0x0A030005, 0x7FFF0109 }));
}

TEST(VarionAddressText, LineRules)
{
    struct Case {
        const char* name;
        const char* line;
        std::uint32_t packed;
    };
    const Case cases[] = {
        { "enabled", "S01/2/003:5,E", 0x0A030005 },
        { "disabled", "S01/2/003:5,D", 0x0A030105 },
        { "lower-case-d-is-enabled", "S01/2/003:5,d", 0x0A030005 },
        { "format-0-becomes-1", "S01/2/003:0,E", 0x0A030001 },
        { "no-digits-at-column-10", "S01/2/003:x,D", 0x0A030101 },
        { "short-line", "S1/2/3", 0x0A030001 },
        { "format-from-column-10-only", "S1/2/3:17,D", 0x0A030101 }, // column 10 is "D"
        { "format-above-255-masked", "S01/2/003:300,E", 0x0A03002C },
        { "unparsable-address-is-0", "Sxyz:5,D", 0x00000101 },
        { "first-comma-decides", "S01/2/003:5,E,D", 0x0A030005 },
        { "comma-at-end", "S01/2/003:5,", 0x0A030005 },
        { "middle-9-folds", "S1/9/3   :12,E", 0x0903000C },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAddressTextLine(c.line).packed, c.packed) << c.name;
}

TEST(VarionAddressText, ReadingStopsAtTheFirstLineNotStartingWithS)
{
    EXPECT_TRUE(ReadText("\r\nS01/2/003:5,E\r\n").Empty());
    EXPECT_TRUE(ReadText("s01/2/003:5,E\r\n").Empty());
    EXPECT_EQ(ReadText("S01/2/003:5,E\r\nX\r\nS01/2/004:5,E\r\n").Size(), 1u);
    EXPECT_EQ(ReadText("S01/2/003:5,E\r\n\r\nS01/2/004:5,E\r\n").Size(), 1u);
    // LF alone ends lines; a last line without a line end counts.
    EXPECT_EQ(Packed(ReadText("S01/2/003:5,D\nS01/2/004:6,E")),
        (std::vector<std::uint32_t> { 0x0A030105, 0x0A040006 }));
    // CR alone does not end a line: the whole text is one line, its first comma says "D".
    EXPECT_EQ(Packed(ReadText("S01/2/003:5,D\rS01/2/004:6,E\r")),
        (std::vector<std::uint32_t> { 0x0A030105 }));
    // Duplicates are not merged.
    EXPECT_EQ(ReadText("S01/2/003:5,E\r\nS01/2/003:6,E\r\n").Size(), 2u);
}

TEST(VarionAddressText, HostileTextsStayBounded)
{
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "S01/2/003:5,E\r\n";
    EXPECT_EQ(ReadText(many).Size(), VarionAddressList::kMaxRows);

    // A very long line: the comma far behind the kept part still decides the receive flag.
    const std::string longLine
        = "S01/2/003:7" + std::string(100000, ' ') + ",D\r\nS01/2/004:1,E\r\n";
    EXPECT_EQ(Packed(ReadText(longLine)), (std::vector<std::uint32_t> { 0x0A030107, 0x0A040001 }));

    std::string garbage;
    for (int i = 0; i < 70000; ++i)
        garbage.push_back(static_cast<char>((i * 131) % 256 == '\n' ? 'S' : (i * 131) % 256));
    EXPECT_LE(ReadText("S" + garbage).Size(), 1u);
}

TEST(VarionAddressText, UnopenableFilesLeaveTheListAlone)
{
    TempDir dir;
    VarionAddressList rows;
    rows.Insert(VarionAddressEntry::Make(1, 0, 1));
    EXPECT_FALSE(LoadAddressTextFile(dir.File("missing.txt"), rows));
    EXPECT_FALSE(WriteAddressTextFile(dir.File("no/such/dir.txt"), rows));
    EXPECT_EQ(rows.Size(), 1u);
    // A file that is not an address file at all is opened and leaves the list empty.
    EXPECT_TRUE(LoadAddressTextFile(dir.Write("foreign.txt", "hello\r\n"), rows));
    EXPECT_TRUE(rows.Empty());
}

TEST(VarionAddressText, SaveDialogStartsBesideTheSettingsFile)
{
    const auto a = AddressTextSaveStart("/opt/ombrel/Ombrel.INI", "/prog/");
    EXPECT_EQ(a.directory, "/opt/ombrel");
    EXPECT_EQ(a.fileName, "Ombrel.txt");
    const auto b = AddressTextSaveStart("C:\\x.y\\settings.a.ini", "/prog/");
    EXPECT_EQ(b.directory, "C:\\x.y");
    EXPECT_EQ(b.fileName, "settings.a.txt");
    const auto c = AddressTextSaveStart("Ombrel.INI", "/prog/");
    EXPECT_EQ(c.directory, "/prog/");
    EXPECT_EQ(c.fileName, "");
}

} // namespace
} // namespace ombrel
