#pragma once

#include "platform/ConnectionKind.h"
#include <string>

namespace ombrel {

/// The Settings menu command that opens the gateway dialog.
inline constexpr int kVarionConfigCommand = 32777;

/// What the gateway configuration needs from the rest of the program.
///
/// Wiring:
/// - CMainFrame: the Settings menu command 32777 (kVarionConfigCommand; always enabled, no
///   update handler disables it) creates a CVarionConfigDlg (target ombrel_varion_ui, header
///   gateways/varion/ui/CVarionConfigDlg.h) with the frame as parent, its FrameVarionHost and
///   the session's IUserPrompt, and runs it modally with exec(); its result is not used. The
///   dialog reads and writes the sections "GAS", "SETTINGS" and "PA" of SettingsFilePath()
///   itself; nothing of it is kept in the frame's settings record.
/// - FrameVarionHost implements this interface over the terminal session: ChannelKind() is the
///   active "Com"/"UseSerial" value of the in-memory settings record (a remote serial port
///   counts as serial); IsTerminalRunning() the session's running flag; Write() is called only
///   for the kinds Serial (1) and Network (0) and passes the bytes to TerminalSession::Send,
///   which echoes them as they go out, returning the chunk count (0 when the channel is not
///   open); EchoSent() is called instead for the other kinds: the view's DisplayText(text,
///   colour 0, received = false) regardless of the local-echo option; StartSendProgress()
///   starts CFileTransfer's percentage display, which the main timer advances;
///   WaitKeepingUiPainted() is TerminalSession::PauseAfterWrite: it pauses the UI thread for
///   the given time, counted from the moment the bytes written so far were handed to the
///   device, while windows still repaint and nothing else runs (received blocks and timers
///   wait until after the pause).
/// All calls come on the UI thread.
class IVarionHost {
public:
    virtual ~IVarionHost() = default;

    /// The active connection kind; other values the settings file may hold are possible.
    virtual ConnectionKind ChannelKind() const = 0;
    /// Whether the terminal mode runs at this moment.
    virtual bool IsTerminalRunning() const = 0;
    /// Writes the bytes to the channel of the current connection kind, echoed in red as they go
    /// out; the number of 255-byte chunks queued.
    virtual int Write(const std::string& bytes) = 0;
    /// Shows the bytes in the display as sent data (red): the kinds the tool does not write to.
    virtual void EchoSent(const std::string& bytes) = 0;
    /// Starts the send progress display for that many queued chunks.
    virtual void StartSendProgress(int chunks) = 0;
    /// Waits on the UI thread for `milliseconds`, repainting but taking no user input.
    virtual void WaitKeepingUiPainted(int milliseconds) = 0;
    /// Path of Ombrel.INI.
    virtual std::string SettingsFilePath() const = 0;
};

} // namespace ombrel
