#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KnxMbusConfig.h"
#include "KnxMbusMessage.h"

namespace ombrel::knxmbus {

inline constexpr std::uint32_t KMG_MAGIC = 0x0100715F;
inline constexpr std::size_t kKmgMeterTableOffset = 4 + GatewayRecord::kSize;
inline constexpr std::size_t kKmgValueTableOffset
    = kKmgMeterTableOffset + kMaxMeters * MeterRecord::kSize;
inline constexpr std::size_t kKmgFileSize = kKmgValueTableOffset + kMaxValues * ValueRecord::kSize;
static_assert(kKmgFileSize == 12825);

/// The file image of the header record and both tables, as RebuildTables left them.
[[nodiscard]] std::vector<std::uint8_t> WriteKmgImage(const CKnxMbusConfig& cfg);

/// Reads a file image into the header record and the tables of `cfg` (the rows are untouched; the
/// caller fills them from the tables). A wrong header value or an image shorter than the file
/// size refuses the file with message 1047 ("No valid KNX M-Bus Gateway file!") and leaves `cfg` as
/// it was. Links that point outside the tables or at an empty slot are dropped one by one; chains
/// that loop are cut when the rows are filled.
[[nodiscard]] KnxMessage ReadKmgImage(
    const std::uint8_t* data, std::size_t size, CKnxMbusConfig& cfg);

} // namespace ombrel::knxmbus
