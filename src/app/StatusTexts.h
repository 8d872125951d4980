#pragma once

#include "SettingsRecord.h"

#include <string>

namespace ombrel {

/// "COM1,19200,N,8,1,H", "USB" or "IP:%s, %d" for the status bar's port pane. A serial port given
/// by device path shows the device's base name in place of COMn.
std::string PortPaneText(const SettingsRecord& settings);

/// The connection of the window title: "/dev/ttyUSB0 115200 8N1", "host:2217 9600 7E2",
/// "TCP 10.0.0.2:9100", "TCP server, port 9100", "UDP ...", or the USB device.
std::string ConnectionSummary(const SettingsRecord& settings);

/// "%02d.%02d.%04d" and "%02d:%02d" of the local time.
std::string DatePaneText();
std::string TimePaneText();

/// The device path of the serial port: the port name when set, else COMn as /dev/ttyS(n-1).
std::string SerialDevicePath(const SettingsRecord& settings);

} // namespace ombrel
