/*
 * Translates between the texts of the dialogs and the configuration records, and refuses entries
 * that break a rule. The meter and value checks work on a copy and write the caller's record only
 * when everything has passed, whereas the header field checks store at once and may rewrite the
 * field's text. An empty message means success. Uniqueness of meters and data indexes is checked
 * separately, against the list rows.
 */
#include "KnxMbusChecks.h"

#include <cstdio>

#include "gateways/common/BusAddress.h"

namespace ombrel::knxmbus {

namespace {

std::string Decimal(int v)
{
    return std::to_string(v);
}

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty()
        && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    return s;
}

std::string GaFieldText(std::uint16_t ga)
{
    // Address 0 stands for "none" and is shown as an empty field.
    return ga == 0 ? std::string() : FormatGroupAddressFull(ga);
}

} // namespace

KnxMessage GaInUse(std::uint16_t ga)
{
    return Refusal(kMsgGaInUse, KnxIcon::Error, FormatGroupAddressFull(ga) + ": ");
}

std::uint8_t ScalingCodeForItem(int item)
{
    // Bit 7 marks scaling as switched on. Items 0 to 7 go into bits 4 to 6 and items 8 to 15 into
    // the low three bits: item 3 gives 0xB0 and item 10 gives 0x82. Items 0 and 8 share the code
    // 0x80.
    if (item >= 0 && item <= 7)
        return static_cast<std::uint8_t>(0x80 | (item << 4));
    if (item >= 8 && item <= 15)
        return static_cast<std::uint8_t>(0x80 | (item - 8));
    return 0x80;
}

int ScalingItemForCode(std::uint8_t code)
{
    // The shared code 0x80 reads back as item 0. A code with both parts set, such as 0x91, matches
    // no item and gives -1.
    if (code == 0x80)
        return 0;
    if (code >= 0x81 && code <= 0x87)
        return 8 + (code - 0x80);
    if ((code & 0x8F) == 0x80)
        return (code >> 4) & 0x07;
    return -1;
}

bool MeterFields::ShowAdvanced() const
{
    return sndNke || AtoiLike(mbusPause) != 0 || AtoiLike(extendedTimeout) != 0;
}

std::string MbusAddressText(const MeterRecord& m)
{
    if (!m.IsSecondary())
        return Decimal(m.address[3]);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", m.address[0], m.address[1], m.address[2],
        m.address[3]);
    return buf;
}

std::string MeterKey(const MeterRecord& m)
{
    // The prefix keeps the two kinds of address apart: primary 5 gives "P 5", secondary 5 gives "S
    // 00000005". The same text serves for comparing meters and for the message about a duplicate.
    return (m.IsSecondary() ? "S " : "P ") + MbusAddressText(m);
}

KnxMessage ApplyMbusAddress(std::string_view text, bool primary, MeterRecord& m)
{
    if (primary) {
        // Both branches test the text before they touch the record, so a refusal leaves the
        // address and flags as they were.
        const int a = AtoiLike(text);
        if (a < 1 || a > 250)
            return Refusal(kMsgInvalidMbusAddress, KnxIcon::None);
        m.address = { 0, 0, 0, static_cast<std::uint8_t>(a) };
        m.flags = static_cast<std::uint16_t>((m.flags & ~kMeterSecondary) | kMeterPrimary);
        return {};
    }
    // The text is cut to eight characters and filled with zeros on the left, then packed two
    // digits to a byte: "1234" becomes 00 00 12 34. An empty entry turns into eight zeros and is
    // refused.
    std::string padded(text.substr(0, 8));
    padded.insert(0, 8 - padded.size(), '0');
    if (AtoiLike(padded) == 0)
        return Refusal(kMsgInvalidMbusAddress, KnxIcon::Warning);
    m.flags = static_cast<std::uint16_t>(m.flags & ~(kMeterSecondary | kMeterPrimary));
    for (int i = 0; i < 4; ++i) {
        const auto hi = static_cast<unsigned char>(padded[static_cast<std::size_t>(2 * i)]);
        const auto lo = static_cast<unsigned char>(padded[static_cast<std::size_t>(2 * i + 1)]);
        m.address[static_cast<std::size_t>(i)]
            = static_cast<std::uint8_t>(((hi & 0x0F) << 4) | (lo & 0x0F));
    }
    m.flags |= kMeterSecondary;
    return {};
}

MeterFields MeterFieldsFromRecord(const MeterRecord& m)
{
    MeterFields f;
    f.description = m.description.Text();
    // A record with neither address flag is shown in the eight-digit form with the primary choice
    // off.
    if (m.flags & kMeterPrimary) {
        f.address = Decimal(m.address[3]);
    } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", m.address[0], m.address[1], m.address[2],
            m.address[3]);
        f.address = buf;
    }
    f.primary = (m.flags & kMeterPrimary) != 0;
    f.okGa = GaFieldText(m.okGa);
    f.statusGa = GaFieldText(m.statusGa);
    f.readoutGa = GaFieldText(m.readoutGa);
    f.pollInterval = Decimal(m.pollInterval);
    f.mbusPause = Decimal(m.mbusPause);
    f.extendedTimeout = Decimal(m.extendedTimeout);
    f.sndNke = (m.flags & kMeterSndNke) != 0;
    return f;
}

