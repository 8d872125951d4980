#pragma once

#include "app/BackgroundOpen.h"
#include "app/BusyPrompt.h"
#include "app/BusyScheduler.h"
#include "app/ReceivePipeline.h"
#include "app/Reconnector.h"
#include "app/SendPath.h"
#include "app/SessionChannels.h"
#include "app/SessionScript.h"
#include "app/SettingsRecord.h"
#include "app/ThreadWake.h"
#include "channels/IChannelHost.h"
#include "charmap/CharMapper.h"
#include "plot/PlotFeed.h"
#include "send/ISendRoad.h"

#include "platform/UserPrompt.h"

#include <QObject>

#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;

namespace ombrel {

class CFileTransfer;
class CHotkeys;
class CInputLine;
class COmbScript;
class ITerminalUi;
class ProfileFile;
class ReceivedBlockQueue;

/// The terminal mode without its window: Start and Stop of the channel of the connection kind,
/// the receive pipeline from the hand-off queue it is given to the display and the listeners
/// (ReceivePipeline), restart requests and the script object with its timer. The window reaches
/// it through this class and is reached through ITerminalUi.
class TerminalSession : public QObject, public ISendRoad, private IChannelHost {
    Q_OBJECT
public:
    TerminalSession(SettingsRecord& settings, const ProfileFile& profile, const CharMapper& mapper,
        IUserPrompt& prompt, ITerminalUi& ui, ReceivedBlockQueue& queue);
    ~TerminalSession() override;

    /// The send paths: the receive sides of the hotkeys and the file transfer listen to received
    /// blocks, the script sends through the input bar's logic; any may be null.
    void AttachSendPaths(CHotkeys* hotkeys, CFileTransfer* files, CInputLine* input);

    /// Opens the channel of the connection kind, starts its threads and loads the script; false
    /// (after the failure was reported, or silently for a cancelled server wait) when not running.
    /// A TCP client and a remote serial port open in the background: Start returns true at once
    /// and the terminal mode runs once the peer answered (IsOpening meanwhile); a failure is
    /// reported then.
    bool Start();
    void Stop();
    /// Stop and Start again: the TCP server lost its client. A reconnect uses the same road.
    void Restart();
    [[nodiscard]] bool IsRunning() const { return m_running; }
    /// A Start waits for its peer in the background.
    [[nodiscard]] bool IsOpening() const { return m_opening; }

    /// The modem lines and BREAK of the running channel; null when it has none, when the terminal
    /// mode does not run, or while the connection is lost.
    IModemLines* ModemLines();
    /// The connection went away while the terminal mode runs (until it returns or a new Start).
    [[nodiscard]] bool IsConnectionLost() const { return m_lost; }
    [[nodiscard]] const std::string& LostText() const { return m_lostText; }
    /// A reconnect waits for the connection to return.
    [[nodiscard]] bool IsReconnecting() const { return m_reconnector.IsActive(); }

    /// The one send call of every sender: the bytes go to the running channel (`serialOnly`: only
    /// when it is a serial port, local or remote, as the gateway tools' lines), and the echo in
    /// `echo` form shows them as the writer takes them, and only what reached the device. While
    /// the connection is lost or still opening nothing is written or echoed, and the result says
    /// it was refused; 0 chunks while the terminal mode does not run.
    SendResult Send(std::shared_ptr<const std::string> bytes, EchoForm echo,
        bool serialOnly = false, SendPart part = {});
    SendResult Send(const std::string& bytes, EchoForm echo, bool serialOnly = false)
    {
        return Send(std::make_shared<const std::string>(bytes), echo, serialOnly);
    }
    // ISendRoad
    SendResult SendBytes(
        std::shared_ptr<const std::string> bytes, EchoForm echo, SendPart part) override
    {
        return Send(std::move(bytes), echo, false, part);
    }
    using ISendRoad::SendBytes;
    /// Whether a send would be written now; while the connection is lost or still opening the
    /// first refusal says so in a message (a sender asks before it changes its input or history).
    bool MaySend() override;
    /// How far the bytes [from, to) of the running channel's count have gone.
    [[nodiscard]] SendProgress ProgressOf(std::uint64_t from, std::uint64_t to) const override
    {
        const CChannelBase::Progress p = CurrentChannel().ProgressOf(from, to);
        return { p.written, p.done };
    }
    /// Plain writes without echo (tests, the file transfer protocols).
    int Write(const std::string& bytes) { return Send(bytes, EchoForm::None).chunks; }
    [[nodiscard]] bool IsChannelBusy() const override { return CurrentChannel().IsBusy(); }
    [[nodiscard]] int GetChunksWritten() const override
    {
        return CurrentChannel().GetChunksWritten();
    }
    /// The channel the last Start opened (of the connection kind at that moment).
    CChannelBase& CurrentChannel() { return m_channels.Current(); }
    [[nodiscard]] const CChannelBase& CurrentChannel() const { return m_channels.Current(); }

