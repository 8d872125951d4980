#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// What the terminal session needs of the window around it. FrameTerminalUi implements it over
/// CMainFrame; tests use a recorder. Every call comes on the UI thread.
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
    /// One received block for the display and its log file, nothing else: the display formats
    /// and paints it and calls no one back.
    virtual void ShowBlock(std::string_view bytes) = 0;
    /// Neighbouring blocks, one after the other in `bytes`, each of its size in `sizes`: shown as
    /// ShowBlock shows them one by one (a display that shows them alike takes them at once).
    virtual void ShowBlocks(std::string_view bytes, const std::vector<std::uint32_t>& sizes)
    {
        std::size_t at = 0;
        for (const std::uint32_t size : sizes) {
            ShowBlock(bytes.substr(at, size));
            at += size;
        }
    }
    /// A run of ShowBlock calls ended: the display writes what it collected for the log file, or
    /// keeps a little of it for the next run (a few milliseconds at most), so that a flood in
    /// small runs writes the log in large pieces.
    virtual void EndReceivedRun() { }
    /// A listener that may keep the UI thread long comes next: the run ends and the log file
    /// gets everything collected now.
    virtual void WriteLog() { EndReceivedRun(); }
    /// Received data arrived: light the receive indicator.
    virtual void ShowReceiveActivity() = 0;

    /// The network server waits for its peer: show the wait dialog (1 TCP, 2 UDP), whose Cancel
    /// calls TerminalSession::CancelServerWait; EndServerWait removes it again.
    virtual void BeginServerWait(int socketType) = 0;
    virtual void EndServerWait() = 0;

    /// Input and display are in hex mode (the script's data events come as bytes).
    virtual bool IsHexMode() const = 0;
    virtual void DisplayText(const std::string& text, int colour, bool received) = 0;
    virtual void ClearDisplay() = 0;
};

} // namespace ombrel
