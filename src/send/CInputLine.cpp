/*
 * Sends text or raw bytes from the input bar or from the program, and keeps the history of what
 * was sent. SendText and SendHex both check that sending is allowed, update the input field and
 * the history, then pass the bytes to WriteAndEcho. m_hexMode decides which path SendInputLine and
 * SendContent take and which history entries can be recalled. m_lastSent links the two halves: a
 * send sets it, and choosing from the history replaces it.
 */
#include "CInputLine.h"

#include "send/HexText.h"

namespace ombrel {

CInputLine::CInputLine(ISendRoad& road, ISendHost& host)
    : m_road(road)
    , m_host(host)
{ }

std::string CInputLine::LineBreak(int crlfMode)
{
    if (crlfMode == 0)
        return "\r\n";
    if (crlfMode == 1)
        return "\r";
    return "\n";
}

void CInputLine::SendInputLine(bool appendLineBreak)
{
    // appendLineBreak has no effect in hex mode: the bytes go out exactly as entered.
    if (m_hexMode) {
        SendHexInput();
        return;
    }
    SendText(m_host.GetInputText(), appendLineBreak, Source::Field);
}

void CInputLine::SendHexInput()
{
    SendHex(m_host.GetHexData(), Source::Field);
}

void CInputLine::SendContent(const std::string& content, bool appendLineBreak)
{
    if (m_hexMode)
        SendHex(content, Source::Program);
    else
        SendText(content, appendLineBreak, Source::Program);
}

// Takes the text path whatever the mode, so the text gets the character mapping even in hex mode.
void CInputLine::SendTextContent(const std::string& text, bool appendLineBreak)
{
    SendText(text, appendLineBreak, Source::Program);
}

void CInputLine::SendText(std::string text, bool appendLineBreak, Source source)
{
    // Copied before the break and the mapping are applied, so a recalled line shows what was typed
    // and gets its break afresh when sent again.
    const HistoryEntry entry { text, false };
    if (appendLineBreak)
        text += LineBreak(m_crlfMode);
    // A refused line stays where it is and is not remembered as sent.
    if (!text.empty() && !m_road.MaySend())
        return;
    // The program's text takes the place of what the user typed, as if it had been typed.
    if (source == Source::Program)
        m_host.SetInputText(
            m_clearInput && !text.empty() ? std::string() : entry.text, CaretPlace::End);
    // An empty line is remembered too; RecallLastSent then has nothing to show.
    m_lastSent = entry;
    AddToHistory();
    if (text.empty())
        return;

    // A program text was already cleared or shown above, so only the user's own line is left to
    // clear.
    if (m_clearInput && source == Source::Field)
        m_host.SetInputText(std::string(), CaretPlace::Start);
    m_host.FocusInput(false);

    const SendCharMapping mapping = m_host.GetSendMapping();
    if (mapping.active) {
        if (mapping.toBytes)
            mapping.toBytes(text);
        // Comes after the mapping, so toBytes never sees what ReplaceNulText puts in.
        text = ReplaceNulText(text, mapping.nulText);
    }
    WriteAndEcho(text);
}

void CInputLine::SendHex(const std::string& bytes, Source source)
{
    // Every byte goes out, however many were pasted or loaded by a script.
    if (!bytes.empty() && !m_road.MaySend())
        return;
    // A single zero byte stands for the cleared hex field; ToggleHexMode tests for the same value.
    if (source == Source::Program)
        m_host.SetHexData(m_clearInput && !bytes.empty() ? std::string(1, '\0') : bytes);
    m_lastSent = { ToHexHistoryText(bytes), true };
    AddToHistory();
    if (bytes.empty())
        return;

    if (m_clearInput && source == Source::Field)
        m_host.SetHexData(std::string(1, '\0'));
    m_host.FocusInput(true);
    WriteAndEcho(bytes);
}

// The callers have updated the field and the history by now; a refusal here only leaves the send
// indicator unset.
void CInputLine::WriteAndEcho(const std::string& bytes)
{
    // The session echoes what the writer takes, as it takes it.
    if (m_road.SendBytes(bytes, m_localEcho ? EchoForm::Plain : EchoForm::None).refused)
        return;
    m_host.SetSendIndicator(SendIndicatorPosition);
}

void CInputLine::AddToHistory()
{
    // An entry already present keeps its place; sending it again does not move it to the front.
    for (const HistoryEntry& entry : m_history) {
        if (entry == m_lastSent)
            return;
    }
    // Shifts from the end, so each slot is moved on before it is overwritten; the oldest entry
    // drops out.
    for (int i = HistorySize - 1; i > 0; --i)
        m_history[static_cast<std::size_t>(i)]
            = std::move(m_history[static_cast<std::size_t>(i - 1)]);
    m_history[0] = m_lastSent;
}

void CInputLine::RecallLastSent()
{
    if (m_lastSent.text.empty())
        return;
    // In hex mode a text entry is loaded as its own characters, one byte each.
    if (m_hexMode) {
        m_host.SetHexData(m_lastSent.hex ? FromHexHistoryText(m_lastSent.text) : m_lastSent.text);
        return;
    }
    // A zero byte cannot live in the input line, so such a hex text is shown as its digits.
    const bool convert = m_lastSent.hex && m_lastSent.text.find("00 ") == std::string::npos;
    m_host.SetInputText(
        convert ? FromHexHistoryText(m_lastSent.text) : m_lastSent.text, CaretPlace::End);
    m_host.FocusInput(false);
}

int CInputLine::FindInputInHistory() const
{
    std::string current;
    if (m_hexMode) {
        current = ToHexHistoryText(m_host.GetHexData());
    } else {
        current = m_host.GetInputText();
    }
    for (int i = 0; i < HistorySize; ++i) {
        const HistoryEntry& entry = m_history[static_cast<std::size_t>(i)];
        if (entry.hex == m_hexMode && entry.text == current)
            return i;
    }
    return -1;
}

void CInputLine::ChooseFromHistory(int index)
{
    // index must lie within 0 to HistorySize - 1; it is not checked here.
    const HistoryEntry& entry = m_history[static_cast<std::size_t>(index)];
    if (entry.hex != m_hexMode)
        return;
    m_lastSent = entry;
    RecallLastSent();
}

void CInputLine::StepHistoryBack()
{
    const int cur = FindInputInHistory();
    // Stays 0 when no older entry of this mode exists, so stepping back starts over at the newest
    // slot. If that slot belongs to the other mode, ChooseFromHistory does nothing.
    int chosen = 0;
    // Slot 0 is the newest. Input not found in the history gives cur = -1, so the search starts
    // there.
    for (int i = cur + 1; i < HistorySize; ++i) {
        const HistoryEntry& entry = m_history[static_cast<std::size_t>(i)];
        if (!entry.text.empty() && entry.hex == m_hexMode) {
            chosen = i;
            break;
        }
    }
    ChooseFromHistory(chosen);
}

void CInputLine::StepHistoryForward()
{
    const int cur = FindInputInHistory();
    auto usable = [this](int i) {
        const HistoryEntry& entry = m_history[static_cast<std::size_t>(i)];
        return !entry.text.empty() && entry.hex == m_hexMode;
    };
    int chosen = -1;
    for (int i = cur - 1; i >= 0; --i) {
        if (usable(i)) {
            chosen = i;
            break;
        }
    }
    // With nothing newer, the step wraps to the oldest usable entry: with slots 0 to 2 usable and
    // cur at 0, slot 2 is chosen. Input not in the history also lands there.
    if (chosen < 0) {
        for (int i = HistorySize - 1; i >= 0; --i) {
            if (usable(i)) {
                chosen = i;
                break;
            }
        }
    }
    ChooseFromHistory(chosen < 0 ? 0 : chosen);
}

void CInputLine::ToggleHexMode()
{
    // The mode changes even while the terminal is stopped; only carrying the contents over needs
    // it running.
    m_hexMode = !m_hexMode;
    if (m_host.HasActiveView())
        m_host.DisplayFormChanged(m_hexMode);
    if (m_host.IsTerminalRunning()) {
        if (m_hexMode) {
            const std::string text = m_host.GetInputText();
            // An empty input line leaves the hex data as it was.
            if (!text.empty())
                m_host.SetHexData(text);
            m_host.ShowInputControls(true);
            m_host.FocusInput(true);
        } else {
            std::string bytes = m_host.GetHexData();
            if (bytes.size() > MaxHexBytes)
                bytes.resize(MaxHexBytes);
            // A cleared hex field is not carried over, so the input line keeps its earlier text.
            if (bytes != std::string(1, '\0')) {
                // The input line cannot hold a zero byte, so the bytes 41 00 42 become "A.B";
                // switching back does not restore the zero.
                for (char& c : bytes) {
                    if (c == '\0')
                        c = '.';
                }
                m_host.ShowInputControls(false);
                m_host.FocusInput(false);
                m_host.SetInputText(bytes, CaretPlace::Start);
            }
        }
    }
    ShowInputControls();
}

} // namespace ombrel
