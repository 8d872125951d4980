#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gateways/knxmbus/KmgFile.h"

using namespace ombrel::knxmbus;

// A KMG file from disk: read, refill the rows, rebuild and write again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CKnxMbusConfig cfg;
    if (ReadKmgImage(data, size, cfg))
        return 0;
    cfg.FillListFromTables();
    if (cfg.rows.size() > kMaxMeters + kMaxValues)
        std::abort();
    (void)cfg.RebuildTables();
    if (WriteKmgImage(cfg).size() != kKmgFileSize)
        std::abort();
    return 0;
}
