/*
 * Converts the configuration to and from a file image of fixed size: a 4-byte mark, the gateway
 * record, the meter table and the value table. Reading checks the mark and the size before it
 * changes the configuration, then loads the records and clears links that lead nowhere, so that
 * later code can follow them as table indexes.
 */
#include "KmgFile.h"

namespace ombrel::knxmbus {

namespace {

// Links count from 1, so link 3 means slot 2, and 0 means none. The range is tested first, which
// keeps 0 from being turned into an index.
std::uint16_t MeterLinkOrNone(const MeterTable& meters, std::uint16_t link)
{
    return link >= 1 && link <= kMaxMeters && meters[link - 1u].number != 0 ? link : 0;
}

std::uint16_t ValueLinkOrNone(const ValueTable& values, std::uint16_t link)
{
    return link >= 1 && link <= kMaxValues && values[link - 1u].number != 0 ? link : 0;
}

} // namespace

std::vector<std::uint8_t> WriteKmgImage(const CKnxMbusConfig& cfg)
{
    std::vector<std::uint8_t> image(kKmgFileSize, 0);
    // Written byte by byte, lowest first (5F 71 00 01), so the file does not depend on the
    // machine's byte order.
    image[0] = KMG_MAGIC & 0xFF;
    image[1] = (KMG_MAGIC >> 8) & 0xFF;
    image[2] = (KMG_MAGIC >> 16) & 0xFF;
    image[3] = (KMG_MAGIC >> 24) & 0xFF;
    cfg.gateway.Write(image.data() + 4);
    for (std::size_t i = 0; i < cfg.meterTable.size(); ++i)
        cfg.meterTable[i].Write(image.data() + kKmgMeterTableOffset + i * MeterRecord::kSize);
    for (std::size_t i = 0; i < cfg.valueTable.size(); ++i)
        cfg.valueTable[i].Write(image.data() + kKmgValueTableOffset + i * ValueRecord::kSize);
    return image;
}

KnxMessage ReadKmgImage(const std::uint8_t* data, std::size_t size, CKnxMbusConfig& cfg)
{
    const auto invalid = Refusal(kMsgInvalidFile, KnxIcon::Information);
    if (data == nullptr || size < 4)
        return invalid;
    const std::uint32_t magic
        = data[0] | (data[1] << 8) | (data[2] << 16) | (std::uint32_t { data[3] } << 24);
    if (magic != KMG_MAGIC || size < kKmgFileSize)
        return invalid;

    cfg.gateway = GatewayRecord::Read(data + 4);
    for (std::size_t i = 0; i < cfg.meterTable.size(); ++i)
        cfg.meterTable[i] = MeterRecord::Read(data + kKmgMeterTableOffset + i * MeterRecord::kSize);
    for (std::size_t i = 0; i < cfg.valueTable.size(); ++i)
        cfg.valueTable[i] = ValueRecord::Read(data + kKmgValueTableOffset + i * ValueRecord::kSize);

    // Links are checked only after both tables are loaded, because each table refers to the other.
    for (auto& m : cfg.meterTable)
        m.firstValue = m.number != 0 ? ValueLinkOrNone(cfg.valueTable, m.firstValue) : 0;
    for (auto& v : cfg.valueTable) {
        if (v.number == 0) {
            v.meter = v.next = v.previous = 0;
            continue;
        }
        v.meter = MeterLinkOrNone(cfg.meterTable, v.meter);
        v.next = ValueLinkOrNone(cfg.valueTable, v.next);
        v.previous = ValueLinkOrNone(cfg.valueTable, v.previous);
    }
    cfg.meterCount = 0;
    cfg.valueCount = 0;
    return {};
}

} // namespace ombrel::knxmbus
