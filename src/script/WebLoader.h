#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel {

/// The bounds of one download, so that no server can hold the script (and the window) for long.
struct WebLimits {
    /// The whole download, connection included; 0 = no limit of its own.
    std::chrono::milliseconds total { 0 };
    /// Most bytes of body kept; beyond it the download ends with a named error.
    std::size_t maxBytes = std::size_t { 64 } << 20;
    /// Any thread may set it to end the download at once (Stop, close, a termination signal).
    const std::atomic<bool>* abort = nullptr;
};

/// HTTP GET of `url` for the script method LoadWebfile; returns the body (each piece of up to
/// 1023 bytes taken up to its first NUL). Only the http scheme is accepted. `connectTimeoutMs`
/// limits the connection set-up, `limits` the whole download; a transfer that stalls for 30 s is
/// given up as well. Failures return what had been read (normally nothing; at most
/// limits.maxBytes) and write one diagnostic line through DebugOutput:
///   "ERR: 1\n" then "INET ERR: 1 - Internal Error: bad URL\n"   the URL is not http
///   "INET ERR: [%d] - %s\n"                                    the connection failed, the time
///                                                              ran out (12002), the body was
///                                                              too large (12004) or the
///                                                              download was stopped (12017)
///   "Server ERR: %d (%s)\n"                                    status 400 or more, with the URL
/// Blocks the calling thread; the script object runs it on a thread of its own.
std::string LoadWebfile(
    std::string_view url, std::int32_t connectTimeoutMs, const WebLimits& limits = {});

} // namespace ombrel
