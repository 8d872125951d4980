/*
 * Turns a FileHeader into the data of block 0 and back. Reading takes the fields in the order they
 * are written, with ReadNumber removing the digits it has used, and stops at the first optional
 * field that is absent, keeping what it has so far.
 */
#include "YmodemHeader.h"

#include <cstdio>

namespace ombrel::xmodem {

namespace {

// Digits of `base` from the start of `text`; nothing when there are none or they overflow.
std::optional<std::uint64_t> ReadNumber(std::string_view& text, unsigned base)
{
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (text[i] < '0' || digit >= base)
            break;
        // Tested before multiplying, as the product itself would wrap. In base 10,
        // 18446744073709551615 is still accepted and one more is refused.
        if (value > (UINT64_MAX - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    if (i == 0)
        return std::nullopt;
    text.remove_prefix(i);
    return value;
}

} // namespace

std::string BuildFileHeader(const FileHeader& header)
{
    std::string data = header.name;
    data.push_back('\0');
    data += std::to_string(header.size.value_or(0));
    if (header.modified && *header.modified > 0) {
        // A 64-bit value has at most 22 octal digits; with the space and the final NUL that makes
        // 24.
        char octal[24];
        std::snprintf(
            octal, sizeof octal, " %llo", static_cast<unsigned long long>(*header.modified));
        data += octal;
    }
    return data;
}

std::optional<FileHeader> ParseFileHeader(std::string_view data)
{
    const std::size_t nul = data.find('\0');
    FileHeader header;
    header.name = std::string(data.substr(0, nul));
    // Tested before the missing NUL, so a block of nothing but zeros, or no data at all, reads as
    // the end of the batch.
    if (header.name.empty())
        return header;
    if (nul == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = data.substr(nul + 1);
    if (rest.empty() || rest.front() < '0' || rest.front() > '9')
        return header;
    const std::optional<std::uint64_t> size = ReadNumber(rest, 10);
    if (!size)
        return std::nullopt;
    header.size = size;
    if (rest.empty() || rest.front() != ' ')
        return header;
    rest.remove_prefix(1);
    if (rest.empty() || rest.front() < '0' || rest.front() > '7')
        return header;
    const std::optional<std::uint64_t> modified = ReadNumber(rest, 8);
    // A time past year 9999 is no time a file can carry: the field is ignored.
    if (!modified || *modified > 253402300799ull)
        return header;
    // A time of 0 is treated as not given and leaves modified unset.
    if (*modified > 0)
        header.modified = static_cast<std::int64_t>(*modified);
    return header;
}

} // namespace ombrel::xmodem
