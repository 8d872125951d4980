#pragma once

namespace ombrel {

/// How the display echoes bytes that were sent: not at all, as they are, or in the file form
/// "-> [" ... "]\n" with NUL bytes shown as ".".
enum class EchoForm { None, Plain, File };

} // namespace ombrel
