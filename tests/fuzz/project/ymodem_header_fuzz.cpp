// Reads arbitrary YMODEM header blocks as a peer may send them: the parser must not fail
// unsafely, what it reads must survive being written and read again, and the name a file is
// stored under never leaves the chosen folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "send/xmodem/ReceiveStore.h"
#include "send/xmodem/YmodemHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ombrel::xmodem;
    const std::string_view block(reinterpret_cast<const char*>(data), size);
    const auto header = ParseFileHeader(block);
    if (!header)
        return 0;
    if (header->name.find('\0') != std::string::npos)
        std::abort();
    if (header->name.empty()) {
        if (header->size || header->modified)
            std::abort();
        return 0;
    }
    const auto again = ParseFileHeader(BuildFileHeader(*header));
    if (!again || again->name != header->name || again->size.value_or(0) != header->size.value_or(0)
        || again->modified != header->modified)
        std::abort();
    const std::string plain = PlainFileName(header->name);
    if (plain.empty() || plain == "." || plain == ".." || plain.find('/') != std::string::npos
        || plain.find('\\') != std::string::npos)
        std::abort();
    for (const char c : plain)
        if (static_cast<unsigned char>(c) < 0x20)
            std::abort();
    return 0;
}
