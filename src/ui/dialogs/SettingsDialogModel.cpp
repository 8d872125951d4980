/*
 * Translates stored settings into the texts, list indices and check marks of the settings dialog,
 * and back again. InitialValues starts from the live record and OnSetSelected from a set read from
 * the store; both go through FillConnectionControls and leave a snapshot of what was loaded. On
 * OK, Apply has Collect parse the controls and passes the result to the store. Collect ends with
 * KeepUnchanged, which restores the stored value behind each control still showing its loaded
 * content, so values the controls cannot express survive. Refusal has to be asked before Apply,
 * which does not check the baud rate itself.
 */
#include "SettingsDialogModel.h"

#include "display/core/DisplayCharset.h"

#include <algorithm>
#include <limits>

#include <QCoreApplication>
#include <QString>

#include "app/SettingsStore.h"
#include "channels/SerialPorts.h"
#include "platform/AsciiText.h"
#include "platform/DecimalText.h"
#include "platform/UserPrompt.h"
#include "platform/Windows1252.h"

namespace ombrel {

namespace {

char Lower(char c)
{
    return AsciiLowerChar(c);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Number(std::int32_t value)
{
    return std::to_string(value);
}

/// A list index as a list control takes it: out of range selects nothing.
int ListIndex(std::int32_t value, int entries)
{
    return value >= 0 && value < entries ? value : -1;
}

// Set names are Windows-1252 bytes; they need this conversion before they can appear in a Qt
// message.
QString FromBytes(const std::string& bytes)
{
    return QString::fromStdU16String(Windows1252ToUtf16(bytes));
}

} // namespace

SettingsDialogModel::SettingsDialogModel(
    SettingsStore& store, UsbDeviceLister usbDevices, SerialPortLister serialPorts)
    : m_store(store)
    , m_usbDevices(std::move(usbDevices))
    , m_serialPorts(std::move(serialPorts))
{
    // FillConnectionControls calls m_serialPorts without testing it, so an empty function is
    // replaced here. m_usbDevices may stay empty and is tested at each use.
    if (!m_serialPorts)
        m_serialPorts = [] {
            std::vector<SerialPortEntry> entries;
            for (const SerialPortInfo& port : ListSerialPorts()) {
                SerialPortEntry e { port.EntryName(), {} };
                // The path is left out when the entry name already shows it. Empty parts are
                // skipped, so the dash only stands between two texts that are present.
                for (const std::string& part :
                    { port.EntryName() == port.path ? std::string() : port.path, port.byIdPath,
                        port.Description() }) {
                    if (!part.empty())
                        e.note += (e.note.empty() ? "" : " \x97 ") + part; // an em dash in 1252
                }
                entries.push_back(std::move(e));
            }
            return entries;
        };
}

SettingsDialogValues SettingsDialogModel::InitialValues(
    const SettingsRecord& record, int fontSize) const
{
    SettingsDialogValues v;
    v.setNames = m_store.ListConnectionSets();
    // Sorting has to come before the prefix search: "Lab" sorts ahead of "Lab 2", so an active set
    // "Lab" finds itself first and not the longer name.
    SortSetNames(v.setNames);
    const std::string activeName = m_store.ActiveSetName();
    const int selected = FindSetByPrefix(v.setNames, activeName);
    if (selected >= 0) {
        v.setName = v.setNames[static_cast<std::size_t>(selected)];
        // The name as stored when it is the same set (sections ignore case): OK keeps it.
        if (v.setName.size() == activeName.size())
            v.setName = activeName;
    }

    // The connection values come from the live record, not from the stored set of that name; only
    // the script language is asked from the store.
    ConnectionSet active;
    active.UseSerial = record.UseSerial;
    active.DeviceName = record.DeviceName;
    active.IPAdr = record.IPAdr;
    active.PortNum = record.PortNum;
    active.SocketType = record.SocketType;
    active.MCAdr = record.MCAdr;
    active.MCIF = record.MCIF;
    active.MCSupport = record.MCSupport;
    active.Port = record.Port;
    active.PortName = record.PortName;
    active.Parity = record.Parity;
    active.Protocol = record.Protocol;
    active.RemoteSerial = record.RemoteSerial;
    active.Baud = record.Baud;
    active.DataBits = record.DataBits;
    active.StopBits = record.StopBits;
    active.DtrOnOpen = record.DtrOnOpen;
    active.RtsOnOpen = record.RtsOnOpen;
    active.Reconnect = record.Reconnect;
    active.ScriptLanguage = m_store.ActiveScriptLanguage();
    active.Charset = record.Charset;
    active.Ansi = record.Ansi;
    active.plot = record.plot;
    v.connection = FillConnectionControls(active);

    v.fontSize = Number(fontSize);
    v.lineBreakCnt = Number(record.LineBreakCnt);
    v.useLimit = record.UseLimit;
    // Bytes become whole kilobytes by integer division: 65536 shows as 64.
    v.limitKB = Number(record.displayLimit / 1024);
    v.useLogging = record.UseLogging;
    v.logfile = record.Logfile;
    // A mode outside 0 to 2 shows as no selection (-1). The raw value goes into the snapshot
    // below, so that OK can put it back.
    v.crlfMode = ListIndex(record.CRLFMode, 3);

    // Each number is kept beside the text or index it was shown as; KeepUnchanged compares the
    // shown form and restores the number.
    LoadedValues loaded;
    loaded.set = active;
    loaded.controls = v.connection;
    loaded.lineBreakCnt = record.LineBreakCnt;
    loaded.lineBreakCntText = v.lineBreakCnt;
    loaded.crlfMode = record.CRLFMode;
    loaded.crlfIndex = v.crlfMode;
    loaded.limitKB = record.displayLimit / 1024;
    loaded.limitKBText = v.limitKB;
    v.loaded = std::move(loaded);
    return v;
}

// Builds the connection controls for one set. Both device listers are called each time, so
// switching to another set also refreshes the port and USB lists.
ConnectionControls SettingsDialogModel::FillConnectionControls(const ConnectionSet& s) const
{
    ConnectionControls c;
    // UseSerial alone decides serial and USB. The RemoteSerial field is consulted only after both
    // are ruled out, and plain network is what remains.
    c.radio = KindOfUseSerial(s.UseSerial) == ConnectionKind::Serial ? ConnectionRadio::Serial
        : KindOfUseSerial(s.UseSerial) == ConnectionKind::Usb        ? ConnectionRadio::Usb
        : IsRemoteSerial(s.UseSerial, s.RemoteSerial)                ? ConnectionRadio::RemoteSerial
                                                                     : ConnectionRadio::Network;

    const std::vector<UsbDeviceEntry> devices
        = m_usbDevices ? m_usbDevices() : std::vector<UsbDeviceEntry> {};
    for (const UsbDeviceEntry& d : devices)
        c.usbNames.push_back(d.name);
    // When devices are present but none has the stored path, the first one is preselected. For a
    // USB set, OK then stores that device, see KeepUnchanged.
    if (!devices.empty()) {
        c.usbIndex = 0;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].path == s.DeviceName) {
                c.usbIndex = static_cast<int>(i);
                break;
            }
        }
    }

    c.ipAddress = s.IPAdr;
    c.portNum = Number(s.PortNum);
    c.udp = s.SocketType != 1;
    c.multicast = MulticastOn(s.MCSupport);
    c.ownAddress = s.MCIF;
    c.mcAddress = s.MCAdr;

    for (SerialPortEntry& e : m_serialPorts()) {
        c.comPorts.push_back(std::move(e.name));
        c.comPortNotes.push_back(std::move(e.note));
    }
    // Carried along unseen: Collect stores this number again when a device path is typed instead
    // of a COM name.
    c.portNumber = s.Port;
    // A stored port name wins over the number. Without a name, Port 3 shows as "COM3", and a
    // number below 1 leaves the field empty.
    if (!s.PortName.empty())
        c.comPort = s.PortName;
    else if (s.Port >= 1)
        c.comPort = "COM" + Number(s.Port);
    c.parity = ListIndex(s.Parity, 3);
    c.protocol = ListIndex(s.Protocol, 5);
    c.baud = Number(s.Baud);
    c.dataBits = Number(s.DataBits);
    c.stopBits = Number(s.StopBits);
    c.dtrOnOpen = s.DtrOnOpen;
    c.rtsOnOpen = s.RtsOnOpen;
    c.reconnect = s.Reconnect;

    c.script = ScriptIndex(s.ScriptLanguage);
    // The list has two entries, so a stored text that does not parse as Windows-1252 shows as
    // UTF-8 (index 0).
    c.charset = ParseDisplayCharset(s.Charset) == DisplayCharset::Windows1252 ? 1 : 0;
    c.ansi = s.Ansi;
    c.plot = s.plot;
    return c;
}

