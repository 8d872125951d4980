#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gateways/varion/VarionAddressEntry.h"
#include "gateways/varion/VarionAddressList.h"

namespace ombrel {

class ProfileFile;

/// What the gateway dialog keeps in the settings file between uses.
struct VarionSettings {
    VarionAddressList rows;
    std::array<bool, kVarionOptionCount> options {};
    std::uint16_t physicalAddress = 0;
};

/// One key written by the save step.
struct VarionProfileWrite {
    std::string section;
    std::string key;
    std::string value;
    bool operator==(const VarionProfileWrite&) const = default;
};

/// The writes of the save step, in order: "GAS" "1".."n" with the signed packed entries and an
/// empty "n+1" that ends the table; "SETTINGS" "1".."11" as "1"/"0"; "PA"/"Address".
std::vector<VarionProfileWrite> VarionSaveWrites(const VarionSettings& settings);

/// Applies VarionSaveWrites to the file. Write failures are not reported.
void SaveVarionSettings(ProfileFile& file, const VarionSettings& settings);

/// Reads "GAS" from key "1" up to the first key whose value reads as 0 (at most
/// VarionAddressList::kMaxRows rows), then the options and the physical address.
VarionSettings LoadVarionSettings(const ProfileFile& file);

} // namespace ombrel
