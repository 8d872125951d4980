#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "KnxMbusConfig.h"
#include "KnxMbusRecords.h"

namespace ombrel::knxmbus {

/// Lines Ombrel sends, each ending with CR LF.
std::string PowerOnLine();
std::string SaveLine();
std::string PowerOffLine();
std::string DumpLine();
std::string DumpAckLine();
std::string GatewayLine(const GatewayRecord& g);
std::string MeterLine(const MeterRecord& m);
std::string ValueLine(const ValueRecord& v);
std::string MeterTextLine(const MeterRecord& m);
std::string ValueTextLine(const ValueRecord& v);

/// What a received line is, by its prefix.
enum class DeviceLine { Other, Pok, Don, Gateway, Meter, Value, Text, Doff };
[[nodiscard]] DeviceLine ClassifyDeviceLine(std::string_view line);

/// Reads a number the way strtoul does with base 10 or 16: leading white space, a sign, for base
/// 16 an optional "0x"; stops at the first other character; saturates on overflow.
[[nodiscard]] std::uint64_t StrtoulLike(std::string_view text, int base);

/// Dump lines into the records and tables. Each returns false, having written nothing, for a line
/// that names a slot outside the tables or cannot be chained; such a line is ignored.
bool ParseGatewayDumpLine(std::string_view line, GatewayRecord& g);
bool ParseMeterDumpLine(std::string_view line, MeterTable& meters);
bool ParseValueDumpLine(std::string_view line, MeterTable& meters, ValueTable& values);
/// A text line always counts as parsed; its text is stored only where it names a valid slot, and
/// never beyond 30 characters.
void ParseTextDumpLine(std::string_view line, MeterTable& meters, ValueTable& values);

/// Splits received text into lines at CR and removes their leading white space. A line that grows
/// past kMaxLine characters without a CR cannot be a device line; it is dropped as a whole.
class CGatewayLineAssembler {
public:
    static constexpr std::size_t kMaxLine = 4096;

    void Feed(std::string_view text, const std::function<void(std::string_view)>& onLine);
    [[nodiscard]] const std::string& Pending() const { return m_buffer; }
    void Clear()
    {
        m_buffer.clear();
        m_discarding = false;
    }

private:
    std::string m_buffer;
    bool m_discarding = false;
};

} // namespace ombrel::knxmbus
