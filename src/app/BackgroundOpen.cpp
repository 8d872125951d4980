/*
 * Runs a blocking open on a worker thread and brings its result back by polling. Begin starts
 * thread and timer; Poll sees the flag, joins and calls the callback, while Cancel joins early and
 * drops it.
 */
#include "BackgroundOpen.h"

#include "channels/ChannelBase.h"

#include <utility>

namespace ombrel {

BackgroundOpen::BackgroundOpen()
{
    // Short enough that a loopback peer seems immediate, long enough to cost nothing.
    m_poll.setInterval(5);
    connect(&m_poll, &QTimer::timeout, this, &BackgroundOpen::Poll);
}

BackgroundOpen::~BackgroundOpen()
{
    Cancel();
}

void BackgroundOpen::Begin(
    CChannelBase& channel, std::function<bool()> open, std::function<void(bool)> done)
{
    Cancel();
    m_channel = &channel;
    m_done = std::move(done);
    m_finished.store(false);
    channel.ResetOpenCancel();
    m_thread = std::thread([this, open = std::move(open)] {
        m_opened = open();
        m_finished.store(true, std::memory_order_release);
    });
    m_poll.start();
}

void BackgroundOpen::Cancel()
{
    m_poll.stop();
    if (!m_thread.joinable())
        return;
    m_channel->CancelOpen();
    m_thread.join();
    m_done = {};
}

void BackgroundOpen::RequestCancel() const
{
    if (m_channel)
        m_channel->CancelOpen();
}

void BackgroundOpen::Poll()
{
    // Pairs with the release store in Begin, which makes m_opened readable here.
    if (!m_finished.load(std::memory_order_acquire))
        return;
    m_poll.stop();
    m_thread.join();
    // Moved out first, since done may call Begin, which stores a new m_done.
    auto done = std::move(m_done);
    m_done = {};
    if (done)
        done(m_opened);
}

} // namespace ombrel
