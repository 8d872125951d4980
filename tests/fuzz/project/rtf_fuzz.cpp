// Document files may be corrupt or come from other programs: the reader must survive any bytes,
// and whatever the writer makes must read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display/rtf/RtfStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)ombrel::ReadRtf(input);

    // Runs from the input: 0xFE starts a new run whose colour is in the next three bytes.
    std::vector<ombrel::ColoredRun> runs;
    std::uint32_t rgb = 0;
    std::string font = "Courier New";
    std::size_t i = 0;
    if (size >= 2 && data[0] == 0xFD) {
        std::size_t len = data[1] % 16;
        font.assign(input.substr(2, len));
        i = 2 + len;
    }
    for (; i < size; ++i) {
        if (data[i] == 0xFE && i + 3 < size) {
            rgb = (std::uint32_t(data[i + 1]) << 16) | (std::uint32_t(data[i + 2]) << 8)
                | data[i + 3];
            i += 3;
            continue;
        }
        if (runs.empty() || runs.back().rgb != rgb)
            runs.push_back({ {}, rgb });
        runs.back().text += static_cast<char>(data[i]);
    }

    const std::string rtf = ombrel::WriteRtf(runs, font, size > 0 ? data[size - 1] : 12);
    if (!ombrel::LooksLikeRtf(rtf) || ombrel::ReadRtf(rtf) != runs)
        std::abort();
    return 0;
}
