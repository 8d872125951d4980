#include "ReceivePipeline.h"

#include "ITerminalUi.h"
#include "channels/ReceivedBlockQueue.h"
#include "send/CHotkeys.h"
#include "send/CPrinterReceiver.h"

#include <algorithm>

namespace ombrel {

ReceivePipeline::ReceivePipeline(ReceivedBlockQueue& queue, ITerminalUi& ui)
    : m_queue(queue)
    , m_ui(ui)
{ }

ReceivePipeline::ListenerId ReceivePipeline::AddListener(Listener listener)
{
    const ListenerId id = m_nextId++;
    m_listeners.push_back({ id, std::make_shared<const Listener>(std::move(listener)) });
    return id;
}

void ReceivePipeline::RemoveListener(ListenerId id)
{
    for (Entry& e : m_listeners)
        if (e.id == id)
            e.listener.reset();
    // While blocks are handed out the entries keep their places; the gaps close afterwards.
    if (m_delivering == 0)
        std::erase_if(m_listeners, [](const Entry& e) { return !e.listener; });
}

bool ReceivePipeline::RunPass(std::chrono::nanoseconds budget)
{
    const auto end = std::chrono::steady_clock::now() + budget;
    bool more = false;
    // The clock is read every few blocks: a block of a flood costs about as much as reading it.
    constexpr unsigned kBlocksPerLook = 16;
    unsigned sinceLook = 0;
    ++m_passes;
    while (const auto bytes = m_queue.TakeNext()) {
        Deliver(*bytes);
        if ((++sinceLook == kBlocksPerLook || budget.count() <= 0)
            && std::chrono::steady_clock::now() >= end) {
            more = m_queue.Size() != 0;
            break;
        }
        if (sinceLook == kBlocksPerLook)
            sinceLook = 0;
    }
    // The blocks' buffers are used again once no pass, nested in a listener, still reads one.
    if (--m_passes == 0)
        m_queue.ReleaseTaken();
    m_ui.EndReceivedRun();
    return more;
}

void ReceivePipeline::Deliver(std::string_view bytes)
{
    if (m_consumer) {
        m_consumer(bytes);
        return;
    }
    // The protocols on the channel see every block before it is shown, in either form.
    if (m_printer && m_printer->IsActive())
        m_printer->ReceivePrinterData(bytes);
    if (m_gateway)
        m_gateway(bytes);
    m_ui.ShowBlock(bytes);
    if (m_script)
        m_script(bytes, m_ui.IsHexMode());
    if (m_hotkeys && m_hotkeys->AutoReplyMask() != 0)
        m_hotkeys->MatchAutoReply(bytes);
    // By index and by a shared copy: a listener may add or remove listeners while it runs.
    ++m_delivering;
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        if (const std::shared_ptr<const Listener> listener = m_listeners[i].listener)
            (*listener)(bytes);
    }
    if (--m_delivering == 0)
        std::erase_if(m_listeners, [](const Entry& e) { return !e.listener; });
}

} // namespace ombrel
