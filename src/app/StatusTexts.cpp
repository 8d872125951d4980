/*
 * Turns the settings record and the clock into short texts for the status bar and the window
 * title. The two connection texts decide in the same order: remote serial, local serial, USB, then
 * network. Nothing is kept between calls.
 */
#include "StatusTexts.h"

#include <cstdio>
#include <ctime>

namespace ombrel {

std::string SerialDevicePath(const SettingsRecord& s)
{
    if (!s.PortName.empty())
        return s.PortName;
    // COM numbers start at 1, ttyS numbers at 0: Port 1 gives /dev/ttyS0.
    return "/dev/ttyS" + std::to_string(s.Port - 1);
}

std::string PortPaneText(const SettingsRecord& s)
{
    char buf[512];
    // Any parity value other than 1 or 2 shows as N.
    const char parity = s.Parity == 1 ? 'E' : s.Parity == 2 ? 'O' : 'N';
    const char flow = s.Protocol == 0 ? '-' : s.Protocol == 1 ? 'X' : 'H';
    // Tested first, since the network text at the end has no place for baud rate and parity.
    if (IsRemoteSerial(s.UseSerial, s.RemoteSerial)) {
        std::snprintf(buf, sizeof buf, "%s:%d,%d,%c,%d,%d,%c", s.IPAdr.c_str(), s.PortNum, s.Baud,
            parity, s.DataBits, s.StopBits, flow);
        return buf;
    }
    if (KindOfUseSerial(s.UseSerial) == ConnectionKind::Serial) {
        std::string port;
        if (s.PortName.empty()) {
            port = "COM" + std::to_string(s.Port);
        } else {
            // "/dev/ttyUSB0" shows as "ttyUSB0"; a name without a slash is kept whole.
            const auto slash = s.PortName.rfind('/');
            port = slash == std::string::npos ? s.PortName : s.PortName.substr(slash + 1);
        }
        std::snprintf(buf, sizeof buf, "%s,%d,%c,%d,%d,%c", port.c_str(), s.Baud, parity,
            s.DataBits, s.StopBits, flow);
        return buf;
    }
    if (KindOfUseSerial(s.UseSerial) == ConnectionKind::Usb)
        return "USB";
    // A server has no address of its own to show, so the peer's stands in.
    const std::string& host = s.IPAdr.empty() ? s.peerAddress : s.IPAdr;
    std::snprintf(buf, sizeof buf, "IP:%s, %d", host.c_str(), s.PortNum);
    return buf;
}

std::string ConnectionSummary(const SettingsRecord& s)
{
    char buf[600];
    const char parity = s.Parity == 1 ? 'E' : s.Parity == 2 ? 'O' : 'N';
    if (IsRemoteSerial(s.UseSerial, s.RemoteSerial)) {
        std::snprintf(buf, sizeof buf, "%s:%d %d %d%c%d", s.IPAdr.c_str(), s.PortNum, s.Baud,
            s.DataBits, parity, s.StopBits);
        return buf;
    }
    if (KindOfUseSerial(s.UseSerial) == ConnectionKind::Serial) {
        std::snprintf(buf, sizeof buf, "%s %d %d%c%d", SerialDevicePath(s).c_str(), s.Baud,
            s.DataBits, parity, s.StopBits);
        return buf;
    }
    // The default device adds no information, so only a different one is named.
    if (KindOfUseSerial(s.UseSerial) == ConnectionKind::Usb)
        return s.DeviceName.empty() || s.DeviceName == kDefaultUsbDevice ? "USB" : s.DeviceName;
    const char* kind = s.SocketType == 1 ? "TCP" : "UDP";
    if (s.IPAdr.empty())
        std::snprintf(buf, sizeof buf, "%s server, port %d", kind, s.PortNum);
    else
        std::snprintf(buf, sizeof buf, "%s %s:%d", kind, s.IPAdr.c_str(), s.PortNum);
    return buf;
}

namespace {
std::tm Now()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    // Fills the local struct instead of the static one that localtime shares between callers.
    localtime_r(&t, &tm);
    return tm;
}
} // namespace

std::string DatePaneText()
{
    const std::tm tm = Now();
    char buf[32];
    // tm_mon counts from 0 and tm_year from 1900: 2 and 124 print as 03 and 2024.
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return buf;
}

std::string TimePaneText()
{
    const std::tm tm = Now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return buf;
}

} // namespace ombrel
