/*
 * Builds group address files byte by byte and checks how the import turns them into packed list
 * rows. GaHeader and GaRecord supply well-formed pieces, which the tests join, cut short or spoil.
 * Read runs the stream import into a fresh list and hands back its verdict together with the
 * packed values, so a refused input can be checked for leftover rows too. The last test goes
 * through real files instead, because there the rows already in the list matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "gateways/varion/VarionAddressFile.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using test::TempDir;

// Stores the lowest byte first whatever the byte order of the host, so 160 becomes A0 00 00 00. It
// overwrites four existing bytes, so the string must already reach offset + 4.
void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string GaHeader(const char* tag = "FEIBTAGID", std::uint32_t recordLength = 160)
{
    std::string header(kGaHeaderSize, '\0');
    // The copy stops at 20 bytes so that a long tag cannot run into the record length stored at
    // offset 20. A shorter tag gets its closing NUL from the zero fill.
    std::memcpy(header.data(), tag, std::min<std::size_t>(std::strlen(tag), 20));
    PutLe32(header, 20, recordLength);
    return header;
}

std::string GaRecord(std::uint16_t group, std::uint32_t type)
{
    std::string record(kGaRecordSize, '\x5A'); // the bytes not examined are filled
    record[0] = static_cast<char>(group & 0xFF);
    record[1] = static_cast<char>(group >> 8);
    PutLe32(record, 4, type);
    return record;
}

struct Import {
    bool ok;
    std::vector<std::uint32_t> packed;
};

Import Read(const std::string& bytes)
{
    VarionAddressList rows;
    std::istringstream in(bytes);
    Import result { ReadGaImport(in, rows), {} };
    for (const auto& r : rows.Rows())
        result.packed.push_back(r.packed);
    return result;
}

TEST(VarionGaImport, MapsTypeCodesToFormats)
{
    // Many pairs sit on both sides of a range edge: 0x9079 still gives 14, while 0x907A gives 1,
    // the result that 0 and 0xFFFFFFFF get as well.
    const std::pair<std::uint32_t, int> cases[] = {
        { 0x0030, 10 },
        { 0x0040, 11 },
        { 0x0070, 1 },
        { 0x0071, 1 },
        { 0x0080, 1 },
        { 0x5001, 9 },
        { 0x5006, 9 },
        { 0x5007, 1 },
        { 0x5010, 9 },
        { 0x5011, 9 },
        { 0x5020, 9 },
        { 0x5021, 9 },
        { 0x6001, 3 },
        { 0x6002, 3 },
        { 0x6003, 4 },
        { 0x6100, 5 },
        { 0xF000, 5 },
        { 0xF002, 5 },
        { 0xF003, 1 },
        { 0x6101, 6 },
        { 0x8FFF, 1 },
        { 0x9000, 14 },
        { 0x9079, 14 },
        { 0x907A, 1 },
        { 0x10000, 7 },
        { 0x10001, 8 },
        { 0x11000, 12 },
        { 0x11001, 13 },
        { 0x12000, 15 },
        { 0x13000, 2 },
        { 0x15000, 16 },
        { 0x15001, 16 },
        { 0, 1 },
        { 0xFFFFFFFF, 1 },
    };
    for (const auto& [type, format] : cases)
        EXPECT_EQ(MapGaTypeToFormat(type), format) << std::hex << type;
}

TEST(VarionGaImport, ReadsRecordsSkippingZeroAndHighAddresses)
{
    // A packed row holds the address in its upper 16 bits and the format in its low byte: type
    // 0x9042 maps to 14, so address 0x0A03 becomes 0x0A03000E. The rows come back sorted by
    // address, which is why the last full record is expected first.
    const std::string file = GaHeader() + GaRecord(0x0A03, 0x9042) + GaRecord(0x8001, 0x0030)
        + GaRecord(0, 0x0030) + GaRecord(0x7FFF, 0x4242) + GaRecord(0x0001, 0x10001)
        + std::string(159, '\x01'); // a trailing partial record is ignored
    const auto r = Read(file);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.packed, (std::vector<std::uint32_t> { 0x00010008, 0x0A03000E, 0x7FFF0001 }));
}

TEST(VarionGaImport, RejectsForeignHeaders)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string noNul = GaHeader();
    std::memset(noNul.data(), 'F', kGaHeaderSize); // no NUL anywhere: never equals the tag
    std::string longerTag = GaHeader("FEIBTAGIDX");
    // A valid record follows each complete header, so a header accepted by mistake would show up
    // as a row. 0x010000A0 has 160 in its low byte and is refused only if all four bytes are
    // compared.
    const Case cases[] = {
        { "empty", "" },
        { "31-bytes", GaHeader().substr(0, 31) },
        { "wrong-tag", GaHeader("FEIBTAGIX") + GaRecord(1, 0) },
        { "tag-with-more-before-nul", longerTag + GaRecord(1, 0) },
        { "no-nul", noNul + GaRecord(1, 0) },
        { "record-length-128", GaHeader("FEIBTAGID", 128) + GaRecord(1, 0) },
        { "record-length-high-bytes", GaHeader("FEIBTAGID", 0x010000A0) + GaRecord(1, 0) },
    };
    for (const auto& c : cases) {
        const auto r = Read(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.packed.empty()) << c.name;
    }
    // Bytes after the tag's NUL are not examined.
    std::string junkAfterNul = GaHeader();
    junkAfterNul[12] = 'Q';
    EXPECT_TRUE(Read(junkAfterNul + GaRecord(1, 0)).ok);
}

TEST(VarionGaImport, ImportFileEmptiesTheListFirst)
{
    TempDir dir;
    VarionAddressList rows;
    rows.Insert(VarionAddressEntry::Make(0x1111, 1, 3));
    EXPECT_FALSE(ImportGaFile(dir.File("missing.GA"), rows));
    EXPECT_EQ(rows.Size(), 1u) << "a file that cannot be opened leaves the list";
    // This file opens but has no valid header. The old row is gone all the same, so the list is
    // emptied once the file is open, before the header is accepted.
    EXPECT_FALSE(ImportGaFile(dir.Write("notga.GA", "S01/2/003:5,E\r\n"), rows));
    EXPECT_TRUE(rows.Empty());

    std::string many = GaHeader();
    // Only the addresses 1, 2 and 3 occur, so dropping duplicates would leave three rows. The
    // import still reports success when the file holds more records than the list takes.
    for (int i = 0; i < 5000; ++i)
        many += GaRecord(static_cast<std::uint16_t>(1 + i % 3), 0x13000);
    EXPECT_TRUE(ImportGaFile(dir.Write("many.GA", many), rows));
    EXPECT_EQ(rows.Size(), VarionAddressList::kMaxRows) << "duplicates are kept up to the bound";
}

} // namespace
} // namespace ombrel
