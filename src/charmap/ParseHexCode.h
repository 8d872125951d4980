#pragma once

#include <optional>
#include <string_view>

namespace ombrel {

/// Reads the mapping dialog's code field as an unsigned hexadecimal number the way the C run-time
/// does: leading blanks and a sign are accepted, an optional "0x" prefix, parsing stops at the
/// first character that is not a hexadecimal digit, no digits give 0. A negative value wraps as
/// an unsigned number would. Returns the byte value, or nothing when the value lies outside
/// 00 ... FF (such a code cannot address a slot).
std::optional<unsigned char> ParseHexCode(std::string_view text);

} // namespace ombrel
