// Document files, printing, text export and the settings file export and import.
#include "CMainFrame.h"

#include "DialogFolder.h"

#include "RecentFilesMenu.h"
#include "UiText.h"
#include "display/ui/COmbrelDoc.h"
#include "display/ui/COmbrelView.h"
#include "platform/SettingsFileCopy.h"
#include "ui/dialogs/CAboutDlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ombrel {

// --- documents -------------------------------------------------------------------------------

void CMainFrame::OnFileNew() { m_doc->OnNewDocument(); }

// Returns false as soon as the document refuses the file, with the reason in error if the caller
// passed a string. The recently-used list is changed only after a success, so a failed open leaves
// it as it was.
bool CMainFrame::OpenDocumentFile(const QString& path, QString* error)
{
    if (!m_doc->OnOpenDocument(path, error))
        return false;
    // The name is read back from the document rather than taken from path, so the list holds the
    // name the document itself goes by.
    m_recent->Add(m_doc->PathName());
    return true;
}

void CMainFrame::OnFileOpen()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open"), DialogStartFolder(),
        tr("Filetype Ombrel (*.omb)") + QStringLiteral(";;") + tr("All Files (*)"));
    // The dialog returns an empty string when it is cancelled; nothing has been changed at this
    // point.
    if (path.isEmpty())
        return;
    // The folder is remembered before the open is tried, so the next dialog starts there even if
    // this file cannot be read.
    RememberDialogFolder(path);
    OpenReportingFailure(path);
}

// Turns the error text of OpenDocumentFile into a message box. Code that calls OpenDocumentFile
// directly gets the text back and has to report it itself.
void CMainFrame::OpenReportingFailure(const QString& path)
{
    QString error;
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%2" is
    // shown as it is and does not swallow the error text.
    if (!OpenDocumentFile(path, &error))
        m_prompt.MessageBox(
            tr("Cannot open %1: %2").arg(path, error), QString(), MsgButtons::Ok, MsgIcon::Error);
}

// True means that the document was written. False covers a failed write as well as a cancelled
// Save As dialog, so a caller cannot tell the two apart from the result.
bool CMainFrame::OnFileSave()
{
    if (m_doc->PathName().isEmpty())
        return OnFileSaveAs();
    QString error;
    if (!m_doc->OnSaveDocument(m_doc->PathName(), &error)) {
        m_prompt.MessageBox(tr("Cannot save %1: %2").arg(m_doc->PathName(), error), QString(),
            MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    return true;
}

bool CMainFrame::OnFileSaveAs()
{
    // A saved document proposes its own place, a new one the folder last used.
    const QString proposal = m_doc->PathName().isEmpty() ? DialogStartFolder() : m_doc->PathName();
    // A dialog object is used instead of the static helper because the default suffix can only be
    // set on an object.
    QFileDialog dialog(this, tr("Save As"), proposal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only when the typed name has no suffix: "log1" becomes "log1.omb", while "log1.txt"
    // stays.
    dialog.setDefaultSuffix(QStringLiteral("omb"));
    dialog.setNameFilters({ tr("Filetype Ombrel (*.omb)"), tr("All Files (*)") });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().constFirst();
    RememberDialogFolder(path);
    QString error;
    if (!m_doc->OnSaveDocument(path, &error)) {
        m_prompt.MessageBox(
            tr("Cannot save %1: %2").arg(path, error), QString(), MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    // Read after the save, because for a new document PathName was still empty when this method
    // began.
    m_recent->Add(m_doc->PathName());
    return true;
}

// The reference stays valid as long as m_printer is not replaced. Sharing one object is what
// carries the choices made in Print setup over to printing and preview.
QPrinter& CMainFrame::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void CMainFrame::OnFilePrint()
{
    QPrintDialog dialog(&Printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_view->Print(&Printer());
}

void CMainFrame::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(&Printer(), this);
    // The preview asks for a painting whenever it needs its pages, possibly several times, and
    // hands over the printer to paint on. It goes through the same View Print call as real
    // printing, so both get the same drawing code.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter* p) { m_view->Print(p); });
    preview.exec();
}

void CMainFrame::OnFilePrintSetup()
{
    // The dialog stores the accepted page layout in the shared printer itself, which is why the
    // result of exec is not looked at.
    QPageSetupDialog dialog(&Printer(), this);
    dialog.exec();
}

QString CMainFrame::SettingsSiblingPath(const QString& extension) const
{
    // The settings file's directory, and its name with the extension replaced.
    const QFileInfo info(QString::fromStdString(m_settingsPath));
    // Only the last suffix is replaced, and extension must bring its own dot: with ".txt",
    // "/home/u/my.term.ini" gives "/home/u/my.term.txt".
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + extension;
}

void CMainFrame::OnSaveAsText()
{
    // Only the file name of the sibling path is used as the proposal, for example "term.txt" for
    // "term.ini"; its directory is dropped.
    QFileDialog dialog(this, tr("Save Terminal data as text..."),
        DialogStartPath(QFileInfo(SettingsSiblingPath(QStringLiteral(".txt"))).fileName()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    dialog.setNameFilters({ tr("Text file (*.TXT *.txt)"), tr("All Files (*)") });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    RememberDialogFolder(dialog.selectedFiles().constFirst());
    QFile file(dialog.selectedFiles().constFirst());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The file was opened without the Text flag, so the bytes of the view go out unchanged, with
    // no translation of line ends. The QFile closes itself when it leaves scope.
    const std::string text = m_view->PlainText();
    file.write(text.data(), static_cast<qint64>(text.size()));
}

void CMainFrame::OnLoadSettings()
{
    QFileDialog dialog(this, tr("Load terminal settings"), QString::fromStdString(m_settings.programDirectory));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("SPT"));
    dialog.setNameFilters({ tr("Terminal settings files (*.SPT *.spt)"), tr("All Files (*)") });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A failed copy leaves the old file, which is read again; the message follows either way.
    (void)CopySettingsFile(dialog.selectedFiles().constFirst().toStdString(), m_settingsPath);
    // Has to follow the copy, since the import works by replacing the settings file and then
    // reading it like any other.
    LoadSettings();
    m_prompt.MessageBox(tr("Terminal settings have been loaded and activated."),
        tr("Load terminal settings"), MsgButtons::Ok, MsgIcon::Information);
}

// The export is a copy from file to file with m_settingsPath as its source; this method does not
// write the record in memory out first.
void CMainFrame::OnSaveSettings()
{
    QFileDialog dialog(this, tr("Save terminal settings"), SettingsSiblingPath(QStringLiteral(".spt")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("SPT"));
    dialog.setNameFilters({ tr("Terminal setting file (*.SPT *.spt)"), tr("All Files (*)") });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    (void)CopySettingsFile(m_settingsPath, dialog.selectedFiles().constFirst().toStdString());
}

void CMainFrame::OnAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

} // namespace ombrel
