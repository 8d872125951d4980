#pragma once

#include <QString>

namespace ombrel {

/// Where the file dialogs start: the folder of the file last chosen in any of them, else
/// `fallback` when it is a folder, else the home folder (never the program's folder, which an
/// installed program cannot write). Kept in the per-user profile.
QString DialogStartFolder(const QString& fallback = {});

/// `fileName` in the start folder (the proposal of a save dialog).
QString DialogStartPath(const QString& fileName, const QString& fallback = {});

/// Remembers the folder of a file the user chose.
void RememberDialogFolder(const QString& filePath);

} // namespace ombrel
