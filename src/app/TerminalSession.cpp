#include "TerminalSession.h"

#include "ITerminalUi.h"
#include "app/StatusTexts.h"
#include "channels/ReceivedBlockQueue.h"
#include "platform/SystemText.h"
#include "platform/UserPrompt.h"
#include "script/COmbScript.h"
#include "script/ScriptLoader.h"
#include "send/CFileTransfer.h"
#include "send/CHotkeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace ombrel {

namespace {
/// The channel-data message, posted by the reader threads through the block queue.
const QEvent::Type kChannelDataEvent = static_cast<QEvent::Type>(QEvent::User + 0x221);

class ChannelDataEvent : public QEvent {
public:
    explicit ChannelDataEvent(int lParam)
        : QEvent(kChannelDataEvent)
        , m_lParam(lParam)
    { }
    int LParam() const { return m_lParam; }

private:
    int m_lParam;
};
} // namespace

TerminalSession::TerminalSession(SettingsRecord& settings, const ProfileFile& profile,
    const CharMapper& mapper, IUserPrompt& prompt, ITerminalUi& ui)
    : m_settings(settings)
    , m_profile(profile)
    , m_mapper(mapper)
    , m_prompt(prompt)
    , m_ui(ui)
    , m_queue(ReceivedBlockQueue::Instance())
{
    m_serial.SetHost(this);
    m_net.SetHost(this);
    m_usb.SetHost(this);
    m_remote.SetHost(this);
    // The notifier runs on the reader threads: it only posts. One event stands for every block
    // queued until the session takes them, so a flood cannot pile up events faster than the UI
    // thread handles them (restart requests always post).
    m_queue.SetNotifier([this](int lParam) {
        if (lParam == kChannelDataBlockQueued && m_channelEventPending.exchange(true))
            return;
        PostChannelData(lParam);
    });
}

TerminalSession::~TerminalSession()
{
    m_queue.SetNotifier({});
    Stop();
    StopScriptTimer();
}

void TerminalSession::AttachSendPaths(CHotkeys* hotkeys, CFileTransfer* files)
{
    m_hotkeys = hotkeys;
    m_files = files;
}

void TerminalSession::PostChannelData(int lParam)
{
    QCoreApplication::postEvent(this, new ChannelDataEvent(lParam));
}

// --- Start and Stop --------------------------------------------------------------------------

bool TerminalSession::Start()
{
    if (m_running) {
        m_ui.RunningChanged(true);
        return true;
    }
    m_ui.PrepareStart();
    if (m_hotkeys)
        m_hotkeys->ResetMatchPositions();
    if (!OpenChannel()) {
        m_ui.RunningChanged(false);
        return false;
    }
    m_running = true;
    m_ui.RunningChanged(true);
    LoadScript(m_profile, *this, m_prompt, m_script);
    if (m_script && m_hotkeys)
        m_hotkeys->SetFunctionKeyHook([this](int key) {
            if (m_script)
                m_script->FireOnFunctionKey(key);
        });
    m_ui.StatusChanged();
    if (m_verbose)
        std::fprintf(
            stderr, "ombrel: terminal mode started (%s)\n", PortPaneText(m_settings).c_str());
    return true;
}

bool TerminalSession::OpenChannel()
{
    const auto& s = m_settings;
    constexpr int kWriteTimeout = 30;
    bool opened = false;
    switch (KindOfUseSerial(s.UseSerial)) {
    case ConnectionKind::Serial:
        opened = s.PortName.empty() ? m_serial.Open(
                     s.Port, s.Baud, s.Parity, s.DataBits, s.StopBits, s.Protocol, kWriteTimeout)
                                    : m_serial.Open(s.PortName, s.Baud, s.Parity, s.DataBits,
                                        s.StopBits, s.Protocol, kWriteTimeout);
        break;
    case ConnectionKind::Usb:
        opened = m_usb.Open(s.DeviceName, kWriteTimeout);
        break;
    default:
        if (IsRemoteSerial(s.UseSerial, s.RemoteSerial)) {
            opened = m_remote.Open(s.IPAdr, s.PortNum,
                { s.Baud, s.Parity, s.DataBits, s.StopBits, s.Protocol, s.DtrOnOpen, s.RtsOnOpen },
                kWriteTimeout);
            break;
        }
        opened = m_net.Open(
            s.IPAdr, s.PortNum, kWriteTimeout, s.SocketType, s.MCSupport != 0, s.MCAdr, s.MCIF);
        break;
    }
    CChannelBase& channel = CurrentChannel();
    const std::string reason = channel.LastErrorText();
    if (!opened && &channel == &m_net && s.IPAdr.empty()) {
        // A server that found no peer has shown its own message, or the user cancelled.
        if (!reason.empty())
            std::fprintf(stderr, "ombrel: %s\n", reason.c_str());
        return false;
    }
    if (!opened) {
        ReportStartFailure(tr("Failure starting the communication!"), reason);
        return false;
    }
    if (!channel.StartThreads(&m_queue)) {
        ReportStartFailure(tr("Failed to alloc the necessary resources!"), {});
        return false;
    }
    return true;
}

