// What the send paths and the file commands need of the frame.
#include "FrameSendHost.h"

#include "DialogFolder.h"

#include "CInputBar.h"
#include "CMainFrame.h"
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
    // Single shot, so one SchedulePump call leads to one Pump at most; a send with more to do must
    // ask again. The timer is a member and ends with this object, so the captured pointer does not
    // outlive it.
    m_pumpTimer.setSingleShot(true);
    QObject::connect(&m_pumpTimer, &QTimer::timeout, [this] { m_frame.Files().Pump(); });
}

bool FrameSendHost::HasActiveView() const
{
    return m_frame.View() != nullptr;
}

bool FrameSendHost::IsTerminalRunning() const
{
    // A connection still opening counts: a hotkey pressed meanwhile is refused with the
    // session's message rather than taken for a press while stopped.
    return m_frame.IsRunning() || m_frame.Session().IsOpening();
}

void FrameSendHost::DisplayText(const std::string& bytes, int colour, bool received)
{
    // Without a view the text is dropped. The view takes `received` before `colour`, the reverse
    // of this method; bool and int convert into each other silently, so the compiler would not
    // notice them swapped.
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
    return m_frame.InputBar()->InputLine()->Bytes();
}

void FrameSendHost::SetInputText(const std::string& text, CaretPlace caret)
{
    CInputLineEdit* line = m_frame.InputBar()->InputLine();
    line->SetBytes(text);
    // textCursor() hands out a copy: moving it changes nothing on screen until setTextCursor puts
    // it back. SetBytes has to come first, as the end position depends on the new text.
    QTextCursor cursor = line->textCursor();
    cursor.movePosition(caret == CaretPlace::Start ? QTextCursor::Start : QTextCursor::End);
    line->setTextCursor(cursor);
    line->ensureCursorVisible();
}

std::string FrameSendHost::GetHexData() const
{
    const std::vector<std::uint8_t> data = m_frame.InputBar()->HexInput()->Data();
    // Built from the range, not from a C string, so that zero bytes in the data do not cut it
    // short.
    return std::string(data.begin(), data.end());
}

void FrameSendHost::SetHexData(const std::string& bytes)
{
    CHexInputCtrl* hex = m_frame.InputBar()->HexInput();
    // The length goes along explicitly for the same reason: data such as 41 00 42 must arrive as
    // three bytes.
    hex->SetData(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    // At once: a script that goes on running (a wait, a message box) must not leave it stale.
    hex->repaint();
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
    // Put together afresh on each call, so it follows the settings of the moment. `toBytes`
    // changes its argument in place and holds this host's pointer, so the mapping must not be used
    // after the host is gone.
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
    // Reached only with a chosen path: cancelling leaves the remembered folder as it was.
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
    // Nullopt means cancelled; an accepted name is passed on without a check here.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Name().toStdString();
}

void FrameSendHost::ShowSendProgress(int range)
{
    QProgressBar* bar = m_frame.InputBar()->SendProgress();
    // A negative range becomes 0, and with minimum and maximum both 0 Qt shows a busy bar instead
    // of a share. The range is set before the value because the bar ignores values outside its
    // range.
    bar->setRange(0, std::max(0, range));
    bar->setValue(0);
    bar->show();
    m_frame.InputBar()->Percentage()->setText(QStringLiteral("0%"));
}

void FrameSendHost::SetSendProgress(int position, const std::string& percentText)
{
    // `position` counts in the units of the range given to ShowSendProgress. The percent text
    // comes ready from the caller and is not derived from it.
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
    // Starting a running timer restarts it: SchedulePump(50) followed at once by SchedulePump(10)
    // gives one Pump, after 10 ms. Call it on the UI thread only, as a QTimer cannot be started
    // from another one.
    m_pumpTimer.start(ms);
}

void FrameSendHost::PumpFromAnyThread()
{
    // The way in for the reader's thread, which must touch neither the timer nor the transfer
    // itself.
    m_readerWake.Run([this] { m_frame.Files().Pump(); });
}

void FrameSendHost::Beep()
{
    m_frame.Prompt().Beep();
}

void FrameSendHost::PostPrinterFileDone(bool crcOk)
{
    // Queued, so the handler runs from the event loop after the caller has returned; `crcOk` is
    // therefore captured by value. The frame is the context object: if it is destroyed first, Qt
    // drops the call.
    QMetaObject::invokeMethod(
        &m_frame, [this, crcOk] { m_frame.Files().OnPrinterFileDone(crcOk); },
        Qt::QueuedConnection);
}

} // namespace ombrel
