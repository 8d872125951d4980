#include "TerminalSession.h"

#include "FailureTexts.h"
#include "ITerminalUi.h"
#include "app/StatusTexts.h"
#include "channels/ReceivedBlockQueue.h"
#include "channels/SerialPorts.h"
#include "platform/SystemText.h"
#include "platform/UserPrompt.h"
#include "send/CFileTransfer.h"
#include "send/CHotkeys.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace ombrel {

TerminalSession::TerminalSession(SettingsRecord& settings, const ProfileFile& profile,
    const CharMapper& mapper, IUserPrompt& prompt, ITerminalUi& ui, ReceivedBlockQueue& queue)
    : m_settings(settings)
    , m_profile(profile)
    , m_mapper(mapper)
    , m_prompt(prompt)
    , m_ui(ui)
    , m_queue(queue)
    , m_pipeline(queue, ui)
    , m_channels(queue, *this)
    , m_reconnector([this] { TryReconnect(); }, [this](int seconds) { AnnounceNextTry(seconds); })
{
    m_pipeline.SetScriptEvent(
        [this](std::string_view bytes, bool hexForm) { m_script.FireDataEvent(bytes, hexForm); },
        [this] { return m_script.Object() != nullptr; });
    // The plot only copies each block for its worker: it never holds the road back.
    m_pipeline.AddListener([this](std::string_view bytes) { m_plot.Received(bytes); });
    m_nextPass.setSingleShot(true);
    m_nextPass.setTimerType(Qt::PreciseTimer);
    m_nextPass.setInterval(std::chrono::milliseconds(1));
    connect(
        &m_nextPass, &QTimer::timeout, this, [this] { OnChannelMessage(kChannelDataBlockQueued); });
    // The notifier runs on the reader threads: it only posts. One event stands for every block
    // queued until the session takes them, so a flood cannot pile up events faster than the UI
    // thread handles them (restart requests always post).
    m_queue.SetNotifier([this](int lParam) {
        if (lParam == kChannelDataBlockQueued && m_channelEventPending.exchange(true))
            return;
        m_wake.Post(lParam);
    });
}

TerminalSession::~TerminalSession()
{
    m_queue.SetNotifier({});
    m_opener.Cancel();
    m_opening = false;
    if (m_running)
        Stop();
    StopScriptTimer();
}

void TerminalSession::AttachSendPaths(CHotkeys* hotkeys, CFileTransfer* files, CInputLine* input)
{
    m_script.SetInput(input);
    m_hotkeys = hotkeys;
    m_files = files;
    m_pipeline.SetPrinterReceiver(files ? &files->Receiver() : nullptr);
    m_pipeline.SetAutoReply(hotkeys);
}

// --- Start and Stop --------------------------------------------------------------------------

bool TerminalSession::Start()
{
    if (m_running || m_opening) {
        m_ui.RunningChanged(m_running);
        return true;
    }
    if (IsBusy() || IsClosing()) {
        if (!IsClosing())
            RunWhenIdle([this] { Start(); });
        m_ui.RunningChanged(false);
        return false;
    }
    BusyScheduler::Scope busy(m_scheduler); // the server wait and OnStart run inside
    m_ui.PrepareStart();
    m_reconnector.Stop();
    if (m_lost || !m_lostText.empty()) {
        m_lost = false;
        m_lostText.clear();
        m_ui.ConnectionStateChanged({});
    }
    if (m_hotkeys)
        m_hotkeys->ResetMatchPositions();
    m_channels.Select(m_settings);
    // A line the last connection left unfinished does not join the first line of this one.
    m_plot.ResetLine();
    if (OpensInBackground()) {
        m_opening = true;
        m_openingSendNoted = false;
        m_ui.ConnectionStateChanged(tr("Connecting to %1:%2...")
                                        .arg(SystemText(m_settings.IPAdr))
                                        .arg(m_settings.PortNum)
                                        .toStdString());
        m_opener.Begin(
            CurrentChannel(), [this] { return OpenDevice(); },
            [this](bool opened) { OpenFinished(opened); });
        return true;
    }
    if (!FinishOpen(OpenDevice(), false)) {
        m_ui.RunningChanged(false);
        return false;
    }
    CompleteStart();
    return true;
}

