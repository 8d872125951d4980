#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ombrel::xmodem {

/// What block 0 of a YMODEM file says: the name, then (optional) the size in decimal and the
/// modification time in octal seconds since 1970. Later fields (mode, serial number) are not used.
struct FileHeader {
    std::string name;
    std::optional<std::uint64_t> size;
    std::optional<std::int64_t> modified;
};

/// The header block's data: name, NUL, size, and " mtime" in octal when `modified` is known.
std::string BuildFileHeader(const FileHeader& header);

/// Reads block 0's data. An empty name is the batch's end (name empty, nothing else set);
/// nothing when the name has no NUL after it or a number does not fit.
std::optional<FileHeader> ParseFileHeader(std::string_view data);

} // namespace ombrel::xmodem
