#include "TerminalSession.h"

#include "FailureTexts.h"
#include "ITerminalUi.h"
#include "app/StatusTexts.h"
#include "channels/ReceivedBlockQueue.h"
#include "channels/SerialPorts.h"
#include "platform/SystemText.h"
#include "platform/UserPrompt.h"
#include "script/COmbScript.h"
#include "script/ScriptLoader.h"
#include "send/CFileTransfer.h"
#include "send/CHotkeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <utility>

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

/// A busy step on the stack: what comes meanwhile waits until the outermost one has returned.
class TerminalSession::BusyScope {
public:
    explicit BusyScope(TerminalSession& session)
        : m_session(session)
    {
        ++m_session.m_busy;
    }
    ~BusyScope() { m_session.LeaveBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TerminalSession& m_session;
};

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
    m_reconnectTimer.setInterval(100);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &TerminalSession::ReconnectTick);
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
    if (m_running)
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
    if (IsBusy() || m_closing) {
        if (!m_closing)
            RunWhenIdle([this] { Start(); });
        m_ui.RunningChanged(false);
        return false;
    }
    BusyScope busy(*this); // the server wait and OnStart run inside
    m_ui.PrepareStart();
    m_reconnectTimer.stop();
    m_probe.Reset();
    const bool reconnecting = std::exchange(m_reconnectStart, false);
    if (m_lost || !m_lostText.empty()) {
        m_lost = false;
        m_lostText.clear();
        m_ui.ConnectionStateChanged({});
    }
    if (m_hotkeys)
        m_hotkeys->ResetMatchPositions();
    // A line the last connection left unfinished does not join the first line of this one.
    m_plot.ResetLine();
    if (!OpenChannel()) {
        m_ui.RunningChanged(false);
        return false;
    }
    m_running = true;
    m_ui.RunningChanged(true);
    if (reconnecting)
        m_ui.ShowConnectionNote(tr("Connection is back").toStdString());
    LoadScript(m_profile, *this, m_busyPrompt, m_script);
    if (m_script && m_hotkeys)
        m_hotkeys->SetFunctionKeyHook([this](int key) {
            RunWhenIdle([this, key] {
                if (!m_script || m_closing)
                    return;
                BusyScope handler(*this);
                m_script->FireOnFunctionKey(key);
            });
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
    // The channel's messages while it opens go into the one report of a failure.
    m_collectingOpenMessages = true;
    m_openMessages.clear();
    switch (KindOfUseSerial(s.UseSerial)) {
    case ConnectionKind::Serial:
        m_serial.SetOutputLinesOnOpen(s.DtrOnOpen, s.RtsOnOpen);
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
    std::vector<std::string> messages = std::move(m_openMessages);
    m_openMessages.clear();
    m_collectingOpenMessages = false;
    if (!opened && &channel == &m_net && s.IPAdr.empty()) {
        // A server that found no peer reports only its own message (none when the user
        // cancelled), with the advice under it.
        if (!reason.empty())
            std::fprintf(stderr, "ombrel: %s\n", reason.c_str());
        if (!messages.empty()) {
            m_busyPrompt.Beep();
            m_busyPrompt.MessageBox(StartFailureReport({}, s, reason, messages), QString(),
                MsgButtons::Ok, MsgIcon::Information);
        }
        return false;
    }
    if (!opened) {
        ReportStartFailure(tr("Failure starting the communication!"), reason, messages);
        return false;
    }
    if (!channel.StartThreads(&m_queue)) {
        ReportStartFailure(tr("Failed to alloc the necessary resources!"), {}, {});
        return false;
    }
    return true;
}

void TerminalSession::ReportStartFailure(
    const QString& message, const std::string& reason, const std::vector<std::string>& messages)
{
    if (!reason.empty())
        std::fprintf(stderr, "ombrel: %s\n", reason.c_str());
    m_busyPrompt.Beep();
    // One box: the message, then the device's or peer's reason, then what to try.
    m_busyPrompt.MessageBox(StartFailureReport(message, m_settings, reason, messages), QString(),
        MsgButtons::Ok, MsgIcon::Error);
}

void TerminalSession::Stop()
{
    if (!m_running) {
        m_ui.RunningChanged(false);
        return;
    }
    if (m_stopping)
        return;
    if (IsBusy()) {
        // Script code or a wait is on the stack: the script object must outlive it.
        RunWhenIdle([this] { Stop(); });
        return;
    }
    m_stopping = true;
    BusyScope busy(*this); // OnStop and the wait after it run inside
    m_reconnectTimer.stop();
    m_probe.Reset();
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
    m_stopping = false;
    m_ui.RunningChanged(false);
    if (m_verbose)
        std::fprintf(stderr, "ombrel: terminal mode stopped\n");
}

void TerminalSession::Restart()
{
    Stop();
    if (!m_running)
        Start();
}

// --- busy steps and what waits for them ------------------------------------------------------

void TerminalSession::RunWhenIdle(std::function<void()> action)
{
    if (!IsBusy() && m_deferred.empty()) {
        action();
        return;
    }
    m_deferred.push_back(std::move(action));
    if (!IsBusy() && !m_deferredPosted) {
        m_deferredPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { RunDeferred(); }, Qt::QueuedConnection);
    }
}

void TerminalSession::LeaveBusy()
{
    if (--m_busy != 0 || m_deferred.empty() || m_deferredPosted)
        return;
    // From the event loop, not from here: the step that just ended may still have callers of its
    // own on the stack (a display pass, a dialog).
    m_deferredPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { RunDeferred(); }, Qt::QueuedConnection);
}

