/*
 * Turns the dialog's settings into an ordered list of key writes and reads them back from the same
 * keys. VarionSaveWrites is pure: it touches no file, so its result can be compared directly, and
 * SaveVarionSettings only carries it out. Save and load must agree on the section names, the keys
 * counted from 1 and the empty value that ends the table.
 */
#include "VarionSettingsStore.h"

#include "gateways/common/BusAddress.h"
#include "platform/ProfileFile.h"

namespace ombrel {

namespace {

constexpr const char* kGasSection = "GAS";
constexpr const char* kSettingsSection = "SETTINGS";
constexpr const char* kPaSection = "PA";
constexpr const char* kPaKey = "Address";
// The physical address is read back into a 31-byte buffer.
constexpr std::size_t kPaBufferSize = 31;

} // namespace

std::vector<VarionProfileWrite> VarionSaveWrites(const VarionSettings& settings)
{
    std::vector<VarionProfileWrite> writes;
    const auto& rows = settings.rows.Rows();
    // Rows, end mark, options and physical address: 2 rows and 11 options make 2 + 1 + 11 + 1 = 15
    // writes.
    writes.reserve(rows.size() + 1 + kVarionOptionCount + 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        writes.push_back({ kGasSection, std::to_string(i + 1), std::to_string(rows[i].Stored()) });
    // An empty value reads as 0 and ends the table; longer old tables behind it stay unread.
    writes.push_back({ kGasSection, std::to_string(rows.size() + 1), "" });
    for (int k = 1; k <= kVarionOptionCount; ++k) {
        writes.push_back({ kSettingsSection, std::to_string(k),
            settings.options[static_cast<std::size_t>(k - 1)] ? "1" : "0" });
    }
    writes.push_back({ kPaSection, kPaKey, FormatPhysicalAddress(settings.physicalAddress) });
    return writes;
}

void SaveVarionSettings(ProfileFile& file, const VarionSettings& settings)
{
    ProfileFile::Batch batch(file);
    for (const auto& w : VarionSaveWrites(settings))
        (void)batch.WriteString(w.section, w.key, w.value);
}

VarionSettings LoadVarionSettings(const ProfileFile& file)
{
    VarionSettings settings;
    // The default of 0 makes a missing key end the table just as the empty end mark does. A full
    // list also ends the loop, so further keys are not read.
    for (std::size_t i = 1; !settings.rows.Full(); ++i) {
        const int value = file.GetInt(kGasSection, std::to_string(i), 0);
        if (value == 0)
            break;
        (void)settings.rows.Insert(VarionAddressEntry::FromStored(value));
    }
    for (int k = 1; k <= kVarionOptionCount; ++k)
        settings.options[static_cast<std::size_t>(k - 1)]
            = file.GetInt(kSettingsSection, std::to_string(k), 0) != 0;
    settings.physicalAddress
        = ParsePhysicalAddress(file.GetString(kPaSection, kPaKey, "", kPaBufferSize));
    return settings;
}

} // namespace ombrel
