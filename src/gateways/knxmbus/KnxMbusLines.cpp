/*
 * Builds the text lines sent to the gateway and turns received text back into records. Received
 * text first passes through CGatewayLineAssembler, which hands over whole lines;
 * ClassifyDeviceLine tells their kind by prefix, and the parse function for that kind fills the
 * records or tables. Builders and parsers rely on the same field order and number bases, so a
 * format change has to be made on both sides. A meter or value line replaces its whole slot, so a
 * meter line has to come before that meter's value and text lines, and a value line before its
 * text.
 */
#include "KnxMbusLines.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace ombrel::knxmbus {

namespace {

// snprintf returns the length the whole text would need, or a negative number on failure. The
// clamp turns a failure into an empty string and cuts a longer text at 255 characters, so the copy
// never reads past the buffer.
template <typename... Args> std::string Format(const char* fmt, Args... args)
{
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return std::string(
        buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

// CR is left out because it ends a line in Feed; StrtoulLike, which skips it as well, tests for it
// itself.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

bool StartsWith(std::string_view s, std::string_view p)
{
    return s.substr(0, p.size()) == p;
}

// A character that is no digit becomes 99, which is above both bases, so the one test against the
// base ends a number. A negative result would pass that test.
int HexDigit(char c)
{
    const int value = HexDigitValue(c);
    return value < 0 ? 99 : value;
}

/// The fields of a line after its ":": field i starts after the i-th ";". Missing fields read 0.
class FieldReader {
public:
    // The fields are views into the line, so its text must outlive the reader. The input "5;0x10;"
    // gives three fields, the last one empty, and an empty field reads as 0 just like a missing
    // one.
    explicit FieldReader(std::string_view rest)
    {
        std::size_t start = 0;
        for (;;) {
            const auto semi = rest.find(';', start);
            m_fields.push_back(
                rest.substr(start, semi == std::string_view::npos ? semi : semi - start));
            if (semi == std::string_view::npos)
                break;
            start = semi + 1;
        }
    }
    std::uint64_t Hex(std::size_t i) const
    {
        return i < m_fields.size() ? StrtoulLike(m_fields[i], 16) : 0;
    }
    std::uint64_t Dec(std::size_t i) const
    {
        return i < m_fields.size() ? StrtoulLike(m_fields[i], 10) : 0;
    }

private:
    std::vector<std::string_view> m_fields;
};

// Keeps the low byte and does not clamp: 300 becomes 44, and a number that StrtoulLike saturated
// becomes 255.
std::uint8_t U8(std::uint64_t v)
{
    return static_cast<std::uint8_t>(v & 0xFF);
}

std::uint16_t U16(std::uint64_t v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}

// A fixed-width decimal number inside a line ("DEV07", "CH012"); -1 when absent.
int FixedNumber(std::string_view line, std::size_t pos, std::size_t width)
{
    if (line.size() < pos + width)
        return -1;
    int n = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return -1;
        n = n * 10 + (line[i] - '0');
    }
    return n;
}

} // namespace

std::string PowerOnLine()
{
    return "PON\r\n";
}
std::string SaveLine()
{
    return "SAVE\r\n";
}
std::string PowerOffLine()
{
    return "POFF\r\n";
}
std::string DumpLine()
{
    return "DUMP\r\n";
}
std::string DumpAckLine()
{
    return "DOK\r\n";
}

std::string GatewayLine(const GatewayRecord& g)
{
    return Format("GW:0x%04X;%d;%d;%d;0x%04X;0x%04X;%d;0x%04X\r\n", unsigned { g.physicalAddress },
        int { g.parameter1 }, int { g.parameter2 }, int { g.autoAck }, unsigned { g.aliveGa },
        unsigned { g.mbusOkGa }, int { g.sendInterval }, unsigned { g.parameterWord });
}

// %02X sets a minimum width, so a 16-bit address above 0xFF is still printed in full. The link to
// the first value is not sent; ParseValueDumpLine rebuilds it from the value lines.
std::string MeterLine(const MeterRecord& m)
{
    return Format("DEV%02d:0x%02X;0x%02X;0x%02X;0x%02X;0x%02X;0x%02X;0x%02X;%d;%d;%d;0x%04X\r\n",
        int { m.number }, unsigned { m.address[0] }, unsigned { m.address[1] },
        unsigned { m.address[2] }, unsigned { m.address[3] }, unsigned { m.okGa },
        unsigned { m.statusGa }, unsigned { m.readoutGa }, int { m.pollInterval },
        int { m.mbusPause }, int { m.extendedTimeout }, unsigned { m.flags });
}

// The zero-padded widths fix the columns that ParseValueDumpLine reads: meter 2 and value 15 give
// "DEV02CH015:", with the numbers at positions 3 and 7 and the colon at 10.
std::string ValueLine(const ValueRecord& v)
{
    return Format("DEV%02dCH%03d:%d;0x%04X;0x%02X;0x%02X;0x%02X;0x%02X\r\n", int { v.meter },
        int { v.number }, int { v.dataIndex }, unsigned { v.ga }, unsigned { v.dataFormat },
        unsigned { v.formatOption }, unsigned { v.scaling }, unsigned { v.sendFlags });
}

std::string MeterTextLine(const MeterRecord& m)
{
    // The length keeps to its six bits, so that a damaged length from a file cannot turn a meter
    // text into a value text.
    return Format("TXT:0x%02X%02X;%s\r\n", (m.descriptionLength & 0x3Fu) | 0x40u,
        unsigned { m.number }, m.description.Text().c_str());
}

// Bit 0x80 marks a value where a meter text has 0x40: length 5 and number 7 give 0x8507 here and
// 0x4507 for a meter. Without the mask a length such as 0x45 would set the meter bit, which
// ParseTextDumpLine tests first.
std::string ValueTextLine(const ValueRecord& v)
{
    return Format("TXT:0x%02X%02X;%s\r\n", (v.descriptionLength & 0x3Fu) | 0x80u,
        unsigned { v.number }, v.description.Text().c_str());
}

DeviceLine ClassifyDeviceLine(std::string_view line)
{
    if (StartsWith(line, "POK"))
        return DeviceLine::Pok;
    if (StartsWith(line, "DON"))
        return DeviceLine::Don;
    if (StartsWith(line, "GW:"))
        return DeviceLine::Gateway;
    // A meter line has its colon at position 5, where a value line has "CH". The size is tested
    // first because substr throws when its start lies past the end.
    if (StartsWith(line, "DEV"))
        return line.size() >= 7 && line.substr(5, 2) == "CH" ? DeviceLine::Value
                                                             : DeviceLine::Meter;
    if (StartsWith(line, "TXT:"))
        return DeviceLine::Text;
    if (StartsWith(line, "DOFF"))
        return DeviceLine::Doff;
    return DeviceLine::Other;
}

std::uint64_t StrtoulLike(std::string_view text, int base)
{
    std::size_t i = 0;
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The "0x" is skipped only when a hex digit follows; otherwise the 0 is the whole number and
    // reading stops at the x.
    if (base == 16 && i + 2 < text.size() && text[i] == '0'
        && (text[i + 1] == 'x' || text[i + 1] == 'X') && HexDigit(text[i + 2]) < 16)
        i += 2;
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d >= base)
            break;
        const auto b = static_cast<std::uint64_t>(base);
        const auto u = static_cast<std::uint64_t>(d);
        // Tests whether value * b + u would exceed kMax without computing it. In base 10,
        // 1844674407370955161 followed by 5 gives exactly kMax and is accepted; followed by 6 it
        // counts as overflow.
        if (value > (kMax - u) / b)
            overflow = true;
        else
            value = value * b + u;
    }
    if (overflow)
        return kMax;
    // Unsigned wrap-around: "-1" gives all bits set, which U16 then cuts to 0xFFFF.
    return negative ? 0 - value : value;
}

