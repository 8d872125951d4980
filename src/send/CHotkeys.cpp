/*
 * Turns a key press or a received text into a send through CInputLine. Both ways meet in
 * SendHotkey, which MatchAutoReply calls from the matcher's callback. The texts to send are read
 * from the settings file each time, while the receive texts are kept in memory, and a changed one
 * takes effect only after BuildAutoReplyPatterns.
 */
#include "CHotkeys.h"

#include "platform/ProfileFile.h"
#include "send/CInputLine.h"
#include "send/HexText.h"
#include "send/ISendHost.h"

namespace ombrel {

CHotkeys::CHotkeys(ISendHost& host, CInputLine& input, std::string settingsPath)
    : m_host(host)
    , m_input(input)
    , m_settingsPath(std::move(settingsPath))
{ }

HotkeyConfig CHotkeys::ReadHotkey(int i) const
{
    const ProfileFile ini(m_settingsPath);
    HotkeyConfig hk;
    hk.crlf = ini.GetInt(HotkeySection, Key("HotKeyCRLF", i), 0) != 0;
    hk.hex = ini.GetInt(HotkeySection, Key("HotKeyHex", i), 0) != 0;
    hk.text = ini.GetString(HotkeySection, Key("HotKeyText", i), "", TextBufferSize);
    return hk;
}

std::string CHotkeys::Caption(int i) const
{
    const ProfileFile ini(m_settingsPath);
    return "F" + std::to_string(i + 1) + ": "
        + ini.GetString(HotkeySection, Key("HotKeyText", i), "", 255);
}

void CHotkeys::SendHotkey(int i)
{
    if (i < 0 || i >= HotkeyCount)
        return;
    // The script hears of every press first, automatic replies included.
    if (m_functionKey)
        m_functionKey(i + 1);

    HotkeyConfig hk = ReadHotkey(i);
    // An empty text with the line break option set still sends the break alone.
    if (!hk.crlf && hk.text.empty())
        return;
    if (!m_host.IsTerminalRunning()) {
        if (m_config)
            m_config();
        return;
    }

    // SendContent ignores its line break flag in hex mode, so the break must be part of the bytes
    // here.
    if (m_input.HexMode()) {
        std::string bytes;
        if (hk.hex) {
            static const char* const breaks[] = { "0D0A", "0D", "0A" };
            if (hk.crlf) {
                const int mode = m_input.CRLFMode();
                // The break joins as digits before the conversion: "41" in mode 1 becomes "410D".
                hk.text += breaks[mode == 0 ? 0 : mode == 1 ? 1 : 2];
            }
            bytes = HexPairsToBytes(hk.text);
        } else {
            if (hk.crlf)
                hk.text += CInputLine::LineBreak(m_input.CRLFMode());
            // The hex path of CInputLine applies no mapping, so it is done here, after the break
            // was added.
            const SendCharMapping mapping = m_host.GetSendMapping();
            if (mapping.active && mapping.toBytes) {
                mapping.toBytes(hk.text);
                if (hk.text.size() > MaxTextLength)
                    hk.text.resize(MaxTextLength);
            }
            bytes = std::move(hk.text);
        }
        m_input.SendContent(bytes, false);
        return;
    }
    // SendText adds the break and applies the mapping on this path; doing either here would do it
    // twice.
    m_input.SendContent(hk.text, hk.crlf);
}

void CHotkeys::LoadHotkeySettings()
{
    const ProfileFile ini(m_settingsPath);
    for (int i = 0; i < HotkeyCount; ++i)
        m_receiveTexts[static_cast<std::size_t>(i)]
            = ini.GetString(HotkeySection, Key("HotKeyReceiveText", i), "");
    BuildAutoReplyPatterns();
    m_matcher.SetMask(static_cast<std::uint32_t>(ini.GetInt(HotkeySection, "AutoReply", 0)));
}

void CHotkeys::BuildAutoReplyPatterns()
{
    const SendCharMapping mapping = m_host.GetSendMapping();
    for (int i = 0; i < HotkeyCount; ++i) {
        // Maps a copy, so the stored receive text stays unmapped and a rebuild never maps it
        // twice.
        std::string pattern = m_receiveTexts[static_cast<std::size_t>(i)];
        if (mapping.active && mapping.toBytes)
            mapping.toBytes(pattern);
        m_matcher.SetPattern(i, pattern);
    }
}

void CHotkeys::MatchAutoReply(std::string_view bytes)
{
    m_matcher.Match(bytes, [this](int i) { SendHotkey(i); });
}

} // namespace ombrel