void SettingsDialogModel::OnSetSelected(const std::string& name, SettingsDialogValues& v) const
{
    v.setName = name;
    const ConnectionSet set = m_store.ReadConnectionSet(name);
    v.connection = FillConnectionControls(set);
    // The snapshot must move to the new set, or KeepUnchanged would compare with the previous
    // set's controls and write its values into this one. Line break, CR/LF mode and limit do not
    // belong to a set, so their snapshot stays.
    if (v.loaded) {
        v.loaded->set = set;
        v.loaded->controls = v.connection;
    }
}

DeleteSetResult SettingsDialogModel::OnDeleteSet(SettingsDialogValues& v, IUserPrompt& prompt) const
{
    // A copy, because v.setName is changed further down when another set takes its place.
    const std::string name = v.setName;
    if (name.empty()) {
        prompt.MessageBox(QCoreApplication::translate("ombrel::CSettingsDlg",
                              "The main configuration (without name) cannot be deleted."),
            {}, MsgButtons::Ok, MsgIcon::Information);
        return DeleteSetResult::RefusedUnnamed;
    }
    const QString question = QCoreApplication::translate(
        "ombrel::CSettingsDlg", "Do you really want to delete the configuration [%1]?")
                                 .arg(FromBytes(name));
    if (prompt.MessageBox(question, {}, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::No)
        return DeleteSetResult::Declined;

    (void)m_store.DeleteConnectionSet(name);
    const auto it = std::find(v.setNames.begin(), v.setNames.end(), name);
    if (it != v.setNames.end())
        v.setNames.erase(it);
    // With no named set left, only the name is cleared, which stands for the main configuration.
    // Otherwise the first remaining set is loaded as if the user had picked it.
    if (v.setNames.empty())
        v.setName.clear();
    else
        OnSetSelected(v.setNames.front(), v);
    return DeleteSetResult::Deleted;
}

// Parses the controls into settings. Unreadable numbers become 0 or the field's minimum, and the
// last step may replace any of these results by the loaded value.
ActiveSettings SettingsDialogModel::Collect(const SettingsDialogValues& v) const
{
    const ConnectionControls& c = v.connection;
    ActiveSettings a;
    ConnectionSet& s = a.set;
    s.ScriptLanguage = ScriptLanguage(c.script);
    s.Charset
        = DisplayCharsetName(c.charset == 1 ? DisplayCharset::Windows1252 : DisplayCharset::Utf8);
    s.Ansi = c.ansi;
    s.plot = c.plot;
    // ReadNumber gives 0 for an empty or unreadable text, so "", "abc" and "1" all become 2. A
    // stored 0 that was shown and left alone is still put back by KeepUnchanged.
    a.LineBreakCnt = std::max<std::int32_t>(ReadNumber(v.lineBreakCnt), 2);
    a.CRLFMode = v.crlfMode;
    a.FontSize = std::max<std::int32_t>(ReadNumber(v.fontSize), 1);

    // Remote serial is stored as a network connection too; the RemoteSerial field set below tells
    // the two apart.
    s.UseSerial = c.radio == ConnectionRadio::Serial ? UseSerialValue(ConnectionKind::Serial)
        : c.radio == ConnectionRadio::Usb            ? UseSerialValue(ConnectionKind::Usb)
                                                     : UseSerialValue(ConnectionKind::Network);
    // The index may be -1 for no selection, hence the range check before it is used on the names.
    s.DeviceName = c.usbIndex >= 0 && c.usbIndex < static_cast<int>(c.usbNames.size())
        ? UsbPathForName(c.usbNames[static_cast<std::size_t>(c.usbIndex)])
        : std::string();
    s.IPAdr = c.ipAddress;
    s.PortNum = ReadNumber(c.portNum);
    // UDP whenever the box is checked, also while another kind hides it: the set keeps its
    // network part for the day it is switched back.
    s.SocketType = c.udp ? 2 : 1;
    s.RemoteSerial = c.radio == ConnectionRadio::RemoteSerial ? 1 : 0;
    s.MCSupport = c.multicast ? 1 : 0;
    s.MCAdr = c.mcAddress;
    s.MCIF = c.ownAddress;

    // A COMn choice is a port number; anything else typed is a device path of its own, and the
    // number stays as it was so that clearing the path later falls back to the same port.
    std::string port = c.comPort;
    while (!port.empty() && IsBlank(port.front()))
        port.erase(port.begin());
    while (!port.empty() && IsBlank(port.back()))
        port.pop_back();
    // Examples, after trimming: " com3 " gives Port 3 and no name; "/dev/ttyUSB0" becomes PortName
    // while Port keeps the loaded number; "COM0" is no valid number and is therefore taken as a
    // name.
    if (const auto number = ComPortNumber(port)) {
        s.Port = *number;
    } else if (port.empty()) {
        s.Port = 0; // no entry chosen
    } else {
        s.Port = c.portNumber;
        s.PortName = port;
    }
    s.Baud = ReadNumber(c.baud);
    s.DataBits = ReadNumber(c.dataBits);
    s.StopBits = ReadNumber(c.stopBits);
    s.Parity = c.parity;
    s.Protocol = c.protocol;
    s.DtrOnOpen = c.dtrOnOpen;
    s.RtsOnOpen = c.rtsOnOpen;
    s.Reconnect = c.reconnect;

    a.UseLimit = v.useLimit;
    // The record holds the limit in bytes as a signed 32-bit number; larger limits would turn
    // negative there.
    a.LimitKB = std::clamp<std::int32_t>(ReadNumber(v.limitKB), 0, kMaxLimitKB);
    a.UseLogging = v.useLogging;
    a.Logfile = v.logfile;
    // Has to run after all fields are filled, since it overwrites them.
    if (v.loaded)
        KeepUnchanged(v, a);
    return a;
}

// Requires v.loaded to be set. Each control is judged on its own, so changing the baud rate does
// not disturb, say, an unusual parity: a stored Parity of 7 shows as no selection (-1) and is
// written back as 7 unless the user picks an entry.
void SettingsDialogModel::KeepUnchanged(const SettingsDialogValues& v, ActiveSettings& a)
{
    const LoadedValues& l = *v.loaded;
    const ConnectionControls& c = v.connection;
    const ConnectionControls& was = l.controls;
    const ConnectionSet& stored = l.set;
    ConnectionSet& s = a.set;
    // The radio choice is encoded in two fields, so they are restored together; a mix of old and
    // new could name a different kind.
    if (c.radio == was.radio) {
        s.UseSerial = stored.UseSerial;
        s.RemoteSerial = stored.RemoteSerial;
    }
    if (c.udp == was.udp)
        s.SocketType = stored.SocketType;
    if (c.multicast == was.multicast)
        s.MCSupport = stored.MCSupport;
    // A device that is not listed keeps its path while the list offers no other choice or the
    // set is not a USB one; a USB set shown with another device stores that device.
    if (c.usbIndex == was.usbIndex && c.usbNames == was.usbNames
        && (c.radio != ConnectionRadio::Usb || c.usbIndex < 0))
        s.DeviceName = stored.DeviceName;
    // Number and name are restored as a pair. A Port of -1 without a name shows as an empty field,
    // which Collect reads as 0; left alone, it stays -1.
    if (c.comPort == was.comPort) {
        s.Port = stored.Port;
        s.PortName = stored.PortName;
    }
    if (c.portNum == was.portNum)
        s.PortNum = stored.PortNum;
    if (c.baud == was.baud)
        s.Baud = stored.Baud;
    if (c.dataBits == was.dataBits)
        s.DataBits = stored.DataBits;
    if (c.stopBits == was.stopBits)
        s.StopBits = stored.StopBits;
    if (c.parity == was.parity)
        s.Parity = stored.Parity;
    if (c.protocol == was.protocol)
        s.Protocol = stored.Protocol;
    if (c.script == was.script)
        s.ScriptLanguage = stored.ScriptLanguage;
    if (c.charset == was.charset)
        s.Charset = stored.Charset;
    if (v.lineBreakCnt == l.lineBreakCntText)
        a.LineBreakCnt = l.lineBreakCnt;
    // Compares the list index, not the mode, because every out-of-range mode shares the index -1.
    if (v.crlfMode == l.crlfIndex)
        a.CRLFMode = l.crlfMode;
    if (v.limitKB == l.limitKBText)
        a.LimitKB = l.limitKB;
}

// Returns the message to show, or an empty string when OK may go ahead. The rate is checked for
// every connection kind, and also when it was not edited, so a stored rate of 0 is refused.
QString SettingsDialogModel::Refusal(const SettingsDialogValues& v) const
{
    // The rate goes to the port as it stands: 0 or a typing error would only fail at Start.
    if (!ReadBaudRate(v.connection.baud))
        return QCoreApplication::translate("ombrel::CSettingsDlg",
            "The baud rate must be a positive number, such as 9600 or 115200.");
    return {};
}

// Suggestions only: ReadBaudRate also accepts rates that are not listed, such as 74880. The list
// is built on the first call and lives on, so the returned reference stays valid.
const std::vector<std::string>& SettingsDialogModel::StandardBaudRates()
{
    static const std::vector<std::string> rates { "300", "600", "1200", "2400", "4800", "9600",
        "14400", "19200", "38400", "57600", "115200", "230400", "250000", "460800", "500000",
        "576000", "921600", "1000000", "1152000", "1500000", "2000000", "2500000", "3000000",
        "3500000", "4000000" };
    return rates;
}

// Stricter than ReadNumber, which turns bad input into 0: here a bad text gives no value, so that
// Refusal can tell the user.
std::optional<std::int32_t> SettingsDialogModel::ReadBaudRate(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // INT32_MAX has ten digits, and any ten digits fit the 64-bit sum below, so the loop cannot
    // overflow. Leading zeros count towards the length.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (char ch : text) {
        // Signs, decimal points and inner blanks are refused as well: "+9600" and "9600.0" give no
        // value.
        if (ch < '0' || ch > '9')
            return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    // Catches zero and ten-digit numbers beyond 32 bits, such as 3000000000.
    if (value < 1 || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Returns the font size after Collect's lower bound, so a typed "0" comes back as 1.
std::int32_t SettingsDialogModel::Apply(const SettingsDialogValues& v, SettingsRecord& record) const
{
    const ActiveSettings a = Collect(v);
    m_store.WriteActiveSettings(v.setName, a, record);
    return a.FontSize;
}

// Depends on its arguments alone. Flags not set in the chosen case keep their defaults.
ControlVisibility SettingsDialogModel::Visibility(ConnectionRadio radio, bool udp, bool multicast)
{
    ControlVisibility vis;
    switch (radio) {
    case ConnectionRadio::Serial:
        vis.serial = true;
        vis.serialPort = true;
        break;
    // Uses the serial parameters and the network address together, but no local port, so
    // serialPort is left alone.
    case ConnectionRadio::RemoteSerial:
        vis.serial = true;
        vis.network = true;
        break;
    case ConnectionRadio::Network:
        vis.network = true;
        vis.socketType = true;
        // Multicast needs UDP: the option appears with the UDP box, the addresses only when both
        // boxes are checked.
        vis.multicastOption = udp;
        vis.multicastAddresses = udp && multicast;
        break;
    case ConnectionRadio::Usb:
        vis.usb = true;
        break;
    }
    return vis;
}

// The result 0 is ambiguous: it stands for a typed 0, an unreadable text and a number without a
// 32-bit value. Callers that need a minimum apply it themselves.
std::int32_t SettingsDialogModel::ReadNumber(std::string_view text)
{
    const std::optional<LeadingDecimal> number = ReadWholeDecimal(text, { LeadingSpace::Blanks });
    return number ? number->Int32().value_or(0) : 0;
}

// The comparison is exact, including case. Any other text gives 0, which ScriptLanguage turns into
// an empty name; KeepUnchanged saves the stored text if the choice is not touched.
int SettingsDialogModel::ScriptIndex(std::string_view language)
{
    if (language == "JavaScript")
        return 1;
    if (language == "VBScript")
        return 2;
    return 0;
}

std::string SettingsDialogModel::ScriptLanguage(int index)
{
    if (index == 1)
        return "JavaScript";
    if (index == 2)
        return "VBScript";
    return {};
}

std::optional<std::int32_t> SettingsDialogModel::ComPortNumber(std::string_view text)
{
    // The length test comes first because it guards the three index accesses, and it demands at
    // least one character after "COM".
    if (text.size() < 4 || Lower(text[0]) != 'c' || Lower(text[1]) != 'o' || Lower(text[2]) != 'm')
        return std::nullopt;
    const std::optional<LeadingDecimal> number
        = ReadWholeDecimal(text.substr(3), { LeadingSpace::None, false });
    const std::optional<std::int32_t> value = number ? number->Int32() : std::nullopt;
    // Numbers start at 1: "com12" gives 12, while "COM0" and "COMx" give no value and Collect
    // treats them as port names.
    if (!value || *value < 1)
        return std::nullopt;
    return value;
}

// Returns the first match in list order, ignoring letter case, or -1. InitialValues relies on the
// names being sorted, so that a full match comes before longer names.
int SettingsDialogModel::FindSetByPrefix(
    const std::vector<std::string>& names, std::string_view prefix)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        // Every name begins with the empty text; matching it would silently put the unnamed
        // configuration's values under the first named set on OK.
        if (prefix.empty() ? n.empty()
                           : n.size() >= prefix.size()
                    && std::equal(prefix.begin(), prefix.end(), n.begin(),
                        [](char a, char b) { return Lower(a) == Lower(b); }))
            return static_cast<int>(i);
    }
    return -1;
}

// Ignores case, so "alpha" comes before "Beta". The stable sort leaves names that differ only in
// case in the order the store listed them.
void SettingsDialogModel::SortSetNames(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return Lower(x) < Lower(y); });
    });
}

// Asks the lister again instead of using a saved list, so a device that has gone since the dialog
// was filled yields the default path. Among equal names the first entry wins.
std::string SettingsDialogModel::UsbPathForName(const std::string& name) const
{
    if (m_usbDevices) {
        for (const UsbDeviceEntry& d : m_usbDevices()) {
            if (d.name == name)
                return d.path;
        }
    }
    return kDefaultUsbDevice;
}

} // namespace ombrel