    /// The wait dialog's Cancel.
    void CancelServerWait() { m_channels.CancelServerWait(); }

    /// The open gateway tool takes every received block as text; empty while none is open.
    void SetGatewayReceiver(std::function<void(std::string_view)> receiver)
    {
        m_pipeline.SetGateway(std::move(receiver));
    }
    /// While set, received blocks go to the consumer instead of the display and its listeners
    /// (a running file transfer protocol).
    void SetBlockConsumer(std::function<void(std::string_view)> consumer)
    {
        // A protocol waits for each short answer: hand it on without the quiet time.
        m_channels.SetPromptHandOff(static_cast<bool>(consumer));
        m_pipeline.SetConsumer(std::move(consumer));
    }
    /// Where new listeners of received data join: after the display, the script and the
    /// auto-reply, each sees every received block in order (ReceivePipeline::AddListener).
    ReceivePipeline::ListenerId AddReceiveListener(ReceivePipeline::Listener listener)
    {
        return m_pipeline.AddListener(std::move(listener));
    }
    void RemoveReceiveListener(ReceivePipeline::ListenerId id) { m_pipeline.RemoveListener(id); }

    /// A channel message from ThreadWake: kConnectionLostEvent takes the reader's loss,
    /// kChannelDataRestartRequest restarts the terminal mode, anything else sends the queued
    /// blocks down the receive pipeline (later, once idle, while a busy step runs).
    int OnChannelMessage(int lParam);

    /// The one wait of the program (Beep, the wait after OnStop, the gateway tools' pauses): the
    /// thread sleeps while the window keeps painting, and nothing else runs meanwhile. Received
    /// blocks stay queued; timers, restart, stop and close requests are kept and handled in order
    /// after it. Ends early once the program is closing.
    void Wait(int milliseconds) { m_scheduler.Wait(milliseconds); }
    /// A pause between writes measured on the wire: waits until the channel has handed what was
    /// written so far to the device, then `milliseconds` from that moment.
    void PauseAfterWrite(int milliseconds)
    {
        m_sendPath.PauseAfterWrite(CurrentChannel(), milliseconds);
    }

    /// Script code, a wait or a message box of the session is on the stack.
    [[nodiscard]] bool IsBusy() const { return m_scheduler.IsBusy(); }
    /// Runs the action now, or after the outermost busy step has returned (in the order asked).
    void RunWhenIdle(std::function<void()> action) { m_scheduler.RunWhenIdle(std::move(action)); }
    /// The program is closing: waits end at once, no message box opens and no script event fires
    /// any more; open modal boxes are for the window to close.
    void BeginClosing();
    [[nodiscard]] bool IsClosing() const { return m_scheduler.IsClosing(); }
    /// The prompt of the session's message boxes (script reports, channel messages): while one is
    /// open the session is busy.
    IUserPrompt& Prompt() { return m_busyPrompt; }

    [[nodiscard]] COmbScript* Script() const { return m_script.Object(); }
    void StopScriptTimer() { m_script.StopTimer(); }
    /// Any thread: ends the script code that runs now (a handler stuck in a loop while the
    /// program is asked to end); nothing when no script object exists.
    void InterruptScript() { m_script.Interrupt(); }

