#pragma once

#include <optional>
#include <string_view>

namespace ombrel {

/// Reads one whole token as a finite number: integers, decimals and exponents with an optional
/// sign ("-4", "+2.5", ".5", "1e-3"). Anything else in the token, or inf/nan, gives nothing.
std::optional<double> ReadPlotNumber(std::string_view token);

} // namespace ombrel
