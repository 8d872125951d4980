/*
 * Stores the mapping texts and applies the rules for NUL and lone CR that the byte rewrite leaves
 * out. The three free functions read the table's active flag themselves, so callers need not test
 * it first.
 */
#include "CharTextTable.h"

namespace ombrel {

void CharTextTable::SetText(std::uint8_t value, std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    // The cut at the NUL comes first, so the limit counts only what precedes it.
    m_texts[value].assign(text.substr(0, kCharTextMax));
}

void CharTextTable::Clear()
{
    m_active = false;
    for (std::string& text : m_texts)
        text.clear();
}

std::string_view DisplayTextForNul(const CharTextTable& table)
{
    if (table.Active() && table.IsMapped(0))
        return table.Text(0);
    return ".";
}

bool KeepsLoneCr(const CharTextTable& table)
{
    return table.Active() && (table.IsMapped(0x0D) || table.IsMapped(0x0A));
}

std::string MapSendNul(std::string_view text, const CharTextTable& table)
{
    if (!table.Active() || !table.IsMapped(0))
        return std::string(text);
    // The check above guarantees a non-empty text, so each hit moves `pos` forward. With "<0>" in
    // slot 0, "a<0>b" becomes 'a', NUL, 'b'.
    const std::string& nulText = table.Text(0);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = text.find(nulText, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        out.push_back('\0');
        pos = hit + nulText.size();
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace ombrel
