#include "CharTextTable.h"

#include "platform/ProfileFile.h"

namespace ombrel {

namespace {
constexpr std::string_view kSection = "CharTexts";
} // namespace

void CharTextTable::SetText(std::uint8_t value, std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    m_texts[value].assign(text.substr(0, kCharTextMax));
}

void CharTextTable::Clear()
{
    m_active = false;
    for (std::string& text : m_texts)
        text.clear();
}

void LoadCharTexts(const ProfileFile& profile, CharTextTable& table)
{
    for (std::size_t i = 0; i < CharTextTable::kSlots; ++i) {
        // A 31-byte buffer: at most 30 characters and the NUL.
        table.SetText(static_cast<std::uint8_t>(i),
            profile.GetString(kSection, std::to_string(i), "", CharTextTable::kCharTextMax + 1));
    }
    table.SetActive(profile.GetInt(kSection, "Active", 0) != 0);
}

bool StoreCharTexts(ProfileFile& profile, const CharTextTable& table)
{
    bool ok = profile.WriteString(kSection, "Active", table.Active() ? "1" : "0");
    for (std::size_t i = 0; i < CharTextTable::kSlots; ++i)
        ok = profile.WriteString(kSection, std::to_string(i),
                 table.Text(static_cast<std::uint8_t>(i)))
            && ok;
    return ok;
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
