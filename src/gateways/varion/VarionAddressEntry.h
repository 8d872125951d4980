#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ombrel {

/// One row of the gateway's group-address table, packed into 32 bits exactly as it is kept in
/// the settings file: group address in bits 31-16, receive flag in bits 15-8 (0 = enabled),
/// data format 1-21 in bits 7-0.
struct VarionAddressEntry {
    std::uint32_t packed = 0;

    static VarionAddressEntry Make(
        std::uint16_t groupAddress, std::uint8_t receiveFlag, std::uint8_t format);
    /// The value read back from the settings file (stored as a signed decimal).
    static VarionAddressEntry FromStored(int value);

    std::uint16_t GroupAddress() const { return static_cast<std::uint16_t>(packed >> 16); }
    std::uint8_t ReceiveFlag() const { return static_cast<std::uint8_t>(packed >> 8); }
    std::uint8_t Format() const { return static_cast<std::uint8_t>(packed); }
    bool ReceiveDisabled() const { return ReceiveFlag() != 0; }

    /// The value written to the settings file; negative when bit 31 is set.
    int Stored() const { return static_cast<int>(packed); }

    /// "%02d/%d/%03d" of the group address, main masked to 4 bits: always eight characters.
    std::string GroupText() const;
    /// "D" when receiving is disabled, else "E".
    const char* ReceiveText() const { return ReceiveDisabled() ? "D" : "E"; }
    /// The gateway's table line, also the line of the address text file:
    /// "S" + group text + ":%d," of the format + "D"/"E" + CR LF.
    std::string TransferLine() const;

    bool operator==(const VarionAddressEntry&) const = default;
};

inline constexpr int kVarionFormatCount = 21;

/// English text of data format 1-21 (the source text for translation); nullptr outside 1-21.
const char* VarionFormatText(int format);

/// Texts of the receive choices; the index is the receive flag ("E: Enabled" = 0).
inline constexpr std::array<const char*, 2> kVarionReceiveTexts = { "E: Enabled", "D: Disabled" };

/// One on/off option of the gateway: its two-letter command code and the check box text.
struct VarionOption {
    const char* code;
    const char* text;
};

inline constexpr int kVarionOptionCount = 11;

/// The options in the order of their check boxes and of the options command.
extern const std::array<VarionOption, kVarionOptionCount> kVarionOptions;

/// The numbers typed into the three group-address edits, formed as "%02d/%d/%03d" without any
/// folding (the text Remove looks for).
std::string GroupTextFromParts(int main, int middle, int sub);
/// The same text parsed: out-of-range parts are folded by the parser's bit arithmetic.
std::uint16_t GroupAddressFromParts(int main, int middle, int sub);
/// "%02d.%02d.%03d" of the three physical-address edits, parsed.
std::uint16_t PhysicalAddressFromParts(int area, int line, int device);

} // namespace ombrel