void TerminalSession::RunDeferred()
{
    m_deferredPosted = false;
    // What came while these ran follows in the next round, so the event loop gets its turn.
    for (std::size_t n = m_deferred.size(); n != 0 && !m_deferred.empty() && !IsBusy(); --n) {
        auto action = std::move(m_deferred.front());
        m_deferred.pop_front();
        action();
    }
    if (!m_deferred.empty() && !IsBusy() && !m_deferredPosted) {
        m_deferredPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { RunDeferred(); }, Qt::QueuedConnection);
    }
}

void TerminalSession::BeginClosing()
{
    if (m_closing)
        return;
    m_closing = true;
    for (QEventLoop* wait : m_waits)
        wait->quit();
    m_net.CancelServerWait();
}

MsgResult TerminalSession::BusyPrompt::MessageBox(
    const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon)
{
    if (m_session.m_closing) {
        // Nobody is there to answer any more: the answer that lets the program go on ending.
        switch (buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
            return MsgResult::No;
        default:
            return MsgResult::Cancel;
        }
    }
    BusyScope busy(m_session);
    return m_session.m_prompt.MessageBox(text, caption, buttons, icon);
}

void TerminalSession::BusyPrompt::Beep()
{
    m_session.m_prompt.Beep();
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
    if (RefuseWriteWhileLost())
        return 0;
    std::int32_t accepted = 0;
    return CurrentChannel().Write(bytes, accepted);
}

bool TerminalSession::RefuseWriteWhileLost()
{
    if (!m_lost)
        return false;
    // One message for the first send, not one per line: the status bar keeps saying it.
    if (!m_lostWriteNoted) {
        m_lostWriteNoted = true;
        m_busyPrompt.MessageBox(tr("The connection is lost (%1). Nothing is sent until it is back.")
                                    .arg(SystemText(m_lostText)),
            QString(), MsgButtons::Ok, MsgIcon::Information);
    }
    return true;
}

int TerminalSession::WriteSerial(const std::string& bytes)
{
    std::int32_t accepted = 0;
    // A serial port behind a device server carries the gateway lines as a local one does.
    if (IsRemoteSerial(m_settings.UseSerial, m_settings.RemoteSerial)) {
        if (RefuseWriteWhileLost())
            return 0;
        return m_remote.Write(bytes, accepted);
    }
    if (KindOfUseSerial(m_settings.UseSerial) == ConnectionKind::Serial && RefuseWriteWhileLost())
        return 0;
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
        // A restart asked for by a connection the user stopped meanwhile is stale.
        RunWhenIdle([this] {
            if (m_running)
                Restart();
        });
        return 0;
    }
    if (IsBusy() || !m_deferred.empty()) {
        // The blocks stay queued; one pass over them follows what is already waiting. Readers
        // need not post again meanwhile.
        m_channelEventPending.store(true);
        if (!m_dataDeferred) {
            m_dataDeferred = true;
            RunWhenIdle([this] {
                m_dataDeferred = false;
                OnChannelMessage(kChannelDataBlockQueued);
            });
        }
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
            m_consumer(std::string_view(
                reinterpret_cast<const char*>(block->bytes.data()), block->bytes.size()));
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
    if (!m_script || m_closing)
        return;
    BusyScope handler(*this);
    m_script->FireOnStringData(text);
}

