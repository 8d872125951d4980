#pragma once

#include <string>
#include <string_view>

namespace ombrel {

/// The history form of hex bytes: "%02X " per byte (three characters each, the last a blank).
std::string ToHexHistoryText(std::string_view bytes);

/// Back from a history text: byte i is the base-16 value of the two characters at 3 * i, read
/// up to the first character that is not a hex digit. Length / 3 bytes (integer division).
std::string FromHexHistoryText(std::string_view text);

/// A hex hotkey's text as bytes: blanks removed, then pairs read from the left as base-16
/// numbers (a pair is read up to its first non-hex character, no digit gives 0, a single
/// character at the end is read alone). "123" gives 12 03.
std::string HexPairsToBytes(std::string_view text);

/// Replaces each non-overlapping occurrence of `nulText`, scanning from the left, by one NUL.
std::string ReplaceNulText(const std::string& text, std::string_view nulText);

} // namespace ombrel
