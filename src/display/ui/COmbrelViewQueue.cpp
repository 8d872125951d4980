#include "COmbrelView.h"

#include "channels/ReceivedBlockQueue.h"

namespace ombrel {

bool COmbrelView::ProcessNextReceivedBlock()
{
    // Blocks that queued up while the UI thread was busy are shown in one call: the log file is
    // then opened once for them, not once per 64-byte read.
    constexpr std::size_t kMaxJoined = 64 * 1024;
    auto block = ReceivedBlockQueue::Instance().TakeJoined(kMaxJoined);
    if (!block)
        return false;
    const auto* data = reinterpret_cast<const char*>(block->bytes.data());
    DisplayText(std::string_view(data, block->bytes.size()), true, 1);
    return true;
}

void COmbrelView::ClearReceivedBlocks() { ReceivedBlockQueue::Instance().Clear(); }

} // namespace ombrel
