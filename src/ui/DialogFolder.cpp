/*
 * Keeps one folder in the per-user settings, shared by the file dialogs: one function stores it
 * from a chosen file, the others read it back as a start folder or path.
 */
#include "DialogFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace ombrel {

namespace {
const QString kKey = QStringLiteral("Dialogs/LastFolder");

QSettings UserProfile()
{
    return QSettings(QStringLiteral("Haldor GmbH"), QStringLiteral("Ombrel"));
}
} // namespace

QString DialogStartFolder(const QString& fallback)
{
    const QString last = UserProfile().value(kKey).toString();
    // A remembered folder that has since gone fails isDir, so the next choice is tried.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    if (!fallback.isEmpty() && QFileInfo(fallback).isDir())
        return fallback;
    return QDir::homePath();
}

QString DialogStartPath(const QString& fileName, const QString& fallback)
{
    return QDir(DialogStartFolder(fallback)).filePath(fileName);
}

void RememberDialogFolder(const QString& filePath)
{
    if (filePath.isEmpty())
        return;
    UserProfile().setValue(kKey, QFileInfo(filePath).absolutePath());
}

} // namespace ombrel
