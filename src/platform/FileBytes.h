#pragma once

#include <string>
#include <string_view>

namespace ombrel {

enum class ReadStatus { Ok, Missing, Failed };

/// Reads the whole file into `out`. Missing: no file of that name (`out` empty). Failed: the file
/// exists (or the name is not usable) but cannot be read, or it is not a regular file (a FIFO,
/// a device or a directory is refused without waiting for a writer or reading from it).
[[nodiscard]] ReadStatus ReadFileBytes(const std::string& path, std::string& out);

/// Replaces the file's content by `bytes` without ever leaving it half written: the bytes go to
/// a new file in the same directory, which then takes the old one's name (and its permission
/// bits). A symbolic link is followed, so the file it names is replaced. When no new file can be
/// made in that directory, an existing writable file is overwritten in place instead.
/// False when nothing could be written; the old file is then untouched.
[[nodiscard]] bool ReplaceFileBytes(const std::string& path, std::string_view bytes);

/// What kind of thing a settings path names.
enum class PathKind { Missing, RegularFile, NotRegular };
/// Follows links; never opens the path.
PathKind KindOfPath(const std::string& path);

/// Removes the temporary files that ReplaceFileBytes of a process that no longer runs left
/// beside `path` (killed between creating and renaming them).
void RemoveStaleReplaceFiles(const std::string& path);

} // namespace ombrel