void TerminalSession::FireOnByteData(std::string_view bytes)
{
    if (!m_script || m_closing)
        return;
    BusyScope handler(*this);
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
    // Called on the writer thread: the box is shown on the UI thread, one at a time.
    QMetaObject::invokeMethod(
        this,
        [this, text, done = std::move(done)] {
            RunWhenIdle([this, text, done] {
                m_busyPrompt.MessageBox(
                    ChannelMessageText(text), QString(), MsgButtons::Ok, MsgIcon::Information);
                done();
            });
        },
        Qt::QueuedConnection);
}

void TerminalSession::AskContinue(const std::string& text, std::function<void(bool)> answer)
{
    QMetaObject::invokeMethod(
        this,
        [this, text, answer = std::move(answer)] {
            RunWhenIdle([this, text, answer] {
                answer(m_busyPrompt.MessageBox(ChannelMessageText(text), QString(),
                           MsgButtons::YesNo, MsgIcon::Information)
                    == MsgResult::Yes);
            });
        },
        Qt::QueuedConnection);
}

void TerminalSession::ShowMessage(const std::string& text)
{
    if (m_collectingOpenMessages) {
        m_openMessages.push_back(text);
        return;
    }
    m_busyPrompt.MessageBox(
        ChannelMessageText(text), QString(), MsgButtons::Ok, MsgIcon::Information);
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

void TerminalSession::ConnectionLost(const std::string& text)
{
    // Reader thread: the rest happens on the UI thread.
    QMetaObject::invokeMethod(
        this, [this, text] { OnConnectionLost(text); }, Qt::QueuedConnection);
}

// --- lost connections and reconnect --------------------------------------------------------------

void TerminalSession::OnConnectionLost(const std::string& text)
{
    if (!m_running || m_lost)
        return;
    m_lost = true;
    m_lostWriteNoted = false;
    m_lostText = text;
    m_ui.ShowConnectionNote(text);
    m_ui.ConnectionStateChanged(text);
    if (m_verbose)
        std::fprintf(stderr, "ombrel: %s\n", text.c_str());
    if (!m_settings.Reconnect || !CanReconnect())
        return;
    // A device kept open after it vanished keeps its name taken, and the adapter would come back
    // under another one: it is let go now and opened again when its path returns.
    CChannelBase& channel = CurrentChannel();
    if ((&channel == &m_serial || &channel == &m_usb) && channel.IsOpen())
        channel.Close();
    m_retryDelay = std::chrono::milliseconds(1000);
    m_nextAttempt = std::chrono::steady_clock::now() + m_retryDelay;
    m_reconnectTimer.start();
}

bool TerminalSession::CanReconnect() const
{
    const CChannelBase& channel = CurrentChannel();
    if (&channel == &m_serial || &channel == &m_usb || &channel == &m_remote)
        return true;
    // A TCP client; the TCP server restarts by itself, UDP has no connection to lose.
    return &channel == &m_net && !m_settings.IPAdr.empty() && m_settings.SocketType == 1;
}

void TerminalSession::ReconnectTick()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const CChannelBase& channel = CurrentChannel();
    bool back = false;
    if (&channel == &m_serial || &channel == &m_usb) {
        if (now < m_nextAttempt)
            return;
        // The same path again (a by-id link or symlink resolves once the device is back), and
        // usable: the device node's permissions may follow a moment after it appears.
        const std::string path = &channel == &m_usb
            ? m_settings.DeviceName
            : ResolveSerialPortPath(m_settings.PortName, m_settings.Port);
        back = !path.empty() && ::access(path.c_str(), R_OK | W_OK) == 0;
        m_nextAttempt = now + std::chrono::milliseconds(1000);
    } else {
        switch (m_probe.Poll()) {
        case TcpProbe::State::Idle:
            if (now >= m_nextAttempt) {
                m_probe.Start(m_settings.IPAdr, m_settings.PortNum);
                m_probeDeadline = now + std::chrono::milliseconds(1000);
            }
            break;
        case TcpProbe::State::Pending:
            if (now < m_probeDeadline)
                break;
            [[fallthrough]];
        case TcpProbe::State::Failed:
            // 1 s, 2 s, ... up to 5 s between tries.
            m_probe.Reset();
            m_retryDelay = std::min(
                m_retryDelay + std::chrono::milliseconds(1000), std::chrono::milliseconds(5000));
            m_nextAttempt = now + m_retryDelay;
            break;
        case TcpProbe::State::Connected:
            m_probe.Reset();
            back = true;
            break;
        }
    }
    if (!back)
        return;
    m_reconnectTimer.stop();
    // As the TCP server's restart: the script sees OnStop, then OnStart.
    m_reconnectStart = true;
    Restart();
}

