// Group-address import files: header check and 160-byte records from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "gateways/varion/VarionAddressFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ombrel::VarionAddressList rows;
    const bool ok = ombrel::ReadGaImport(in, rows);
    // A refused import must leave the list empty, so no rows of a half-read input may remain.
    if (!ok && !rows.Empty())
        __builtin_trap();
    if (rows.Size() > ombrel::VarionAddressList::kMaxRows)
        __builtin_trap();
    for (const auto& row : rows.Rows()) {
        // An accepted row has receiving enabled, a format from 1 to 16 and a non-zero address with
        // bit 15 clear: 0x7FFF passes, 0x8000 traps.
        if (row.GroupAddress() == 0 || row.GroupAddress() >= 0x8000 || row.ReceiveDisabled()
            || row.Format() < 1 || row.Format() > 16)
            __builtin_trap();
    }
    return 0;
}