    /// The plot's samples: it reads every received block after the display, and the values
    /// scripts plot.
    PlotFeed& Plot() { return m_plot; }

    /// The write timeout of every Open, in seconds (30; tests shorten it).
    void SetWriteTimeout(int seconds) { m_writeTimeout = seconds; }

    /// Life-cycle notes on stderr (--verbose).
    void SetVerbose(bool verbose) { m_verbose = verbose; }

private:
    /// The channels that open in the background (a peer over the network that may answer late).
    [[nodiscard]] bool OpensInBackground() const;
    /// The Open of the connection kind; the background kinds run it on the opener's thread.
    bool OpenDevice();
    /// After OpenDevice (UI thread): the failure report (unless quiet) or StartThreads.
    bool FinishOpen(bool opened, bool quiet);
    void OpenFinished(bool opened);
    void CompleteStart();
    void ReportStartFailure(const QString& message, const std::string& reason,
        const std::vector<std::string>& messages);
    void ShowReceivedBlocks();

    // IChannelHost
    void ShowWriteFailure(const WriteFailure& failure) override;
    void AskContinue(const std::string& text, std::function<void(bool yes)> answer) override;
    void ShowMessage(const std::string& text) override;
    void BeginServerWait(int socketType) override;
    void ProcessServerWaitEvents() override;
    void EndServerWait() override;
    void SetPeerAddress(const std::string& address) override;
    void ConnectionLost(const std::string& text) override;

    void OnConnectionLost(const std::string& text);
    bool CanReconnect() const;
    void TryReconnect();
    void ReconnectOpened(bool opened);
    void AnnounceNextTry(int seconds);

    SettingsRecord& m_settings;
    const ProfileFile& m_profile;
    const CharMapper& m_mapper;
    IUserPrompt& m_prompt;
    ITerminalUi& m_ui;
    ReceivedBlockQueue& m_queue;
    CHotkeys* m_hotkeys = nullptr;
    CFileTransfer* m_files = nullptr;
    ReceivePipeline m_pipeline;

    SessionChannels m_channels;
    PlotFeed m_plot;
    std::atomic<bool> m_channelEventPending { false }; ///< a channel-data event is on its way
    /// After a pass that found blocks the readers do not wake the UI thread: the next pass comes
    /// by this timer and takes what arrived meanwhile, so a flood wakes it about a thousand
    /// times a second instead of at every read. A pass that finds nothing ends it.
    QTimer m_nextPass;
    /// How the channel threads reach the UI thread.
    ThreadWake m_wake { [this](int message) { OnChannelMessage(message); } };
    bool m_running = false;
    bool m_lost = false;
    bool m_lostWriteNoted = false; ///< the one message about sends while lost was shown
    std::string m_lostText;
    std::string m_lastTryReason; ///< why the last reconnect try failed
    Reconnector m_reconnector;
    BackgroundOpen m_opener;
    bool m_opening = false; ///< a Start waits for the background open
    bool m_openingSendNoted = false; ///< the one message about sends while opening was shown
    /// The channel is opening (on the opener's thread, too): its messages wait for the report.
    std::atomic<bool> m_collectingOpenMessages { false };
    std::mutex m_openMessagesMutex;
    std::vector<std::string> m_openMessages;
    std::mutex m_lossMutex; ///< guards m_pendingLoss against the reader threads
    std::string m_pendingLoss; ///< the loss a reader reported, until the UI thread takes it
    bool m_verbose = false;
    int m_writeTimeout = 30;

    BusyScheduler m_scheduler; ///< the one wait, busy steps and what waits for them
    BusyPrompt m_busyPrompt { m_scheduler, m_prompt };
    SendPath m_sendPath { m_ui, m_scheduler, m_busyPrompt };
    SessionScript m_script { *this, m_ui, m_scheduler, m_busyPrompt, m_mapper };
    bool m_dataDeferred = false; ///< a pass over the queued blocks is among the deferred
    bool m_stopping = false;
};

} // namespace ombrel
