// The "CharTexts" section of the settings file.
#include "CharTextTable.h"

#include "platform/ProfileFile.h"

namespace ombrel {

namespace {
constexpr std::string_view kSection = "CharTexts";
} // namespace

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
    ProfileFile::Batch batch(profile);
    bool ok = batch.WriteString(kSection, "Active", table.Active() ? "1" : "0");
    for (std::size_t i = 0; i < CharTextTable::kSlots; ++i)
        ok = batch.WriteString(
                 kSection, std::to_string(i), table.Text(static_cast<std::uint8_t>(i)))
            && ok;
    return batch.Commit() && ok;
}

} // namespace ombrel
