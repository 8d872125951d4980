/*
 * Stands between the loaded script and the session. Received data, function keys and timer ticks
 * go in as script events; the script's own calls come back here and are passed to the window, the
 * mapper, the scheduler or the session. Events are dropped while no script is loaded or the
 * scheduler is closing, and each handler runs inside a BusyScheduler::Scope. Function keys, and
 * ticks that meet a busy step, go through RunWhenIdle and test the script again when their turn
 * comes.
 */
#include "SessionScript.h"

#include "BusyScheduler.h"
#include "ITerminalUi.h"
#include "TerminalSession.h"
#include "charmap/CharMapper.h"
#include "platform/UserPrompt.h"
#include "script/COmbScript.h"
#include "script/ScriptLoader.h"
#include "send/CHotkeys.h"
#include "send/CInputLine.h"

#include <QTimerEvent>

#include <algorithm>

namespace ombrel {

SessionScript::SessionScript(TerminalSession& session, ITerminalUi& ui, BusyScheduler& scheduler,
    IUserPrompt& prompt, const CharMapper& mapper)
    : m_session(session)
    , m_ui(ui)
    , m_scheduler(scheduler)
    , m_prompt(prompt)
    , m_mapper(mapper)
{ }

SessionScript::~SessionScript()
{
    StopTimer();
}

void SessionScript::Load(const ProfileFile& profile, CHotkeys* hotkeys)
{
    LoadScript(profile, *this, m_prompt, m_script);
    if (!m_script || !hotkeys)
        return;
    // The hook holds this object, so Unload needs the same CHotkeys to take it off again.
    hotkeys->SetFunctionKeyHook([this](int key) {
        m_scheduler.RunWhenIdle([this, key] {
            // Tested here and not when the key is pressed: the script may be unloaded while the
            // call waits for its turn.
            if (!m_script || m_scheduler.IsClosing())
                return;
            BusyScheduler::Scope handler(m_scheduler);
            m_script->FireOnFunctionKey(key);
        });
    });
}

void SessionScript::Unload(CHotkeys* hotkeys)
{
    if (!m_script)
        return;
    UnloadScript(*this, m_script);
    if (hotkeys)
        hotkeys->SetFunctionKeyHook({});
}

void SessionScript::FireDataEvent(std::string_view bytes, bool hexForm)
{
    if (!m_script || m_scheduler.IsClosing())
        return;
    // A handler may keep the UI thread for long (a message box, a wait): the log must not lag
    // behind the display meanwhile.
    m_ui.WriteLog();
    BusyScheduler::Scope handler(m_scheduler);
    // Text ends at the first NUL: "ab", NUL, "cd" fires with "ab", and a block that starts with
    // NUL fires with an empty string. Without a NUL, find gives npos and the whole block is taken.
    // Byte events get the full block, NULs included.
    if (!hexForm)
        m_script->FireOnStringData(std::string(bytes.substr(0, bytes.find('\0'))));
    else if (!bytes.empty())
        m_script->FireOnByteData(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void SessionScript::StopTimer()
{
    if (m_timer != 0)
        killTimer(m_timer);
    m_timer = 0;
    m_timerId = 0;
}

void SessionScript::timerEvent(QTimerEvent* event)
{
    if (m_timer == 0 || event->timerId() != m_timer || !m_script || m_scheduler.IsClosing())
        return;
    if (!m_scheduler.MustWait()) {
        FireTimer();
        return;
    }
    // Ticks during a busy step are one tick after it.
    if (m_tickDeferred)
        return;
    // Five ticks during one long step queue a single call. The flag is cleared before the handler
    // runs, so a tick that arrives during the handler can be deferred in its turn.
    m_tickDeferred = true;
    m_scheduler.RunWhenIdle([this] {
        m_tickDeferred = false;
        if (m_script && m_timer != 0 && !m_scheduler.IsClosing())
            FireTimer();
    });
}

void SessionScript::FireTimer()
{
    BusyScheduler::Scope handler(m_scheduler);
    m_script->OnTimer(m_timerId);
}

void SessionScript::ScriptObjectMade(COmbScript& script)
{
    // The mutex covers m_live for callers of Interrupt on another thread.
    std::lock_guard lock(m_liveMutex);
    m_live = &script;
}

void SessionScript::ScriptObjectGone(COmbScript& script)
{
    std::lock_guard lock(m_liveMutex);
    // Only the object on record clears the record; the end of an older one must not hide a newer
    // one that has already been announced.
    if (m_live == &script)
        m_live = nullptr;
}

void SessionScript::Interrupt()
{
    // Held during the call as well, so ScriptObjectGone cannot return while the object is still
    // being interrupted.
    std::lock_guard lock(m_liveMutex);
    if (m_live)
        m_live->Interrupt();
}

bool SessionScript::IsTerminalRunning() const
{
    return m_session.IsRunning();
}

bool SessionScript::IsHexMode() const
{
    return m_ui.IsHexMode();
}

std::string SessionScript::ApplySendMapping(const std::string& text)
{
    // Mapped on a copy, so the script's own text stays as it was; with no active table it comes
    // back unchanged.
    std::string out = text;
    if (m_mapper.Table().Active())
        m_mapper.Apply(out, true);
    return out;
}

void SessionScript::SendInputContent(const std::string& content)
{
    if (m_input)
        m_input->SendContent(content, false);
}

void SessionScript::DisplayText(const std::string& text, int colour, bool received)
{
    m_ui.DisplayText(text, colour, received);
}

void SessionScript::ClearDisplay()
{
    m_ui.ClearDisplay();
}

void SessionScript::Beep(std::int32_t, std::uint32_t durationMs)
{
    // No tone generator on a desktop: the bell, then the duration passes as the caller expects.
    m_prompt.Beep();
    // Capped at one minute, which also keeps the cast to int in range.
    m_scheduler.Wait(static_cast<int>(std::min<std::uint32_t>(durationMs, 60000)));
}

std::uint32_t SessionScript::SetTimer(std::uint32_t id, std::uint32_t periodMs)
{
    // There is one timer: a second SetTimer gets 0 and leaves the running one alone until
    // KillTimer.
    if (m_timer != 0)
        return 0;
    // startTimer takes an int, so longer periods are cut to the largest one it can hold.
    m_timer = startTimer(static_cast<int>(std::min<std::uint32_t>(periodMs, 0x7FFFFFFF)));
    if (m_timer == 0)
        return 0;
    // The script's id is kept apart from Qt's: timerEvent compares Qt's, and OnTimer is given the
    // script's.
    m_timerId = id;
    return id;
}

void SessionScript::KillTimer(std::uint32_t)
{
    // The id is ignored, as there is only one timer to stop.
    StopTimer();
}

void SessionScript::WaitAfterStop(int milliseconds)
{
    m_scheduler.Wait(milliseconds);
}

void SessionScript::WaitUntil(const std::function<bool()>& finished)
{
    m_scheduler.WaitUntil(finished);
}

int SessionScript::GetModemLines()
{
    IModemLines* lines = m_session.ModemLines();
    // A connection without modem lines gives -1, which sets it apart from a mask of 0 with no line
    // on.
    return lines ? lines->ReadModemLines().ScriptMask() : -1;
}

bool SessionScript::SetModemLine(bool dtr, bool on)
{
    IModemLines* lines = m_session.ModemLines();
    // Without modem lines the answer is false, the same as for a line that could not be set.
    return lines && (dtr ? lines->SetDtr(on) : lines->SetRts(on));
}

bool SessionScript::SendBreak(int milliseconds)
{
    IModemLines* lines = m_session.ModemLines();
    return lines && lines->SendBreak(milliseconds);
}

void SessionScript::PlotValue(const std::string& series, double value)
{
    m_session.Plot().PlotValue(series, value);
}

} // namespace ombrel
