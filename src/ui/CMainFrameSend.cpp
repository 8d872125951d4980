// What the send paths and the file commands need of the frame.
#include "CMainFrame.h"

#include "CInputBar.h"
#include "UiText.h"
#include "display/hex/ui/CHexInputCtrl.h"
#include "display/ui/COmbrelView.h"
#include "send/CFileTransfer.h"
#include "send/ui/CPrinterFileNameDlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextCursor>

namespace ombrel {

// Shares the selection with the const overload. The as_const is essential, as without it the
// method would call itself forever; the cast back is allowed because this object is not const
// here.
CChannelBase* CMainFrame::CurrentChannel()
{
    return const_cast<CChannelBase*>(std::as_const(*this).CurrentChannel());
}

const CChannelBase* CMainFrame::CurrentChannel() const
{
    // Any value other than serial or USB falls to the network channel, so the result is never
    // null.
    switch (m_settings.UseSerial) {
    case kChannelSerial:
        return &m_serial;
    case kChannelUsb:
        return &m_usb;
    default:
        return &m_net;
    }
}

// Goes to the serial channel whatever channel the settings select. The result is the one Write
// returns; the accepted count is not passed on.
int CMainFrame::WriteSerial(const std::string& bytes)
{
    std::int32_t accepted = 0;
    return m_serial.Write(bytes, accepted);
}

int CMainFrame::Write(const std::string& bytes)
{
    CChannelBase* channel = CurrentChannel();
    if (!channel)
        return 0;
    std::int32_t accepted = 0;
    return channel->Write(bytes, accepted);
}

void CMainFrame::DisplayText(const std::string& bytes, int colour, bool received)
{
    // Text that arrives while there is no view is dropped. The view takes received before colour,
    // the reverse of this method; since bool and int convert silently, a mix-up would still
    // compile.
    if (m_view)
        m_view->DisplayText(bytes, received, colour);
}

void CMainFrame::DisplayFormChanged(bool hexMode)
{
    if (m_view)
        m_view->BeginNewForm(hexMode);
}

std::string CMainFrame::GetInputText() const
{
    // The edit shows line breaks but does not keep their bytes: text put in by the program comes
    // back unchanged while nobody edited it; typed line breaks are CR LF, as in an edit control.
    const QString shown = m_inputBar->InputLine()->toPlainText();
    // Both conditions are needed: the flag says that the program has set a text at all, the
    // comparison that the edit still shows it. A text "A\nB" set by the program thus comes back as
    // it was, not as "A\r\nB".
    if (m_inputRawValid && shown == m_inputRawShown)
        return m_inputRaw;
    std::string bytes = ToBytes(shown);
    std::string out;
    out.reserve(bytes.size());
    // Each line break grows by one byte: a typed "AB\nC" with 4 bytes becomes "AB\r\nC" with 5.
    for (char c : bytes) {
        if (c == '\n')
            out += "\r\n";
        else
            out.push_back(c);
    }
    return out;
}

void CMainFrame::SetInputText(const std::string& text, CaretPlace caret)
{
    CInputLineEdit* line = m_inputBar->InputLine();
    line->setPlainText(FromBytes(text));
    m_inputRaw = text;
    // Read back after setPlainText, because the edit may show line breaks differently from the
    // text it was given. GetInputText compares against this form; comparing with the original text
    // could fail although nobody edited anything.
    m_inputRawShown = line->toPlainText();
    m_inputRawValid = true;
    QTextCursor cursor = line->textCursor();
    cursor.movePosition(caret == CaretPlace::Start ? QTextCursor::Start : QTextCursor::End);
    // textCursor returned a copy, so the move takes effect only when the cursor is set again.
    line->setTextCursor(cursor);
    line->ensureCursorVisible();
}

std::string CMainFrame::GetHexData() const
{
    const std::vector<std::uint8_t> data = m_inputBar->HexInput()->Data();
    // Built from a range, so zero bytes in the data are kept and do not end the string.
    return std::string(data.begin(), data.end());
}

void CMainFrame::SetHexData(const std::string& bytes)
{
    m_inputBar->HexInput()->SetData(reinterpret_cast<const std::uint8_t*>(bytes.data()),
        static_cast<int>(bytes.size()));
}

void CMainFrame::FocusInput(bool hexControl)
{
    if (hexControl)
        m_inputBar->HexInput()->setFocus();
    else
        m_inputBar->InputLine()->setFocus();
}

void CMainFrame::ShowInputControls(bool hexMode) { m_inputBar->ShowInputControls(hexMode); }

void CMainFrame::SetSendIndicator(int position) { m_inputBar->SendIndicator()->setValue(position); }

SendCharMapping CMainFrame::GetSendMapping() const
{
    SendCharMapping mapping;
    mapping.active = m_settings.charTable.Active();
    mapping.nulText = m_settings.charTable.Text(0);
    // Captures the frame, so the mapping must not outlive it. The mapper is looked up at each call
    // and a table rebuilt later is used, whereas active holds the state at the time of this
    // method.
    mapping.toBytes = [this](std::string& text) { m_mapper.Apply(text, true); };
    return mapping;
}

// Starts in the program directory from the settings. A cancelled dialog gives nullopt, never an
// empty name.
std::optional<std::string> CMainFrame::AskOpenFileName(const QString& title, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(this, title,
        QString::fromStdString(m_settings.programDirectory), filter);
    if (path.isEmpty())
        return std::nullopt;
    // toStdString gives UTF-8, whereas AskPrinterFileName converts its name with ToBytes.
    return path.toStdString();
}

std::optional<std::string> CMainFrame::AskSaveFileName(const QString& title, const QString& filter,
    const std::string& proposal)
{
    const QString path = QFileDialog::getSaveFileName(this, title, FromBytes(proposal), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> CMainFrame::AskPrinterFileName(const std::string& name)
{
    CPrinterFileNameDlg dialog(FromBytes(name), this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ToBytes(dialog.Name());
}

void CMainFrame::ShowSendProgress(int range)
{
    QProgressBar* bar = m_inputBar->SendProgress();
    // A negative range is raised to 0. With 0 as both ends, Qt shows a busy indicator instead of a
    // share done.
    bar->setRange(0, std::max(0, range));
    bar->setValue(0);
    bar->show();
    m_inputBar->Percentage()->setText(QStringLiteral("0%"));
}

// The percentage is the caller's text and is not worked out from position, so the caller has to
// keep the two in step.
void CMainFrame::SetSendProgress(int position, const std::string& percentText)
{
    m_inputBar->SendProgress()->setValue(position);
    m_inputBar->Percentage()->setText(QString::fromStdString(percentText));
}

void CMainFrame::HideSendProgress()
{
    m_inputBar->SendProgress()->hide();
    m_inputBar->Percentage()->clear();
}

// Asks the channel the settings select at this moment; after a change of channel the answer is
// about the new one.
bool CMainFrame::IsChannelBusy() const
{
    const CChannelBase* channel = CurrentChannel();
    return channel && channel->IsBusy();
}

int CMainFrame::GetChunksWritten() const
{
    const CChannelBase* channel = CurrentChannel();
    return channel ? channel->GetChunksWritten() : 0;
}

void CMainFrame::Beep() { m_prompt->Beep(); }

void CMainFrame::PostPrinterFileDone(bool crcOk)
{
    // Queued, so the completion is handled in a later turn of the frame's event loop, after the
    // caller has returned, and not inside its call.
    QMetaObject::invokeMethod(this, [this, crcOk] { m_files->OnPrinterFileDone(crcOk); },
        Qt::QueuedConnection);
}

} // namespace ombrel
