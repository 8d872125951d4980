/*
 * Queues bytes in a channel and uses the channel's running counts to tie the echo, the failure
 * note and the pause to them. Write remembers the byte range of the latest accepted send, and
 * PauseAfterWrite reads it back to see whether that send went out whole. Boxes and waits go
 * through the scheduler.
 */
#include "SendPath.h"

#include "BusyScheduler.h"
#include "FailureTexts.h"
#include "channels/ChannelBase.h"
#include "platform/UserPrompt.h"

#include <chrono>

namespace ombrel {

SendPath::SendPath(ITerminalUi& ui, BusyScheduler& scheduler, IUserPrompt& prompt)
    : m_scheduler(scheduler)
    , m_prompt(prompt)
    , m_echo(ui)
{ }

SendPath::Queued SendPath::Write(
    CChannelBase& channel, std::shared_ptr<const std::string> bytes, EchoForm echo, SendPart part)
{
    // Read before queueing, so it is the position of the first new byte: with 1000 bytes counted
    // and 50 accepted, the range is 1000 to 1050.
    const std::uint64_t from = channel.BytesQueuedTotal();
    std::int32_t accepted = 0;
    const int chunks = channel.WriteShared(bytes, accepted);
    if (accepted <= 0)
        return { 0, from, from };
    m_lastFrom = from;
    m_lastTo = from + static_cast<std::uint64_t>(accepted);
    m_echo.Follow([&channel](std::uint64_t a, std::uint64_t b) { return channel.ProgressOf(a, b); },
        std::move(bytes), from, echo, part);
    return { chunks, from, m_lastTo };
}

void SendPath::OnWriteFailure(const WriteFailure& failure)
{
    // Taken now and not in the deferred box: CutNote works on the sends followed at this moment,
    // and they may be gone when the box opens.
    const QString cut = m_echo.CutNote(failure.writtenUpTo);
    QString text = ChannelMessageText(failure.text);
    if (!cut.isEmpty())
        text += QStringLiteral("\n") + cut;
    m_scheduler.RunWhenIdle([this, text] {
        m_prompt.MessageBox(text, QString(), MsgButtons::Ok, MsgIcon::Information);
    });
}

void SendPath::PauseAfterWrite(CChannelBase& channel, int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const std::uint64_t ticket = channel.ChunksQueuedTotal();
    std::optional<Clock::time_point> handedOff;
    // Waits for the writer only as long as it works on it: a failed write, or a writer that
    // waits for the user's answer, ends the wait.
    while (!m_scheduler.IsClosing() && channel.IsOpen() && !channel.WriterWaitsForUser()
        && !(handedOff = channel.HandedOffAt(ticket)))
        m_scheduler.Wait(2);
    // The range says something only while nothing was queued after it. Handed off but not fully
    // written then means a failed send, which gets no pause.
    const bool lastSendIsLatest = m_lastTo == channel.BytesQueuedTotal();
    if (handedOff && lastSendIsLatest
        && channel.ProgressOf(m_lastFrom, m_lastTo).written < m_lastTo - m_lastFrom)
        return;
    // With a pause of 100 ms and a hand-off 30 ms ago, 70 ms are left; without a hand-off the full
    // pause starts now.
    const auto end = handedOff.value_or(Clock::now()) + std::chrono::milliseconds(milliseconds);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() > 0)
        m_scheduler.Wait(static_cast<int>(left.count()));
}

} // namespace ombrel
