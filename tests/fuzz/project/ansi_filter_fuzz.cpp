// Feeds an arbitrary terminal stream to the escape filter whole and split at the offsets the
// first input byte chooses: both must show the same characters in the same colours, and never
// more characters than came in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "display/core/AnsiFilter.h"

namespace {

using Shown = std::vector<std::pair<char, std::optional<std::uint32_t>>>;

void Add(Shown& shown, const std::vector<ombrel::AnsiFilter::Run>& runs)
{
    for (const auto& run : runs) {
        if (run.text.empty())
            std::abort();
        for (char c : run.text)
            shown.emplace_back(c, run.rgb);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 13;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    Shown whole, split;
    ombrel::AnsiFilter a;
    Add(whole, a.Filter(stream));
    ombrel::AnsiFilter b;
    for (std::string_view rest = stream; !rest.empty();) {
        const std::size_t n = std::min(step, rest.size());
        Add(split, b.Filter(rest.substr(0, n)));
        rest.remove_prefix(n);
    }
    if (whole != split || whole.size() > stream.size())
        std::abort();
    for (int i = -1; i < 300; i += 37)
        if (ombrel::AnsiFilter::PaletteColour(i) > 0xFFFFFF)
            std::abort();
    return 0;
}