// --- ending stuck script code ------------------------------------------------------------------

void TerminalSession::ScriptObjectMade(COmbScript& script)
{
    std::lock_guard lock(m_liveScriptMutex);
    m_liveScript = &script;
}

void TerminalSession::ScriptObjectGone(COmbScript& script)
{
    std::lock_guard lock(m_liveScriptMutex);
    if (m_liveScript == &script)
        m_liveScript = nullptr;
}

void TerminalSession::InterruptScript()
{
    std::lock_guard lock(m_liveScriptMutex);
    if (m_liveScript)
        m_liveScript->Interrupt();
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
    m_busyPrompt.Beep();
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
    if (m_scriptTimer == 0 || event->timerId() != m_scriptTimer || !m_script || m_closing)
        return;
    if (IsBusy() || !m_deferred.empty()) {
        // Ticks during a busy step are one tick after it.
        if (!m_timerDeferred) {
            m_timerDeferred = true;
            RunWhenIdle([this] {
                m_timerDeferred = false;
                if (!m_script || m_scriptTimer == 0 || m_closing)
                    return;
                BusyScope handler(*this);
                m_script->OnTimer(m_scriptTimerId);
            });
        }
        return;
    }
    BusyScope handler(*this);
    m_script->OnTimer(m_scriptTimerId);
}

IModemLines* TerminalSession::ModemLines()
{
    if (!m_running || m_lost)
        return nullptr;
    CChannelBase& channel = CurrentChannel();
    return channel.IsOpen() ? channel.ModemLineControl() : nullptr;
}

int TerminalSession::GetModemLines()
{
    IModemLines* lines = ModemLines();
    return lines ? lines->ReadModemLines().ScriptMask() : -1;
}

bool TerminalSession::SetModemLine(bool dtr, bool on)
{
    IModemLines* lines = ModemLines();
    return lines && (dtr ? lines->SetDtr(on) : lines->SetRts(on));
}

bool TerminalSession::SendBreak(int milliseconds)
{
    IModemLines* lines = ModemLines();
    return lines && lines->SendBreak(milliseconds);
}

void TerminalSession::WaitAfterStop(int milliseconds)
{
    Wait(milliseconds);
}

void TerminalSession::Wait(int milliseconds)
{
    if (milliseconds <= 0 || m_closing)
        return;
    BusyScope busy(*this);
    // A nested event loop sleeps in the system until the timer or an event comes. It delivers
    // painting and posted events but no input; whatever would run script code or change the
    // session sees the busy step and waits until it returned.
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(milliseconds);
    m_waits.push_back(&loop);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_waits.pop_back();
}

void TerminalSession::PauseAfterWrite(int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    CChannelBase& channel = CurrentChannel();
    const std::uint64_t ticket = channel.ChunksQueuedTotal();
    std::optional<Clock::time_point> handedOff;
    while (!m_closing && channel.IsOpen() && !(handedOff = channel.HandedOffAt(ticket)))
        Wait(2);
    const auto end = handedOff.value_or(Clock::now()) + std::chrono::milliseconds(milliseconds);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() > 0)
        Wait(static_cast<int>(left.count()));
}

} // namespace ombrel