KnxMessage CheckMeter(
    const MeterFields& f, MeterRecord& out, const CKnxMbusConfig& cfg, GaExclusion editing)
{
    MeterRecord m = out;
    const std::uint16_t ok = ParseGroupAddress(f.okGa);
    const std::uint16_t status = ParseGroupAddress(f.statusGa);
    const std::uint16_t readout = ParseGroupAddress(f.readoutGa);
    // The configuration knows stored entries only, so a clash among the three new addresses has to
    // be found here. Address 0 is exempt, since several of them may be left unset.
    if (ok != 0 && ok == status)
        return GaInUse(ok);
    if (status != 0 && status == readout)
        return GaInUse(status);
    if (readout != 0 && readout == ok)
        return GaInUse(readout);
    for (const auto ga : { ok, status, readout })
        if (cfg.IsGroupAddressInUse(ga, editing))
            return GaInUse(ga);
    m.okGa = ok;
    m.statusGa = status;
    m.readoutGa = readout;
    // The interval is narrowed to 16 bits before the test, so the rule is applied to the number
    // that will be stored: a meter without a poll interval must have an OK address.
    const auto poll = static_cast<std::uint16_t>(AtoiLike(f.pollInterval));
    if (poll == 0 && ok == 0)
        return Refusal(kMsgMeterOkGaNeeded, KnxIcon::Error);
    m.pollInterval = poll;
    if (auto msg = ApplyMbusAddress(f.address, f.primary, m))
        return msg;
    m.descriptionLength = m.description.Set(f.description);
    m.mbusPause = static_cast<std::uint8_t>(AtoiLike(f.mbusPause));
    m.extendedTimeout = static_cast<std::uint8_t>(AtoiLike(f.extendedTimeout));
    if (f.sndNke)
        m.flags |= kMeterSndNke;
    else
        m.flags = static_cast<std::uint16_t>(m.flags & ~kMeterSndNke);
    // The transfer takes the first meter without this flag as the end of the table, so an accepted
    // meter must carry it.
    m.flags |= kMeterInUse;
    out = m;
    return {};
}

ValueFields ValueFieldsFromRecord(const ValueRecord& v)
{
    ValueFields f;
    f.description = v.description.Text();
    // Index 0 is not a valid entry, so an unset record offers "1".
    f.dataIndex = v.dataIndex < 2 ? std::string("1") : Decimal(v.dataIndex);
    f.formatItem = v.dataFormat < kDataFormatCount ? v.dataFormat : -1;
    f.ga = GaFieldText(v.ga);
    f.sendAfterReadout = (v.sendFlags & kSendAfterReadout) != 0;
    f.sendOnChange = (v.sendFlags & kSendOnChange) != 0;
    f.scalingChecked = (v.scaling & 0x80) != 0;
    f.scalingItem = f.scalingChecked ? ScalingItemForCode(v.scaling) : -1;
    f.formatOptionsEnabled = v.dataFormat == kTextFormat;
    f.formatOptionsChecked = f.formatOptionsEnabled && v.formatOption != 0;
    // The stored option counts from 1 because 0 means off; options 1 and 2 are items 0 and 1 of
    // the list.
    f.formatOptionItem = v.formatOption == 1 ? 0 : v.formatOption == 2 ? 1 : -1;
    return f;
}

KnxMessage CheckValue(
    const ValueFields& f, ValueRecord& out, const CKnxMbusConfig& cfg, GaExclusion editing)
{
    ValueRecord v = out;
    v.descriptionLength = v.description.Set(f.description);
    const auto index = static_cast<std::uint16_t>(AtoiLike(f.dataIndex));
    // Tested before narrowing to the record's single byte, where 256 would turn into 0. A negative
    // entry such as -1 becomes 65535 and is refused as well.
    if (index == 0 || index >= 256)
        return Refusal(kMsgInvalidDataIndex, KnxIcon::None);
    const std::uint16_t ga = ParseGroupAddress(f.ga);
    if (ga == 0)
        return Refusal(kMsgInvalidGa, KnxIcon::None);
    if (cfg.IsGroupAddressInUse(ga, editing))
        return GaInUse(ga);
    v.dataIndex = static_cast<std::uint8_t>(index);
    v.ga = ga;
    // Without a valid selection the record keeps the format it had.
    if (f.formatItem >= 0 && f.formatItem < kDataFormatCount)
        v.dataFormat = static_cast<std::uint8_t>(f.formatItem);
    // Unchecked stores 0, while checked with the first item stores 0x80, so the two stay
    // distinguishable when the record is read back.
    v.scaling = f.scalingChecked ? ScalingCodeForItem(f.scalingItem) : 0;
    // Only the two flags shown in the dialog are replaced; other bits of the record survive.
    v.sendFlags = static_cast<std::uint8_t>(v.sendFlags & ~(kSendAfterReadout | kSendOnChange));
    if (f.sendAfterReadout)
        v.sendFlags |= kSendAfterReadout;
    if (f.sendOnChange)
        v.sendFlags |= kSendOnChange;
    if (!f.formatOptionsChecked)
        v.formatOption = 0;
    else if (f.formatOptionItem == 0 || f.formatOptionItem == 1)
        v.formatOption = static_cast<std::uint8_t>(f.formatOptionItem + 1);
    out = v;
    return {};
}

