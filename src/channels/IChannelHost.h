#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ombrel {

/// What a channel needs from the terminal session. TerminalSession implements it once and
/// SessionChannels hands it to each of the four channel objects with SetHost before the first
/// Open. Without a host the channels still work: messages go to the debug output only and every
/// question counts as "No".
/// The texts handed over are the program's and the system's own (reasons, device names): UTF-8,
/// shown with SystemText (platform/SystemText.h).
///
/// Threads:
/// - ShowWriteFailure and AskContinue are called on the channel's WRITER thread. The
///   implementation must not show anything on that thread and must not block it: it marshals the
///   request to the UI thread (for example a queued invocation or a posted event) and shows the
///   message box there (information icon; OK, or Yes/No for the question). The writer does not
///   wait for a failure to be shown: it has dropped what was queued and goes on with what comes
///   next. For the question it waits for the answer or for the channel to stop, whichever comes
///   first, so an answer that arrives after Close is harmless and a Close on the UI thread never
///   waits for an open message box.
/// - BeginServerWait, ProcessServerWaitEvents, EndServerWait and SetPeerAddress are called on the
///   UI thread from inside CNetChannel::Open (the server wait). ShowMessage comes from inside Open
///   on whatever thread runs it (the session opens a TCP client on a thread of its own): on the UI
///   thread show the box at once (modal, information icon, OK) and return after it was dismissed;
///   on another thread keep the text for the UI thread.
/// A write that failed: the channel's message and where, in the channel's count of bytes queued
/// since it was made, the device stopped taking data. Bytes before `writtenUpTo` went out; those
/// from there up to `droppedUpTo` were dropped unwritten.
struct WriteFailure {
    std::string text;
    std::uint64_t writtenUpTo = 0;
    std::uint64_t droppedUpTo = 0;
};

class IChannelHost {
public:
    virtual ~IChannelHost() = default;

    /// A chunk could not be written; the text is the channel's message (for the serial and USB
    /// channels one of the "ERROR: ..." texts, for the network channel "Error writing to port
    /// ..."). Called after the rest of the queue was dropped; the writer does not wait.
    virtual void ShowWriteFailure(const WriteFailure& failure) = 0;

    /// The network peer has not accepted data for the write timeout. Ask text ("Error writing to
    /// port (blocking)! Continue?") with Yes and No and call answer(true) for Yes.
    virtual void AskContinue(const std::string& text, std::function<void(bool yes)> answer) = 0;

    /// A message of CNetChannel::Open ("Port is already in use!", "Error connecting to port ...").
    virtual void ShowMessage(const std::string& text) = 0;

    /// The TCP or UDP server form waits for its peer: disable the main window and show the
    /// modeless wait dialog (CWaitConnectDlg) for socketType (1 TCP, 2 UDP); the session has the
    /// window do it (ITerminalUi::BeginServerWait). Its Cancel button reaches
    /// CNetChannel::CancelServerWait() through TerminalSession::CancelServerWait.
    virtual void BeginServerWait(int socketType) = 0;

    /// Called about every 100 ms during the wait: process the pending UI events without waiting
    /// for new ones (QCoreApplication::processEvents()) and return.
    virtual void ProcessServerWaitEvents() = 0;

    /// The wait ended (peer found or cancelled): destroy the dialog, enable the main window and
    /// give it the focus.
    virtual void EndServerWait() = 0;

    /// The peer's dotted address ("%d.%d.%d.%d") for the status bar.
    virtual void SetPeerAddress(const std::string& address) = 0;

    /// The connection went away for good: the peer closed it, the device disappeared, reading
    /// fails. Called once per Start on the channel's READER thread, with the loss in words
    /// ("Connection closed by 10.0.0.5:9100", "/dev/ttyUSB0 disappeared"); marshal it to the UI
    /// thread. The channel stays open until the session closes it (Stop, or a reconnect).
    virtual void ConnectionLost(const std::string& /*text*/) { }
};

} // namespace ombrel
