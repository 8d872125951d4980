#include "PlotNumber.h"

#include <charconv>
#include <cmath>

namespace ombrel {

std::optional<double> ReadPlotNumber(std::string_view token)
{
    if (token.empty())
        return std::nullopt;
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
