#include "COmbrelView.h"

#include "channels/ReceivedBlockQueue.h"

namespace ombrel {

void COmbrelView::ProcessNextReceivedBlock()
{
    auto block = ReceivedBlockQueue::Instance().TakeOldest();
    if (!block)
        return;
    const auto* data = reinterpret_cast<const char*>(block->bytes.data());
    DisplayText(std::string_view(data, block->bytes.size()), true, 1);
}

void COmbrelView::ClearReceivedBlocks() { ReceivedBlockQueue::Instance().Clear(); }

} // namespace ombrel
