#include "PlotNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace ombrel {

namespace {

// Powers of ten that a double holds exactly.
constexpr double kExact[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12,
    1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

// The common short forms ("-12", "3.25") without from_chars: digits as an integer below 2^53
// times or divided by an exact power of ten is the correctly rounded double. Anything else
// (exponents, long mantissas) is left to from_chars.
std::optional<double> FastDecimal(std::string_view t)
{
    std::size_t i = 0;
    const bool negative = t[0] == '-';
    if (negative || t[0] == '+')
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return std::nullopt;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            fraction += point;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    const double v = static_cast<double>(mantissa) / kExact[fraction];
    return negative ? -v : v;
}

} // namespace

std::optional<double> ReadPlotNumber(std::string_view token)
{
    if (token.empty())
        return std::nullopt;
    if (const auto fast = FastDecimal(token))
        return fast;
    // from_chars takes a leading minus only; a plus sign is common in device output.
    if (token.front() == '+') {
        token.remove_prefix(1);
        if (token.empty() || token.front() == '-' || token.front() == '+')
            return std::nullopt;
    }
    // Only digits, a point, signs and an exponent may stand in a number: this keeps out the
    // words inf, nan and the hexadecimal floats that from_chars would otherwise accept.
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    double value = 0;
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace ombrel
