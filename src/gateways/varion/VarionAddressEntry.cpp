/*
 * Packs group-address rows into 32-bit values, renders them as text, and holds the tables of
 * format and option texts. Numbers typed as separate address parts are first formed into text and
 * then parsed, so they follow the same parsing rules as address text from elsewhere.
 */
#include "VarionAddressEntry.h"

#include <cstdio>

#include "gateways/common/BusAddress.h"

namespace ombrel {

namespace {

constexpr std::array<const char*, kVarionFormatCount> kFormatTexts = {
    "1: 1 - 6 bit decimal",
    "2: 1 byte ASCII",
    "3: Percent 0 - 100 %",
    "4: Angle 0 - 360 degrees",
    "5: 1 byte unsigned",
    "6: 1 byte signed",
    "7: 2 byte unsigned",
    "8: 2 byte signed",
    "9: EIB float value",
    "10: EIB time",
    "11: EIB date",
    "12: 4 byte unsigned",
    "13: 4 byte signed",
    "14: IEEE float",
    "15: Entrance access",
    "16: Textstring",
    "17: Textstring NUL terminated",
    "18: 1 - 14 byte decimal, commaseparated",
    "19: 1 - 14 byte hexadecimal, commaseparated",
    "20: 1 - 14 byte hexadecimal 2 hex digits per byte",
    "21: 1 - 6 bit hexadecimal",
};

} // namespace

// The position here is also the index into the on/off array that BuildVarionOptionsText takes.
const std::array<VarionOption, kVarionOptionCount> kVarionOptions = { {
    { "OD", "OD : Decimal sign" },
    { "OE", "OE : Echo own write telegrams" },
    { "OG", "OG : German language" },
    { "OH", "OH : RTS/CTS handshake" },
    { "ON", "ON : Telegram numbering" },
    { "OR", "OR : Read locked groupaddresses" },
    { "OS", "OS : Send sourceaddress" },
    { "OV", "OV : Verbose mode" },
    { "OX", "OX : Display addresses hexadecimal" },
    { "OQ", "OQ : Send query telegrams to host" },
    { "OW", "OW : \"Please wait\" message" },
} };

VarionAddressEntry VarionAddressEntry::Make(
    std::uint16_t groupAddress, std::uint8_t receiveFlag, std::uint8_t format)
{
    // Widening before the shift keeps bit 15 of the address out of a signed int's sign bit.
    // Address 0x0A03, flag 1 and format 9 give 0x0A030109.
    return { (std::uint32_t { groupAddress } << 16) | (std::uint32_t { receiveFlag } << 8)
        | format };
}

VarionAddressEntry VarionAddressEntry::FromStored(int value)
{
    // A negative number converts modulo 2^32, which restores bit 31: -2147483647 becomes
    // 0x80000001, address 0x8000 with format 1.
    return { static_cast<std::uint32_t>(value) };
}

std::string VarionAddressEntry::GroupText() const
{
    return FormatGroupAddress(GroupAddress());
}

std::string VarionAddressEntry::TransferLine() const
{
    // The group text is eight characters, so the format number starts at column 10, where the text
    // file reader expects it. Address 0x0A03 with format 9 gives "S01/2/003:9,E".
    return "S" + GroupText() + ":" + std::to_string(Format()) + "," + ReceiveText() + "\r\n";
}

const char* VarionFormatText(int format)
{
    if (format < 1 || format > kVarionFormatCount)
        return nullptr;
    // Formats count from 1 and the array from 0, so format 21 reads index 20.
    return kFormatTexts[static_cast<std::size_t>(format - 1)];
}

std::string GroupTextFromParts(int main, int middle, int sub)
{
    // Three ints of up to 11 characters, two separators and the NUL need at most 36 bytes, so
    // out-of-range parts are not cut off.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d/%d/%03d", main, middle, sub);
    return buf;
}

std::uint16_t GroupAddressFromParts(int main, int middle, int sub)
{
    return ParseGroupAddress(GroupTextFromParts(main, middle, sub));
}

std::uint16_t PhysicalAddressFromParts(int area, int line, int device)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%03d", area, line, device);
    return ParsePhysicalAddress(buf);
}

} // namespace ombrel
