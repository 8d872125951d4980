/*
 * Runs file transfers over the terminal session. A menu command asks for protocol and path, then
 * the start method builds the file sources or the store, the link that writes to the session and
 * the protocol engine, and hands them to a progress dialog that owns them from then on. The hooks
 * let that dialog set the session's block consumer and pass notes on. The guarded pointer m_dialog
 * is the shared state: it tells whether a transfer runs and turns null by itself when the dialog
 * is deleted on close.
 */
#include "FrameXmodem.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

#include <cstring>

#include "app/TerminalSession.h"
#include "send/xmodem/SendSource.h"
#include "send/xmodem/XmodemReceiver.h"
#include "send/xmodem/XmodemSender.h"
#include "send/xmodem/ui/CXmodemDlg.h"

namespace ombrel {

using xmodem::Protocol;

namespace {

QString RefusalText(const FileReader::Opened& opened)
{
    using Refusal = FileReader::Refusal;
    // The first four refusals have a wording of their own; CannotOpen and None leave the switch
    // and are explained by the system's text for the error number. That text comes in the locale's
    // encoding, hence fromLocal8Bit.
    switch (opened.refusal) {
    case Refusal::Folder:
        return FrameXmodem::tr("it is a folder");
    case Refusal::Fifo:
        return FrameXmodem::tr("it is a FIFO, which has no size to announce");
    case Refusal::Device:
        return FrameXmodem::tr("it is a device, not a file");
    case Refusal::NotRegular:
        return FrameXmodem::tr("it is not a regular file");
    case Refusal::CannotOpen:
    case Refusal::None:
        break;
    }
    return QString::fromLocal8Bit(std::strerror(opened.error));
}

} // namespace

FrameXmodem::FrameXmodem(
    QWidget& window, TerminalSession& session, std::function<void(const std::string&)> note)
    : m_window(window)
    , m_session(session)
    , m_note(std::move(note))
{ }

bool FrameXmodem::ChooseProtocol(
    QWidget* parent, const QString& title, const QStringList& items, int current, QString& choice)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(tr("Protocol:"));
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // value() gives an empty string for an index outside the list, where operator[] would not
    // allow one.
    dialog.setTextValue(items.value(current));
    // As wide as the window frame needs to show the title whole; the dialog's layout sets its
    // size from the controls, so the list takes that width.
    if (auto* list = dialog.findChild<QComboBox*>())
        list->setMinimumWidth(dialog.fontMetrics().horizontalAdvance(title) + 160);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written on OK only. The callers find the protocol again by looking this text up in their
    // list, so the entries of one list must differ from each other, in every translation too.
    choice = dialog.textValue();
    return true;
}

FrameXmodem::~FrameXmodem()
{
    // The dialog is a child of the window and could outlive this object, while its link and hooks
    // hold this object's pointer, so it has to go first. If it was closed before, the pointer is
    // null and the delete does nothing.
    delete m_dialog;
}

bool FrameXmodem::Busy() const
{
    // A dialog that is still open after its transfer ended does not count as busy; Run replaces it
    // when the next transfer starts.
    return m_dialog && m_dialog->Transfer().IsRunning();
}

void FrameXmodem::OnSend()
{
    if (Busy())
        return;
    const QStringList protocols { tr("XMODEM (128-byte blocks)"), tr("XMODEM-1K"),
        tr("YMODEM (batch)") };
    QString choice;
    if (!ChooseProtocol(&m_window, tr("Send file with XMODEM/YMODEM"), protocols, 1, choice))
        return;
    // The position in the list decides both arguments of StartSend: 0 is XMODEM, 1 is XMODEM with
    // 1K blocks, 2 is YMODEM. Choosing "XMODEM-1K" gives 1, hence Protocol::Xmodem with oneK true.
    // Only 2 offers a choice of several files.
    const int index = static_cast<int>(protocols.indexOf(choice));
    QStringList paths;
    if (index == 2)
        paths = QFileDialog::getOpenFileNames(&m_window, tr("Send file with YMODEM"));
    else if (const QString path
             = QFileDialog::getOpenFileName(&m_window, tr("Send file with XMODEM"));
             !path.isEmpty())
        paths << path;
    if (paths.isEmpty())
        return;
    StartSend(index == 2 ? Protocol::Ymodem : Protocol::Xmodem, index == 1, paths);
}

