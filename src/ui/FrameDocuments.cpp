// Document files, printing, text export and the settings file export and import.
#include "FrameDocuments.h"

#include "DialogFolder.h"
#include "RecentFilesMenu.h"
#include "UiText.h"
#include "display/ui/COmbrelDoc.h"
#include "display/ui/COmbrelView.h"
#include "platform/SettingsFileCopy.h"
#include "platform/UserPrompt.h"
#include "ui/dialogs/CAboutDlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ombrel {

namespace {
// The texts belong to the main window's translations.
QString Tr(const char* text)
{
    // The context string must match the one in the translation files exactly, or the English
    // source text is shown.
    return QCoreApplication::translate("ombrel::CMainFrame", text);
}
} // namespace

// The window, document, view and prompt are kept by reference and must outlive this object. The
// two paths are copied, so a later change of the settings path elsewhere is not seen here.
FrameDocuments::FrameDocuments(QWidget& window, COmbrelDoc& doc, COmbrelView& view,
    IUserPrompt& prompt, std::string settingsPath, std::string programDirectory,
    std::function<void()> reloadSettings)
    : m_window(window)
    , m_doc(doc)
    , m_view(view)
    , m_prompt(prompt)
    , m_settingsPath(std::move(settingsPath))
    , m_programDirectory(std::move(programDirectory))
    , m_reloadSettings(std::move(reloadSettings))
{ }

// Here and not in the header because deleting the QPrinter needs its full type.
FrameDocuments::~FrameDocuments() = default;

void FrameDocuments::OnFileNew()
{
    m_doc.OnNewDocument();
}

// On failure the recent list stays as it was and `error` is left to the caller to show;
// OpenReportingFailure does that.
bool FrameDocuments::Open(const QString& path, QString* error)
{
    if (!m_doc.OnOpenDocument(path, error))
        return false;
    // The list is optional: without SetRecentFiles, documents open but are not recorded. The path
    // is the one the document holds after opening, not the argument.
    if (m_recent)
        m_recent->Add(m_doc.PathName());
    return true;
}

void FrameDocuments::OnFileOpen()
{
    const QString path = QFileDialog::getOpenFileName(&m_window, Tr("Open"), DialogStartFolder(),
        Tr("Filetype Ombrel (*.omb)") + QStringLiteral(";;") + Tr("All Files (*)"));
    // A cancelled dialog gives an empty path.
    if (path.isEmpty())
        return;
    // Stored before the open, so the next dialog starts in this folder even when the file cannot
    // be read.
    RememberDialogFolder(path);
    OpenReportingFailure(path);
}

void FrameDocuments::OpenReportingFailure(const QString& path)
{
    QString error;
    if (!Open(path, &error))
        m_prompt.MessageBox(
            Tr("Cannot open %1: %2").arg(path, error), QString(), MsgButtons::Ok, MsgIcon::Error);
}