void TerminalSession::ReportStartFailure(const QString& message, const std::string& reason)
{
    if (!reason.empty())
        std::fprintf(stderr, "ombrel: %s\n", reason.c_str());
    m_prompt.Beep();
    // The device and the system's reason follow the message, so the user knows what to fix.
    const QString text
        = reason.empty() ? message : message + QStringLiteral("\n\n") + SystemText(reason);
    m_prompt.MessageBox(text, QString(), MsgButtons::Ok, MsgIcon::Error);
}

void TerminalSession::Stop()
{
    if (!m_running) {
        m_ui.RunningChanged(false);
        return;
    }
    CChannelBase& channel = CurrentChannel();
    if (channel.IsOpen())
        channel.Close();
    if (&channel == &m_net) {
        m_settings.peerAddress = kUnknownPeer;
        m_ui.StatusChanged();
    }
    // Blocks read before the channel closed are not shown any more.
    m_queue.Clear();
    if (m_files && m_files->SendProgressTotal() != 0)
        m_files->StopSendProgress();
    if (m_script) {
        UnloadScript(*this, m_script);
        if (m_hotkeys)
            m_hotkeys->SetFunctionKeyHook({});
    }
    m_running = false;
    m_ui.RunningChanged(false);
    if (m_verbose)
        std::fprintf(stderr, "ombrel: terminal mode stopped\n");
}

void TerminalSession::Restart()
{
    Stop();
    Start();
}

// --- channel access --------------------------------------------------------------------------

CChannelBase& TerminalSession::CurrentChannel()
{
    return const_cast<CChannelBase&>(std::as_const(*this).CurrentChannel());
}

const CChannelBase& TerminalSession::CurrentChannel() const
{
    switch (KindOfUseSerial(m_settings.UseSerial)) {
    case ConnectionKind::Serial:
        return m_serial;
    case ConnectionKind::Usb:
        return m_usb;
    default:
        if (IsRemoteSerial(m_settings.UseSerial, m_settings.RemoteSerial))
            return m_remote;
        return m_net;
    }
}

int TerminalSession::Write(const std::string& bytes)
{
    std::int32_t accepted = 0;
    return CurrentChannel().Write(bytes, accepted);
}

int TerminalSession::WriteSerial(const std::string& bytes)
{
    std::int32_t accepted = 0;
    // A serial port behind a device server carries the gateway lines as a local one does.
    if (IsRemoteSerial(m_settings.UseSerial, m_settings.RemoteSerial))
        return m_remote.Write(bytes, accepted);
    return m_serial.Write(bytes, accepted);
}

bool TerminalSession::IsChannelBusy() const
{
    return CurrentChannel().IsBusy();
}

int TerminalSession::GetChunksWritten() const
{
    return CurrentChannel().GetChunksWritten();
}

// --- received blocks -------------------------------------------------------------------------

bool TerminalSession::event(QEvent* event)
{
    if (event->type() == kChannelDataEvent) {
        OnChannelMessage(static_cast<ChannelDataEvent*>(event)->LParam());
        return true;
    }
    return QObject::event(event);
}

int TerminalSession::OnChannelMessage(int lParam)
{
    if (lParam == kChannelDataRestartRequest) {
        Restart();
        return 0;
    }
    m_channelEventPending.store(false);
    if (!m_ui.HasDisplay())
        return 0;
    m_ui.ShowReceiveActivity();
    ShowReceivedBlocks();
    return 1;
}

void TerminalSession::ShowReceivedBlocks()
{
    // Show what is queued, for a few milliseconds at most, so that painting, timers and input get
    // their turn during a flood; what remains is taken by the next event.
    constexpr auto kBudget = std::chrono::milliseconds(5);
    bool more = false;
    if (m_consumer) {
        // A running transfer protocol takes the blocks; the display and its listeners see none.
        const auto end = std::chrono::steady_clock::now() + kBudget;
        while (auto block = m_queue.TakeOldest()) {
            m_consumer(std::string_view(reinterpret_cast<const char*>(block->bytes.data()), block->bytes.size()));
            if (std::chrono::steady_clock::now() >= end) {
                more = m_queue.Size() != 0;
                break;
            }
        }
    } else {
        more = m_ui.ShowReceivedBlocks(kBudget);
    }
    if (more && !m_channelEventPending.exchange(true))
        PostChannelData(kChannelDataBlockQueued);
}

// --- display hooks ---------------------------------------------------------------------------

bool TerminalSession::PrinterReceiveActive() const
{
    return m_files && m_files->Receiver().IsActive();
}

void TerminalSession::ReceivePrinterData(std::string_view bytes)
{
    if (m_files)
        m_files->Receiver().ReceivePrinterData(bytes);
}