void TerminalSession::OpenFinished(bool opened)
{
    if (IsBusy()) {
        RunWhenIdle([this, opened] { OpenFinished(opened); });
        return;
    }
    m_opening = false;
    BusyScheduler::Scope busy(m_scheduler);
    m_ui.ConnectionStateChanged({});
    if (IsClosing()) {
        CChannelBase& channel = CurrentChannel();
        if (channel.IsOpen())
            channel.Close();
        m_ui.RunningChanged(false);
        return;
    }
    if (!FinishOpen(opened, false)) {
        m_ui.RunningChanged(false);
        return;
    }
    CompleteStart();
}

void TerminalSession::CompleteStart()
{
    m_running = true;
    m_ui.RunningChanged(true);
    m_script.Load(m_profile, m_hotkeys);
    m_ui.StatusChanged();
    if (m_verbose)
        std::fprintf(
            stderr, "ombrel: terminal mode started (%s)\n", PortPaneText(m_settings).c_str());
}

bool TerminalSession::OpensInBackground() const
{
    const auto& s = m_settings;
    if (KindOfUseSerial(s.UseSerial) != ConnectionKind::Network)
        return false;
    return IsRemoteSerial(s.UseSerial, s.RemoteSerial) || (!s.IPAdr.empty() && s.SocketType == 1);
}

bool TerminalSession::OpenDevice()
{
    // The channel's messages while it opens go into the one report of a failure.
    {
        std::lock_guard lock(m_openMessagesMutex);
        m_openMessages.clear();
    }
    m_collectingOpenMessages.store(true);
    return m_channels.Open(m_settings, m_writeTimeout);
}

