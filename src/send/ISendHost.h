#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "send/EchoForm.h"
#include "send/ISendRoad.h"

namespace ombrel {

/// The send-direction character mapping as the send paths need it.
struct SendCharMapping {
    bool active = false;
    /// Slot 0x00's text: each occurrence becomes one NUL byte after the mapping (empty: none).
    std::string nulText;
    /// ApplyCharMapping in the send direction (texts become byte values); called only when
    /// `active` is set. May be empty while no mapping module is wired in.
    std::function<void(std::string&)> toBytes;
};

/// Where the caret goes when the input line's text is set.
enum class CaretPlace { Start, End };

/// What the send logic needs of the window: the display and the input bar (the bytes themselves
/// take ISendRoad). FrameSendHost implements it over the widgets; tests use a recorder.
///
/// How CMainFrame wires the send logic in:
/// - Enter in the input line (command 1) -> CInputLine::SendInputLine(true); "Send input text"
///   (1002) -> SendInputLine(false); Enter in the hex input control -> SendHexInput();
///   Ctrl+W (32825) -> RecallLastSent(), or the repeat-list dialog when Shift is held;
///   repeat-list OK (32827) -> SetLastSent(entry) then RecallLastSent(); Ctrl+Up (32832) ->
///   StepHistoryBack(); Ctrl+Down (32833) -> StepHistoryForward(); 32794 -> ToggleHexMode();
///   32774 / 32776 -> SetLocalEcho / SetClearInput. The history commands are enabled only while
///   the terminal mode runs.
/// - F1..F12 (32781..32792) and hotkey bar buttons 1060..1071 -> CHotkeys::SendHotkey(i);
///   see CHotkeys.h for the configuration command and the auto-reply hooks.
/// - File commands 1001 (Send file), 32797 (Send file to printer), 32801 (Receive file from
///   printer) -> CFileTransfer (see CFileTransfer.h).
/// - Received data reaches the printer receiver and the auto-reply through the terminal
///   session's receive pipeline (app/ReceivePipeline.h), not through the display.
class ISendHost {
public:
    virtual ~ISendHost() = default;

    /// True while a view exists that DisplayText and DisplayFormChanged reach.
    virtual bool HasActiveView() const = 0;
    /// The view's DisplayText (colour 0 = local echo, received false for everything sent).
    virtual void DisplayText(const std::string& bytes, int colour, bool received) = 0;
    /// The hex mode was switched: what is shown stays, new data starts on a new line.
    virtual void DisplayFormChanged(bool hexMode) = 0;

    /// True while the terminal mode runs or its connection is still opening.
    virtual bool IsTerminalRunning() const = 0;

    /// Window text of the input line (control 1000), as Windows-1252 bytes.
    virtual std::string GetInputText() const = 0;
    /// Sets the input line's text, places the caret and scrolls it into view.
    virtual void SetInputText(const std::string& text, CaretPlace caret) = 0;
    /// The bytes of the hex input control (CHexInputCtrl::GetData).
    virtual std::string GetHexData() const = 0;
    /// Sets the hex input control's bytes and redraws it.
    virtual void SetHexData(const std::string& bytes) = 0;
    /// Gives the focus to the hex input control (true) or to the input line (false).
    virtual void FocusInput(bool hexControl) = 0;
    /// Shows the input line and hides the hex input control in text mode, the reverse in hex mode.
    virtual void ShowInputControls(bool hexMode) = 0;

    /// Send indicator (progress control 1046) position; the senders set 2.
    virtual void SetSendIndicator(int position) = 0;

    /// The send-direction mapping as it stands now.
    virtual SendCharMapping GetSendMapping() const = 0;
};

} // namespace ombrel
