/*
 * Reads the whole source before touching the target, so a failed read leaves `to` unchanged.
 */
#include "SettingsFileCopy.h"

#include "platform/FileBytes.h"

namespace ombrel {

bool CopySettingsFile(const std::string& from, const std::string& to)
{
    std::string bytes;
    if (ReadFileBytes(from, bytes) != ReadStatus::Ok)
        return false;
    return ReplaceFileBytes(to, bytes);
}

} // namespace ombrel
