#pragma once

#include <cstdint>

namespace ombrel {

/// How the display echoes bytes that were sent: not at all, as they are, or in the file form
/// "-> [" ... "]\n" with NUL bytes shown as "." (a file sent in pieces opens the bracket with its
/// first piece and closes it with its last).
enum class EchoForm { None, Plain, File, FileOpen, FileMiddle, FileClose };

/// Where the bytes of one send lie in a file sent in pieces (wholeSize 0: not a piece), so that a
/// failure can say how much of the whole file went out.
struct SendPart {
    std::uint64_t offset = 0;
    std::uint64_t wholeSize = 0;
};

} // namespace ombrel
