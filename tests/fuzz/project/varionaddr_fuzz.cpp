// Address text files: line splitting and the parse of each line from arbitrary bytes; what is
// read must save to the same lines again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "gateways/varion/VarionAddressFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ombrel::VarionAddressList rows;
    ombrel::ReadAddressText(in, rows);
    for (const auto& row : rows.Rows()) {
        if (row.Format() == 0)
            __builtin_trap();
    }
    // Saved text reads back to the same text (bit 15 of an address is not in the text form).
    const std::string saved = ombrel::BuildAddressText(rows);
    std::istringstream again(saved);
    ombrel::VarionAddressList back;
    ombrel::ReadAddressText(again, back);
    if (ombrel::BuildAddressText(back) != saved)
        __builtin_trap();
    return 0;
}
