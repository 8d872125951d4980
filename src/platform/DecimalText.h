#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ombrel {

/// What may come before a number's sign.
enum class LeadingSpace {
    None,
    Blanks, ///< spaces and tabs (the settings file's trimming)
    CSpace, ///< the C library's white space in the C locale: space and \t \n \v \f \r
};

struct DecimalOptions {
    LeadingSpace space = LeadingSpace::CSpace;
    bool sign = true; ///< an optional '+' or '-' before the digits
};

/// A decimal number at the start of a text, read as far as the digits go, never overflowing.
/// The callers' conversions differ only in what they make of a number too large for them; the
/// methods below give each of those results from the same reading.
struct LeadingDecimal {
    bool negative = false;
    std::size_t digits = 0; ///< how many digits were read (0: no number)
    std::size_t end = 0; ///< index after the last character read (space, sign, digits)
    std::uint64_t magnitude = 0; ///< the digits' value, UINT64_MAX when larger
    std::uint32_t low32 = 0; ///< the digits' value modulo 2^32

    /// As the Windows conversions of profile values and atoi: the digits modulo 2^32, negated
    /// modulo 2^32 after a '-'.
    std::int32_t Wrapped32() const
    {
        return static_cast<std::int32_t>(negative ? 0u - low32 : low32);
    }
    /// The signed 32-bit value; none when it does not fit.
    std::optional<std::int32_t> Int32() const
    {
        const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
        if (magnitude > limit)
            return std::nullopt;
        return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                        : static_cast<std::int32_t>(magnitude);
    }
    /// The magnitude capped at `cap`, then the sign.
    std::int64_t Saturated(std::int64_t cap) const
    {
        const std::int64_t m = magnitude > static_cast<std::uint64_t>(cap)
            ? cap
            : static_cast<std::int64_t>(magnitude);
        return negative ? -m : m;
    }
    /// As strtoul for 32 bits: a value above 0xFFFFFFFF gives 0xFFFFFFFF, a '-' negates modulo
    /// 2^32.
    std::uint32_t UnsignedSaturated32() const
    {
        if (magnitude > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
        return negative ? 0u - low32 : low32;
    }
};

/// Reads the number at the start of `text`.
LeadingDecimal ReadLeadingDecimal(std::string_view text, DecimalOptions options = {});

/// The whole text as a number (spaces allowed around it as `options` says, trailing ones of the
/// same kind); none when anything else is there or there are no digits.
std::optional<LeadingDecimal> ReadWholeDecimal(std::string_view text, DecimalOptions options = {});

} // namespace ombrel
