/*
 * Passes new, open and save requests on to the view and records the file's path only once the view
 * has succeeded, so a failed open or save leaves the title as it was.
 */
#include "COmbrelDoc.h"

#include "COmbrelView.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ombrel {

bool COmbrelDoc::OnNewDocument()
{
    if (m_view)
        m_view->ClearDisplay();
    m_path.clear();
    emit titleChanged();
    return true;
}

bool COmbrelDoc::OnOpenDocument(const QString& path, QString* error)
{
    if (!m_view || !m_view->OpenDocument(path, error))
        return false;
    // Stored in absolute form, so a later change of the working directory does not alter which
    // file it names.
    m_path = QFileInfo(path).absoluteFilePath();
    emit titleChanged();
    return true;
}

bool COmbrelDoc::OnSaveDocument(const QString& path, QString* error)
{
    if (!m_view || !m_view->SaveDocument(path, error))
        return false;
    m_path = QFileInfo(path).absoluteFilePath();
    emit titleChanged();
    return true;
}

QString COmbrelDoc::Title() const
{
    if (m_path.isEmpty())
        return QCoreApplication::translate("ombrel::COmbrelDoc", "Untitled");
    return QFileInfo(m_path).fileName();
}

} // namespace ombrel
