#pragma once

#include "platform/ConnectionKind.h"
#include <string>

#include "platform/UserPrompt.h"

namespace ombrel::knxmbus {

/// What the KNX M-Bus gateway tool needs from the rest of the application.
///
/// The main frame implements this interface and wires the tool in like this:
/// - Menu command 32836 (the KNX M-Bus gateway tool, always enabled) constructs
/// `CKnxMbusGatewayDlg` with the frame's
///   host object, stores a pointer to it as the open gateway dialog, runs it modally (exec()) and
///   clears the stored pointer when exec() returns.
/// - `DisplayText`, for every block of received channel data (received == true), calls
///   `ProcessGatewayText(bytes, length)` of the stored dialog while one is stored, before it
///   formats the block. Lines the tool sends are shown as sent (received == false) and
///   must not be passed on to it.
/// - The frame's receive hand-off (the posted channel-data event) must keep being dispatched
///   while the dialog runs modally; exec() does that with Qt's nested event loop.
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
    /// The display formatter: the tool calls it with colour 0 (red) and received == false for
    /// the lines it would send on a channel that is not serial.
    virtual void DisplayText(const std::string& bytes, int colour, bool received) = 0;
    /// Message boxes and beeps.
    virtual IUserPrompt& Prompt() = 0;
};

} // namespace ombrel::knxmbus
