#pragma once

#include "app/SentEcho.h"
#include "channels/IChannelHost.h"
#include "send/EchoForm.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ombrel {

class BusyScheduler;
class CChannelBase;
class ITerminalUi;
class IUserPrompt;

/// The writing end of the session's one send call: the bytes go into the channel's queue and
/// their echo follows them out as the writer takes them (SentEcho); a failed write is reported
/// with how far it got; a pause after a write counts from the moment the device had it.
class SendPath {
public:
    SendPath(ITerminalUi& ui, BusyScheduler& scheduler, IUserPrompt& prompt);

    struct Queued {
        int chunks = 0;
        std::uint64_t from = 0, to = 0; ///< the bytes in the channel's count
    };
    /// Queues the bytes; nothing (to == from) when the channel took none.
    Queued Write(CChannelBase& channel, std::shared_ptr<const std::string> bytes, EchoForm echo,
        SendPart part);
    /// UI thread: the writer's report. The echo ends where the device stopped; the box, with the
    /// part that went out, waits its turn like any other.
    void OnWriteFailure(const WriteFailure& failure);
    /// Waits until the channel has handed what was written so far to the device, then
    /// `milliseconds` from that moment; a write that failed meanwhile ends it at once.
    void PauseAfterWrite(CChannelBase& channel, int milliseconds);
    /// Stop: every echo ends with what went out.
    void EndAll() { m_echo.EndAll(); }

private:
    BusyScheduler& m_scheduler;
    IUserPrompt& m_prompt;
    SentEcho m_echo;
    std::uint64_t m_lastFrom = 0; ///< byte range of the latest send, for PauseAfterWrite
    std::uint64_t m_lastTo = 0;
};

} // namespace ombrel
