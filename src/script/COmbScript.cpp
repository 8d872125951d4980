/*
 * Connects scripts to the terminal in both directions. A script's call enters through Invoke,
 * which finds the name in a table, checks the argument count and runs a small adapter that coerces
 * the arguments, calls the COmbScript method or the host and stores the result. Events go the
 * other way: the FireOn methods and OnTimer pack their values and pass them to the base's
 * FireEvent. Both sending methods meet in ScriptSendText, which prepares the content for the
 * current display mode. The state kept between calls is the timer id, 0 while no timer runs, and
 * the abort flag that LoadWebfile shares with Interrupt.
 */
#include "COmbScript.h"

#include <thread>

#include <algorithm>
#include <cstdlib>

#include "IScriptHost.h"
#include "ScriptCoercion.h"
#include "WebLoader.h"
#include "platform/AsciiText.h"
#include "platform/DebugOutput.h"

namespace ombrel {

namespace {

constexpr int kColourScript = 2;
// A window timer's period is clamped to this range by the system.
constexpr std::uint32_t kTimerMinimumMs = 10;
constexpr std::uint32_t kTimerMaximumMs = 0x7FFFFFFF;

bool SameName(std::string_view a, std::string_view b)
{
    return AsciiEqualNoCase(a, b);
}

using Args = std::vector<ScriptValue>;

// One callable method. The argument count is exact, with no optional arguments, and `call` returns
// false with `error` filled in when an argument cannot be coerced.
struct Method {
    const char* name;
    std::size_t argCount;
    bool (*call)(COmbScript& self, const Args& args, ScriptValue& result, ScriptError& error);
};

// Reads a[i] without a bounds check, as Long does; Invoke has compared the argument count before
// an adapter runs, so argCount must cover each index the adapter uses.
bool Text(const Args& a, std::size_t i, std::string& out, ScriptError& e)
{
    return CoerceToText(a[i], out, e);
}
bool Long(const Args& a, std::size_t i, std::int32_t& out, ScriptError& e)
{
    return CoerceToLong(a[i], out, e);
}

// HasMethod, MethodNames and Invoke all work from this table, so a new entry is enough to make a
// method known to scripts. Lookup takes the first match without regard to case, so two names must
// differ in more than case.
const Method kMethods[] = {
    { "CreateActiveX", 1,
        [](COmbScript& s, const Args& a, ScriptValue& r, ScriptError& e) {
            std::string progId;
            if (!Text(a, 0, progId, e))
                return false;
            // The object may be null, after the user has seen the message; the call itself still
            // succeeds and raises no error in the script.
            r = ScriptValue::FromObject(s.CreateActiveX(progId));
            return true;
        } },
    { "Display", 1,
        [](COmbScript& s, const Args& a, ScriptValue&, ScriptError& e) {
            std::string text;
            if (!Text(a, 0, text, e))
                return false;
            s.Display(text);
            return true;
        } },
    { "SendData", 1,
        [](COmbScript& s, const Args& a, ScriptValue& r, ScriptError& e) {
            std::string text;
            if (!Text(a, 0, text, e))
                return false;
            r = ScriptValue::FromInt(s.SendData(text));
            return true;
        } },
    { "DebugStr", 1,
        [](COmbScript& s, const Args& a, ScriptValue&, ScriptError& e) {
            std::string text;
            if (!Text(a, 0, text, e))
                return false;
            s.DebugStr(text);
            return true;
        } },
    { "Beep", 2,
        [](COmbScript& s, const Args& a, ScriptValue&, ScriptError& e) {
            std::int32_t frequency = 0;
            std::int32_t duration = 0;
            // The second argument is not looked at when the first fails, so the error describes
            // the first bad one.
            if (!Long(a, 0, frequency, e) || !Long(a, 1, duration, e))
                return false;
            s.Beep(frequency, duration);
            return true;
        } },
    { "StartScriptTimer", 1,
        [](COmbScript& s, const Args& a, ScriptValue& r, ScriptError& e) {
            std::int32_t interval = 0;
            if (!Long(a, 0, interval, e))
                return false;
            r = ScriptValue::FromBool(s.StartScriptTimer(interval));
            return true;
        } },
    { "StopScriptTimer", 0,
        [](COmbScript& s, const Args&, ScriptValue&, ScriptError&) {
            s.StopScriptTimer();
            return true;
        } },
    { "ClearDisplay", 0,
        [](COmbScript& s, const Args&, ScriptValue&, ScriptError&) {
            s.ClearDisplay();
            return true;
        } },
    { "LoadWebfile", 2,
        [](COmbScript& s, const Args& a, ScriptValue& r, ScriptError& e) {
            std::string url;
            std::int32_t timeout = 0;
            if (!Text(a, 0, url, e) || !Long(a, 1, timeout, e))
                return false;
            r = ScriptValue::FromString(s.LoadWebfile(url, timeout));
            return true;
        } },
    // Additions of this terminal: the modem lines and BREAK of the channel.
    { "SetDTR", 1,
        [](COmbScript& s, const Args& a, ScriptValue& r, ScriptError& e) {
            std::int32_t on = 0;
            if (!Long(a, 0, on, e))
                return false;
            // The first argument picks the line, true for DTR and false for RTS. Any number but 0
            // switches it on, so -1 works like 1.
            r = ScriptValue::FromBool(s.Host().SetModemLine(true, on != 0));
            return true;
        } },
    { "SetRTS", 1,
        [](COmbScript& s, const Args& a, ScriptValue& r, ScriptError& e) {
            std::int32_t on = 0;
            if (!Long(a, 0, on, e))
                return false;
            r = ScriptValue::FromBool(s.Host().SetModemLine(false, on != 0));
            return true;
        } },
    { "SendBreak", 1,
        [](COmbScript& s, const Args& a, ScriptValue& r, ScriptError& e) {
            // For example 300 stays 300, 20000 is cut to 10000, and 0 or -5 becomes 250.
            std::int32_t ms = 0;
            if (!Long(a, 0, ms, e))
                return false;
            // A break longer than a few seconds would freeze the window; 250 ms for 0 or less.
            r = ScriptValue::FromBool(s.Host().SendBreak(ms > 0 ? std::min(ms, 10000) : 250));
            return true;
        } },
    { "GetModemLines", 0,
        [](COmbScript& s, const Args&, ScriptValue& r, ScriptError&) {
            r = ScriptValue::FromInt(s.Host().GetModemLines());
            return true;
        } },
    // An addition of this terminal: a value decoded by the script, for the plot.
    { "PlotValue", 2,
        [](COmbScript& s, const Args& a, ScriptValue&, ScriptError& e) {
            std::string series;
            double value = 0;
            if (!Text(a, 0, series, e) || !CoerceToDouble(a[1], value, e))
                return false;
            s.Host().PlotValue(series, value);
            return true;
        } },
    { "SendByteData", 1,
        [](COmbScript& s, const Args& a, ScriptValue& r, ScriptError& e) {
            std::int32_t data = 0;
            if (!Long(a, 0, data, e))
                return false;
            r = ScriptValue::FromInt(s.SendByteData(data));
            return true;
        } },
};

const Method* FindMethod(std::string_view name)
{
    for (const Method& m : kMethods)
        if (SameName(name, m.name))
            return &m;
    return nullptr;
}

} // namespace

COmbScript::COmbScript(IScriptHost& host, IUserPrompt& prompt)
    : CActiveScriptHost(prompt)
    , m_host(host)
{
    // Done in the body, when all members exist: from here on another thread may call Interrupt,
    // which writes m_abortDownload.
    m_host.ScriptObjectMade(*this);
}

// The base destructor releases the engine too, but by then the COmbScript part is gone and a call
// from the script would reach the base's Invoke, so the release has to happen here.
COmbScript::~COmbScript()
{
    // Comes first, so that the host stops handing out Interrupt calls before the object is taken
    // apart.
    m_host.ScriptObjectGone(*this);
    // The engine goes first, so that no handler can start the timer again.
    ReleaseScriptEngine();
    KillScriptTimer();
}

bool COmbScript::HasMethod(std::string_view name) const
{
    return FindMethod(name) != nullptr;
}

std::vector<std::string> COmbScript::MethodNames() const
{
    std::vector<std::string> names;
    for (const Method& m : kMethods)
        names.emplace_back(m.name);
    return names;
}

bool COmbScript::Invoke(std::string_view name, const std::vector<ScriptValue>& args,
    ScriptValue& result, ScriptError& error)
{
    const Method* method = FindMethod(name);
    if (!method)
        return CActiveScriptHost::Invoke(name, args, result, error);
    // Too many arguments are refused just like too few. 450 is the low word of the scode (0x1C2).
    if (args.size() != method->argCount) {
        error.description = "Wrong number of arguments or invalid property assignment";
        error.errorNumber = 450;
        error.scode = 0x800A01C2;
        return false;
    }
    // Methods that return nothing, such as Display, leave this value in place, so the script gets
    // Empty and not whatever the caller's variable held.
    result = ScriptValue::Empty();
    return method->call(*this, args, result, error);
}

std::shared_ptr<IScriptObject> COmbScript::CreateActiveX(std::string_view progId)
{
    return CreateAutomationObject(progId);
}

void COmbScript::Display(const std::string& message)
{
    m_host.DisplayText(message, kColourScript, false);
}

std::int16_t COmbScript::SendData(const std::string& data)
{
    // The value returned is 0 whether or not ScriptSendText passed anything on, so a script cannot
    // tell from it that data was sent.
    ScriptSendText(data, false);
    return 0;
}

void COmbScript::DebugStr(const std::string& text)
{
    DebugOutput(text);
}

void COmbScript::Beep(std::int32_t frequency, std::int32_t durationMs)
{
    // A negative duration would be read as some 49 days and hold the UI thread that long.
    m_host.Beep(frequency, durationMs > 0 ? static_cast<std::uint32_t>(durationMs) : 0);
}

bool COmbScript::StartScriptTimer(std::int32_t intervalMs)
{
    // A running timer is neither restarted nor given the new period; the script has to call
    // StopScriptTimer first.
    if (m_scriptTimerId != 0)
        return false;
    // The conversion to unsigned comes before the clamp: 0 or 5 gives 10 ms, while -1 becomes
    // 4294967295 and is cut to the maximum, a timer that practically never ticks.
    const std::uint32_t period
        = std::clamp(static_cast<std::uint32_t>(intervalMs), kTimerMinimumMs, kTimerMaximumMs);
    // The id the host returns is kept, not SCRIPT_TIMER_ID, because KillTimer and OnTimer need the
    // id of the timer that really runs. On failure it is 0, which means stopped.
    m_scriptTimerId = m_host.SetTimer(SCRIPT_TIMER_ID, period);
    return m_scriptTimerId != 0;
}

void COmbScript::StopScriptTimer()
{
    KillScriptTimer();
}

void COmbScript::KillScriptTimer()
{
    if (m_scriptTimerId == 0)
        return;
    m_host.KillTimer(m_scriptTimerId);
    m_scriptTimerId = 0;
}

void COmbScript::ClearDisplay()
{
    m_host.ClearDisplay();
}

std::string COmbScript::LoadWebfile(const std::string& url, std::int32_t timeoutMs)
{
    if (url.empty())
        return {};
    // With a script limit of 10000 ms, a timeout of 30000 raises the total to 30000, while one of
    // 5000 leaves it at 10000. With no script limit, the total keeps the default of WebLimits.
    WebLimits limits;
    if (TimeLimit() > 0)
        limits.total = std::chrono::milliseconds(std::max(TimeLimit(), timeoutMs));
    limits.abort = &m_abortDownload;
    // The flag stays set after an earlier Interrupt or a wait that was cut short, and would end
    // this download as well.
    m_abortDownload = false;
    std::string body;
    std::atomic<bool> done { false };
    std::thread download([&] {
        // The namespace is spelled out because the plain name would find this member function.
        // `body` is written before `done` is set, and the UI thread reads it only after the join.
        body = ombrel::LoadWebfile(url, timeoutMs, limits);
        done = true;
    });
    m_host.WaitUntil([&] { return done.load(); });
    // The wait also ends when the program closes: the download stops at its next callback.
    if (!done)
        m_abortDownload = true;
    // The thread uses locals of this function by reference, so it must have ended before they go;
    // destroying a thread that is still joinable would also terminate the program.
    download.join();
    return body;
}

// Not virtual: a call through a CActiveScriptHost reference stops the engine only and leaves a
// download running. The flag ends the download the UI thread may be waiting for, and the base call
// ends the script code around it.
void COmbScript::Interrupt()
{
    m_abortDownload = true;
    CActiveScriptHost::Interrupt();
}

std::int16_t COmbScript::SendByteData(std::int32_t data)
{
    ScriptSendText(FormatHexByte(data), true);
    return 0;
}

void COmbScript::ScriptSendText(const std::string& text, bool hex)
{
    // Nothing to send or no running terminal is passed over silently, so the script sees no error.
    if (text.empty() || !m_host.IsTerminalRunning())
        return;
    std::string content;
    // The mapping is applied here only for text sent in hex mode. In text mode SendInputContent
    // maps the content itself, so mapping it here too would do it twice.
    if (m_host.IsHexMode()) {
        if (hex) {
            // For example "41 0d" becomes "410D" and then the bytes 0x41 and 0x0D, while "A" alone
            // gives 0x0A.
            std::string digits;
            for (char c : text)
                if (c != ' ')
                    digits.push_back(AsciiUpperChar(c));
            // Two digits per byte from the left; a last single digit is a byte of its own.
            for (std::size_t i = 0; i < digits.size(); i += 2) {
                const std::string pair = digits.substr(i, 2);
                content.push_back(static_cast<char>(std::strtoul(pair.c_str(), nullptr, 16)));
            }
        } else {
            content = m_host.ApplySendMapping(text);
        }
    } else if (hex) {
        // The input line cannot hold a NUL: a zero byte leaves it empty, so nothing is sent.
        const char c = static_cast<char>(ParseHexLong(text) & 0xFF);
        if (c != '\0')
            content.assign(1, c);
    } else {
        content = text;
    }
    m_host.SendInputContent(content);
}

bool COmbScript::FireOnStart()
{
    return FireEvent("OnStart");
}

bool COmbScript::FireOnStop()
{
    return FireEvent("OnStop");
}

bool COmbScript::FireOnStringData(std::string_view block)
{
    // Without a NUL, find gives npos and substr takes the whole block. A block that starts with
    // NUL still fires the event, with an empty string.
    const std::size_t nul = block.find('\0');
    return FireEvent(
        "OnStringData", { ScriptValue::FromString(std::string(block.substr(0, nul))) });
}

bool COmbScript::FireOnByteData(const std::uint8_t* bytes, std::size_t count)
{
    if (count == 0 || !bytes)
        return true;
    std::vector<ScriptValue> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(ScriptValue::FromByte(bytes[i]));
    // The count is a Long and the elements Bytes, as the event declares them.
    return FireEvent("OnByteData",
        { ScriptValue::FromLong(static_cast<std::int32_t>(count)),
            ScriptValue::FromArray(std::move(items)) });
}

bool COmbScript::FireOnFunctionKey(int key)
{
    return FireEvent("OnFunctionKey", { ScriptValue::FromInt(key) });
}

bool COmbScript::OnTimer(std::uint32_t timerId)
{
    // The test for 0 is needed because a tick with id 0 would otherwise match a stopped timer.
    // Ticks of other timers, or one arriving after the stop, return true, as false is kept for a
    // handler that failed.
    if (m_scriptTimerId == 0 || timerId != m_scriptTimerId)
        return true;
    return FireEvent("OnScriptTimer");
}

} // namespace ombrel
