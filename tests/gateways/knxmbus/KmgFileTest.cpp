/*
 * Checks the binary image a gateway configuration is saved to and loaded from. Most tests fill the
 * rows and a fake view's header, call PrepareSave and then SaveTo, and look at the raw bytes or
 * load them into a gateway again. The image has a fixed size of 12825 bytes: 25 bytes at the
 * front, 25 meter records of 56 bytes and 200 value records of 57 bytes. Records are linked by
 * numbers that count from 1, with 0 for no link.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "KnxMbusTestSupport.h"
#include "gateways/knxmbus/KmgFile.h"
#include "support/TempDir.h"

using namespace ombrel::knxmbus;
using namespace ombrel::knxmbus::test;

namespace {

// A file that cannot be opened gives an empty vector, which the callers' size checks then catch.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Low byte first: the bytes FE 11 give 0x11FE. There is no range check, so at + 1 must lie inside
// the image.
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

class KmgFileTest : public ::testing::Test {
protected:
    // PrepareSave refuses an incomplete physical address, so each test starts with a valid one.
    void SetUp() override
    {
        view.header.physical = "1.1.254";
        view.header.autoAck = true;
    }

    std::filesystem::path Path(const char* name) const { return m_dir.File(name); }

    // Meter 1 with two values, meter 2 without, meter 3 with one value.
    void FillExample()
    {
        // The fourth address byte tells the meters apart. The third value can keep the data index
        // of the first because it belongs to another meter. Group addresses are packed as 5, 3 and
        // 8 bits, so 0x0810 is 1/0/16.
        auto& rows = gw.Config().rows;
        MeterRecord m2 = ExampleMeter();
        m2.address[3] = 6;
        m2.okGa = 0;
        MeterRecord m3 = ExampleMeter();
        m3.address[3] = 7;
        m3.okGa = 0x0810;
        ValueRecord v2 = ExampleValue();
        v2.dataIndex = 4;
        v2.ga = 0x0803;
        ValueRecord v3 = ExampleValue();
        v3.ga = 0x0811;
        v3.reserved9 = { 1, 2, 3, 4 };
        rows = { ConfigRow::Meter(ExampleMeter()), ConfigRow::Value(ExampleValue()),
            ConfigRow::Value(v2), ConfigRow::Meter(m2), ConfigRow::Meter(m3),
            ConfigRow::Value(v3) };
        gw.SetUnsaved(true);
    }

    // Members are built in this order, and gw takes host and view in its constructor, so both must
    // stand before it.
    RecordingHost host;
    FakeView view;
    CKnxMbusGateway gw { host, view };
    ombrel::test::TempDir m_dir;
};

} // namespace

TEST_F(KmgFileTest, EmptyConfigurationImage)
{
    ASSERT_TRUE(gw.PrepareSave());
    ASSERT_TRUE(gw.SaveTo(Path("empty.KMG").string()));
    const auto b = ReadFile(Path("empty.KMG"));
    ASSERT_EQ(b.size(), 12825u);
    // Four magic bytes come first. Bytes 6 and 7 hold the physical address 1.1.254 as 0x11FE, low
    // byte first.
    const std::vector<std::uint8_t> head
        = { 0x5F, 0x71, 0x00, 0x01, 0x00, 0x00, 0xFE, 0x11, 0x00, 0x64, 0x01 };
    EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
    // The meter records start at byte 25, and without rows both tables are all zero.
    EXPECT_TRUE(std::all_of(b.begin() + 25, b.end(), [](std::uint8_t x) { return x == 0; }));
}

TEST_F(KmgFileTest, LayoutAndLinkNumbers)
{
    FillExample();
    view.header.interval = "12";
    ASSERT_TRUE(gw.PrepareSave());
    ASSERT_TRUE(gw.SaveTo(Path("plant.KMG").string()));
    EXPECT_FALSE(gw.IsUnsaved());
    const auto b = ReadFile(Path("plant.KMG"));
    ASSERT_EQ(b.size(), 12825u);
    // The one interval from the header is stored twice.
    EXPECT_EQ(Le16(b, 4 + 11), 12);
    EXPECT_EQ(Le16(b, 4 + 13), 12);
    // Meter n starts at 25 + (n - 1) * 56, so meter 3 is at 137. Value n starts at 1425 + (n - 1)
    // * 57, so values 2 and 3 are at 1482 and 1539.
    EXPECT_EQ(b[137 + 1], 3); // third meter's number
    EXPECT_EQ(Le16(b, 137 + 52), 3); // its first value is value 3
    EXPECT_EQ(Le16(b, 81 + 52), 0); // meter 2 has none
    EXPECT_EQ(b[1425 + 1], 1); // first value record
    EXPECT_EQ(Le16(b, 1425 + 2), 1); // owned by meter 1
    EXPECT_EQ(Le16(b, 1425 + 49), 2); // next
    EXPECT_EQ(Le16(b, 1425 + 53), 0); // first value: no previous
    EXPECT_EQ(Le16(b, 1482 + 49), 0); // last value: no next
    EXPECT_EQ(Le16(b, 1482 + 53), 1);
    EXPECT_EQ(Le16(b, 1539 + 2), 3);
    EXPECT_EQ(b[1539 + 9], 1); // reserved bytes pass through
    // The two bytes that follow each of these 16-bit links must stay zero.
    for (std::size_t link : { 81u + 54, 1425u + 4, 1425u + 51, 1425u + 55 })
        EXPECT_EQ(Le16(b, link), 0) << link;
}

TEST_F(KmgFileTest, SaveThenLoadGivesTheSameRowsAndHeader)
{
    FillExample();
    // Set directly in the configuration; 0x0901 unpacks to 1/1/1, which the view shows padded as
    // 01/1/001.
    gw.Config().gateway.aliveGa = 0x0901;
    view.header.physical = "1.2.3";
    view.header.interval = "30";
    view.header.autoAck = false;
    ASSERT_TRUE(gw.PrepareSave());
    ASSERT_TRUE(gw.SaveTo(Path("a.KMG").string()));
    const auto rowsBefore = gw.Config().rows;

    RecordingHost host2;
    FakeView view2;
    CKnxMbusGateway other(host2, view2);
    other.Reset();
    // The stored address is not zero, so loading must replace this text.
    view2.header.alive = "kept";
    other.SetUnsaved(true);
    ASSERT_TRUE(other.LoadFrom(Path("a.KMG").string()));
    EXPECT_FALSE(other.IsUnsaved());
    EXPECT_EQ(view2.header.physical, "01.02.003");
    EXPECT_EQ(view2.header.alive, "01/1/001");
    EXPECT_EQ(view2.header.mbusOk, "");
    EXPECT_EQ(view2.header.interval, "30");
    EXPECT_FALSE(view2.header.autoAck);
    EXPECT_EQ(view2.meters, 3);
    EXPECT_EQ(view2.values, 3);
    const auto& rows = other.Config().rows;
    ASSERT_EQ(rows.size(), rowsBefore.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].isMeter, rowsBefore[i].isMeter) << i;
        if (rows[i].isMeter) {
            EXPECT_EQ(MeterKey(rows[i].meter), MeterKey(rowsBefore[i].meter)) << i;
            EXPECT_EQ(rows[i].meter.okGa, rowsBefore[i].meter.okGa) << i;
        } else {
            EXPECT_EQ(rows[i].value.ga, rowsBefore[i].value.ga) << i;
            EXPECT_EQ(rows[i].value.reserved9, rowsBefore[i].value.reserved9) << i;
        }
    }
}

// Both fields are saved as zero, and a zero in the image must leave the text already in the view
// alone.
TEST_F(KmgFileTest, HeaderFieldsOfZeroKeepTheirText)
{
    ASSERT_TRUE(gw.PrepareSave());
    ASSERT_TRUE(gw.SaveTo(Path("z.KMG").string()));
    view.header.alive = "1/0/9";
    view.header.interval = "44";
    ASSERT_TRUE(gw.LoadFrom(Path("z.KMG").string()));
    EXPECT_EQ(view.header.alive, "1/0/9");
    EXPECT_EQ(view.header.interval, "44");
}

TEST_F(KmgFileTest, RefusedFilesLeaveTheConfiguration)
{
    FillExample();
    ASSERT_TRUE(gw.PrepareSave());
    ASSERT_TRUE(gw.SaveTo(Path("good.KMG").string()));
    auto image = ReadFile(Path("good.KMG"));
    const auto before = gw.Config().rows.size();

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> zeroMagic = image;
    std::fill_n(zeroMagic.begin(), 4, 0);
    // One byte less than the full image is already too short.
    std::vector<std::uint8_t> shortFile(image.begin(), image.begin() + 12824);
    const Case cases[] = { { "zero-magic", zeroMagic }, { "short", shortFile }, { "empty", {} },
        { "magic-only", std::vector<std::uint8_t>(image.begin(), image.begin() + 4) } };
    for (const auto& c : cases) {
        WriteFile(Path("bad.KMG"), c.bytes);
        // Cleared for each case, so that exactly one message can be counted.
        host.prompt.boxes.clear();
        EXPECT_FALSE(gw.LoadFrom(Path("bad.KMG").string())) << c.name;
        ASSERT_EQ(host.prompt.boxes.size(), 1u) << c.name;
        EXPECT_EQ(host.prompt.Last(), QStringLiteral("No valid KNX M-Bus Gateway file!")) << c.name;
        EXPECT_EQ(host.prompt.boxes[0].icon, ombrel::MsgIcon::Information) << c.name;
        EXPECT_EQ(gw.Config().rows.size(), before) << c.name;
    }
}

TEST_F(KmgFileTest, BrokenLinksAreDroppedOneByOne)
{
    FillExample();
    // RebuildTables and ReadKmgImage give a result that tests false on success.
    ASSERT_FALSE(gw.Config().RebuildTables());
    auto image = WriteKmgImage(gw.Config());
    // Writes low byte first, the counterpart of Le16: 60000 is 0xEA60 and becomes 60 EA.
    auto put = [&image](std::size_t at, std::uint16_t v) {
        image[at] = v & 0xFF;
        image[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    put(1482 + 49, 1); // value 2 -> value 1: a loop
    put(137 + 52, 200); // meter 3 -> an empty slot
    put(1539 + 53, 60000); // outside the table
    CKnxMbusConfig cfg;
    ASSERT_FALSE(ReadKmgImage(image.data(), image.size(), cfg));
    EXPECT_EQ(cfg.meterTable[2].firstValue, 0);
    EXPECT_EQ(cfg.valueTable[2].previous, 0);
    cfg.FillListFromTables();
    // One row fewer than the six of the example: meter 3 has lost its first link, so nothing leads
    // to value 3 any more.
    EXPECT_EQ(cfg.rows.size(), 5u); // meter 1, its two values, meter 2, meter 3
    ASSERT_FALSE(cfg.RebuildTables());
}

TEST_F(KmgFileTest, SaveRefusals)
{
    view.header.physical = "1.1";
    EXPECT_FALSE(gw.PrepareSave());
    EXPECT_EQ(host.prompt.Last(), QStringLiteral("Please insert a valid physical address!"));
    view.header.physical = "1.1.1";
    // One meter more than the 25 the image has room for.
    for (int i = 0; i < 26; ++i)
        gw.Config().rows.push_back(ConfigRow::Meter(ExampleMeter()));
    EXPECT_FALSE(gw.PrepareSave());
    EXPECT_EQ(host.prompt.boxes.back().icon, ombrel::MsgIcon::Information);
    // The directory does not exist, so the file cannot be created; that is an error box, not an
    // information box.
    EXPECT_FALSE(gw.SaveTo(m_dir.File("no/such/dir.KMG")));
    EXPECT_EQ(host.prompt.boxes.back().icon, ombrel::MsgIcon::Error);
}
