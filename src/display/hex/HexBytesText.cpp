/*
 * Cuts text at separator characters into groups and turns each group into bytes. ParseHexBytes
 * finds the groups and hands them to AppendGroup, which adds to one shared vector; the first bad
 * group ends the parse and drops the bytes gathered before it.
 */
#include "HexBytesText.h"

#include "platform/AsciiText.h"

namespace ombrel {

namespace {
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' || c == ':'
        || c == '-';
}

bool AppendGroup(std::string_view group, std::vector<std::uint8_t>& out)
{
    if (group.size() > 2 && group[0] == '0' && (group[1] == 'x' || group[1] == 'X'))
        group.remove_prefix(2);
    // The length is tested after the prefix is gone: "0x4" leaves one digit and passes, "0x414"
    // leaves three and fails. A bare "0x" keeps its prefix and fails at the x below.
    if (group.empty() || (group.size() > 2 && group.size() % 2 != 0))
        return false;
    for (const char c : group) {
        if (HexDigitValue(c) < 0)
            return false;
    }
    if (group.size() == 1) {
        out.push_back(static_cast<std::uint8_t>(HexDigitValue(group[0])));
        return true;
    }
    for (std::size_t i = 0; i < group.size(); i += 2)
        out.push_back(
            static_cast<std::uint8_t>(HexDigitValue(group[i]) * 16 + HexDigitValue(group[i + 1])));
    return true;
}
} // namespace

std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        if (!AppendGroup(text.substr(i, end - i), bytes))
            return std::nullopt;
        i = end;
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

} // namespace ombrel
