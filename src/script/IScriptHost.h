#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ombrel {

class COmbScript;

/// What the script object needs from the terminal. The session's SessionScript implements it (tests
/// use a recorder). Everything is called on the UI thread, from inside script code.
///
/// What the main frame must do to run scripts:
/// - Start (command 32771, `OnTerminalStart`): after the channel's `StartThreads` succeeded, the
///   running flag is set and the input controls are enabled, call
///   `LoadScript(settings, *this, prompt, m_script)` (ScriptLoader.h); it reads "Com"/"Sets" and
///   "Com"/"ScriptLanguage", runs "<set name>.ombs" from the current directory and fires `OnStart`
///   itself. Then put the focus into the input control as usual.
/// - Stop (command 32773, `OnTerminalStop`, also run by the window's destruction and by the
///   restart request of a TCP server): after the channel was closed and the queued blocks were
///   discarded, call `UnloadScript(*this, m_script)`; it stops the script timer, fires `OnStop`,
///   calls `WaitAfterStop(1000)` and destroys the object.
/// - `DisplayText` of a received block (colour 1, received) in text mode: after the block was
///   displayed, scrolled and logged and before `MatchAutoReply`, call
///   `m_script->FireOnStringData(block)`. `DisplayHex` of a non-empty received block: the same
///   place, `m_script->FireOnByteData(bytes, count)`. Never for local echo or script output.
/// - `SendHotkey(n)`: as its very first step, even when the hotkey has no text,
///   `m_script->FireOnFunctionKey(n)` (n = 1 ... 12).
/// - `OnTimer`: for timer id `COmbScript::SCRIPT_TIMER_ID` (5556) call `m_script->OnTimer(id)`.
/// Each call only while `m_script` is set, that is while the terminal mode runs with a script.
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

    /// The view's `DisplayText(text, colour, received)`; in hex mode the view hands over to
    /// `DisplayHex` itself. Nothing happens without an active view. Fires no script event.
    virtual void DisplayText(const std::string& text, int colour, bool received) = 0;
    /// The view's `ClearDisplay` (display and both hex column counters); nothing without a view.
    virtual void ClearDisplay() = 0;

    /// A tone of `frequency` Hz; returns when `durationMs` have passed (QApplication::beep()
    /// where no tone generator exists).
    virtual void Beep(std::int32_t frequency, std::uint32_t durationMs) = 0;

    /// Starts the frame's timer `id` with the period; returns the id of the running timer, 0 on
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

    /// The fixed wait after `OnStop`. The frame waits `milliseconds` on the UI thread; it may keep
    /// painting meanwhile but must not handle received data or commands.
    virtual void WaitAfterStop(int milliseconds) = 0;

    /// A script object was made / is about to go (any thread may then ask it to Interrupt, so a
    /// handler stuck in a loop can be ended while the program ends). Default: not tracked.
    virtual void ScriptObjectMade(COmbScript& /*script*/) { }
    virtual void ScriptObjectGone(COmbScript& /*script*/) { }
};

} // namespace ombrel
