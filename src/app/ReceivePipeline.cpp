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
    constexpr std::size_t kBlocksPerLook = 16;
    std::size_t sinceLook = 0;
    // The pass's own: a listener may run a nested pass.
    std::vector<std::uint32_t> sizes;
    ++m_passes;
    for (;;) {
        // Asked before each step: a stage that shows a box may let the user start a script.
        if (OnlyDisplayTakes()) {
            const auto bytes = m_queue.TakeRun(kMaxRunBlocks, kMaxRunBytes, sizes);
            if (!bytes)
                break;
            DeliverRun(*bytes, sizes);
            sinceLook += sizes.size();
        } else {
            const auto bytes = m_queue.TakeNext();
            if (!bytes)
                break;
            Deliver(*bytes);
            ++sinceLook;
        }
        if ((sinceLook >= kBlocksPerLook || budget.count() <= 0)
            && std::chrono::steady_clock::now() >= end) {
            more = m_queue.Size() != 0;
            break;
        }
        if (sinceLook >= kBlocksPerLook)
            sinceLook = 0;
    }
    // The blocks' buffers are used again once no pass, nested in a listener, still reads one.
    if (--m_passes == 0)
        m_queue.ReleaseTaken();
    m_ui.EndReceivedRun();
    return more;
}

bool ReceivePipeline::OnlyDisplayTakes() const
{
    return !m_consumer && !(m_printer && m_printer->IsActive()) && !m_gateway && !ScriptListening()
        && !(m_hotkeys && m_hotkeys->AutoReplyMask() != 0);
}

bool ReceivePipeline::ScriptListening() const
{
    return m_script && (!m_scriptListening || m_scriptListening());
}

void ReceivePipeline::DeliverRun(std::string_view bytes, const std::vector<std::uint32_t>& sizes)
{
    if (sizes.size() == 1) {
        Deliver(bytes);
        return;
    }
    m_ui.ShowBlocks(bytes, sizes);
    // Each listener takes the run's blocks in order; one that leaves meanwhile sees no more.
    ++m_delivering;
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        const std::shared_ptr<const Listener> listener = m_listeners[i].listener;
        if (!listener)
            continue;
        std::size_t at = 0;
        for (const std::uint32_t size : sizes) {
            if (m_listeners[i].listener != listener)
                break;
            (*listener)(bytes.substr(at, size));
            at += size;
        }
    }
    if (--m_delivering == 0)
        std::erase_if(m_listeners, [](const Entry& e) { return !e.listener; });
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
    if (ScriptListening())
        m_script(bytes, m_ui.IsHexMode());
    if (m_hotkeys && m_hotkeys->AutoReplyMask() != 0)
        m_hotkeys->MatchAutoReply(bytes);
    NotifyListeners(bytes);
}

void ReceivePipeline::NotifyListeners(std::string_view bytes)
{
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
