#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// The device a serial port setting stands for. A name of the form "COMn" (any case, n >= 1) is
/// /dev/ttyS(n-1); a name starting with '/' is a path used as it stands; any other non-empty name
/// is taken under /dev ("ttyUSB0" is /dev/ttyUSB0). An empty name falls back to "COM" + portNumber.
/// "COM0" and numbers too large for a port give an empty result.
std::string ResolveSerialPortPath(std::string_view portName, int portNumber = 0);

/// One serial device present on the system.
struct SerialPortInfo {
    std::string path; ///< the device: /dev/ttyUSB0
    std::string kernelName; ///< ttyUSB0
    std::string byIdPath; ///< its /dev/serial/by-id name, empty when it has none
    std::string product; ///< USB product name, empty for other devices
    std::string serialNumber; ///< USB serial number, empty when the device has none

    /// "COMn" for /dev/ttyS(n-1), so stored sets keep their names; the device path otherwise.
    [[nodiscard]] std::string EntryName() const;
    /// The product and serial number ("FT232R USB UART [A600XYZ]"), empty for non-USB devices.
    [[nodiscard]] std::string Description() const;
    /// One line of `--list-ports`: the device path, then the by-id path and the description,
    /// separated by tabs; empty fields are left out.
    [[nodiscard]] std::string ListLine() const;

    bool operator==(const SerialPortInfo&) const = default;
};

/// Where the system's device trees are; tests point them at a fake tree.
struct DeviceTreeRoots {
    std::string sys = "/sys";
    std::string dev = "/dev";
};

/// The serial devices present: every tty of /sys/class/tty that has a device behind it (virtual
/// terminals and the like have none), without the ghost 8250 ports that the kernel registers for
/// hardware that is not there (port type 0, unknown). One entry per device; /dev/ttyS* first in
/// natural order ("ttyS2" before "ttyS10"), then ttyUSB*, ttyACM* and the rest.
std::vector<SerialPortInfo> ListSerialPorts(const DeviceTreeRoots& roots = {});

/// The entries the settings dialog offers for the port: EntryName() of every device present.
std::vector<std::string> EnumerateSerialPorts(const DeviceTreeRoots& roots = {});

} // namespace ombrel
