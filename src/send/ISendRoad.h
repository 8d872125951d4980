#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "send/EchoForm.h"

namespace ombrel {

/// The one road every sender's bytes take to the running channel: the terminal session
/// implements it (TerminalSession::Send), tests use a recorder.
class ISendRoad {
public:
    virtual ~ISendRoad() = default;

    /// What became of a send: refused (the connection is lost or still opening), or the
    /// 255-byte chunks queued.
    struct SendResult {
        bool refused = false;
        int chunks = 0;
        std::uint64_t from = 0, to = 0; ///< the bytes in the channel's count (ProgressOf)
    };
    /// The bytes go to the running channel and the echo in `echo` form follows them out as the
    /// writer takes them.
    virtual SendResult SendBytes(
        std::shared_ptr<const std::string> bytes, EchoForm echo, SendPart part = {})
        = 0;
    SendResult SendBytes(const std::string& bytes, EchoForm echo)
    {
        return SendBytes(std::make_shared<const std::string>(bytes), echo);
    }
    /// How far the bytes [from, to) of a SendResult have gone: the bytes that reached the
    /// device, and whether none is left waiting.
    struct SendProgress {
        std::uint64_t written = 0;
        bool done = false;
    };
    virtual SendProgress ProgressOf(std::uint64_t from, std::uint64_t to) const = 0;
    /// False while nothing can be sent (the first refusal says why in a message): a sender asks
    /// before it changes its input field or history.
    virtual bool MaySend() = 0;
    /// The running channel's IsBusy and GetChunksWritten (the chunk progress of a send).
    virtual bool IsChannelBusy() const = 0;
    virtual int GetChunksWritten() const = 0;
};

} // namespace ombrel
