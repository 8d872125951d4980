/*
 * Turns a host text into an IPv4 address and an address back into text. ResolveHostAddress tries
 * the dotted form first and asks a resolver only when that fails. ParseDottedHost works in host
 * byte order, while the other functions take or return network order.
 */
#include "NetAddress.h"

#include "platform/DecimalText.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ombrel {

namespace {
// atoi without its overflow: saturates, which is out of range for a part anyway.
long long AtoiPart(std::string_view s)
{
    return ReadLeadingDecimal(s).Saturated(9999999);
}
} // namespace

std::optional<std::uint32_t> ParseDottedHost(std::string_view text)
{
    std::uint32_t address = 0;
    int parts = 0;
    std::size_t start = 0;
    // The bound is inclusive because start becomes size + 1 after the last part. Empty parts are
    // skipped and not counted, so a trailing dot does no harm.
    while (start <= text.size()) {
        std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos)
            dot = text.size();
        const std::string_view part = text.substr(start, dot - start);
        start = dot + 1;
        if (part.empty())
            continue;
        if (++parts > 4)
            return std::nullopt;
        const long long value = AtoiPart(part);
        if (value < 0 || value > 255)
            return std::nullopt;
        address = (address << 8) + static_cast<std::uint32_t>(value);
    }
    if (address == 0)
        return std::nullopt;
    return address;
}

std::uint32_t SystemNameResolver(const std::string& name)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || result == nullptr)
        return INADDR_NONE;
    // Stays INADDR_NONE, the failure value, unless the list holds an IPv4 entry; the first one
    // wins.
    std::uint32_t address = INADDR_NONE;
    for (addrinfo* a = result; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in {};
            std::memcpy(&in, a->ai_addr, sizeof in);
            address = in.sin_addr.s_addr;
            break;
        }
    }
    ::freeaddrinfo(result);
    return address;
}

std::uint32_t ResolveHostAddress(const std::string& host, const NameResolver& resolver)
{
    // Converted here so that both paths return network order.
    if (const auto dotted = ParseDottedHost(host))
        return htonl(*dotted);
    return resolver ? resolver(host) : SystemNameResolver(host);
}

std::string DottedAddress(std::uint32_t networkOrder)
{
    const std::uint32_t a = ntohl(networkOrder);
    char text[20];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(a >> 24),
        static_cast<int>((a >> 16) & 0xFF), static_cast<int>((a >> 8) & 0xFF),
        static_cast<int>(a & 0xFF));
    return text;
}

} // namespace ombrel
