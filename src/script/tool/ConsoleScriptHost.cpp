/*
 * Gives a script run from the command line its terminal, with plain C streams for output and Qt
 * timers for its callbacks. Every write is flushed at once, so output appears in the order the
 * script made it. Timers are kept by id and call back into the script set at that moment, which
 * needs a running Qt event loop.
 */
#include "ConsoleScriptHost.h"

#include <chrono>
#include <thread>

#include <QTimer>

#include "script/COmbScript.h"
#include "script/Cp1252.h"

namespace ombrel {

ConsoleScriptHost::ConsoleScriptHost(bool hexMode, std::FILE* sendOut, std::FILE* displayOut)
    : m_hexMode(hexMode)
    , m_sendOut(sendOut)
    , m_displayOut(displayOut)
{ }

ConsoleScriptHost::~ConsoleScriptHost() = default;

void ConsoleScriptHost::SendInputContent(const std::string& content)
{
    if (!m_channelOpen)
        return;
    std::fwrite(content.data(), 1, content.size(), m_sendOut);
    std::fflush(m_sendOut);
}

void ConsoleScriptHost::DisplayText(const std::string& text, int, bool)
{
    std::fwrite(text.data(), 1, text.size(), m_displayOut);
    std::fflush(m_displayOut);
}

void ConsoleScriptHost::Beep(std::int32_t, std::uint32_t durationMs)
{
    // Makes no sound, but still blocks the calling thread for the duration, so the script keeps
    // its timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
}

std::uint32_t ConsoleScriptHost::SetTimer(std::uint32_t id, std::uint32_t periodMs)
{
    auto timer = std::make_unique<QTimer>();
    // QTimer takes a signed interval: 0xFFFFFFFF is cut to 2147483647 ms instead of turning
    // negative.
    timer->setInterval(static_cast<int>(std::min<std::uint32_t>(periodMs, 0x7FFFFFFF)));
    connect(timer.get(), &QTimer::timeout, this, [this, id] {
        if (m_script)
            m_script->OnTimer(id);
    });
    timer->start();
    m_timers[id] = std::move(timer);
    return id;
}

void ConsoleScriptHost::KillTimer(std::uint32_t id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    it->second->stop();
    // The timer may be the sender of the signal being handled: delete it later.
    it->second.release()->deleteLater();
    m_timers.erase(it);
}

MsgResult ConsoleScriptHost::MessageBox(const QString& text, const QString&, MsgButtons, MsgIcon)
{
    const std::string bytes = EncodeCp1252(text) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), m_displayOut);
    std::fflush(m_displayOut);
    return MsgResult::Ok;
}

} // namespace ombrel
