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

/// The entries the settings dialog offers for the port: "COM1" ... "COM8", then every serial
/// device present under devRoot (default /dev): ttyS*, ttyUSB*, ttyACM* and serial/by-id/*, each
/// kind in natural order ("ttyUSB2" before "ttyUSB10"), as full paths.
std::vector<std::string> EnumerateSerialPorts(const std::string& devRoot = "/dev");

} // namespace ombrel
