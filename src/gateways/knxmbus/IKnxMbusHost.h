#pragma once

#include "platform/ConnectionKind.h"
#include <string>

#include "platform/UserPrompt.h"

namespace ombrel::knxmbus {

/// What the KNX M-Bus gateway tool needs from the rest of the application.
///
/// FrameKnxHost implements this interface over the terminal session; the tool is wired in so:
/// - CMainFrame: menu command 32836 (the KNX M-Bus gateway tool, always enabled) constructs
///   `CKnxMbusGatewayDlg` with the frame's FrameKnxHost, sets the dialog's ProcessGatewayText
///   as the session's gateway receiver, runs it modally (exec()) and clears the receiver when
///   exec() returns.
/// - The session's receive pipeline hands every received block to the gateway receiver before
///   the display shows it. Lines the tool sends are echoed as sent and never pass through it.
/// - The session's receive hand-off (the channel threads' wake-up) keeps being dispatched while
///   the dialog runs modally; exec() does that with Qt's nested event loop.
class IKnxMbusHost {
public:
    virtual ~IKnxMbusHost() = default;

    /// The active connection set's channel kind (a remote serial port counts as serial).
    [[nodiscard]] virtual ConnectionKind ChannelKind() const = 0;
    /// Whether the terminal mode runs (checked once when the dialog opens).
    [[nodiscard]] virtual bool IsTerminalRunning() const = 0;
    /// Queues the bytes on the serial channel, echoed in red as they go out; returns the chunks
    /// queued.
    virtual int WriteSerial(const std::string& bytes) = 0;
    /// The view's DisplayText: the tool calls it with colour 0 (red) and received == false for
    /// the lines it would send on a channel that is not serial.
    virtual void DisplayText(const std::string& bytes, int colour, bool received) = 0;
    /// Message boxes and beeps.
    virtual IUserPrompt& Prompt() = 0;
};

} // namespace ombrel::knxmbus
