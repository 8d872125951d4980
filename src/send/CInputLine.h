#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "send/ISendHost.h"

namespace ombrel {

/// One history entry: the content sent and whether it is a hex history text.
struct HistoryEntry {
    std::string text;
    bool hex = false;
    bool operator==(const HistoryEntry&) const = default;
};

/// The input bar's send logic: the text and hex send paths, the options that shape them and the
/// history of the last 16 contents sent. The bytes take the session's road (ISendRoad); the
/// widgets stay in the input bar, reached through ISendHost (FrameSendHost). The input line's own
/// content goes through SendInputLine / SendHexInput; the program's senders (CHotkeys,
/// SessionScript for SendData/SendByteData, CFileTransfer's printer headers) hand their content
/// to SendContent / SendTextContent, which never read it back from the widgets.
class CInputLine {
public:
    static constexpr int HistorySize = 16;
    /// Switching to text mode takes at most this many bytes of the hex input into the input line.
    static constexpr std::size_t MaxHexBytes = 1024;
    /// Send indicator position set by every send.
    static constexpr int SendIndicatorPosition = 2;

    CInputLine(ISendRoad& road, ISendHost& host);

    /// Enter (true) and "Send input text" (false). In hex mode: SendHexInput, argument ignored.
    void SendInputLine(bool appendLineBreak);
    /// Sends every byte of the hex input control.
    void SendHexInput();
    /// The content of the current mode's input field (text, or bytes in hex mode) replaces what
    /// the field holds and is sent as SendInputLine does with it (the line break only in text
    /// mode). A refused send leaves the field as it was.
    void SendContent(const std::string& content, bool appendLineBreak);
    /// The text path whatever the mode, for a text the program made (the printer headers).
    void SendTextContent(const std::string& text, bool appendLineBreak);

    /// Enters the last sent text into the history unless an equal entry (same flag) exists.
    void AddToHistory();
    /// Puts the last sent text back into the input control of the current mode.
    void RecallLastSent();
    /// Index of the current input content in the history (same mode), -1 if none.
    int FindInputInHistory() const;
    void StepHistoryBack();
    void StepHistoryForward();
    /// Flips the hex mode, clears the display and carries the input content across.
    void ToggleHexMode();
    /// Shows the control of the current mode (ToggleHexMode ends with it).
    void ShowInputControls() { m_host.ShowInputControls(m_hexMode); }

    /// The line break for CRLFMode: 0 CR LF, 1 CR, any other LF.
    static std::string LineBreak(int crlfMode);

    bool HexMode() const { return m_hexMode; }
    void SetHexMode(bool on) { m_hexMode = on; }
    bool LocalEcho() const { return m_localEcho; }
    void SetLocalEcho(bool on) { m_localEcho = on; }
    bool ClearInput() const { return m_clearInput; }
    void SetClearInput(bool on) { m_clearInput = on; }
    int CRLFMode() const { return m_crlfMode; }
    void SetCRLFMode(int mode) { m_crlfMode = mode; }

    const HistoryEntry& LastSent() const { return m_lastSent; }
    /// Used by the repeat-list dialog before RecallLastSent.
    void SetLastSent(HistoryEntry entry) { m_lastSent = std::move(entry); }
    const std::array<HistoryEntry, HistorySize>& History() const { return m_history; }

private:
    /// Where the text to send comes from: the input line, or a sender that put it there.
    enum class Source { Field, Program };
    void SendText(std::string text, bool appendLineBreak, Source source);
    void SendHex(const std::string& bytes, Source source);
    void ChooseFromHistory(int index);
    // Writes, sets the indicator and echoes when asked.
    void WriteAndEcho(const std::string& bytes);

    ISendRoad& m_road;
    ISendHost& m_host;
    bool m_hexMode = false;
    bool m_localEcho = true;
    bool m_clearInput = true;
    int m_crlfMode = 0;
    HistoryEntry m_lastSent;
    std::array<HistoryEntry, HistorySize> m_history {};
};

} // namespace ombrel
