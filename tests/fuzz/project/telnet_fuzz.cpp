// Feeds arbitrary bytes from a device server to the Telnet decoder, cut into reads at the sizes
// the first input byte chooses, and hands every COM-PORT subnegotiation to the answer parser.
// Checks what must hold for any input: no more data out than came in, no subnegotiation longer
// than the decoder keeps, and data escaped by us decodes to exactly itself however it is cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "channels/ComPortOption.h"
#include "channels/TelnetCodec.h"

namespace {

using ombrel::telnet::Decoder;

std::string Decode(std::string_view input, std::size_t step, std::size_t& subnegotiations)
{
    std::string data;
    Decoder decoder({ [&](const std::uint8_t* d, std::size_t n) {
                         if (n == 0)
                             std::abort();
                         data.append(reinterpret_cast<const char*>(d), n);
                     },
        [](std::uint8_t, std::uint8_t) {},
        [&](std::uint8_t option, const std::string& payload) {
            if (payload.size() > Decoder::kMaxSubnegotiation)
                std::abort();
            ++subnegotiations;
            if (option == ombrel::telnet::kOptionComPort)
                (void)ombrel::comport::ParseAnswer(payload);
        } });
    while (!input.empty()) {
        const std::size_t n = std::min(step, input.size());
        decoder.Feed(reinterpret_cast<const std::uint8_t*>(input.data()), n);
        input.remove_prefix(n);
    }
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = 1 + bytes[0] % 13;
    const std::string_view input(reinterpret_cast<const char*>(bytes + 1), size - 1);
    std::size_t subnegotiations = 0;
    if (Decode(input, step, subnegotiations).size() > input.size())
        std::abort();
    std::size_t none = 0;
    if (Decode(ombrel::telnet::EscapeData(input), step, none) != input || none != 0)
        std::abort();
    return 0;
}
