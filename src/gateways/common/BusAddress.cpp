/*
 * Converts 16-bit bus addresses to and from text by shifting and masking. The parsers read each
 * part with AtoiLike, which stops at the first character that is not a digit, and give 0 when a
 * separator is missing.
 */
#include "BusAddress.h"

#include "platform/DecimalText.h"

#include <cstdio>

namespace ombrel {

int AtoiLike(std::string_view text)
{
    return ReadLeadingDecimal(text).Wrapped32();
}

std::uint16_t ParseGroupAddress(std::string_view text)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return 0;
    // Unsigned, so that shifting a negative part is well defined.
    const auto main = static_cast<std::uint32_t>(AtoiLike(text.substr(0, slash)));
    const auto rest = text.substr(slash + 1);
    // With three parts, rest is still "2/3" here; reading stops at the slash, so second is 2
    // either way.
    const auto second = static_cast<std::uint32_t>(AtoiLike(rest));
    const auto slash2 = rest.find('/');
    if (slash2 == std::string_view::npos)
        return static_cast<std::uint16_t>((main << 11) | second);
    const auto sub = static_cast<std::uint32_t>(AtoiLike(rest.substr(slash2 + 1)));
    // "1/2/3" gives (1 << 3 | 2) = 10, then 10 << 8 | 3 = 2563; the two-part "1/515" gives the
    // same address.
    return static_cast<std::uint16_t>(((((main << 3) | second) & 0xFFu) << 8) | sub);
}

std::uint16_t ParsePhysicalAddress(std::string_view text)
{
    const auto dot1 = text.find('.');
    if (dot1 == std::string_view::npos)
        return 0;
    const auto dot2 = text.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos)
        return 0;
    const auto area = static_cast<std::uint32_t>(AtoiLike(text.substr(0, dot1)));
    const auto line = static_cast<std::uint32_t>(AtoiLike(text.substr(dot1 + 1, dot2 - dot1 - 1)));
    const auto device = static_cast<std::uint32_t>(AtoiLike(text.substr(dot2 + 1)));
    // "1.1.254" gives (1 << 4 | 1) = 0x11, then 0x11FE.
    return static_cast<std::uint16_t>(((((area << 4) | line) & 0xFFu) << 8) | device);
}

std::string FormatGroupAddress(std::uint16_t address)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%d/%03d", (address >> 11) & 0x0F, (address >> 8) & 0x07,
        address & 0xFF);
    return buf;
}

std::string FormatGroupAddressFull(std::uint16_t address)
{
    char buf[32];
    // 0x8A03 prints as "17/2/003" here, but as "01/2/003" in FormatGroupAddress, whose mask drops
    // the top bit.
    std::snprintf(buf, sizeof buf, "%02d/%01d/%03d", (address >> 11) & 0x1F, (address >> 8) & 0x07,
        address & 0xFF);
    return buf;
}

std::string FormatPhysicalAddress(std::uint16_t address)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%03d", (address >> 12) & 0x0F, (address >> 8) & 0x0F,
        address & 0xFF);
    return buf;
}

} // namespace ombrel
