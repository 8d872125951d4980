#pragma once

#include "app/SettingsRecord.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

class IUserPrompt;
class SettingsStore;

/// One USB device as the device list offers it: the name shown and its device path.
struct UsbDeviceEntry {
    std::string name;
    std::string path;
};

/// Lists the USB devices present (the channel layer's enumeration, passed in by CMainFrame).
using UsbDeviceLister = std::function<std::vector<UsbDeviceEntry>()>;
/// One entry of the port list: the name stored for it ("COM1" or a device path) and what tells
/// the device apart (its kernel path, by-id name, USB product and serial number).
struct SerialPortEntry {
    std::string name;
    std::string note;
    bool operator==(const SerialPortEntry&) const = default;
};
/// Lists the serial ports present (the channel layer's enumeration by default).
using SerialPortLister = std::function<std::vector<SerialPortEntry>()>;

/// Which radio button of "Connection:" is checked.
enum class ConnectionRadio { Serial, Network, Usb, RemoteSerial };

/// The values of the connection controls, as text where the control is an edit. Texts are
/// Windows-1252 bytes, as everything stored in the settings file.
struct ConnectionControls {
    ConnectionRadio radio = ConnectionRadio::Serial;
    int script = 0; ///< 0 none, 1 JavaScript, 2 VBScript

    std::vector<std::string> comPorts; ///< entries of the editable port list
    std::vector<std::string> comPortNotes; ///< what each entry is, parallel to comPorts
    std::string comPort; ///< the port list's text: "COMn" or a device path
    std::int32_t portNumber = 1; ///< kept for a typed path, which has no number of its own
    std::string baud, dataBits, stopBits;
    int parity = 0; ///< list index, -1 = nothing selected
    int protocol = 0;
    bool dtrOnOpen = true;
    bool rtsOnOpen = true;
    bool reconnect = false;

    std::string ipAddress, portNum;
    bool udp = false;
    bool multicast = false;
    std::string ownAddress, mcAddress;

    std::vector<std::string> usbNames;
    int usbIndex = -1; ///< -1 = nothing selected (no device listed)

    int charset = 0; ///< 0 "UTF-8", 1 "Windows-1252"
    bool ansi = false;
    PlotSettings plot; ///< no control of its own: the set's plot settings pass through
    bool operator==(const ConnectionControls&) const = default;
};

/// What the controls were filled from. OK stores a value whose control still shows what it
/// showed then exactly as it was stored, also forms the controls cannot show themselves (a
/// socket type 3, a parity beyond the list, a device that is not plugged in): a dialog closed
/// with OK and no change leaves the file as it was.
struct LoadedValues {
    ConnectionSet set;
    ConnectionControls controls;
    std::int32_t lineBreakCnt = 16;
    std::string lineBreakCntText;
    std::int32_t crlfMode = 0;
    int crlfIndex = 0;
    std::int32_t limitKB = 0;
    std::string limitKBText;
};

/// Everything the dialog shows.
struct SettingsDialogValues {
    std::vector<std::string> setNames; ///< sorted as the list shows them
    std::string setName; ///< the text of the name field
    ConnectionControls connection;
    std::string fontSize;
    std::string lineBreakCnt;
    int crlfMode = 0; ///< list index, -1 = nothing selected
    bool useLimit = false;
    std::string limitKB;
    bool useLogging = false;
    std::string logfile;
    std::optional<LoadedValues> loaded;
};

/// Which control groups are visible for a choice of kind, socket type and multicast.
struct ControlVisibility {
    bool serial = false;
    bool network = false;
    bool multicastOption = false; ///< "Multicast Support"
    bool multicastAddresses = false; ///< own address and multicast group with their labels
    bool usb = false;
    bool serialPort = false; ///< the port list of the serial group (a remote port has none)
    bool socketType = false; ///< the UDP choice of the network group (a remote port is TCP)
    bool operator==(const ControlVisibility&) const = default;
};

enum class DeleteSetResult { RefusedUnnamed, Declined, Deleted };

/// The decisions of the interface settings dialog, without widgets: what the controls show for
/// the active values or a stored set, which group is visible, what deleting a set does and what
/// OK writes.
class SettingsDialogModel {
public:
    /// The largest limit in KByte whose byte count still fits the record.
    static constexpr std::int32_t kMaxLimitKB = INT32_MAX / 1024;

    SettingsDialogModel(
        SettingsStore& store, UsbDeviceLister usbDevices, SerialPortLister serialPorts = {});

    /// The values the dialog opens with: the set list, the active set's name, the settings
    /// record's active connection values with the stored script language, and the general options.
    SettingsDialogValues InitialValues(const SettingsRecord& record, int fontSize) const;

    /// The connection controls for one set of values (enumerates the USB devices again).
    ConnectionControls FillConnectionControls(const ConnectionSet& set) const;

    /// A set was chosen in the list: its stored values replace the connection controls; the
    /// general options stay as shown.
    void OnSetSelected(const std::string& name, SettingsDialogValues& values) const;

    /// Deletes the set named in the name field after the user confirmed; refuses the unnamed
    /// set. After a deletion the first remaining set is selected and loaded.
    DeleteSetResult OnDeleteSet(SettingsDialogValues& values, IUserPrompt& prompt) const;

    /// What OK hands to WriteActiveSettings, with the clamping of the numbers.
    ActiveSettings Collect(const SettingsDialogValues& values) const;

    /// Why OK must not take the values (a baud rate that is not a positive number); empty when
    /// they can be stored.
    QString Refusal(const SettingsDialogValues& values) const;

    /// The serial ports present, for the list and its rescans while the dialog is open.
    std::vector<SerialPortEntry> SerialPorts() const { return m_serialPorts(); }

    /// The rates the baud field offers; any other positive number may be typed.
    static const std::vector<std::string>& StandardBaudRates();

    /// A baud rate as typed: blanks around decimal digits, a value from 1 to 2^31-1.
    static std::optional<std::int32_t> ReadBaudRate(std::string_view text);

    /// OK: writes the values as the active ones and under the set named in the name field; the
    /// record takes them too. Returns the font size to keep in the application object.
    std::int32_t Apply(const SettingsDialogValues& values, SettingsRecord& record) const;

    static ControlVisibility Visibility(ConnectionRadio radio, bool udp, bool multicast);

    /// A number field as the dialog reads it: optional blanks and sign, then decimal digits
    /// (blanks may follow). Anything else, or a value beyond 32 bits, reads as 0.
    static std::int32_t ReadNumber(std::string_view text);

    static int ScriptIndex(std::string_view language);
    static std::string ScriptLanguage(int index);

    /// "COMn" (any case, n >= 1) gives the port number; any other text gives no number.
    static std::optional<std::int32_t> ComPortNumber(std::string_view text);

    /// The index of the first name that begins with `prefix` (ASCII case-insensitive); the empty
    /// prefix only finds the unnamed set. -1 when there is none.
    static int FindSetByPrefix(const std::vector<std::string>& names, std::string_view prefix);

    /// The list order of the set names (case-insensitive, as a sorted list box shows them).
    static void SortSetNames(std::vector<std::string>& names);

private:
    std::string UsbPathForName(const std::string& name) const;
    static void KeepUnchanged(const SettingsDialogValues& values, ActiveSettings& settings);

    SettingsStore& m_store;
    UsbDeviceLister m_usbDevices;
    SerialPortLister m_serialPorts;
};

} // namespace ombrel
