#include "COmbrelView.h"

#include "channels/ReceivedBlockQueue.h"

namespace ombrel {

bool COmbrelView::ProcessNextReceivedBlock()
{
    auto block = ReceivedBlockQueue::Instance().TakeOldest();
    if (!block)
        return false;
    const auto* data = reinterpret_cast<const char*>(block->bytes.data());
    DisplayText(std::string_view(data, block->bytes.size()), true, 1);
    return true;
}

bool COmbrelView::ProcessReceivedBlocks(std::chrono::nanoseconds budget)
{
    // Every block keeps its own DisplayText call (its own timestamp, script event and auto-reply
    // pass); only the log file's open and close are shared by the pass.
    const auto end = std::chrono::steady_clock::now() + budget;
    LogFile::Batch batch(m_formatter.Log());
    while (ProcessNextReceivedBlock()) {
        if (std::chrono::steady_clock::now() >= end)
            return ReceivedBlockQueue::Instance().Size() != 0;
    }
    return false;
}

void COmbrelView::ClearReceivedBlocks()
{
    ReceivedBlockQueue::Instance().Clear();
}

} // namespace ombrel
