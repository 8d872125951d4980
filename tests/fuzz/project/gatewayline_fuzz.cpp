/*
 * Splits arbitrary bytes into lines, sorts each line by its kind and parses it into the tables of
 * one configuration, then turns these tables into rows and back. Value and text lines are parsed
 * against the meter table that earlier lines may have filled. A broken size limit aborts the run.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gateways/knxmbus/KnxMbusLines.h"

using namespace ombrel::knxmbus;

// Bytes from the gateway: split into lines and parse every dump line into the tables.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CKnxMbusConfig cfg;
    CGatewayLineAssembler lines;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Two halves, so that lines also cross block boundaries.
    const std::size_t half = size / 2;
    auto onLine = [&cfg](std::string_view line) {
        switch (ClassifyDeviceLine(line)) {
        case DeviceLine::Gateway:
            ParseGatewayDumpLine(line, cfg.gateway);
            break;
        case DeviceLine::Meter:
            ParseMeterDumpLine(line, cfg.meterTable);
            break;
        case DeviceLine::Value:
            ParseValueDumpLine(line, cfg.meterTable, cfg.valueTable);
            break;
        case DeviceLine::Text:
            ParseTextDumpLine(line, cfg.meterTable, cfg.valueTable);
            break;
        default:
            break;
        }
    };
    lines.Feed(text.substr(0, half), onLine);
    lines.Feed(text.substr(half), onLine);
    // Input that ends without a line end leaves a rest pending, and even one endless line must not
    // grow it past kMaxLine.
    if (lines.Pending().size() > CGatewayLineAssembler::kMaxLine)
        std::abort();
    for (const auto& m : cfg.meterTable)
        if (m.descriptionLength > kMaxDescription)
            std::abort();
    cfg.FillListFromTables();
    if (cfg.rows.size() > kMaxMeters + kMaxValues)
        std::abort();
    (void)cfg.RebuildTables();
    return 0;
}
