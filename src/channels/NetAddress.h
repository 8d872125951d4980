#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ombrel {

/// The host-order address of a dotted host text, or empty when the text is not dotted: parts
/// between '.' (empty parts skipped) are read like atoi (leading blanks, sign, leading digits; no
/// digits is 0); a part outside 0..255, a fifth part, or an address of 0 make it non-dotted.
/// Fewer than four parts fill the low bytes ("1..2" is 0.0.1.2).
std::optional<std::uint32_t> ParseDottedHost(std::string_view text);

/// Looks a name up; returns the network-order IPv4 address or INADDR_NONE.
using NameResolver = std::function<std::uint32_t(const std::string& name)>;

/// The system's name service (first IPv4 address), INADDR_NONE when it has none.
std::uint32_t SystemNameResolver(const std::string& name);

/// Network-order address of a host text: dotted forms directly, everything else by resolver.
std::uint32_t ResolveHostAddress(const std::string& host, const NameResolver& resolver);

/// "%d.%d.%d.%d" of a network-order address.
std::string DottedAddress(std::uint32_t networkOrder);

} // namespace ombrel
