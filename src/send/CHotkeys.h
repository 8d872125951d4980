#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "send/CAutoReplyMatcher.h"

namespace ombrel {

class CInputLine;
class ISendHost;

/// One hotkey as the settings file holds it.
struct HotkeyConfig {
    std::string text;
    bool crlf = false;
    bool hex = false;
};

/// The twelve hotkeys F1..F12: sending through the input bar's logic (CInputLine::SendContent)
/// and the auto-reply state.
///
/// Who drives it:
/// - CMainFrame: commands 32781..32792 (F1..F12) and hotkey bar buttons 1060..1071 ->
///   SendHotkey(i), i = 0..11. SetConfigHook to OnHotkeyConfig: open CHotkeyDlg modally, then,
///   whatever the result, set the hotkey bar captions from Caption(i) and call
///   BuildAutoReplyPatterns(). Command 32793 runs the same OnHotkeyConfig.
/// - CMainFrame::LoadSettings: LoadHotkeySettings() (receive texts, patterns, mask); after the
///   character mapping dialog, whatever its result: BuildAutoReplyPatterns().
/// - SessionScript sets the function key hook while a script object is loaded (it fires
///   OnFunctionKey, event 5, with the key number 1..12) and clears it when unloading.
/// - TerminalSession: ResetMatchPositions() at Start and when a lost connection is back.
/// - ReceivePipeline, for a received block after the display and the script data event, when
///   AutoReplyMask() != 0: MatchAutoReply(bytes).
class CHotkeys {
public:
    static constexpr int HotkeyCount = CAutoReplyMatcher::HotkeyCount;
    /// Texts come through a 2048-byte buffer.
    static constexpr std::size_t MaxTextLength = 2047;
    static constexpr std::size_t TextBufferSize = MaxTextLength + 1;

    CHotkeys(ISendHost& host, CInputLine& input, std::string settingsPath);

    void SetFunctionKeyHook(std::function<void(int keyNumber)> hook)
    {
        m_functionKey = std::move(hook);
    }
    void SetConfigHook(std::function<void()> hook) { m_config = std::move(hook); }

    /// Sends hotkey i (0..11). Its texts are read from the settings file at every press.
    void SendHotkey(int i);

    /// "F%d: %s" with the key number and the first 254 characters of the hotkey's text.
    std::string Caption(int i) const;

    /// Hotkey i from section "HotKeys".
    HotkeyConfig ReadHotkey(int i) const;

    /// Receive texts and mask from the settings file, then BuildAutoReplyPatterns.
    void LoadHotkeySettings();
    /// Rebuilds the twelve patterns from the receive texts (send-direction mapping applied when
    /// the mapping is active) and resets the match positions.
    void BuildAutoReplyPatterns();
    void MatchAutoReply(std::string_view bytes);
    void ResetMatchPositions() { m_matcher.ResetPositions(); }

    std::uint32_t AutoReplyMask() const { return m_matcher.Mask(); }
    void SetAutoReplyMask(std::uint32_t mask) { m_matcher.SetMask(mask); }
    const std::string& ReceiveText(int i) const
    {
        return m_receiveTexts[static_cast<std::size_t>(i)];
    }
    void SetReceiveText(int i, std::string text)
    {
        m_receiveTexts[static_cast<std::size_t>(i)] = std::move(text);
    }
    const CAutoReplyMatcher& Matcher() const { return m_matcher; }
    const std::string& SettingsPath() const { return m_settingsPath; }

    static std::string Key(std::string_view name, int i)
    {
        return std::string(name) + std::to_string(i);
    }

private:
    ISendHost& m_host;
    CInputLine& m_input;
    std::string m_settingsPath;
    std::function<void(int)> m_functionKey;
    std::function<void()> m_config;
    std::array<std::string, HotkeyCount> m_receiveTexts {};
    CAutoReplyMatcher m_matcher;
};

/// Section of the settings file that holds the hotkeys.
inline constexpr std::string_view HotkeySection = "HotKeys";

} // namespace ombrel
