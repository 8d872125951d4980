#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel {

/// Reads a decimal number the way C's atoi does: leading white space, an optional sign, then
/// digits up to the first other character; no digits give 0. Out-of-range values wrap instead of
/// being undefined.
int AtoiLike(std::string_view text);

/// "main/middle/sub" -> ((main << 3 | middle) & 0xFF) << 8 | sub; "main/sub" -> (main << 11) | sub;
/// no "/" -> 0. Kept to 16 bits; 0 means empty or invalid. No range check of the parts.
std::uint16_t ParseGroupAddress(std::string_view text);

/// "area.line.device" -> (((area << 4) | line) & 0xFF) << 8 | device, kept to 16 bits; fewer than
/// two "." -> 0. 0 means invalid; no other range check.
std::uint16_t ParsePhysicalAddress(std::string_view text);

/// "%02d/%d/%03d" of main (bits 14-11, masked to 4 bits), middle (bits 10-8) and sub (bits 7-0).
std::string FormatGroupAddress(std::uint16_t address);

/// "%02d/%01d/%03d" of main (bits 15-11, all five bits), middle (bits 10-8) and sub (bits 7-0):
/// the form of the KNX M-Bus tool, where main groups 16-31 must stay distinct.
std::string FormatGroupAddressFull(std::uint16_t address);

/// "%02d.%02d.%03d" of area (bits 15-12), line (bits 11-8) and device (bits 7-0).
std::string FormatPhysicalAddress(std::uint16_t address);

} // namespace ombrel
