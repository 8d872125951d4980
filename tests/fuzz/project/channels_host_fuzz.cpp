// Host texts and port names come from the settings file as the user (or anyone) wrote them.
#include "channels/NetAddress.h"
#include "channels/SerialPorts.h"
#include "channels/WinsockErrors.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto dotted = ombrel::ParseDottedHost(text);
    // Never the real name service: a fuzzer must not send queries anywhere.
    bool asked = false;
    const std::uint32_t address = ombrel::ResolveHostAddress(text, [&](const std::string& name) {
        asked = true;
        if (name != text)
            std::abort();
        return htonl(INADDR_NONE);
    });
    if (dotted.has_value() == asked)
        std::abort();
    if (dotted && ombrel::ParseDottedHost(ombrel::DottedAddress(address)) != dotted)
        std::abort();
    const std::string path = ombrel::ResolveSerialPortPath(text, static_cast<int>(size) - 8);
    if (!path.empty() && path.front() != '/')
        std::abort();
    int code = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i)
        code = (code << 8) | data[i];
    (void)ombrel::ConnectErrorName(ombrel::WinsockError(code, (size & 1) != 0));
    (void)ombrel::WriteErrorName(ombrel::WinsockError(code));
    return 0;
}
