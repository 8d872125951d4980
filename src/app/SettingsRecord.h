#pragma once

#include "charmap/CharTextTable.h"
#include "platform/ConnectionKind.h"
#include "plot/PlotSettings.h"

#include <array>
#include <cstdint>
#include <string>

namespace ombrel {

/// The set's network kind reaches a serial port behind a device server ("Com"/"RemoteSerial"),
/// using the serial keys for the remote line and "Net"/"IPAdr", "Net"/"PortNum" for the server.
inline bool IsRemoteSerial(std::int32_t useSerial, std::int32_t remoteSerial)
{
    const ConnectionKind kind = KindOfUseSerial(useSerial);
    return kind != ConnectionKind::Serial && kind != ConnectionKind::Usb && remoteSerial == 1;
}

inline constexpr const char* kUnknownPeer = "???.???.???.???";
inline constexpr const char* kDefaultUsbDevice = "\\\\?\\usb";

/// The in-memory copy of the settings file: CMainFrame owns it, the terminal session, the
/// dialogs and the frame's adapters share it by reference.
struct SettingsRecord {
    std::int32_t LineBreakCnt = 16;
    std::uint32_t AutoReply = 0;
    std::array<std::string, 12> hotkeyReceiveTexts;
    std::int32_t CRLFMode = 0;
    std::int32_t UseSerial = 1;
    std::int32_t Port = 1;
    std::string PortName; ///< a device path; empty means COMn = /dev/ttyS(n-1)
    std::int32_t Baud = 19200;
    std::int32_t DataBits = 8;
    std::int32_t StopBits = 1;
    std::int32_t Parity = 0;
    std::int32_t Protocol = 3; ///< 3 until the first load
    bool DtrOnOpen = true; ///< "Com"/"DtrOnOpen": DTR raised right after the port opens
    bool RtsOnOpen = true; ///< "Com"/"RtsOnOpen"
    bool Reconnect
        = false; ///< "Com"/"Reconnect": a lost connection is opened again when it returns
    std::int32_t RemoteSerial = 0; ///< 1 with a network kind: a serial port behind a device server
    std::string DeviceName;
    std::string IPAdr;
    std::string peerAddress = kUnknownPeer;
    std::int32_t PortNum = 0;
    std::int32_t SocketType = 0;
    std::int32_t MCSupport = 0;
    std::string MCIF;
    std::string MCAdr;
    CharTextTable charTable; ///< the character mapping and its active flag
    bool UseLimit = false;
    std::int32_t displayLimit = 0; ///< bytes ("Limit" x 1024)
    bool UseLogging = false;
    std::string Logfile;
    std::string Charset = "UTF-8"; ///< "Display"/"Charset": "UTF-8" or "Windows-1252"
    bool Ansi = false; ///< "Display"/"Ansi": colour sequences in received text
    bool Timestamps = false;
    bool MinimizeInTray = false;
    PlotSettings plot; ///< section "Plot"
    std::int32_t plotCapacity = 1'000'000; ///< "Plot"/"Capacity": samples kept per series
    std::string settingsPath;
    std::string programDirectory; ///< ends with the separator
};

/// One connection set as the settings dialog reads it.
struct ConnectionSet {
    std::int32_t UseSerial = 1;
    std::int32_t Port = 1;
    std::string PortName;
    std::int32_t Baud = 19200;
    std::int32_t DataBits = 8;
    std::int32_t StopBits = 1;
    std::int32_t Parity = 0;
    std::int32_t Protocol = 2;
    bool DtrOnOpen = true;
    bool RtsOnOpen = true;
    bool Reconnect = false;
    std::int32_t RemoteSerial = 0;
    std::string ScriptLanguage;
    std::string IPAdr;
    std::int32_t PortNum = 9100;
    std::int32_t SocketType = 1;
    std::int32_t MCSupport = 0;
    std::string MCAdr;
    std::string MCIF;
    std::string DeviceName = kDefaultUsbDevice;
    std::string Charset = "UTF-8";
    bool Ansi = false;
    PlotSettings plot; ///< "Plot_Shown", "Plot_Format", ...
};

/// "MCSupport": 1 turns multicast on; any other value is off, for the dialog and the channel alike.
inline bool MulticastOn(std::int32_t mcSupport)
{
    return mcSupport == 1;
}

/// Everything the settings dialog's OK writes.
struct ActiveSettings {
    ConnectionSet set;
    std::int32_t LineBreakCnt = 16;
    std::int32_t CRLFMode = 0;
    std::int32_t FontSize = 12;
    bool UseLimit = false;
    std::int32_t LimitKB = 0;
    bool UseLogging = false;
    std::string Logfile;
};

} // namespace ombrel
