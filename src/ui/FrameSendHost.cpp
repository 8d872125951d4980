// What the send paths and the file commands need of the frame.
#include "FrameSendHost.h"

#include "DialogFolder.h"

#include "CInputBar.h"
#include "CMainFrame.h"
#include "UiText.h"
#include "app/TerminalSession.h"
#include "display/hex/ui/CHexInputCtrl.h"
#include "display/ui/COmbrelView.h"
#include "send/CFileTransfer.h"
#include "send/ui/CPrinterFileNameDlg.h"

#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTextCursor>
#include <QTimer>

namespace ombrel {

FrameSendHost::FrameSendHost(CMainFrame& frame)
    : m_frame(frame)
{
    m_pumpTimer.setSingleShot(true);
    QObject::connect(&m_pumpTimer, &QTimer::timeout, [this] { m_frame.Files().Pump(); });
}

ISendHost::SendResult FrameSendHost::SendBytes(
    std::shared_ptr<const std::string> bytes, EchoForm echo, SendPart part)
{
    const TerminalSession::SendResult sent
        = m_frame.Session().Send(std::move(bytes), echo, false, part);
    return { sent.refused, sent.chunks, sent.from, sent.to };
}

ISendHost::SendProgress FrameSendHost::ProgressOf(std::uint64_t from, std::uint64_t to) const
{
    const CChannelBase::Progress p = m_frame.Session().ProgressOf(from, to);
    return { p.written, p.done };
}

bool FrameSendHost::MaySend()
{
    return m_frame.Session().MaySend();
}

bool FrameSendHost::HasActiveView() const
{
    return m_frame.View() != nullptr;
}

bool FrameSendHost::IsTerminalRunning() const
{
    return m_frame.IsRunning();
}

void FrameSendHost::DisplayText(const std::string& bytes, int colour, bool received)
{
    if (COmbrelView* view = m_frame.View())
        view->DisplayText(bytes, received, colour);
}

void FrameSendHost::DisplayFormChanged(bool hexMode)
{
    if (COmbrelView* view = m_frame.View())
        view->BeginNewForm(hexMode);
}

std::string FrameSendHost::GetInputText() const
{
    // The edit shows line breaks but does not keep their bytes: text put in by the program comes
    // back unchanged while nobody edited it; typed line breaks are CR LF, as in an edit control.
    const QString shown = m_frame.InputBar()->InputLine()->toPlainText();
    if (m_inputRawValid && shown == m_inputRawShown)
        return m_inputRaw;
    std::string bytes = ToBytes(shown);
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (c == '\n')
            out += "\r\n";
        else
            out.push_back(c);
    }
    return out;
}

void FrameSendHost::SetInputText(const std::string& text, CaretPlace caret)
{
    CInputLineEdit* line = m_frame.InputBar()->InputLine();
    line->setPlainText(FromBytes(text));
    m_inputRaw = text;
    m_inputRawShown = line->toPlainText();
    m_inputRawValid = true;
    QTextCursor cursor = line->textCursor();
    cursor.movePosition(caret == CaretPlace::Start ? QTextCursor::Start : QTextCursor::End);
    line->setTextCursor(cursor);
    line->ensureCursorVisible();
}

std::string FrameSendHost::GetHexData() const
{
    const std::vector<std::uint8_t> data = m_frame.InputBar()->HexInput()->Data();
    return std::string(data.begin(), data.end());
}

void FrameSendHost::SetHexData(const std::string& bytes)
{
    m_frame.InputBar()->HexInput()->SetData(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

void FrameSendHost::FocusInput(bool hexControl)
{
    if (hexControl)
        m_frame.InputBar()->HexInput()->setFocus();
    else
        m_frame.InputBar()->InputLine()->setFocus();
}

void FrameSendHost::ShowInputControls(bool hexMode)
{
    m_frame.InputBar()->ShowInputControls(hexMode);
}

void FrameSendHost::SetSendIndicator(int position)
{
    m_frame.InputBar()->SendIndicator()->setValue(position);
}

SendCharMapping FrameSendHost::GetSendMapping() const
{
    SendCharMapping mapping;
    mapping.active = m_frame.Settings().charTable.Active();
    mapping.nulText = m_frame.Settings().charTable.Text(0);
    mapping.toBytes = [this](std::string& text) { m_frame.Mapper().Apply(text, true); };
    return mapping;
}

std::optional<std::string> FrameSendHost::AskOpenFileName(
    const QString& title, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(&m_frame, title, DialogStartFolder(), filter);
    if (path.isEmpty())
        return std::nullopt;
    RememberDialogFolder(path);
    return path.toStdString(); // file names are UTF-8 bytes
}

std::optional<std::string> FrameSendHost::AskSaveFileName(
    const QString& title, const QString& filter, const std::string& proposal)
{
    const QString path = QFileDialog::getSaveFileName(
        &m_frame, title, DialogStartPath(QString::fromStdString(proposal)), filter);
    if (path.isEmpty())
        return std::nullopt;
    RememberDialogFolder(path);
    return path.toStdString();
}

std::optional<std::string> FrameSendHost::AskPrinterFileName(const std::string& name)
{
    // The name travels in the header as UTF-8, as file names are on this system.
    CPrinterFileNameDlg dialog(QString::fromStdString(name), &m_frame);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Name().toStdString();
}

void FrameSendHost::ShowSendProgress(int range)
{
    QProgressBar* bar = m_frame.InputBar()->SendProgress();
    bar->setRange(0, std::max(0, range));
    bar->setValue(0);
    bar->show();
    m_frame.InputBar()->Percentage()->setText(QStringLiteral("0%"));
}

void FrameSendHost::SetSendProgress(int position, const std::string& percentText)
{
    m_frame.InputBar()->SendProgress()->setValue(position);
    m_frame.InputBar()->Percentage()->setText(QString::fromStdString(percentText));
}

void FrameSendHost::HideSendProgress()
{
    m_frame.InputBar()->SendProgress()->hide();
    m_frame.InputBar()->Percentage()->clear();
}

void FrameSendHost::SchedulePump(int ms)
{
    m_pumpTimer.start(ms);
}

void FrameSendHost::PumpFromAnyThread()
{
    m_readerWake.Run([this] { m_frame.Files().Pump(); });
}

bool FrameSendHost::IsChannelBusy() const
{
    return m_frame.Session().IsChannelBusy();
}

int FrameSendHost::GetChunksWritten() const
{
    return m_frame.Session().GetChunksWritten();
}

void FrameSendHost::Beep()
{
    m_frame.Prompt().Beep();
}

void FrameSendHost::PostPrinterFileDone(bool crcOk)
{
    QMetaObject::invokeMethod(
        &m_frame, [this, crcOk] { m_frame.Files().OnPrinterFileDone(crcOk); },
        Qt::QueuedConnection);
}

} // namespace ombrel
