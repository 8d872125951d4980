#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// What the terminal session needs of the window around it. The main frame implements it; tests
/// use a recorder. Every call comes on the UI thread.
class ITerminalUi {
public:
    virtual ~ITerminalUi() = default;

    /// A Start is about to open the channel: the display begins a new line.
    virtual void PrepareStart() = 0;
    /// Start, Stop or a failed Start ended: commands, check marks, input controls and focus follow
    /// `running`.
    virtual void RunningChanged(bool running) = 0;
    /// The port pane's text changed (the peer's address).
    virtual void StatusChanged() = 0;

    /// The connection went away (text says how, in words) or is fine again (empty text): the
    /// status bar shows it.
    virtual void ConnectionStateChanged(const std::string& /*lostText*/) { }
    /// One line of the display about the connection, in a colour of its own and not written to
    /// the log file ("Connection closed by 10.0.0.5:9100").
    virtual void ShowConnectionNote(const std::string& /*text*/) { }

    /// A display exists to show received blocks; without one they wait in the queue.
    virtual bool HasDisplay() const = 0;
    /// One pass of the hand-off: the display takes queued blocks off the hand-off queue and shows
    /// each by its own call (which reaches the session's display hooks) until the queue is empty
    /// or the budget is spent. True when blocks are left for another pass.
    virtual bool ShowReceivedBlocks(std::chrono::nanoseconds budget) = 0;
    /// Received data arrived: light the receive indicator.
    virtual void ShowReceiveActivity() = 0;

    /// The network server waits for its peer: show the wait dialog (1 TCP, 2 UDP), whose Cancel
    /// calls TerminalSession::CancelServerWait; EndServerWait removes it again.
    virtual void BeginServerWait(int socketType) = 0;
    virtual void EndServerWait() = 0;

    // The script object's view of the window.
    virtual bool IsHexMode() const = 0;
    virtual void SetHexInputData(const std::vector<std::uint8_t>& bytes) = 0;
    virtual void SetInputLineText(const std::string& text) = 0;
    /// Sends the input line (text mode) or the hex input (hex mode) without the line end.
    virtual void SendInputLine() = 0;
    virtual void DisplayText(const std::string& text, int colour, bool received) = 0;
    virtual void ClearDisplay() = 0;
};

} // namespace ombrel
