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
/// While only the display and the listeners take blocks, neighbouring blocks go to the display in
/// one step (it knows whether that shows the same), then block by block to the listeners.
class ReceivePipeline {
public:
    using Listener = std::function<void(std::string_view bytes)>;
    using ListenerId = std::uint64_t;
    /// The script's data event: the block and whether the display shows hex.
    using ScriptEvent = std::function<void(std::string_view bytes, bool hexForm)>;

    ReceivePipeline(ReceivedBlockQueue& queue, ITerminalUi& ui);

    void SetPrinterReceiver(CPrinterReceiver* receiver) { m_printer = receiver; }
    void SetGateway(Listener gateway) { m_gateway = std::move(gateway); }
    /// `listening` tells whether a script takes the events now; none given: always.
    void SetScriptEvent(ScriptEvent event, std::function<bool()> listening = {})
    {
        m_script = std::move(event);
        m_scriptListening = std::move(listening);
    }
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

    /// Most blocks and bytes the display is given in one step: the display limit is checked
    /// before each step, so a step may take it past the limit by this much.
    static constexpr std::size_t kMaxRunBlocks = 256;
    static constexpr std::size_t kMaxRunBytes = 16 * 1024;

    ReceivedBlockQueue& Queue() { return m_queue; }

private:
    /// Nothing but the display and the listeners takes blocks now: no stage between them that
    /// could answer a block before the next one is shown.
    bool OnlyDisplayTakes() const;
    bool ScriptListening() const;
    /// Neighbouring blocks: to the display at once, then to each listener block by block.
    void DeliverRun(std::string_view bytes, const std::vector<std::uint32_t>& sizes);
    void NotifyListeners(std::string_view bytes);

    ReceivedBlockQueue& m_queue;
    ITerminalUi& m_ui;
    CPrinterReceiver* m_printer = nullptr;
    CHotkeys* m_hotkeys = nullptr;
    Listener m_gateway;
    ScriptEvent m_script;
    std::function<bool()> m_scriptListening;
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
