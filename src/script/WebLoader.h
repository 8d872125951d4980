#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel {

/// HTTP GET of `url` for the script method LoadWebfile; returns the body (each piece of up to
/// 1023 bytes taken up to its first NUL). Only the http scheme is accepted. `connectTimeoutMs`
/// limits the connection set-up; a transfer that stalls for 30 s is given up, so that a silent
/// server cannot hold the UI thread forever. Failures return what had been read (normally
/// nothing) and write one diagnostic line through DebugOutput:
///   "ERR: 1\n" then "INET ERR: 1 - Internal Error: bad URL\n"   the URL is not http
///   "INET ERR: [%d] - %s\n"                                    the connection failed
///   "Server ERR: %d (%s)\n"                                    status 400 or more, with the URL
std::string LoadWebfile(std::string_view url, std::int32_t connectTimeoutMs);

} // namespace ombrel
