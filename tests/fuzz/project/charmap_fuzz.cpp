// Received bytes through the display-direction mapping with a table taken from the input: the
// one-pass mapper must equal the pass-by-pass definition whenever no expansion was capped, and
// must never grow past the cap.
#include "charmap/CharMapper.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ombrel;
    if (size < 2)
        return 0;
    // Layout: flags, slot count, then per slot (value, length, text), then the block.
    const bool active = data[0] & 1;
    const bool timestamps = data[0] & 2;
    std::size_t pos = 2;
    CharTextTable table;
    table.SetActive(active);
    for (unsigned slot = 0; slot < data[1] && pos + 2 <= size; ++slot) {
        const std::uint8_t value = data[pos];
        const std::size_t length = std::min<std::size_t>(data[pos + 1] % 32, size - pos - 2);
        table.SetText(value, std::string(reinterpret_cast<const char*>(data + pos + 2), length));
        pos += 2 + length;
    }
    const std::string block(reinterpret_cast<const char*>(data + pos), size - pos);
    const std::string prefix = "\n01.02.2026 03:04:05.006 - ";
    std::optional<std::string_view> ts;
    if (timestamps)
        ts = prefix;

    const CharMapper mapper(table);
    std::string fast = block;
    const bool fastResult = mapper.Apply(fast, false, ts);
    if (fast.size() > (block.size() + 1) * (CharMapper::kMaxExpansion + prefix.size() + 31))
        std::abort();
    if (!(timestamps ? mapper.TruncatedWith(prefix) : mapper.Truncated())
        && fast.size() < (1u << 20)) {
        std::string reference = block;
        const bool referenceResult = ApplyCharMappingByPasses(reference, false, ts, table);
        if (reference != fast || referenceResult != fastResult)
            std::abort();
    }
    std::string send = block;
    (void)mapper.Apply(send, true);
    if (send.size() > block.size())
        std::abort();
    return 0;
}