// True only when the document was written. A document without a path goes through OnFileSaveAs,
// where cancelling also gives false, so a caller can tell that the content is still unsaved.
bool FrameDocuments::OnFileSave()
{
    if (m_doc.PathName().isEmpty())
        return OnFileSaveAs();
    QString error;
    if (!m_doc.OnSaveDocument(m_doc.PathName(), &error)) {
        m_prompt.MessageBox(Tr("Cannot save %1: %2").arg(m_doc.PathName(), error), QString(),
            MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    return true;
}

bool FrameDocuments::OnFileSaveAs()
{
    // A saved document proposes its own place, a new one the folder last used.
    const QString proposal = m_doc.PathName().isEmpty() ? DialogStartFolder() : m_doc.PathName();
    QFileDialog dialog(&m_window, Tr("Save As"), proposal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no extension: "log" becomes "log.omb".
    dialog.setDefaultSuffix(QStringLiteral("omb"));
    dialog.setNameFilters({ Tr("Filetype Ombrel (*.omb)"), Tr("All Files (*)") });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().constFirst();
    RememberDialogFolder(path);
    QString error;
    if (!m_doc.OnSaveDocument(path, &error)) {
        m_prompt.MessageBox(
            Tr("Cannot save %1: %2").arg(path, error), QString(), MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    // Only a successful save reaches the recent list; a cancelled or failed one has returned
    // above.
    if (m_recent)
        m_recent->Add(m_doc.PathName());
    return true;
}

QPrinter& FrameDocuments::Printer()
{
    // Created at the first print, preview or setup, so a run that never prints does not build a
    // QPrinter.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void FrameDocuments::OnFilePrint()
{
    QPrintDialog dialog(&Printer(), &m_window);
    // The dialog writes the user's choices into the shared printer, which is why the same object
    // is then printed to.
    if (dialog.exec() == QDialog::Accepted)
        m_view.Print(&Printer());
}

void FrameDocuments::OnFilePrintPreview()
{
    QPrintPreviewDialog preview(&Printer(), &m_window);
    // The preview asks for the pages through this signal, and may do so again when its layout
    // changes. It draws to the printer passed in, through the same Print as real printing.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &m_window,
        [this](QPrinter* p) { m_view.Print(p); });
    preview.exec();
}

void FrameDocuments::OnFilePrintSetup()
{
    QPageSetupDialog dialog(&Printer(), &m_window);
    // The result needs no check: an accepted dialog has already changed the shared printer, and a
    // cancelled one leaves it alone.
    dialog.exec();
}

QString FrameDocuments::SettingsSiblingPath(const QString& extension) const
{
    // The settings file's directory, and its name with the extension replaced.
    const QFileInfo info(QString::fromStdString(m_settingsPath));
    // Only the last extension is replaced: for "/home/u/my.set.spt" and ".txt" the result is
    // "/home/u/my.set.txt". A relative settings path is resolved against the current directory.
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + extension;
}

void FrameDocuments::OnSaveAsText()
{
    // Beside the settings file, unless the user has chosen a folder in a file dialog before.
    const QFileInfo proposal(SettingsSiblingPath(QStringLiteral(".txt")));
    // DialogStartPath gets the name and the folder separately, so the settings folder serves only
    // as fallback when no remembered folder exists.
    QFileDialog dialog(&m_window, Tr("Save Terminal data as text..."),
        DialogStartPath(proposal.fileName(), proposal.absolutePath()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    dialog.setNameFilters({ Tr("Text file (*.TXT *.txt)"), Tr("All Files (*)") });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    RememberDialogFolder(dialog.selectedFiles().constFirst());
    QFile file(dialog.selectedFiles().constFirst());
    // Truncate empties an existing file first, so a shorter export leaves no old tail behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The bytes go out as the view gives them: the file is opened without the Text flag, so line
    // ends are not translated.
    const std::string text = m_view.PlainText();
    file.write(text.data(), static_cast<qint64>(text.size()));
}

void FrameDocuments::OnLoadSettings()
{
    // Starts in the program's directory and does not remember the chosen folder, so importing
    // settings leaves the start folder of the document dialogs unchanged.
    QFileDialog dialog(
        &m_window, Tr("Load terminal settings"), QString::fromStdString(m_programDirectory));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("SPT"));
    dialog.setNameFilters({ Tr("Terminal settings files (*.SPT *.spt)"), Tr("All Files (*)") });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A failed copy leaves the old file, which is read again; the message follows either way.
    (void)CopySettingsFile(dialog.selectedFiles().constFirst().toStdString(), m_settingsPath);
    // Must come after the copy, since the callback reads the file at the settings path and not the
    // one the user picked.
    m_reloadSettings();
    m_prompt.MessageBox(Tr("Terminal settings have been loaded and activated."),
        Tr("Load terminal settings"), MsgButtons::Ok, MsgIcon::Information);
}

void FrameDocuments::OnSaveSettings()
{
    // Proposes the settings file's own folder and base name; like the import, it leaves the
    // remembered dialog folder alone.
    QFileDialog dialog(
        &m_window, Tr("Save terminal settings"), SettingsSiblingPath(QStringLiteral(".spt")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("SPT"));
    dialog.setNameFilters({ Tr("Terminal setting file (*.SPT *.spt)"), Tr("All Files (*)") });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    (void)CopySettingsFile(m_settingsPath, dialog.selectedFiles().constFirst().toStdString());
}

void FrameDocuments::OnAbout()
{
    CAboutDlg dialog(&m_window);
    dialog.exec();
}

} // namespace ombrel
