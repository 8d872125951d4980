#pragma once

#include <cstdint>

namespace ombrel {

/// The channel a connection set opens, as "UseSerial" stores it. The settings dialog writes only
/// these three values; a file may hold any other number, which the enum carries unchanged (Start
/// opens the network channel for it, the bus gateway tool sends nothing for it).
enum class ConnectionKind : std::int32_t {
    Network = 0,
    Serial = 1,
    Usb = 2,
};

/// The kind of a stored "UseSerial" value, unknown values kept as they are.
constexpr ConnectionKind KindOfUseSerial(std::int32_t useSerial)
{
    return static_cast<ConnectionKind>(useSerial);
}

/// The value stored in "UseSerial" for a kind.
constexpr std::int32_t UseSerialValue(ConnectionKind kind)
{
    return static_cast<std::int32_t>(kind);
}

} // namespace ombrel
