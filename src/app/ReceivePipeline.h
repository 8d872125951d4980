#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ombrel {

class CHotkeys;
class CPrinterReceiver;
class ITerminalUi;
class ReceivedBlockQueue;

/// The road of received data on the UI thread. Each block comes off the hand-off queue and goes,
/// in this order, to the printer receiver (while a reception is armed), the open gateway tool,
/// the display and its log file, the script's data event, the auto-reply matcher and then every
/// listener that joined. A running transfer protocol takes the blocks instead of all of them.
class ReceivePipeline {
public:
    using Listener = std::function<void(std::string_view bytes)>;
    using ListenerId = std::uint64_t;
    /// The script's data event: the block and whether the display shows hex.
    using ScriptEvent = std::function<void(std::string_view bytes, bool hexForm)>;

    ReceivePipeline(ReceivedBlockQueue& queue, ITerminalUi& ui);

    void SetPrinterReceiver(CPrinterReceiver* receiver) { m_printer = receiver; }
    void SetGateway(Listener gateway) { m_gateway = std::move(gateway); }
    void SetScriptEvent(ScriptEvent event) { m_script = std::move(event); }
    void SetAutoReply(CHotkeys* hotkeys) { m_hotkeys = hotkeys; }
    /// While set, every block goes to the consumer alone (XMODEM, YMODEM).
    void SetConsumer(Listener consumer) { m_consumer = std::move(consumer); }

    /// A listener after the auto-reply (a plot, a recorder): it sees every block the display
    /// sees, in order, as received. It must not keep the UI thread for long. The id removes it.
    ListenerId AddListener(Listener listener);
    void RemoveListener(ListenerId id);

    /// Takes queued blocks, oldest first, until the queue is empty or the budget is spent. True
    /// when blocks are left for another pass.
    bool RunPass(std::chrono::nanoseconds budget);
    /// One block through every stage.
    void Deliver(std::string_view bytes);

    ReceivedBlockQueue& Queue() { return m_queue; }

private:
    ReceivedBlockQueue& m_queue;
    ITerminalUi& m_ui;
    CPrinterReceiver* m_printer = nullptr;
    CHotkeys* m_hotkeys = nullptr;
    Listener m_gateway;
    ScriptEvent m_script;
    Listener m_consumer;
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Listener> listener; ///< shared: it may remove itself while it runs
    };
    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 1;
    int m_delivering = 0; ///< Deliver calls on the stack
    int m_passes = 0; ///< RunPass calls on the stack
};

} // namespace ombrel
