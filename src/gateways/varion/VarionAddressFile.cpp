#include "VarionAddressFile.h"

#include <cstring>
#include <fstream>
#include <istream>

#include "gateways/common/BusAddress.h"

namespace ombrel {

namespace {

// Only the start of a line and the character after its first comma matter; the rest of an
// overlong line is dropped so a file without line ends cannot grow memory beyond this.
constexpr std::size_t kMaxLineLength = 64 * 1024;

constexpr int kFormatColumn = 10;

// Reads one line ended by LF (a CR right before it is removed). False at the end of input with
// nothing read.
bool ReadLine(std::istream& in, std::string& line, std::size_t& firstComma, char& afterComma)
{
    line.clear();
    firstComma = std::string::npos;
    afterComma = '\0';
    bool any = false;
    bool seenComma = false;
    bool wantAfterComma = false;
    std::size_t length = 0;
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        const auto c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        any = true;
        const char ch = std::char_traits<char>::to_char_type(c);
        if (ch == '\n')
            break;
        // Reading ends at a line that does not start with "S"; its rest is never needed, and a
        // file without line ends must not be read through for it.
        if (length == 0 && ch != 'S') {
            line.push_back(ch);
            return true;
        }
        if (wantAfterComma) {
            afterComma = ch;
            wantAfterComma = false;
        }
        if (ch == ',' && !seenComma) {
            seenComma = true;
            wantAfterComma = true;
            firstComma = length;
        }
        if (line.size() < kMaxLineLength)
            line.push_back(ch);
        ++length;
    }
    // CR LF ends a line as LF does; a CR anywhere else stays part of the line.
    if (line.size() == length && !line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

std::uint32_t ReadLe32(const unsigned char* p)
{
    return std::uint32_t { p[0] } | (std::uint32_t { p[1] } << 8) | (std::uint32_t { p[2] } << 16)
        | (std::uint32_t { p[3] } << 24);
}

bool ReadExactly(std::istream& in, unsigned char* dest, std::size_t size)
{
    in.read(reinterpret_cast<char*>(dest), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

VarionAddressEntry EntryFromLine(std::string_view line, std::size_t firstComma, char afterComma)
{
    const std::uint16_t group = ParseGroupAddress(line.substr(1));
    int format = line.size() > kFormatColumn ? AtoiLike(line.substr(kFormatColumn)) : 0;
    // Bits above the format byte would spill into the receive flag and the address.
    format &= 0xFF;
    if (format == 0)
        format = 1;
    const bool disabled = firstComma != std::string::npos && afterComma == 'D';
    return VarionAddressEntry::Make(group, disabled ? 1 : 0, static_cast<std::uint8_t>(format));
}

} // namespace

std::string BuildAddressText(const VarionAddressList& rows)
{
    std::string text;
    text.reserve(rows.Size() * 16);
    for (const auto& row : rows.Rows())
        text += row.TransferLine();
    return text;
}

VarionAddressEntry ParseAddressTextLine(std::string_view line)
{
    const auto comma = line.find(',');
    const char after
        = comma != std::string_view::npos && comma + 1 < line.size() ? line[comma + 1] : '\0';
    return EntryFromLine(line, comma, after);
}

void ReadAddressText(std::istream& in, VarionAddressList& rows)
{
    std::string line;
    std::size_t comma = 0;
    char after = '\0';
    while (!rows.Full() && ReadLine(in, line, comma, after)) {
        if (line.empty() || line[0] != 'S')
            break;
        (void)rows.Insert(EntryFromLine(line, comma, after));
    }
}

bool WriteAddressTextFile(const std::string& path, const VarionAddressList& rows)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::string text = BuildAddressText(rows);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

bool LoadAddressTextFile(const std::string& path, VarionAddressList& rows)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    rows.Clear();
    ReadAddressText(in, rows);
    return true;
}

std::uint8_t MapGaTypeToFormat(std::uint32_t t)
{
    if (t == 0x0030)
        return 10;
    if (t == 0x0040)
        return 11;
    if (t == 0x0070 || t == 0x0071 || t == 0x0080)
        return 1;
    if ((t >= 0x5001 && t <= 0x5006) || t == 0x5010 || t == 0x5011 || t == 0x5020 || t == 0x5021)
        return 9;
    if (t == 0x6001 || t == 0x6002)
        return 3;
    if (t == 0x6003)
        return 4;
    if (t == 0x6100 || (t >= 0xF000 && t <= 0xF002))
        return 5;
    if (t == 0x6101)
        return 6;
    if (t >= 0x9000 && t <= 0x9079)
        return 14;
    switch (t) {
    case 0x10000:
        return 7;
    case 0x10001:
        return 8;
    case 0x11000:
        return 12;
    case 0x11001:
        return 13;
    case 0x12000:
        return 15;
    case 0x13000:
        return 2;
    case 0x15000:
    case 0x15001:
        return 16;
    default:
        return 1;
    }
}

bool ReadGaImport(std::istream& in, VarionAddressList& rows)
{
    unsigned char header[kGaHeaderSize];
    if (!ReadExactly(in, header, sizeof header))
        return false;
    // The tag is compared as a NUL-terminated string: the bytes up to the first NUL must be
    // exactly the tag, and a header without any NUL does not match.
    static constexpr char kTag[] = "FEIBTAGID";
    if (std::memcmp(header, kTag, sizeof kTag) != 0)
        return false;
    if (ReadLe32(header + 20) != kGaRecordSize)
        return false;
    unsigned char record[kGaRecordSize];
    while (!rows.Full() && ReadExactly(in, record, sizeof record)) {
        const auto group = static_cast<std::uint16_t>(record[0] | (record[1] << 8));
        if (group == 0 || group >= 0x8000)
            continue;
        (void)rows.Insert(
            VarionAddressEntry::Make(group, 0, MapGaTypeToFormat(ReadLe32(record + 4))));
    }
    return true;
}

bool ImportGaFile(const std::string& path, VarionAddressList& rows)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    rows.Clear();
    return ReadGaImport(in, rows);
}

AddressFileStart AddressTextSaveStart(
    std::string_view settingsPath, std::string_view programDirectory)
{
    auto sep = settingsPath.find_last_of("\\/");
    if (sep == std::string_view::npos)
        return { std::string(programDirectory), {} };
    std::string name(settingsPath.substr(sep + 1));
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += ".txt";
    return { std::string(settingsPath.substr(0, sep)), name };
}

} // namespace ombrel