void FrameXmodem::OnReceive()
{
    if (Busy())
        return;
    const QStringList protocols { tr("XMODEM (into a file)"), tr("YMODEM (into a folder)") };
    QString choice;
    if (!ChooseProtocol(&m_window, tr("Receive file with XMODEM/YMODEM"), protocols, 0, choice))
        return;
    const bool ymodem = protocols.indexOf(choice) == 1;
    // YMODEM transmits the file names, so a folder is enough; XMODEM sends none, so the user names
    // the file.
    const QString target = ymodem
        ? QFileDialog::getExistingDirectory(&m_window, tr("Receive files with YMODEM into"))
        : QFileDialog::getSaveFileName(&m_window, tr("Receive file with XMODEM"));
    if (target.isEmpty())
        return;
    StartReceive(ymodem ? Protocol::Ymodem : Protocol::Xmodem, target);
}

bool FrameXmodem::StartSend(Protocol protocol, bool oneK, const QStringList& paths)
{
    // The files are read ahead on threads of their own while the transfer runs; only what the
    // receiver has not acknowledged yet is held, whatever the size.
    std::vector<xmodem::SendFile> files;
    // Plain pointers beside the owning ones: the readers move into the sources below, yet can be
    // started only once the dialog exists, because their callback wakes it.
    std::vector<FileReader*> readers;
    for (const QString& path : paths) {
        FileReader::Opened opened = FileReader::Open(QFile::encodeName(path).toStdString());
        if (!opened.reader) {
            m_session.Prompt().MessageBox(
                tr("The file [%1] cannot be sent: %2.").arg(path, RefusalText(opened)),
                tr("Send file with XMODEM/YMODEM"), MsgButtons::Ok, MsgIcon::Warning);
            // One refused file ends the whole batch before anything is sent: with three paths and
            // the second unreadable, the first reader is released again and the third is not
            // opened.
            return false;
        }
        xmodem::SendFile file;
        file.name = QFile::encodeName(QFileInfo(path).fileName()).toStdString();
        file.modified = opened.reader->Modified();
        // The modification time and the pointer must be taken before the next line moves the
        // reader away.
        readers.push_back(opened.reader.get());
        file.source = std::make_shared<xmodem::FileSource>(std::move(opened.reader));
        files.push_back(std::move(file));
    }
    auto link = std::make_unique<FunctionLink>(
        [this](std::string_view bytes) { m_session.Write(std::string(bytes)); });
    // The sender keeps to the link by reference. Moving the unique_ptr into the dialog afterwards
    // changes the owner, not the address, so the sender must be built before that move.
    auto sender = std::make_unique<xmodem::XmodemSender>(*link, std::move(files), protocol, oneK);
    const QString what = protocol == Protocol::Ymodem ? tr("YMODEM send") : tr("XMODEM send");
    auto* dialog
        = new CXmodemDlg(std::move(link), nullptr, std::move(sender), what, Hooks(), &m_window);
    // The readers live inside the dialog's transfer and end before the dialog's QObject does.
    for (FileReader* reader : readers)
        reader->Start([dialog] { dialog->WakeFromAnyThread(); });
    Run(dialog);
    return true;
}

void FrameXmodem::StartReceive(Protocol protocol, const QString& target)
{
    const std::string path = QFile::encodeName(target).toStdString();
    // Both stores take the same path: FolderStore as the folder to receive into, TargetFileStore
    // as the file itself.
    std::unique_ptr<xmodem::IReceiveStore> store;
    if (protocol == Protocol::Ymodem)
        store = std::make_unique<xmodem::FolderStore>(path);
    else
        store = std::make_unique<xmodem::TargetFileStore>(path);
    auto link = std::make_unique<FunctionLink>(
        [this](std::string_view bytes) { m_session.Write(std::string(bytes)); });
    // As in StartSend, the receiver is built on the link and the store before both move into the
    // dialog.
    auto receiver = std::make_unique<xmodem::XmodemReceiver>(*link, *store, protocol);
    const QString what = protocol == Protocol::Ymodem ? tr("YMODEM receive") : tr("XMODEM receive");
    Run(new CXmodemDlg(
        std::move(link), std::move(store), std::move(receiver), what, Hooks(), &m_window));
}

void FrameXmodem::Run(CXmodemDlg* dialog)
{
    // Removes a finished dialog that was left open. Busy is not tested here, so a direct caller of
    // StartSend or StartReceive has to do so first, or a running transfer's dialog is deleted.
    delete m_dialog;
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal: typing into the terminal would break into the protocol.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    dialog->Start();
}

XmodemHooks FrameXmodem::Hooks()
{
    // The consumer lambda holds this object's pointer, which stays good because the destructor
    // deletes the dialog; the note function is copied.
    return {
        [this](std::function<void(std::string_view)> consumer) {
            m_session.SetBlockConsumer(std::move(consumer));
        },
        m_note,
    };
}

void FrameXmodem::TerminalStopped()
{
    // Also called when there was no transfer or its dialog is closed; the pointer is null then.
    if (m_dialog)
        m_dialog->Abort();
}

} // namespace ombrel
