#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "gateways/varion/VarionAddressList.h"

namespace ombrel {

/// The address text file: the transfer line of every row, in list order.
std::string BuildAddressText(const VarionAddressList& rows);

/// Reads address text lines into `rows` (not cleared first) until the end, the first line that
/// does not start with "S", or a full list. CR LF and LF end lines; a lone CR does not.
void ReadAddressText(std::istream& in, VarionAddressList& rows);

/// One text line (line end removed) as an entry: group address from the text after "S",
/// format from column 10 (0 gives 1), receive disabled when the character after the first ","
/// is "D".
VarionAddressEntry ParseAddressTextLine(std::string_view line);

/// Writes the text file in one piece, replacing an existing file. False when it could not be
/// created or written.
bool WriteAddressTextFile(const std::string& path, const VarionAddressList& rows);

/// Clears `rows` and loads the file. False (rows unchanged) when the file cannot be opened.
bool LoadAddressTextFile(const std::string& path, VarionAddressList& rows);

/// Data format for the type code of a group-address import record.
std::uint8_t MapGaTypeToFormat(std::uint32_t typeCode);

inline constexpr std::size_t kGaHeaderSize = 32;
inline constexpr std::size_t kGaRecordSize = 160;

/// Reads a *.GA file: a 32-byte header with the tag "FEIBTAGID" and record length 160, then
/// 160-byte records. Adds a row (receiving enabled) for every record whose group address is not
/// 0 and below 0x8000, up to a full list. False when the header is short or foreign (nothing
/// added). The caller clears the list first.
bool ReadGaImport(std::istream& in, VarionAddressList& rows);

/// Clears `rows` and imports the file. False when the file cannot be opened (rows unchanged)
/// or its header is not that of a group-address file (rows left empty).
bool ImportGaFile(const std::string& path, VarionAddressList& rows);

/// Initial directory and file name of the save dialog, from the settings file path: the part
/// before the last path separator and the part after it with its last extension replaced by
/// ".txt". Without a separator: `programDirectory` and an empty name.
struct AddressFileStart {
    std::string directory;
    std::string fileName;
};
AddressFileStart AddressTextSaveStart(
    std::string_view settingsPath, std::string_view programDirectory);

} // namespace ombrel
