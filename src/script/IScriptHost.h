#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ombrel {

class COmbScript;

/// What the script object needs from the terminal. SessionScript implements it for the terminal
/// session (the script runner has ConsoleScriptHost, tests a recorder). Everything is called on
/// the UI thread, from inside script code.
///
/// Where SessionScript runs the script (TerminalSession calls it):
/// - Start: once the channel's threads run and the running flag is set, Load calls
///   `LoadScript(settings, *this, prompt, m_script)` (ScriptLoader.h); it reads "Com"/"Sets" and
///   "Com"/"ScriptLanguage", runs "<set name>.ombs" from the current directory and fires `OnStart`
///   itself.
/// - Stop (also at the window's destruction and at a TCP server's restart request): after the
///   channel was closed and the queued blocks were discarded, Unload calls
///   `UnloadScript(*this, m_script)`; it stops the script timer, fires `OnStop`, calls
///   `WaitAfterStop(1000)` and destroys the object. A lost connection that is back unloads and
///   loads again (OnStop, then OnStart).
/// - A received block: the receive pipeline, after the display and before the auto-reply, calls
///   FireDataEvent: `FireOnStringData(block)` in text mode, `FireOnByteData(bytes, count)` for a
///   non-empty block in hex mode. Never for local echo or script output.
/// - `CHotkeys::SendHotkey(n)`: as its very first step, even when the hotkey has no text, the
///   function key hook fires `FireOnFunctionKey(n)` (n = 1 ... 12).
/// - The script timer (SetTimer) is SessionScript's own; each tick calls `m_script->OnTimer(id)`.
/// Every event is a busy step of the BusyScheduler (one that comes during another waits for it
/// to end), and only while a script object exists, that is while the terminal mode runs with a
/// script.
class IScriptHost {
public:
    virtual ~IScriptHost() = default;

    /// The terminal mode runs (a channel is open).
    virtual bool IsTerminalRunning() const = 0;
    /// The display is in hex mode (the hex input control is the input).
    virtual bool IsHexMode() const = 0;

    /// `ApplyCharMapping` in the send direction when the character mapping is active; the text
    /// unchanged otherwise.
    virtual std::string ApplySendMapping(const std::string& text) = 0;
    /// The content (text, or bytes in hex mode) replaces that of the input field of the current
    /// mode and is sent as `SendInputLine` with the line-ending flag off sends the field: with
    /// the mapping (text mode), the echo and the history as for any send.
    virtual void SendInputContent(const std::string& content) = 0;

    /// The view's `DisplayText(text, colour, received)` (through ITerminalUi); in hex mode the
    /// view hands over to `DisplayHex` itself. Nothing happens without an active view. Fires no
    /// script event.
    virtual void DisplayText(const std::string& text, int colour, bool received) = 0;
    /// The view's `ClearDisplay` (display and both hex column counters); nothing without a view.
    virtual void ClearDisplay() = 0;

    /// A tone of `frequency` Hz; returns when `durationMs` have passed (QApplication::beep()
    /// where no tone generator exists).
    virtual void Beep(std::int32_t frequency, std::uint32_t durationMs) = 0;

    /// Starts the host's timer `id` with the period; returns the id of the running timer, 0 on
    /// failure.
    virtual std::uint32_t SetTimer(std::uint32_t id, std::uint32_t periodMs) = 0;
    virtual void KillTimer(std::uint32_t id) = 0;

    /// The channel's modem lines as a mask (CTS 1, DSR 2, DCD 4, RI 8); -1 when the channel has
    /// none (network, USB printer, a pty) or the terminal mode does not run.
    virtual int GetModemLines() { return -1; }
    /// Sets DTR (dtr true) or RTS; false when the channel has no such line or its flow control
    /// drives it.
    virtual bool SetModemLine(bool /*dtr*/, bool /*on*/) { return false; }
    /// Holds the line in BREAK for the time given; false without a channel that can.
    virtual bool SendBreak(int /*milliseconds*/) { return false; }

    /// A value for the plot's series of that name (PlotValue); nothing where there is no plot.
    virtual void PlotValue(const std::string& /*series*/, double /*value*/) { }

    /// Waits on the UI thread until `finished()` holds or the program is closing (a script's
    /// download runs meanwhile); the window keeps painting but handles no input, received data or
    /// commands. The default only sleeps between looks.
    virtual void WaitUntil(const std::function<bool()>& finished)
    {
        while (!finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    /// The fixed wait after `OnStop`. The host waits `milliseconds` on the UI thread; it may keep
    /// painting meanwhile but must not handle received data or commands.
    virtual void WaitAfterStop(int milliseconds) = 0;

    /// A script object was made / is about to go (any thread may then ask it to Interrupt, so a
    /// handler stuck in a loop can be ended while the program ends). Default: not tracked.
    virtual void ScriptObjectMade(COmbScript& /*script*/) { }
    virtual void ScriptObjectGone(COmbScript& /*script*/) { }
};

} // namespace ombrel
