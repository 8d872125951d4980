/*
 * Computes CRC-32 by table lookup, with the table built at compile time and UpdateCrc32 as the
 * shared byte loop behind ComputeCrc32.
 */
#include "Crc32.h"

namespace ombrel {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable()
{
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t v = 0; v < 256; ++v) {
        std::uint32_t c = v;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[v] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

} // namespace

const std::array<std::uint32_t, 256>& Crc32Table()
{
    return Table;
}

std::uint32_t UpdateCrc32(std::uint32_t reg, const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length; ++i)
        reg = (reg >> 8) ^ Table[(reg ^ p[i]) & 0xFFu];
    return reg;
}

std::uint32_t ComputeCrc32(const void* bytes, std::size_t length)
{
    // The same constant serves as preset and final XOR, so empty input gives 0: 0xFFFFFFFF ^
    // 0xFFFFFFFF.
    return UpdateCrc32(0xFFFFFFFFu, bytes, length) ^ 0xFFFFFFFFu;
}

} // namespace ombrel
