#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ombrel {

/// Reads bytes written as hex text, the way people paste or type them: "41 42 0d 0a",
/// "41420D0A", "0x41,0x42", "41:42", "DE-AD". Groups are separated by blanks, line ends, commas,
/// semicolons, colons or hyphens; a group may carry a 0x prefix and holds one or two digits (one
/// byte) or an even number of digits (one byte per pair). Anything else, or no digit at all, gives
/// nothing, so that ordinary text is never taken for bytes.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text);

} // namespace ombrel
