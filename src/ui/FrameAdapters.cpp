#include "FrameAdapters.h"

#include "CInputBar.h"
#include "CMainFrame.h"
#include "display/hex/ui/CHexInputCtrl.h"
#include "display/ui/COmbrelView.h"
#include "send/CFileTransfer.h"
#include "send/CInputLine.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace ombrel {

void WaitKeepingUiPainted(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
            static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

// --- script host -----------------------------------------------------------------------------

bool FrameScriptHost::IsTerminalRunning() const { return m_frame.IsRunning(); }
bool FrameScriptHost::IsHexMode() const { return m_frame.Input().HexMode(); }

std::string FrameScriptHost::ApplySendMapping(const std::string& text)
{
    std::string out = text;
    if (m_frame.Settings().charTable.Active())
        m_frame.Mapper().Apply(out, true);
    return out;
}

void FrameScriptHost::SetHexInputData(const std::vector<std::uint8_t>& bytes)
{
    CHexInputCtrl* hex = m_frame.InputBar()->HexInput();
    hex->SetData(bytes);
    hex->repaint();
}

void FrameScriptHost::SetInputLineText(const std::string& text)
{
    m_frame.SetInputLineText(text);
}

void FrameScriptHost::SendInputLine() { m_frame.Input().SendInputLine(false); }

void FrameScriptHost::DisplayText(const std::string& text, int colour, bool received)
{
    if (COmbrelView* view = m_frame.View())
        view->DisplayText(text, received, colour);
}

void FrameScriptHost::ClearDisplay()
{
    if (COmbrelView* view = m_frame.View())
        view->ClearDisplay();
}

void FrameScriptHost::Beep(std::int32_t, std::uint32_t durationMs)
{
    // No tone generator on a desktop: the bell, then the duration passes as the caller expects.
    m_frame.Prompt().Beep();
    WaitKeepingUiPainted(static_cast<int>(std::min<std::uint32_t>(durationMs, 60000)));
}

std::uint32_t FrameScriptHost::SetTimer(std::uint32_t id, std::uint32_t periodMs)
{
    return m_frame.StartScriptTimer(id, periodMs);
}

void FrameScriptHost::KillTimer(std::uint32_t) { m_frame.StopScriptTimer(); }

void FrameScriptHost::WaitAfterStop(int milliseconds) { WaitKeepingUiPainted(milliseconds); }

// --- gateway host ----------------------------------------------------------------------------

int FrameVarionHost::ConnectionKind() const { return m_frame.Settings().UseSerial; }
bool FrameVarionHost::IsTerminalRunning() const { return m_frame.IsRunning(); }
int FrameVarionHost::Write(const std::string& bytes) { return m_frame.WriteToChannel(bytes); }

void FrameVarionHost::EchoSent(const std::string& bytes)
{
    if (COmbrelView* view = m_frame.View())
        view->DisplayText(bytes, false, 0);
}

void FrameVarionHost::StartSendProgress(int chunks) { m_frame.Files().StartSendProgress(chunks); }

void FrameVarionHost::WaitKeepingUiPainted(int milliseconds) { ombrel::WaitKeepingUiPainted(milliseconds); }

std::string FrameVarionHost::SettingsFilePath() const { return m_frame.Settings().settingsPath; }

int FrameKnxHost::ChannelKind() const { return m_frame.Settings().UseSerial; }
bool FrameKnxHost::IsTerminalRunning() const { return m_frame.IsRunning(); }

int FrameKnxHost::WriteSerial(const std::string& bytes) { return m_frame.WriteSerial(bytes); }

void FrameKnxHost::DisplayText(const std::string& bytes, int colour, bool received)
{
    if (COmbrelView* view = m_frame.View())
        view->DisplayText(bytes, received, colour);
}

IUserPrompt& FrameKnxHost::Prompt() { return m_frame.Prompt(); }

} // namespace ombrel