KnxMessage CheckPhysicalAddressField(std::string& text, GatewayRecord& g)
{
    const std::uint16_t pa = ParsePhysicalAddress(text);
    if (pa == 0) {
        // Text and record get the same default: 1.1.254 is 1 in the top four bits, 1 in the next
        // four and 254 (0xFE) in the low byte, hence 0x11FE.
        text = "1.1.254";
        g.physicalAddress = 0x11FE;
        return Refusal(kMsgInvalidPhysical, KnxIcon::None);
    }
    g.physicalAddress = pa;
    return {};
}

KnxMessage CheckHeaderGaField(std::string& text, bool alive, CKnxMbusConfig& cfg)
{
    const auto trimmed = TrimLeft(text);
    if (trimmed.empty())
        return {};
    std::uint16_t& stored = alive ? cfg.gateway.aliveGa : cfg.gateway.mbusOkGa;
    const std::uint16_t ga = ParseGroupAddress(trimmed);
    if (ga == 0) {
        text.clear();
        stored = 0;
        return Refusal(kMsgInvalidGa, KnxIcon::None);
    }
    // Names the field being checked, so that its own stored address is not taken for a clash when
    // the text has not changed.
    const GaExclusion self { alive ? GaExclusion::AliveField : GaExclusion::MbusOkField, -1 };
    if (cfg.IsGroupAddressInUse(ga, self)) {
        // The text and the stored address are cleared together, so the dialog does not show an
        // address that the record lacks.
        text.clear();
        stored = 0;
        return GaInUse(ga);
    }
    stored = ga;
    return {};
}

KnxMessage CheckSendIntervalField(std::string& text, GatewayRecord& g)
{
    const auto trimmed = TrimLeft(text);
    if (trimmed.empty())
        return {};
    const int v = AtoiLike(trimmed);
    if (v < 0) {
        text = "0";
        g.sendInterval = 0;
        return Refusal(kMsgPositiveValue, KnxIcon::None);
    }
    g.sendInterval = static_cast<std::uint16_t>(v);
    return {};
}

KnxMessage CommitHeaderFields(
    std::string_view physical, std::string_view interval, bool autoAck, GatewayRecord& g)
{
    // Checked before anything is stored, so a refusal leaves the whole record unchanged; unlike
    // the field check, no default is put in.
    const std::uint16_t pa = ParsePhysicalAddress(physical);
    if (pa == 0)
        return Refusal(kMsgInvalidPhysical, KnxIcon::None);
    g.physicalAddress = pa;
    g.sendInterval = static_cast<std::uint16_t>(AtoiLike(interval));
    // Leaving the interval field updates only the first of these two; they are brought into line
    // here, before a transfer sends the record.
    g.sendIntervalCopy = g.sendInterval;
    g.autoAck = autoAck ? 1 : 0;
    return {};
}

KnxMessage CheckMeterUnique(const CKnxMbusConfig& cfg, const MeterRecord& m, int self)
{
    const auto key = MeterKey(m);
    for (int i = 0; i < static_cast<int>(cfg.rows.size()); ++i) {
        const auto& r = cfg.rows[static_cast<std::size_t>(i)];
        // The row being edited is skipped so that a meter does not clash with itself; -1, used for
        // a new entry, matches no row.
        if (i != self && r.isMeter && MeterKey(r.meter) == key)
            return Refusal(kMsgMeterExists, KnxIcon::Error, key + ": ");
    }
    return {};
}

KnxMessage CheckValueUnique(const CKnxMbusConfig& cfg, int meterRow, const ValueRecord& v, int self)
{
    if (meterRow < 0)
        return {};
    // A meter's values stand directly below it, up to the next meter row, so an index has to be
    // unique within one meter only. With meters at rows 0 and 3, a value of the first is compared
    // with rows 1 and 2.
    for (int i = meterRow + 1; i < static_cast<int>(cfg.rows.size()); ++i) {
        const auto& r = cfg.rows[static_cast<std::size_t>(i)];
        if (r.isMeter)
            break;
        if (i != self && r.value.dataIndex == v.dataIndex)
            return Refusal(kMsgValueExists, KnxIcon::Error, "Index " + Decimal(v.dataIndex) + ": ");
    }
    return {};
}

} // namespace ombrel::knxmbus
