#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel {

class ProfileFile;

/// The character mapping state of the settings record (SettingsRecord::charTable): one text per
/// byte value (Windows-1252 bytes, empty = not mapped) and the on/off flag.
///
/// Who uses it:
///  - CMainFrame keeps one CharMapper built from it and rebuilds the mapper whenever the table
///    changes;
///  - SettingsStore::LoadSettings (window creation, after a settings import):
///    LoadCharTexts(profile, table);
///  - Settings command 32780 "Character ma&pping...": CCharMapDlg (see its header);
///  - the text display in text mode: a NUL byte becomes DisplayTextForNul(table); a lone CR stays
///    a CR when KeepsLoneCr(table), else it becomes a line feed; then, when the mapping is active
///    or timestamps are on, line start due = mapper.Apply(text, false, prefix or nullopt);
///  - the input line's text path, SendHotkey, BuildAutoReplyPatterns and the script's hex-mode
///    send, each only when table.Active(): mapper.Apply(text, true); the input line then sends
///    MapSendNul(text, table).
///
/// A slot holds at most kCharTextMax characters; longer texts are cut, and a text never holds a
/// NUL byte (the stored form is a NUL-terminated slot of 32 bytes). Value 0x00 has a slot, but the
/// rewrite in ApplyCharMapping never touches it: the formatter and the send path apply the NUL
/// rules below themselves.
class CharTextTable {
public:
    static constexpr std::size_t kSlots = 256;
    static constexpr std::size_t kCharTextMax = 30;

    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    const std::string& Text(std::uint8_t value) const { return m_texts[value]; }
    bool IsMapped(std::uint8_t value) const { return !m_texts[value].empty(); }
    /// Stores `text` cut at its first NUL and to kCharTextMax characters; empty clears the slot.
    void SetText(std::uint8_t value, std::string_view text);
    void Clear();

    bool operator==(const CharTextTable&) const = default;

private:
    bool m_active = false;
    std::array<std::string, kSlots> m_texts;
};

/// Reads section "CharTexts" as the settings loader does: the keys "0" ... "255" (default "",
/// at most 30 characters arrive), then "Active" as an integer with default 0 (non-zero = on).
void LoadCharTexts(const ProfileFile& profile, CharTextTable& table);

/// Writes section "CharTexts" as the dialog's OK does: "Active" ("1"/"0") first, then every key
/// "0" ... "255" in ascending order, empty slots included. False when a write failed; callers
/// keep their in-memory state regardless.
bool StoreCharTexts(ProfileFile& profile, const CharTextTable& table);

// Rules the text formatter and the send path apply themselves with the same state.

/// What a received NUL byte is shown as: slot 0x00's text when the mapping is active and that
/// slot is set, otherwise ".".
std::string_view DisplayTextForNul(const CharTextTable& table);

/// True when a lone CR must stay a CR in the display (the mapping is active and slot 0x0D or slot
/// 0x0A is set); otherwise the formatter turns it into a line feed.
bool KeepsLoneCr(const CharTextTable& table);

/// The send path's last step after the send-direction mapping: when the mapping is active and
/// slot 0x00 is set, every occurrence of its text (from the left, without overlap) becomes one NUL
/// byte. Otherwise the text is returned unchanged.
std::string MapSendNul(std::string_view text, const CharTextTable& table);

} // namespace ombrel