bool ParseGatewayDumpLine(std::string_view line, GatewayRecord& g)
{
    if (!StartsWith(line, "GW:"))
        return false;
    // Fields missing at the end of the line overwrite their members with 0. Members the line does
    // not carry, such as the reserved bytes, stay as they were.
    const FieldReader f(line.substr(3));
    g.physicalAddress = U16(f.Hex(0));
    g.parameter1 = U8(f.Dec(1));
    g.parameter2 = U8(f.Dec(2));
    g.autoAck = U8(f.Dec(3));
    g.aliveGa = U16(f.Hex(4));
    g.mbusOkGa = U16(f.Hex(5));
    g.sendInterval = U16(f.Dec(6));
    g.parameterWord = U16(f.Hex(7));
    return true;
}

bool ParseMeterDumpLine(std::string_view line, MeterTable& meters)
{
    // The prefix is not tested here, so the caller has to pass only lines classed as Meter. The -1
    // of FixedNumber fails the range test, which also guards the index n - 1 below.
    const int n = FixedNumber(line, 3, 2);
    const auto colon = line.find(':', 5);
    if (n < 1 || n > kMaxMeters || colon == std::string_view::npos)
        return false;
    const FieldReader f(line.substr(colon + 1));
    // Starting from a default record drops the description and the first-value link the slot held,
    // so a repeated meter line unlinks its values until their lines come again.
    MeterRecord m;
    m.kind = 2;
    m.number = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < 4; ++i)
        m.address[i] = U8(f.Hex(i));
    m.okGa = U16(f.Hex(4));
    m.statusGa = U16(f.Hex(5));
    m.readoutGa = U16(f.Hex(6));
    m.pollInterval = U16(f.Dec(7));
    m.pollIntervalCopy = m.pollInterval;
    m.mbusPause = U8(f.Dec(8));
    m.extendedTimeout = U8(f.Dec(9));
    m.flags = U16(f.Hex(10));
    meters[static_cast<std::size_t>(n - 1)] = m;
    return true;
}