bool TerminalSession::FinishOpen(bool opened, bool quiet)
{
    const auto& s = m_settings;
    CChannelBase& channel = CurrentChannel();
    const std::string reason = channel.LastErrorText();
    std::vector<std::string> messages;
    {
        std::lock_guard lock(m_openMessagesMutex);
        messages = std::move(m_openMessages);
        m_openMessages.clear();
    }
    m_collectingOpenMessages.store(false);
    if (quiet) {
        if (opened && channel.StartThreads(&m_queue))
            return true;
        m_lastTryReason = !reason.empty() ? reason
            : !messages.empty()           ? messages.back()
                                          : std::string();
        if (channel.IsOpen())
            channel.Close();
        return false;
    }
    if (!opened && channel.OpenCancelled())
        return false; // the user stopped it: nothing to report
    if (!opened && m_channels.IsNet() && s.IPAdr.empty()) {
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
    if (m_opening) {
        // The peer has not answered yet: the open ends at once, and nothing is reported.
        m_opener.Cancel();
        m_opening = false;
        m_collectingOpenMessages.store(false);
        CChannelBase& channel = CurrentChannel();
        if (channel.IsOpen())
            channel.Close();
        m_ui.ConnectionStateChanged({});
    }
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
    BusyScheduler::Scope busy(m_scheduler); // OnStop and the wait after it run inside
    m_reconnector.Stop();
    m_opener.Cancel();
    CChannelBase& channel = CurrentChannel();
    if (channel.IsOpen())
        channel.Close();
    if (m_channels.IsNet()) {
        m_settings.peerAddress = kUnknownPeer;
        m_ui.StatusChanged();
    }
    // Blocks read before the channel closed are not shown any more.
    m_queue.Clear();
    m_sendPath.EndAll();
    if (m_files && m_files->SendProgressTotal() != 0)
        m_files->StopSendProgress();
    m_script.Unload(m_hotkeys);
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

void TerminalSession::BeginClosing()
{
    if (m_scheduler.IsClosing())
        return;
    m_scheduler.BeginClosing();
    m_opener.RequestCancel();
    m_channels.CancelServerWait();
}

// --- channel access --------------------------------------------------------------------------

TerminalSession::SendResult TerminalSession::Send(
    std::shared_ptr<const std::string> bytes, EchoForm echo, bool serialOnly, SendPart part)
{
    if ((!m_running && !m_opening) || !bytes || bytes->empty())
        return {};
    const bool remote = IsRemoteSerial(m_settings.UseSerial, m_settings.RemoteSerial);
    if (serialOnly && !remote && KindOfUseSerial(m_settings.UseSerial) != ConnectionKind::Serial)
        return {};
    if (!MaySend())
        return { true, 0 };
    const SendPath::Queued queued
        = m_sendPath.Write(CurrentChannel(), std::move(bytes), echo, part);
    return { false, queued.chunks, queued.from, queued.to };
}

bool TerminalSession::MaySend()
{
    if (m_opening) {
        // Held bytes would go out at a moment nobody can foresee, or never: refuse them now.
        if (!std::exchange(m_openingSendNoted, true))
            m_busyPrompt.MessageBox(
                tr("The connection to %1:%2 is still being opened. Nothing is sent until it is "
                   "open.")
                    .arg(SystemText(m_settings.IPAdr))
                    .arg(m_settings.PortNum),
                QString(), MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    if (!m_lost)
        return true;
    // One message for the first send, not one per line: the status bar keeps saying it.
    if (!m_lostWriteNoted) {
        m_lostWriteNoted = true;
        m_busyPrompt.MessageBox(tr("The connection is lost (%1). Nothing is sent until it is back.")
                                    .arg(SystemText(m_lostText)),
            QString(), MsgButtons::Ok, MsgIcon::Information);
    }
    return false;
}

// --- received blocks -------------------------------------------------------------------------

int TerminalSession::OnChannelMessage(int lParam)
{
    if (lParam == kConnectionLostEvent) {
        std::string text;
        {
            std::lock_guard lock(m_lossMutex);
            text = std::exchange(m_pendingLoss, {});
        }
        if (!text.empty())
            OnConnectionLost(text);
        return 0;
    }
    if (lParam == kChannelDataRestartRequest) {
        // A restart asked for by a connection the user stopped meanwhile is stale.
        RunWhenIdle([this] {
            if (m_running)
                Restart();
        });
        return 0;
    }
    if (m_scheduler.MustWait()) {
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
    const bool found = m_queue.Size() != 0;
    if (m_pipeline.RunPass(kBudget)) {
        if (!m_channelEventPending.exchange(true))
            m_wake.Post(kChannelDataBlockQueued);
    } else if (found) {
        if (!m_channelEventPending.exchange(true))
            m_nextPass.start();
    } else {
        // The line has been quiet since the last pass: what the log kept is written now.
        m_ui.WriteLog();
    }
}

// --- channel host ----------------------------------------------------------------------------

void TerminalSession::ShowWriteFailure(const WriteFailure& failure)
{
    // Writer thread: it goes on at once; the rest happens on the UI thread.
    m_wake.Run([this, failure] { m_sendPath.OnWriteFailure(failure); });
}

void TerminalSession::AskContinue(const std::string& text, std::function<void(bool)> answer)
{
    // Writer thread, which waits for the answer; the box waits its turn on the UI thread.
    m_wake.Run([this, text, answer = std::move(answer)] {
        RunWhenIdle([this, text, answer] {
            answer(m_busyPrompt.MessageBox(
                       ChannelMessageText(text), QString(), MsgButtons::YesNo, MsgIcon::Information)
                == MsgResult::Yes);
        });
    });
}

void TerminalSession::ShowMessage(const std::string& text)
{
    if (m_collectingOpenMessages.load()) {
        // Also from the opener's thread: the report shows them on the UI thread.
        std::lock_guard lock(m_openMessagesMutex);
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
    // Reader thread: the rest happens on the UI thread. The text waits here under a lock of its
    // own and the event carries none, so nothing the reader made is freed by the UI thread
    // behind Qt's queue.
    {
        std::lock_guard lock(m_lossMutex);
        m_pendingLoss = text;
    }
    m_wake.Post(kConnectionLostEvent);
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
    // under another one: it is let go now and opened again when its path returns. A lost
    // connection is of no further use either; each try opens a new one.
    CChannelBase& channel = CurrentChannel();
    if (channel.IsOpen())
        channel.Close();
    m_lastTryReason.clear();
    m_reconnector.Begin();
}

bool TerminalSession::CanReconnect() const
{
    if (m_channels.IsDevice() || m_channels.IsRemote())
        return true;
    // A TCP client; the TCP server restarts by itself, UDP has no connection to lose.
    return m_channels.IsNet() && !m_settings.IPAdr.empty() && m_settings.SocketType == 1;
}

void TerminalSession::AnnounceNextTry(int seconds)
{
    if (!m_lost)
        return;
    QString text = SystemText(m_lostText);
    if (!m_lastTryReason.empty())
        text = tr("%1 (last try: %2)").arg(text, SystemText(m_lastTryReason));
    text = seconds > 0 ? tr("%1; next try in %2 s").arg(text).arg(seconds)
                       : tr("%1; reconnecting...").arg(text);
    m_ui.ConnectionStateChanged(text.toStdString());
}

void TerminalSession::TryReconnect()
{
    if (!m_running || !m_lost || IsClosing())
        return;
    if (IsBusy()) {
        RunWhenIdle([this] { TryReconnect(); });
        return;
    }
    // The try's own connection becomes the channel: nothing asks the peer first, so a greeting
    // sent on accept reaches the display and a peer that takes one connection at a time is not
    // used up by a question.
    CChannelBase& channel = CurrentChannel();
    if (channel.IsOpen())
        channel.Close();
    if (OpensInBackground()) {
        m_opener.Begin(
            channel, [this] { return OpenDevice(); },
            [this](bool opened) { ReconnectOpened(opened); });
        return;
    }
    ReconnectOpened(OpenDevice());
}

void TerminalSession::ReconnectOpened(bool opened)
{
    if (IsBusy()) {
        RunWhenIdle([this, opened] { ReconnectOpened(opened); });
        return;
    }
    if (!m_running || !m_lost || !m_reconnector.IsActive()) {
        CChannelBase& channel = CurrentChannel();
        if (channel.IsOpen())
            channel.Close();
        return;
    }
    m_ui.PrepareStart();
    if (!FinishOpen(opened, true)) {
        // Refused, no answer, in use, negotiation failed: all the same, try again later.
        if (m_verbose)
            std::fprintf(stderr, "ombrel: reconnect failed: %s\n", m_lastTryReason.c_str());
        m_reconnector.TryFailed();
        return;
    }
    BusyScheduler::Scope busy(m_scheduler);
    m_reconnector.Stop();
    m_lost = false;
    m_lostText.clear();
    m_lastTryReason.clear();
    m_ui.ConnectionStateChanged({});
    if (m_hotkeys)
        m_hotkeys->ResetMatchPositions();
    // As the TCP server's restart: the script sees OnStop, then OnStart.
    m_script.Unload(m_hotkeys);
    m_ui.ShowConnectionNote(tr("Connection is back").toStdString());
    m_script.Load(m_profile, m_hotkeys);
    m_ui.StatusChanged();
    if (m_verbose)
        std::fprintf(stderr, "ombrel: connection is back, terminal mode started (%s)\n",
            PortPaneText(m_settings).c_str());
}

IModemLines* TerminalSession::ModemLines()
{
    if (!m_running || m_lost)
        return nullptr;
    CChannelBase& channel = CurrentChannel();
    return channel.IsOpen() ? channel.ModemLineControl() : nullptr;
}

} // namespace ombrel
