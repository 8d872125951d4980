#pragma once

#include "channels/ChannelBase.h"
#include "send/EchoForm.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ombrel {

class ITerminalUi;

/// Follows every send out through the channel's writer and echoes only what reached the device,
/// as it goes out: a send cut short by a failure or by Stop ends its echo there. It also knows
/// how far a failed send got ("312 of 2 048 000 bytes sent").
class SentEcho : public QObject {
    Q_OBJECT
public:
    explicit SentEcho(ITerminalUi& ui);

    /// How far the bytes [from, to) of a channel's count have gone (CChannelBase::ProgressOf).
    using ProgressOf = std::function<CChannelBase::Progress(std::uint64_t from, std::uint64_t to)>;

    /// `bytes` were queued from the channel's byte count `from` on.
    void Follow(ProgressOf progress, std::shared_ptr<const std::string> bytes, std::uint64_t from,
        EchoForm form, SendPart part = {});
    /// Shows what has gone out since the last step; steps again by itself while some is left.
    void Step();
    /// Stop: every echo ends with what went out.
    void EndAll();

    /// Of the sends followed now or cut short lately, the one a failure at `writtenUpTo` cut:
    /// "<sent> of <size> bytes sent; the device stopped taking data" (empty: none).
    QString CutNote(std::uint64_t writtenUpTo);

    [[nodiscard]] bool Idle() const { return m_sends.empty(); }

private:
    struct Send {
        ProgressOf progress;
        std::shared_ptr<const std::string> bytes;
        std::uint64_t from = 0;
        EchoForm form = EchoForm::None;
        SendPart part;
        std::size_t shown = 0; ///< bytes of it echoed so far
        bool opened = false; ///< it has opened the file form's "-> [" (or needs none)
    };
    struct Cut {
        std::uint64_t from = 0;
        std::size_t size = 0;
        std::size_t written = 0;
        SendPart part;
    };
    /// Echoes up to `written` bytes of the send (at most a step's worth); true when it is over.
    bool Show(Send& send, std::size_t written, bool done);

    ITerminalUi& m_ui;
    std::deque<Send> m_sends;
    std::deque<Cut> m_cuts; ///< sends that ended short, for the failure's note
    bool m_fileOpen = false; ///< a file form's "-> [" is shown and its "]\n" is not
    QTimer m_timer;
};

/// "2 048 000": digits in groups of three.
std::string GroupedNumber(std::uint64_t value);

} // namespace ombrel