bool ParseValueDumpLine(std::string_view line, MeterTable& meters, ValueTable& values)
{
    const int m = FixedNumber(line, 3, 2);
    const int n = FixedNumber(line, 7, 3);
    const auto colon = line.find(':', 10);
    if (m < 1 || m > kMaxMeters || n < 1 || n > kMaxValues || colon == std::string_view::npos)
        return false;
    MeterRecord& meter = meters[static_cast<std::size_t>(m - 1)];
    // The device sends the values of a meter with consecutive numbers; a line that would chain to a
    // slot that is empty or belongs to another meter is not one of its dumps.
    const bool first = meter.firstValue == 0 || meter.firstValue == n;
    // If meter 2 starts at value 4, the line for value 5 needs slot 4 filled and owned by meter 2.
    // With empty slots, losing the line for 5 makes 6 fail as well, and then 7, because a refused
    // value is not stored.
    if (!first) {
        if (n < 2)
            return false;
        const ValueRecord& prev = values[static_cast<std::size_t>(n - 2)];
        if (prev.number == 0 || prev.meter != m)
            return false;
    }
    const FieldReader f(line.substr(colon + 1));
    ValueRecord v;
    v.kind = 3;
    v.number = static_cast<std::uint8_t>(n);
    v.meter = static_cast<std::uint16_t>(m);
    v.dataIndex = U8(f.Dec(0));
    v.ga = U16(f.Hex(1));
    v.dataFormat = U8(f.Hex(2));
    v.formatOption = U8(f.Hex(3));
    v.scaling = U8(f.Hex(4));
    v.sendFlags = U8(f.Hex(5));
    if (first) {
        meter.firstValue = v.number;
    } else {
        v.previous = static_cast<std::uint16_t>(n - 1);
        values[static_cast<std::size_t>(n - 2)].next = v.number;
    }
    values[static_cast<std::size_t>(n - 1)] = v;
    return true;
}

void ParseTextDumpLine(std::string_view line, MeterTable& meters, ValueTable& values)
{
    if (!StartsWith(line, "TXT:"))
        return;
    // Reading stops at the semicolon. "TXT:0x4507;Cellar" gives length 5 and number 7 with the
    // meter bit set, so meter 7 gets "Cella". A code with neither mark bit is ignored.
    const auto code = static_cast<unsigned>(StrtoulLike(line.substr(4), 16) & 0xFFFF);
    const auto semi = line.find(';', 4);
    const std::string_view text
        = semi == std::string_view::npos ? std::string_view() : line.substr(semi + 1);
    const std::size_t length
        = std::min<std::size_t>({ (code >> 8) & 0x3F, kMaxDescription, text.size() });
    const unsigned number = code & 0xFF;
    if (code & 0x4000) {
        if (number < 1 || number > kMaxMeters)
            return;
        MeterRecord& m = meters[number - 1];
        m.descriptionLength = m.description.Set(text.substr(0, length));
    } else if (code & 0x8000) {
        // A value text needs a slot already filled by its value line, while a meter text is stored
        // even in an empty slot.
        if (number < 1 || number > kMaxValues || values[number - 1].number == 0)
            return;
        ValueRecord& v = values[number - 1];
        v.descriptionLength = v.description.Set(text.substr(0, length));
    }
}

void CGatewayLineAssembler::Feed(
    std::string_view text, const std::function<void(std::string_view)>& onLine)
{
    while (!text.empty()) {
        const auto cr = text.find('\r');
        std::string_view part = text.substr(0, cr);
        text = cr == std::string_view::npos ? std::string_view() : text.substr(cr + 1);
        if (!m_discarding) {
            // Blanks are dropped only while the buffer is empty. The LF of a CR LF pair therefore
            // disappears even when it arrives in the next call, and blanks inside a line stay.
            if (m_buffer.empty()) {
                while (!part.empty() && IsBlank(part.front()))
                    part.remove_prefix(1);
            }
            if (m_buffer.size() + part.size() > kMaxLine) {
                // From here on text is thrown away up to the next CR, across calls if needed, so
                // the tail of an overlong line is not taken for a line of its own.
                m_buffer.clear();
                m_discarding = true;
            } else {
                m_buffer.append(part);
            }
        }
        if (cr == std::string_view::npos)
            break;
        if (!m_discarding) {
            // The text is moved out and the member emptied before the callback, so a Clear() made
            // inside it does not touch the line being handled. The view passed on is valid only
            // during the call.
            const std::string line = std::move(m_buffer);
            m_buffer.clear();
            onLine(line);
        }
        m_discarding = false;
    }
}

} // namespace ombrel::knxmbus
