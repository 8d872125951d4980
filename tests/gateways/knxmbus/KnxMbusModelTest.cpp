/*
 * Checks the gateway's data model without any device. The tests cover the byte layout of the
 * records, the conversion between the row list and the linked tables, the rules for what a user
 * types, and the texts shown for rows and messages. The checks take text fields and a record, and
 * return a message that converts to true when the input is refused. List order decides which meter
 * a value belongs to, while the tables express the same relation with numbers that start at 1,
 * where 0 means none.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "KnxMbusTestSupport.h"
#include "gateways/knxmbus/KnxMbusChecks.h"
#include "gateways/knxmbus/KnxMbusConfig.h"
#include "gateways/knxmbus/KnxMbusTexts.h"

using namespace ombrel::knxmbus;
using namespace ombrel::knxmbus::test;

namespace {

// The vector has exactly kSize bytes, so comparing it with a literal list also pins the size of
// the record.
std::vector<std::uint8_t> Bytes(const GatewayRecord& g)
{
    std::vector<std::uint8_t> b(GatewayRecord::kSize);
    g.Write(b.data());
    return b;
}

// Reads a record from bytes and writes it back. The output starts as 0xEE, so a byte that Write
// leaves out stands out instead of passing as zero.
template <typename Record> std::vector<std::uint8_t> RoundTrip(std::vector<std::uint8_t> in)
{
    std::vector<std::uint8_t> out(Record::kSize, 0xEE);
    Record::Read(in.data()).Write(out.data());
    return out;
}

// The step of 7 is odd, so bytes wrap at 256 without repeating within the first 256. Two fields
// swapped by a wrong offset therefore change the result.
std::vector<std::uint8_t> Pattern(std::size_t n)
{
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(0x11 + i * 7);
    return b;
}

// Starts from the fields of a blank record, so a test sets only what it is about. Tests that need
// the rule for a missing poll interval overwrite the 15.
MeterFields NewMeterFields(const char* address, bool primary = true)
{
    MeterFields f = MeterFieldsFromRecord(MeterRecord {});
    f.address = address;
    f.primary = primary;
    f.pollInterval = "15";
    return f;
}

ValueFields NewValueFields(const char* index, const char* ga)
{
    ValueFields f = ValueFieldsFromRecord(ValueRecord {});
    f.dataIndex = index;
    f.ga = ga;
    return f;
}

} // namespace

TEST(KnxMbusRecords, DefaultGatewayRecordBytes)
{
    // The address 0x11FE appears as FE 11, low byte first, and 0x64 is the 100 that a transfer
    // sends in its GW line.
    const std::vector<std::uint8_t> expected
        = { 0x00, 0x00, 0xFE, 0x11, 0x00, 0x64, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(Bytes(GatewayRecord {}), expected);
}

TEST(KnxMbusRecords, FieldOffsetsAreLittleEndian)
{
    MeterRecord m;
    m.number = 3;
    // The address is an array, so its bytes keep their order; only the 16-bit numbers around it
    // are stored low byte first. 0x0801 thus becomes 01 at offset 6 and 08 at offset 7.
    m.address = { 0x12, 0x34, 0x56, 0x78 };
    m.okGa = 0x0801;
    m.pollInterval = 0x0102;
    m.flags = 0x0013;
    m.descriptionLength = m.description.Set("Gas");
    m.firstValue = 7;
    std::array<std::uint8_t, MeterRecord::kSize> b {};
    m.Write(b.data());
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[2], 0x12);
    EXPECT_EQ(b[5], 0x78);
    EXPECT_EQ(b[6], 0x01);
    EXPECT_EQ(b[7], 0x08);
    EXPECT_EQ(b[12], 0x02);
    EXPECT_EQ(b[13], 0x01);
    EXPECT_EQ(b[18], 0x13);
    EXPECT_EQ(b[20], 'G');
    // The three letters take offsets 20 to 22 and a zero follows them. The length is kept
    // separately at offset 51.
    EXPECT_EQ(b[23], 0);
    EXPECT_EQ(b[51], 3);
    EXPECT_EQ(b[52], 7);

    ValueRecord v;
    v.meter = 2;
    v.dataIndex = 9;
    v.ga = 0x1A03;
    v.scaling = 0x82;
    v.next = 5;
    v.previous = 4;
    std::array<std::uint8_t, ValueRecord::kSize> c {};
    v.Write(c.data());
    EXPECT_EQ(c[2], 2);
    EXPECT_EQ(c[6], 9);
    EXPECT_EQ(c[7], 0x03);
    EXPECT_EQ(c[8], 0x1A);
    EXPECT_EQ(c[15], 0x82);
    EXPECT_EQ(c[49], 5);
    EXPECT_EQ(c[53], 4);
}

TEST(KnxMbusRecords, EveryByteSurvivesExceptTheUnusedLinkHalves)
{
    auto meterIn = Pattern(MeterRecord::kSize);
    auto meterOut = RoundTrip<MeterRecord>(meterIn);
    // A link takes four bytes in the layout but only the lower two are kept. The upper two are
    // written as zero, whatever was read, so the expected bytes are cleared to match.
    meterIn[54] = meterIn[55] = 0;
    EXPECT_EQ(meterOut, meterIn);

    auto valueIn = Pattern(ValueRecord::kSize);
    auto valueOut = RoundTrip<ValueRecord>(valueIn);
    // The upper halves of three links: meter at 2, next at 49 and previous at 53.
    for (std::size_t i : { 4u, 5u, 51u, 52u, 55u, 56u })
        valueIn[i] = 0;
    EXPECT_EQ(valueOut, valueIn);

    const auto gwIn = Pattern(GatewayRecord::kSize);
    EXPECT_EQ(RoundTrip<GatewayRecord>(gwIn), gwIn);
}

TEST(KnxMbusConfig, RebuildNumbersAndLinksOverAllMeters)
{
    CKnxMbusConfig cfg;
    cfg.gateway.aliveGa = 0x0001;
    // The first value has no meter above it and takes no number. The rest gives meter 1 two
    // values, meter 2 none and meter 3 one. Repeated addresses are no obstacle, as RebuildTables
    // doesn't refuse duplicates.
    cfg.rows = { ConfigRow::Value(ExampleValue()), // before any meter: skipped
        ConfigRow::Meter(ExampleMeter()), ConfigRow::Value(ExampleValue()),
        ConfigRow::Value(ExampleValue()), ConfigRow::Meter(ExampleMeter()),
        ConfigRow::Meter(ExampleMeter()), ConfigRow::Value(ExampleValue()) };
    ASSERT_FALSE(cfg.RebuildTables());
    EXPECT_EQ(cfg.meterCount, 3);
    EXPECT_EQ(cfg.valueCount, 3);
    // Links hold numbers, not array indexes: 1 points to valueTable[0], and 0 says the meter has
    // no values.
    EXPECT_EQ(cfg.meterTable[0].firstValue, 1);
    EXPECT_EQ(cfg.meterTable[1].firstValue, 0);
    EXPECT_EQ(cfg.meterTable[2].number, 3);
    EXPECT_EQ(cfg.meterTable[2].firstValue, 3);
    EXPECT_EQ(cfg.valueTable[0].next, 2);
    EXPECT_EQ(cfg.valueTable[1].previous, 1);
    // Chains end at the border between meters. Value 2 is the last of meter 1, so its next is 0,
    // although value 3 follows it in the table.
    EXPECT_EQ(cfg.valueTable[1].next, 0);
    EXPECT_EQ(cfg.valueTable[2].meter, 3);
    EXPECT_EQ(cfg.valueTable[2].previous, 0);
    // The entry behind the last used one keeps number 0, which marks it as free.
    EXPECT_EQ(cfg.valueTable[3].number, 0);
    EXPECT_EQ(cfg.valueTable[0].description.Text(), "Volume");

    cfg.FillListFromTables();
    // Seven rows went in and six come back, since the value without a meter never reached the
    // tables. The size is asserted before the rows are indexed.
    ASSERT_EQ(cfg.rows.size(), 6u);
    const std::array<bool, 6> kinds = { true, false, false, true, true, false };
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(cfg.rows[i].isMeter, kinds[i]) << i;
}

TEST(KnxMbusConfig, LimitsRefuseWithTheirMessages)
{
    CKnxMbusConfig cfg;
    for (int i = 0; i < 26; ++i)
        cfg.rows.push_back(ConfigRow::Meter(ExampleMeter()));
    EXPECT_EQ(cfg.RebuildTables(), Refusal(kMsgTooManyMeters, KnxIcon::Information));
    // The tables are filled up to the limit before the refusal, so the count stays at 25 and does
    // not become 26.
    EXPECT_EQ(cfg.meterCount, 25);

    // Replaces the 26 meters with a single one, so that only the limit for values can be hit.
    cfg.rows.assign(1, ConfigRow::Meter(ExampleMeter()));
    for (int i = 0; i < 201; ++i)
        cfg.rows.push_back(ConfigRow::Value(ExampleValue()));
    EXPECT_EQ(cfg.RebuildTables(), Refusal(kMsgTooManyValues, KnxIcon::Information));
    EXPECT_EQ(cfg.valueCount, 200);
}

TEST(KnxMbusConfig, FillFromDamagedLinksEndsEveryChain)
{
    CKnxMbusConfig cfg;
    cfg.meterTable[0] = ExampleMeter();
    cfg.meterTable[0].number = 1;
    cfg.meterTable[0].firstValue = 1;
    cfg.valueTable[0].number = 1;
    // The chain runs 1, 2 and back to 1. Following it without a guard would never end, and the
    // second meter's link would read far outside the table.
    cfg.valueTable[0].next = 2;
    cfg.valueTable[1].number = 2;
    cfg.valueTable[1].next = 1; // loops back
    cfg.meterTable[1] = cfg.meterTable[0];
    cfg.meterTable[1].number = 2;
    cfg.meterTable[1].firstValue = 999; // outside the table
    cfg.FillListFromTables();
    // Meter 1 with values 1 and 2, then meter 2 with none: the loop is cut when it returns to
    // value 1, and link 999 counts as no value.
    EXPECT_EQ(cfg.rows.size(), 4u);
}

TEST(KnxMbusAddress, SecondaryAndPrimaryRules)
{
    struct Case {
        const char* name;
        const char* text;
        bool primary;
        bool accepted;
        KnxIcon icon;
        std::array<std::uint8_t, 4> bytes;
        const char* shown;
    };
    // Secondary addresses pack two digits into a byte and are filled with zeros on the left, so
    // 1234 becomes 00 00 12 34. Primary ones are plain numbers from 1 to 250 in the last byte.
    // Zero is refused in both forms, but only the secondary form shows a warning icon.
    const Case cases[] = {
        { "secondary-full", "12345678", false, true, KnxIcon::None, { 0x12, 0x34, 0x56, 0x78 },
            "12345678" },
        { "secondary-padded", "1234", false, true, KnxIcon::None, { 0, 0, 0x12, 0x34 },
            "00001234" },
        { "secondary-zero", "0", false, false, KnxIcon::Warning, {}, "" },
        { "secondary-zeros", "00000000", false, false, KnxIcon::Warning, {}, "" },
        { "primary-zero", "0", true, false, KnxIcon::None, {}, "" },
        { "primary-251", "251", true, false, KnxIcon::None, {}, "" },
        { "primary-250", "250", true, true, KnxIcon::None, { 0, 0, 0, 250 }, "250" },
    };
    for (const auto& c : cases) {
        MeterRecord m;
        // Nonzero bytes and the opposite address kind are set beforehand, so an accepted address
        // must overwrite all four bytes and switch the flag.
        m.address = { 9, 9, 9, 9 };
        m.flags = c.primary ? kMeterSecondary : kMeterPrimary;
        const auto msg = ApplyMbusAddress(c.text, c.primary, m);
        EXPECT_EQ(!msg, c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(msg.id, kMsgInvalidMbusAddress) << c.name;
            EXPECT_EQ(msg.icon, c.icon) << c.name;
            continue;
        }
        EXPECT_EQ(m.address, c.bytes) << c.name;
        EXPECT_EQ(MbusAddressText(m), c.shown) << c.name;
        EXPECT_EQ(m.flags, c.primary ? kMeterPrimary : kMeterSecondary) << c.name;
    }
}

TEST(KnxMbusChecks, MeterCheckRefusesInOrder)
{
    CKnxMbusConfig cfg;
    // This is 1/0/5, taken by the gateway itself so that one case can collide with an address
    // outside the meter.
    cfg.gateway.aliveGa = 0x0805;
    struct Case {
        const char* name;
        const char* ok;
        const char* status;
        const char* readout;
        const char* poll;
        const char* address;
        KnxMessage expected;
    };
    // Most rows break several rules at once, and the expected message shows which is tested first:
    // group addresses, then the need for an OK address without polling, then the meter's address.
    // The first row also has poll 0 and address 0, yet reports the address used twice.
    const Case cases[] = {
        { "ok-equals-status", "1/0/1", "1/0/1", "", "0", "0", GaInUse(0x0801) },
        { "status-equals-readout", "", "1/0/3", "1/0/3", "0", "0", GaInUse(0x0803) },
        { "readout-equals-ok", "1/0/4", "", "1/0/4", "0", "0", GaInUse(0x0804) },
        { "ok-in-use", "1/0/5", "", "", "0", "0", GaInUse(0x0805) },
        { "no-poll-no-ok-ga", "", "", "", "0", "0", Refusal(kMsgMeterOkGaNeeded, KnxIcon::Error) },
        { "letters-are-no-address", "abc", "", "", "0", "5",
            Refusal(kMsgMeterOkGaNeeded, KnxIcon::Error) },
        { "address-after-poll", "1/0/1", "", "", "0", "0",
            Refusal(kMsgInvalidMbusAddress, KnxIcon::None) },
        { "accepted-with-ok-ga", "1/0/1", "", "", "0", "5", {} },
    };
    for (const auto& c : cases) {
        MeterFields f = NewMeterFields(c.address);
        f.okGa = c.ok;
        f.statusGa = c.status;
        f.readoutGa = c.readout;
        f.pollInterval = c.poll;
        MeterRecord m;
        EXPECT_EQ(CheckMeter(f, m, cfg, GaExclusion::None()), c.expected) << c.name;
        if (!c.expected)
            EXPECT_EQ(m.flags & kMeterInUse, kMeterInUse) << c.name;
        else
            EXPECT_EQ(m, MeterRecord {}) << c.name;
    }
    // 0x0801 is split into 5, 3 and 8 bits, giving 1, 0 and 1, shown with leading zeros.
    EXPECT_EQ(MessageText(GaInUse(0x0801)),
        QStringLiteral("01/0/001: This groupaddress is already in use in your configuration! "
                       "Please choose another "
                       "groupaddress."));
}

TEST(KnxMbusChecks, MeterCheckStoresEveryField)
{
    CKnxMbusConfig cfg;
    MeterFields f = NewMeterFields("12345678", false);
    f.description = "A description longer than thirty characters";
    f.okGa = "1/0/1";
    // The two-part form puts the second number into the lower 11 bits: 1 * 2048 + 2 = 0x0802.
    f.statusGa = "1/2";
    // 65551 - 65536 = 15, so a larger number wraps instead of being refused. The pause wraps the
    // same way at 8 bits: 300 becomes 44.
    f.pollInterval = "65551"; // kept to 16 bits
    f.mbusPause = "300";
    f.extendedTimeout = "7";
    f.sndNke = true;
    MeterRecord m;
    // CheckMeter changes only the flags it knows and keeps the others, so settings that came from
    // a device are not lost by editing.
    m.flags = 0x0100; // a device bit survives
    ASSERT_FALSE(CheckMeter(f, m, cfg, GaExclusion::None()));
    EXPECT_EQ(m.description.Text(), "A description longer than thir");
    EXPECT_EQ(m.descriptionLength, 30);
    EXPECT_EQ(m.statusGa, 0x0802);
    EXPECT_EQ(m.pollInterval, 15);
    EXPECT_EQ(m.mbusPause, 300 & 0xFF);
    EXPECT_EQ(m.extendedTimeout, 7);
    EXPECT_EQ(m.flags, 0x0100 | kMeterInUse | kMeterSecondary | kMeterSndNke);
    EXPECT_TRUE(MeterFieldsFromRecord(m).ShowAdvanced());
    // A blank record shows its address in the secondary form. The check would refuse that zero, so
    // the user has to enter an address.
    EXPECT_EQ(MeterFieldsFromRecord(MeterRecord {}).address, "00000000");
}

TEST(KnxMbusChecks, EditedMeterDoesNotCollideWithItself)
{
    CKnxMbusConfig cfg;
    cfg.rows = { ConfigRow::Meter(ExampleMeter()) };
    MeterRecord copy = cfg.rows[0].meter;
    const MeterFields f = MeterFieldsFromRecord(copy);
    // With row 0 left out of the search, the meter's own addresses are free for it. Without the
    // exclusion, the same fields collide with the stored row at 1/0/1.
    EXPECT_FALSE(CheckMeter(f, copy, cfg, GaExclusion::ForRow(0)));
    EXPECT_EQ(CheckMeter(f, copy, cfg, GaExclusion::None()), GaInUse(0x0801));
}

TEST(KnxMbusChecks, ValueCheck)
{
    CKnxMbusConfig cfg;
    cfg.gateway.aliveGa = 0x0901;
    struct Case {
        const char* name;
        const char* index;
        const char* ga;
        KnxMessage expected;
    };
    // The index must lie between 1 and 255. The cases with a bad index use a free group address,
    // so only the index can cause the refusal. Unlike a meter's optional addresses, the one of a
    // value must not be zero.
    const Case cases[] = {
        { "index-0", "0", "1/0/2", Refusal(kMsgInvalidDataIndex, KnxIcon::None) },
        { "index-256", "256", "1/0/2", Refusal(kMsgInvalidDataIndex, KnxIcon::None) },
        { "index-65536", "65536", "1/0/2", Refusal(kMsgInvalidDataIndex, KnxIcon::None) },
        { "ga-zero", "255", "0/0/0", Refusal(kMsgInvalidGa, KnxIcon::None) },
        { "ga-alive", "255", "1/1/1", GaInUse(0x0901) },
        { "accepted", "255", "1/0/2", {} },
    };
    for (const auto& c : cases) {
        ValueRecord v;
        EXPECT_EQ(
            CheckValue(NewValueFields(c.index, c.ga), v, cfg, GaExclusion::None()), c.expected)
            << c.name;
    }
    EXPECT_EQ(ValueFieldsFromRecord(ValueRecord {}).dataIndex, "1");
}

TEST(KnxMbusChecks, ValueOptionsScalingAndFlags)
{
    CKnxMbusConfig cfg;
    ValueFields f = NewValueFields("3", "1/0/2");
    f.formatItem = kTextFormat;
    f.scalingChecked = true;
    f.scalingItem = 8; // "/1"
    f.sendAfterReadout = f.sendOnChange = true;
    f.formatOptionsChecked = true;
    f.formatOptionItem = 1;
    ValueRecord v;
    // A bit outside the two send options. It must survive the check, and 0x40 with both options
    // set gives 0x43.
    v.sendFlags = 0x40;
    ASSERT_FALSE(CheckValue(f, v, cfg, GaExclusion::None()));
    EXPECT_EQ(v.scaling, 0x80);
    EXPECT_EQ(v.sendFlags, 0x43);
    // The stored option is the list position plus one, which leaves 0 for no option.
    EXPECT_EQ(v.formatOption, 2);
    const ValueFields back = ValueFieldsFromRecord(v);
    EXPECT_TRUE(back.scalingChecked);
    // Items 0 and 8 share the code 0x80, as multiplying and dividing by 1 are the same. Reading
    // the code back has to pick one, and it picks the first.
    EXPECT_EQ(back.scalingItem, 0); // "/1" comes back as "*1"
    EXPECT_TRUE(back.formatOptionsEnabled && back.formatOptionsChecked);
    EXPECT_EQ(back.formatOptionItem, 1);
    EXPECT_EQ(RowColumns(ConfigRow::Value(v)).at(6), QStringLiteral("R C"));

    f.scalingChecked = true;
    f.scalingItem = -1;
    f.formatOptionItem = -1; // no selection leaves the option as it was
    ASSERT_FALSE(CheckValue(f, v, cfg, GaExclusion::None()));
    EXPECT_EQ(v.scaling, 0x80);
    EXPECT_EQ(v.formatOption, 2);

    ValueRecord other;
    other.dataFormat = 2;
    other.formatOption = 1;
    // An option stored with a format that has none is ignored when the fields are filled, so the
    // dialog doesn't offer it.
    EXPECT_FALSE(ValueFieldsFromRecord(other).formatOptionsEnabled);
    EXPECT_FALSE(ValueFieldsFromRecord(other).formatOptionsChecked);
}

TEST(KnxMbusChecks, ScalingCodesBothWays)
{
    // The first eight items multiply and count in the upper digit, so item 3 is 0xB0. The last
    // eight divide and count in the lower digit, so item 11 is 0x83.
    const std::uint8_t codes[16] = { 0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x80, 0x81,
        0x82, 0x83, 0x84, 0x85, 0x86, 0x87 };
    for (int item = 0; item < 16; ++item) {
        EXPECT_EQ(ScalingCodeForItem(item), codes[item]) << item;
        EXPECT_EQ(ScalingItemForCode(codes[item]), item == 8 ? 0 : item) << item;
    }
    // No item stands for a lower digit above 7, or for both digits counting at once as in 0x91.
    // Such codes give -1, no selection.
    EXPECT_EQ(ScalingItemForCode(0x88), -1);
    EXPECT_EQ(ScalingItemForCode(0x91), -1);
    EXPECT_EQ(ScalingItemText(9), QStringLiteral("/10"));
}

TEST(KnxMbusChecks, HeaderFields)
{
    CKnxMbusConfig cfg;
    // The field checks take the text by reference and may rewrite it. An incomplete address is
    // refused, and the field then holds one that matches the record.
    std::string text = "1.1";
    EXPECT_EQ(CheckPhysicalAddressField(text, cfg.gateway).id, kMsgInvalidPhysical);
    EXPECT_EQ(text, "1.1.254");
    EXPECT_EQ(cfg.gateway.physicalAddress, 0x11FE);
    text = "15.15.255";
    EXPECT_FALSE(CheckPhysicalAddressField(text, cfg.gateway));
    // The parts take 4, 4 and 8 bits, so the largest address fills all 16.
    EXPECT_EQ(cfg.gateway.physicalAddress, 0xFFFF);

    text = "1/0/1";
    EXPECT_FALSE(CheckHeaderGaField(text, true, cfg));
    EXPECT_EQ(cfg.gateway.aliveGa, 0x0801);
    // Its own address does not count while the same field is checked again ...
    EXPECT_FALSE(CheckHeaderGaField(text, true, cfg));
    // ... but it does for the other field, which is emptied.
    EXPECT_EQ(CheckHeaderGaField(text, false, cfg), GaInUse(0x0801));
    EXPECT_EQ(text, "");
    EXPECT_EQ(cfg.gateway.mbusOkGa, 0);
    // Blank text is accepted and leaves the stored address alone, whereas unreadable text is
    // refused and sets it to 0.
    text = "  ";
    EXPECT_FALSE(CheckHeaderGaField(text, true, cfg));
    EXPECT_EQ(cfg.gateway.aliveGa, 0x0801);
    text = "junk";
    EXPECT_EQ(CheckHeaderGaField(text, true, cfg).id, kMsgInvalidGa);
    EXPECT_EQ(cfg.gateway.aliveGa, 0);

    text = "-5";
    EXPECT_EQ(CheckSendIntervalField(text, cfg.gateway).id, kMsgPositiveValue);
    EXPECT_EQ(text, "0");
    text = "70000";
    EXPECT_FALSE(CheckSendIntervalField(text, cfg.gateway));
    // Only negative numbers are refused; larger ones are cut to 16 bits, so 70000 is stored as
    // 4464.
    EXPECT_EQ(cfg.gateway.sendInterval, 70000 & 0xFFFF);

    EXPECT_EQ(CommitHeaderFields("0.0.0", "5", true, cfg.gateway).id, kMsgInvalidPhysical);
    EXPECT_FALSE(CommitHeaderFields("1.2.3", "5", false, cfg.gateway));
    EXPECT_EQ(cfg.gateway.physicalAddress, 0x1203);
    EXPECT_EQ(cfg.gateway.sendIntervalCopy, 5);
    EXPECT_EQ(cfg.gateway.autoAck, 0);
}

TEST(KnxMbusChecks, Uniqueness)
{
    CKnxMbusConfig cfg;
    MeterRecord p5;
    ASSERT_FALSE(ApplyMbusAddress("5", true, p5));
    MeterRecord s5;
    ASSERT_FALSE(ApplyMbusAddress("5", false, s5));
    // Both meters have the number 5, one as primary and one as secondary address. The key starts
    // with the kind, so they count as different meters.
    cfg.rows = { ConfigRow::Meter(p5), ConfigRow::Value(ExampleValue()), ConfigRow::Meter(s5) };
    EXPECT_EQ(MeterKey(s5), "S 00000005");
    // The last argument is the row being edited, which is skipped in the search; -1 skips none, as
    // for a new meter.
    EXPECT_FALSE(CheckMeterUnique(cfg, s5, 2));
    const auto dup = CheckMeterUnique(cfg, p5, -1);
    EXPECT_EQ(MessageText(dup),
        QStringLiteral("P 5: You can not add this meter because it already exists!"));
    EXPECT_EQ(dup.icon, KnxIcon::Error);

    // Values are compared only within one meter. Row 2 has none, so index 3 is free there, while
    // row 0 already owns it through row 1.
    EXPECT_FALSE(CheckValueUnique(cfg, 2, ExampleValue(), -1));
    const auto vdup = CheckValueUnique(cfg, 0, ExampleValue(), -1);
    EXPECT_EQ(MessageText(vdup),
        QStringLiteral("Index 3: You can not add this metered values because it already exists!"));
    EXPECT_FALSE(CheckValueUnique(cfg, 0, ExampleValue(), 1));

    // A file's name and the system's reason are UTF-8, not bytes of the configuration (9001:
    // the file error, which has no text of its own).
    EXPECT_TRUE(
        MessageText(Refusal(9001, KnxIcon::Error, "/tmp/Z\xC3\xA4hler.KMG: Zugriff verweigert"))
            .startsWith(QStringLiteral("/tmp/Z\u00E4hler.KMG: Zugriff verweigert")));
}

TEST(KnxMbusTexts, RowColumns)
{
    MeterRecord s;
    ASSERT_FALSE(ApplyMbusAddress("12345678", false, s));
    // The group address columns show dashes when an address is 0, so an unset one differs from an
    // empty cell.
    s.okGa = 0x0801;
    EXPECT_EQ(RowColumns(ConfigRow::Meter(s)).mid(0, 5),
        QStringList({ QStringLiteral("S"), QStringLiteral("12345678"), QString(),
            QStringLiteral("01/0/001"), QStringLiteral("-----") }));
    MeterRecord p;
    ASSERT_FALSE(ApplyMbusAddress("7", true, p));
    EXPECT_EQ(RowColumns(ConfigRow::Meter(p)).mid(0, 2),
        QStringList({ QStringLiteral("P"), QStringLiteral("7") }));

    EXPECT_EQ(RowColumns(ConfigRow::Meter(ExampleMeter())),
        QStringList({ QStringLiteral("P"), QStringLiteral("5"), QStringLiteral("Water"),
            QStringLiteral("01/0/001"), QStringLiteral("-----"), QStringLiteral("-----"),
            QStringLiteral("15") }));
    // Value rows share the columns of meter rows and leave those without a meaning for them empty.
    EXPECT_EQ(RowColumns(ConfigRow::Value(ExampleValue())),
        QStringList({ QString(), QStringLiteral("3"), QStringLiteral("Volume"),
            QStringLiteral("16 Bit KNX Float"), QStringLiteral("01/0/002"), QString(),
            QString() }));
    // 0x81 has no character in code page 1252. It must still come back unchanged, or reading and
    // saving a text would alter its bytes.
    const std::string bytes = "\x80\xE4\x81";
    EXPECT_EQ(ToCp1252(FromCp1252(bytes)), bytes);
}
