/*
 * Converts the gateway, meter and value records to and from fixed byte layouts, and keeps
 * descriptions as zero-padded arrays. Members are copied one by one to explicit offsets, so the
 * layout does not depend on struct padding or on the byte order of the machine. Write and Read of
 * a type must use the same offsets. Read takes the bytes as they are, without range checks;
 * damaged links are dealt with later, when FillListFromTables follows them.
 */
#include "KnxMbusRecords.h"

#include <algorithm>
#include <cstring>

namespace ombrel::knxmbus {

namespace {

// Low byte first: 0x1234 is stored as 34 12. Writing single bytes also allows the odd offsets used
// below.
void Put16(std::uint8_t* out, std::uint16_t v)
{
    out[0] = static_cast<std::uint8_t>(v & 0xFF);
    out[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t Get16(const std::uint8_t* in)
{
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

// A link field is the slot number in its first two bytes; the other two mean nothing.
void PutLink(std::uint8_t* out, std::uint16_t slot)
{
    Put16(out, slot);
    out[2] = 0;
    out[3] = 0;
}

void PutDescription(std::uint8_t* out, const Description& d)
{
    std::memcpy(out, d.bytes.data(), kDescriptionSize);
}

Description GetDescription(const std::uint8_t* in)
{
    Description d;
    std::memcpy(d.bytes.data(), in, kDescriptionSize);
    return d;
}

} // namespace

// The search ends at kMaxDescription, so bytes read without a terminating zero still give a
// bounded text. The stored descriptionLength plays no part here.
std::string Description::Text() const
{
    const auto end = std::find(bytes.begin(), bytes.begin() + kMaxDescription, '\0');
    return std::string(bytes.begin(), end);
}

// Clearing first keeps the tail of a longer old text out of the array and so out of the written
// record. Longer input is cut, and the returned count is what was really stored, ready for
// descriptionLength.
std::uint8_t Description::Set(std::string_view text)
{
    bytes.fill('\0');
    const auto n = std::min(text.size(), kMaxDescription);
    std::copy_n(text.begin(), n, bytes.begin());
    return static_cast<std::uint8_t>(n);
}

// Fills 21 bytes, which `out` must provide: the last four start at offset 17. The reserved bytes
// are carried along so that reading and writing a record keeps them.
void GatewayRecord::Write(std::uint8_t* out) const
{
    out[0] = reserved0[0];
    out[1] = reserved0[1];
    Put16(out + 2, physicalAddress);
    out[4] = parameter1;
    out[5] = parameter2;
    out[6] = autoAck;
    Put16(out + 7, aliveGa);
    Put16(out + 9, mbusOkGa);
    Put16(out + 11, sendInterval);
    Put16(out + 13, sendIntervalCopy);
    Put16(out + 15, parameterWord);
    std::copy(reserved17.begin(), reserved17.end(), out + 17);
}

GatewayRecord GatewayRecord::Read(const std::uint8_t* in)
{
    GatewayRecord r;
    r.reserved0 = { in[0], in[1] };
    r.physicalAddress = Get16(in + 2);
    r.parameter1 = in[4];
    r.parameter2 = in[5];
    r.autoAck = in[6];
    r.aliveGa = Get16(in + 7);
    r.mbusOkGa = Get16(in + 9);
    r.sendInterval = Get16(in + 11);
    r.sendIntervalCopy = Get16(in + 13);
    r.parameterWord = Get16(in + 15);
    std::copy_n(in + 17, 4, r.reserved17.begin());
    return r;
}

// Fills 56 bytes, the last four being the link at 52. The description has to fit between offsets
// 20 and 51, where its length follows.
void MeterRecord::Write(std::uint8_t* out) const
{
    out[0] = kind;
    out[1] = number;
    std::copy(address.begin(), address.end(), out + 2);
    Put16(out + 6, okGa);
    Put16(out + 8, statusGa);
    Put16(out + 10, readoutGa);
    Put16(out + 12, pollInterval);
    Put16(out + 14, pollIntervalCopy);
    out[16] = mbusPause;
    out[17] = extendedTimeout;
    Put16(out + 18, flags);
    PutDescription(out + 20, description);
    out[51] = descriptionLength;
    PutLink(out + 52, firstValue);
}

MeterRecord MeterRecord::Read(const std::uint8_t* in)
{
    MeterRecord r;
    r.kind = in[0];
    r.number = in[1];
    std::copy_n(in + 2, 4, r.address.begin());
    r.okGa = Get16(in + 6);
    r.statusGa = Get16(in + 8);
    r.readoutGa = Get16(in + 10);
    r.pollInterval = Get16(in + 12);
    r.pollIntervalCopy = Get16(in + 14);
    r.mbusPause = in[16];
    r.extendedTimeout = in[17];
    r.flags = Get16(in + 18);
    r.description = GetDescription(in + 20);
    r.descriptionLength = in[51];
    // Only the first two bytes of the link are read; whatever stood in bytes 54 and 55 is written
    // back as 0.
    r.firstValue = Get16(in + 52);
    return r;
}

// Fills 57 bytes. The owning meter is stored as a four-byte link as well, which is why dataIndex
// starts at 6 and not at 4.
void ValueRecord::Write(std::uint8_t* out) const
{
    out[0] = kind;
    out[1] = number;
    PutLink(out + 2, meter);
    out[6] = dataIndex;
    Put16(out + 7, ga);
    std::copy(reserved9.begin(), reserved9.end(), out + 9);
    out[13] = dataFormat;
    out[14] = formatOption;
    out[15] = scaling;
    out[16] = sendFlags;
    PutDescription(out + 17, description);
    out[48] = descriptionLength;
    PutLink(out + 49, next);
    PutLink(out + 53, previous);
}

ValueRecord ValueRecord::Read(const std::uint8_t* in)
{
    ValueRecord r;
    r.kind = in[0];
    r.number = in[1];
    r.meter = Get16(in + 2);
    r.dataIndex = in[6];
    r.ga = Get16(in + 7);
    std::copy_n(in + 9, 4, r.reserved9.begin());
    r.dataFormat = in[13];
    r.formatOption = in[14];
    r.scaling = in[15];
    r.sendFlags = in[16];
    r.description = GetDescription(in + 17);
    r.descriptionLength = in[48];
    r.next = Get16(in + 49);
    r.previous = Get16(in + 53);
    return r;
}

} // namespace ombrel::knxmbus
