#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ombrel {

/// The CRC-32 of zip and Ethernet: reflected polynomial 0xEDB88320, register preset and final
/// XOR 0xFFFFFFFF. "123456789" gives 0xCBF43926.
std::uint32_t ComputeCrc32(const void* bytes, std::size_t length);
inline std::uint32_t ComputeCrc32(std::string_view bytes)
{
    return ComputeCrc32(bytes.data(), bytes.size());
}

/// One table step per byte on a running register (no preset, no final XOR), so a CRC can be
/// carried across blocks: start with 0xFFFFFFFF, XOR the result with 0xFFFFFFFF at the end.
std::uint32_t UpdateCrc32(std::uint32_t reg, const void* bytes, std::size_t length);

/// The 256 entries: entry v is the reflected CRC of the byte v (entry 1 is 0x77073096).
const std::array<std::uint32_t, 256>& Crc32Table();

} // namespace ombrel