void TerminalSession::ProcessGatewayText(std::string_view bytes)
{
    if (m_gateway)
        m_gateway(bytes);
}

void TerminalSession::FireOnStringData(const std::string& text)
{
    if (m_script)
        m_script->FireOnStringData(text);
}

void TerminalSession::FireOnByteData(std::string_view bytes)
{
    if (m_script)
        m_script->FireOnByteData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool TerminalSession::AutoReplyArmed() const
{
    return m_hotkeys && m_hotkeys->AutoReplyMask() != 0;
}

void TerminalSession::MatchAutoReply(std::string_view bytes)
{
    if (m_hotkeys)
        m_hotkeys->MatchAutoReply(bytes);
}

bool TerminalSession::MappingActive() const
{
    return m_settings.charTable.Active();
}

std::string_view TerminalSession::MappingText(std::uint8_t value) const
{
    return m_settings.charTable.Text(value);
}

bool TerminalSession::ApplyDisplayMapping(std::string& text, const std::string* timestampPrefix)
{
    return m_mapper.Apply(text, false,
        timestampPrefix ? std::optional<std::string_view>(*timestampPrefix) : std::nullopt);
}

// --- channel host ----------------------------------------------------------------------------

void TerminalSession::ShowWriteFailure(const std::string& text, std::function<void()> done)
{
    // Called on the writer thread: the box is shown on the UI thread.
    QMetaObject::invokeMethod(
        this,
        [this, text, done = std::move(done)] {
            m_prompt.MessageBox(SystemText(text), QString(), MsgButtons::Ok, MsgIcon::Information);
            done();
        },
        Qt::QueuedConnection);
}

void TerminalSession::AskContinue(const std::string& text, std::function<void(bool)> answer)
{
    QMetaObject::invokeMethod(
        this,
        [this, text, answer = std::move(answer)] {
            answer(m_prompt.MessageBox(
                       SystemText(text), QString(), MsgButtons::YesNo, MsgIcon::Information)
                == MsgResult::Yes);
        },
        Qt::QueuedConnection);
}

void TerminalSession::ShowMessage(const std::string& text)
{
    m_prompt.MessageBox(SystemText(text), QString(), MsgButtons::Ok, MsgIcon::Information);
}

void TerminalSession::BeginServerWait(int socketType)
{
    m_ui.BeginServerWait(socketType);
}

void TerminalSession::ProcessServerWaitEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TerminalSession::EndServerWait()
{
    m_ui.EndServerWait();
}

void TerminalSession::SetPeerAddress(const std::string& address)
{
    m_settings.peerAddress = address;
    m_ui.StatusChanged();
}

// --- script host -----------------------------------------------------------------------------

bool TerminalSession::IsHexMode() const
{
    return m_ui.IsHexMode();
}

std::string TerminalSession::ApplySendMapping(const std::string& text)
{
    std::string out = text;
    if (m_settings.charTable.Active())
        m_mapper.Apply(out, true);
    return out;
}

void TerminalSession::SetHexInputData(const std::vector<std::uint8_t>& bytes)
{
    m_ui.SetHexInputData(bytes);
}
void TerminalSession::SetInputLineText(const std::string& text)
{
    m_ui.SetInputLineText(text);
}
void TerminalSession::SendInputLine()
{
    m_ui.SendInputLine();
}

void TerminalSession::DisplayText(const std::string& text, int colour, bool received)
{
    m_ui.DisplayText(text, colour, received);
}

void TerminalSession::ClearDisplay()
{
    m_ui.ClearDisplay();
}

void TerminalSession::Beep(std::int32_t, std::uint32_t durationMs)
{
    // No tone generator on a desktop: the bell, then the duration passes as the caller expects.
    m_prompt.Beep();
    Wait(static_cast<int>(std::min<std::uint32_t>(durationMs, 60000)));
}

std::uint32_t TerminalSession::SetTimer(std::uint32_t id, std::uint32_t periodMs)
{
    if (m_scriptTimer != 0)
        return 0;
    m_scriptTimer = startTimer(static_cast<int>(std::min<std::uint32_t>(periodMs, 0x7FFFFFFF)));
    if (m_scriptTimer == 0)
        return 0;
    m_scriptTimerId = id;
    return id;
}

void TerminalSession::KillTimer(std::uint32_t)
{
    StopScriptTimer();
}

void TerminalSession::StopScriptTimer()
{
    if (m_scriptTimer != 0)
        killTimer(m_scriptTimer);
    m_scriptTimer = 0;
    m_scriptTimerId = 0;
}

void TerminalSession::timerEvent(QTimerEvent* event)
{
    if (m_scriptTimer != 0 && event->timerId() == m_scriptTimer && m_script)
        m_script->OnTimer(m_scriptTimerId);
}

void TerminalSession::WaitAfterStop(int milliseconds)
{
    Wait(milliseconds);
}

void TerminalSession::Wait(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
            static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace ombrel
