#include "SettingsStore.h"

#include <algorithm>
#include <cstdio>

#include "platform/AsciiText.h"

namespace {

// Values are trimmed and lose enclosing quotes when read: a regular expression that would
// change so is stored in quotes, which the read takes off again.
std::string ProtectedText(const std::string& text)
{
    if (text.empty())
        return text;
    const bool blankEnd
        = text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t';
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    return blankEnd || quoted ? "\"" + text + "\"" : text;
}

constexpr std::size_t kRegexBuffer = 4096;

} // namespace

namespace ombrel {

bool SettingsStore::LoadSettings(SettingsRecord& r, std::array<std::string, 12>& hotkeyCaptions,
    const std::function<void()>& rebuildAutoReply)
{
    ProfileFile& f = m_file;
    r.UseSerial = f.GetInt("Com", "UseSerial", 1);
    r.Port = f.GetInt("Com", "Port", 1);
    r.PortName = f.GetString("Com", "PortName", "");
    r.Baud = f.GetInt("Com", "Baud", 19200);
    r.DataBits = f.GetInt("Com", "DataBits", 8);
    r.StopBits = f.GetInt("Com", "StopBits", 1);
    r.Parity = f.GetInt("Com", "Parity", 0);
    r.Protocol = f.GetInt("Com", "Protocol", 2);
    r.DtrOnOpen = f.GetInt("Com", "DtrOnOpen", 1) != 0;
    r.RtsOnOpen = f.GetInt("Com", "RtsOnOpen", 1) != 0;
    r.Reconnect = f.GetInt("Com", "Reconnect", 0) != 0;
    r.RemoteSerial = f.GetInt("Com", "RemoteSerial", 0);

    LoadCharTexts(f, r.charTable);

    r.UseLimit = f.GetInt("Display", "UseLimit", 0) != 0;
    r.displayLimit = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(f.GetInt("Display", "Limit", 0)) * 1024u);
    r.LineBreakCnt = f.GetInt("Display", "LineBreakCnt", 16);
    r.CRLFMode = f.GetInt("Display", "CRLFMode", 0);
    r.MinimizeInTray = f.GetInt("Display", "MinimizeInTray", 0) != 0;
    r.UseLogging = f.GetInt("Display", "UseLogging", 0) != 0;
    r.Logfile = f.GetString("Display", "Logfile", "");
    r.Charset = f.GetString("Display", "Charset", "UTF-8");
    r.Ansi = f.GetInt("Display", "Ansi", 0) != 0;

    r.IPAdr = f.GetString("Net", "IPAdr", "192.168.0.1");
    r.peerAddress = kUnknownPeer;
    r.PortNum = f.GetInt("Net", "PortNum", 9100);
    r.SocketType = f.GetInt("Net", "SocketType", 1);
    r.MCSupport = f.GetInt("Net", "MCSupport", 0);
    r.MCAdr = f.GetString("Net", "MCAdr", "");
    r.MCIF = f.GetString("Net", "MCIF", "");

    r.DeviceName = f.GetString("Usb", "DeviceName", kDefaultUsbDevice);

    r.plot = ReadPlotSettings("Plot", "");
    r.plotCapacity = std::max(f.GetInt("Plot", "Capacity", 1'000'000), 1);

    for (int i = 0; i < 12; ++i) {
        const std::string text = f.GetString("HotKeys", "HotKeyText" + std::to_string(i), "");
        char caption[300];
        std::snprintf(caption, sizeof caption, "F%d: %s", i + 1, text.c_str());
        hotkeyCaptions[static_cast<std::size_t>(i)] = caption;
        r.hotkeyReceiveTexts[static_cast<std::size_t>(i)]
            = f.GetString("HotKeys", "HotKeyReceiveText" + std::to_string(i), "");
    }
    if (rebuildAutoReply)
        rebuildAutoReply();
    r.AutoReply = static_cast<std::uint32_t>(f.GetInt("HotKeys", "AutoReply", 0));

    return f.GetInt("Display", "UseKeyBar", 1) != 0;
}

void SettingsStore::WriteActiveSettings(
    const std::string& setName, const ActiveSettings& v, SettingsRecord& r)
{
    // One save step: the file is read once and replaced once, with the writes in this order.
    ProfileFile::Batch f(m_file);
    const std::string section = SetSection(setName);
    const ConnectionSet& s = v.set;
    auto both = [&](const char* sec, const char* key, const std::string& value) {
        f.WriteString(sec, key, value);
        f.WriteString(section, std::string(sec) + "_" + key, value);
    };
    auto bothInt = [&](const char* sec, const char* key, int value) {
        both(sec, key, std::to_string(value));
    };

    f.WriteString("Com", "Sets", setName);
    f.WriteString("Com", "ScriptLanguage", s.ScriptLanguage);
    f.WriteString(section, "Com_ScriptLanguage", s.ScriptLanguage);
    f.WriteInt("Display", "LineBreakCnt", v.LineBreakCnt);
    f.WriteInt("Display", "CRLFMode", v.CRLFMode);
    f.WriteInt("Display", "FontSize", v.FontSize);
    bothInt("Com", "UseSerial", s.UseSerial);
    both("Usb", "DeviceName", s.DeviceName);
    both("Net", "IPAdr", s.IPAdr);
    bothInt("Net", "PortNum", s.PortNum);
    bothInt("Net", "SocketType", s.SocketType);
    bothInt("Net", "MCSupport", s.MCSupport);
    both("Net", "MCAdr", s.MCAdr);
    both("Net", "MCIF", s.MCIF);
    bothInt("Com", "Port", s.Port);
    both("Com", "PortName", s.PortName);
    bothInt("Com", "Baud", s.Baud);
    bothInt("Com", "DataBits", s.DataBits);
    bothInt("Com", "StopBits", s.StopBits);
    bothInt("Com", "Parity", s.Parity);
    bothInt("Com", "Protocol", s.Protocol);
    bothInt("Com", "RemoteSerial", s.RemoteSerial);
    both("Display", "Charset", s.Charset);
    bothInt("Display", "Ansi", s.Ansi ? 1 : 0);
    f.WriteInt("Display", "UseLimit", v.UseLimit ? 1 : 0);
    f.WriteInt("Display", "Limit", v.LimitKB);
    f.WriteInt("Display", "UseLogging", v.UseLogging ? 1 : 0);
    f.WriteString("Display", "Logfile", v.Logfile);
    // Keys that came later are written after the old ones, so older files keep their order.
    bothInt("Com", "DtrOnOpen", s.DtrOnOpen ? 1 : 0);
    bothInt("Com", "RtsOnOpen", s.RtsOnOpen ? 1 : 0);
    bothInt("Com", "Reconnect", s.Reconnect ? 1 : 0);
    bothInt("Plot", "Shown", s.plot.shown ? 1 : 0);
    bothInt("Plot", "Format", static_cast<int>(s.plot.format));
    both("Plot", "Regex", ProtectedText(s.plot.regex));
    both("Plot", "Window", s.plot.window);
    both("Plot", "FixedRange", s.plot.fixedRange);
    bothInt("Plot", "XAxis", static_cast<int>(s.plot.xAxis));

    r.LineBreakCnt = v.LineBreakCnt;
    r.CRLFMode = v.CRLFMode;
    r.Charset = s.Charset;
    r.Ansi = s.Ansi;
    r.UseSerial = s.UseSerial;
    r.DeviceName = s.DeviceName;
    r.IPAdr = s.IPAdr;
    r.PortNum = s.PortNum;
    r.SocketType = s.SocketType;
    r.MCSupport = s.MCSupport;
    r.MCAdr = s.MCAdr;
    r.MCIF = s.MCIF;
    r.Port = s.Port;
    r.PortName = s.PortName;
    r.Baud = s.Baud;
    r.DataBits = s.DataBits;
    r.StopBits = s.StopBits;
    r.Parity = s.Parity;
    r.Protocol = s.Protocol;
    r.DtrOnOpen = s.DtrOnOpen;
    r.RtsOnOpen = s.RtsOnOpen;
    r.Reconnect = s.Reconnect;
    r.RemoteSerial = s.RemoteSerial;
    r.UseLimit = v.UseLimit;
    r.displayLimit = static_cast<std::int32_t>(static_cast<std::uint32_t>(v.LimitKB) * 1024u);
    r.UseLogging = v.UseLogging;
    r.Logfile = v.Logfile;
    r.plot = s.plot;
}

PlotSettings SettingsStore::ReadPlotSettings(
    const std::string& section, const std::string& prefix) const
{
    const ProfileFile& f = m_file;
    PlotSettings p;
    p.shown = f.GetInt(section, prefix + "Shown", 0) != 0;
    p.format = PlotFormatOf(f.GetInt(section, prefix + "Format", 0));
    p.regex = f.GetString(section, prefix + "Regex", "", kRegexBuffer);
    p.window = f.GetString(section, prefix + "Window", "");
    p.fixedRange = f.GetString(section, prefix + "FixedRange", "");
    p.xAxis = f.GetInt(section, prefix + "XAxis", 0) == 1 ? PlotXAxis::Seconds : PlotXAxis::Sample;
    return p;
}

void SettingsStore::WritePlotSettings(const PlotSettings& p, SettingsRecord& record)
{
    // The active values and those of the active set, as the settings dialog's OK writes them.
    const std::string section = SetSection(ActiveSetName());
    const bool inSet = ActiveSetHasSection();
    ProfileFile::Batch f(m_file);
    auto both = [&](const char* key, const std::string& value) {
        (void)f.WriteString("Plot", key, value);
        if (inSet)
            (void)f.WriteString(section, std::string("Plot_") + key, value);
    };
    both("Shown", p.shown ? "1" : "0");
    both("Format", std::to_string(static_cast<int>(p.format)));
    both("Regex", ProtectedText(p.regex));
    both("Window", p.window);
    both("FixedRange", p.fixedRange);
    both("XAxis", std::to_string(static_cast<int>(p.xAxis)));
    record.plot = p;
}

ConnectionSet SettingsStore::ReadConnectionSet(const std::string& setName) const
{
    const std::string sec = SetSection(setName);
    const ProfileFile& f = m_file;
    ConnectionSet s;
    s.UseSerial = f.GetInt(sec, "Com_UseSerial", 1);
    s.Port = f.GetInt(sec, "Com_Port", 1);
    s.PortName = f.GetString(sec, "Com_PortName", "");
    s.Baud = f.GetInt(sec, "Com_Baud", 19200);
    s.DataBits = f.GetInt(sec, "Com_DataBits", 8);
    s.StopBits = f.GetInt(sec, "Com_StopBits", 1);
    s.Parity = f.GetInt(sec, "Com_Parity", 0);
    s.Protocol = f.GetInt(sec, "Com_Protocol", 2);
    s.DtrOnOpen = f.GetInt(sec, "Com_DtrOnOpen", 1) != 0;
    s.RtsOnOpen = f.GetInt(sec, "Com_RtsOnOpen", 1) != 0;
    s.Reconnect = f.GetInt(sec, "Com_Reconnect", 0) != 0;
    s.RemoteSerial = f.GetInt(sec, "Com_RemoteSerial", 0);
    s.ScriptLanguage = f.GetString(sec, "Com_ScriptLanguage", "");
    s.IPAdr = f.GetString(sec, "Net_IPAdr", "");
    s.PortNum = f.GetInt(sec, "Net_PortNum", 9100);
    s.SocketType = f.GetInt(sec, "Net_SocketType", 1);
    s.MCSupport = f.GetInt(sec, "Net_MCSupport", 0);
    s.MCAdr = f.GetString(sec, "Net_MCAdr", "");
    s.MCIF = f.GetString(sec, "Net_MCIF", "");
    s.DeviceName = f.GetString(sec, "Usb_DeviceName", kDefaultUsbDevice);
    s.Charset = f.GetString(sec, "Display_Charset", "UTF-8");
    s.Ansi = f.GetInt(sec, "Display_Ansi", 0) != 0;
    s.plot = ReadPlotSettings(sec, "Plot_");
    return s;
}

bool SettingsStore::DeleteConnectionSet(const std::string& setName)
{
    // Without this test an empty name would address the plain "SETS_" section.
    if (setName.empty())
        return false;
    // The active name is emptied without comparing it to setName, and the values in force stay as
    // they are.
    ProfileFile::Batch batch(m_file);
    (void)batch.WriteString("Com", "Sets", "");
    const bool ok = batch.DeleteSection(SetSection(setName));
    // Commit stands first so that it is called even when the section could not be deleted; the
    // result is true only if both succeeded.
    return batch.Commit() && ok;
}

std::vector<std::string> SettingsStore::ListConnectionSets() const
{
    std::vector<std::string> sets;
    for (const auto& name : m_file.SectionNames(32768)) {
        // A name shorter than five characters simply compares unequal. "SETS_lab" is listed as
        // "lab", which SetSection turns back into the section name.
        if (name.compare(0, 5, "SETS_") == 0)
            sets.push_back(name.substr(5));
    }
    return sets;
}

void SettingsStore::WriteWindowState(bool hotkeyBarVisible, bool minimizeInTray)
{
    // LoadSettings reads both back as numbers, the first one as its return value.
    ProfileFile::Batch batch(m_file);
    (void)batch.WriteString("Display", "UseKeyBar", hotkeyBarVisible ? "1" : "0");
    (void)batch.WriteString("Display", "MinimizeInTray", minimizeInTray ? "1" : "0");
}

void SettingsStore::WriteDisplayDecoding(
    const std::string& charset, bool ansi, SettingsRecord& record)
{
    // Only what the toggle changed, as the active value and in the active set.
    const std::string section = SetSection(ActiveSetName());
    const bool inSet = ActiveSetHasSection();
    ProfileFile::Batch batch(m_file);
    auto write = [&](const char* key, const std::string& value) {
        (void)batch.WriteString("Display", key, value);
        if (inSet)
            (void)batch.WriteString(section, std::string("Display_") + key, value);
    };
    if (charset != record.Charset)
        write("Charset", charset);
    if (ansi != record.Ansi)
        write("Ansi", ansi ? "1" : "0");
    record.Charset = charset;
    record.Ansi = ansi;
}

int SettingsStore::StartupFontSize() const
{
    constexpr int kDefault = 12;
    const int size = m_file.GetInt("Display", "FontSize", kDefault);
    // 0 or -3 gives 12, while 1 is kept; there is no upper bound.
    return size < 1 ? kDefault : size;
}

bool SettingsStore::ActiveSetHasSection() const
{
    // The unnamed configuration has a section only once the settings dialog wrote one: the View
    // toggles and the plot panel do not create it, or an empty set would turn up in the dialog's
    // list.
    const std::string name = ActiveSetName();
    if (!name.empty())
        return true;
    const std::string section = SetSection(name);
    for (const std::string& existing : m_file.SectionNames(32768)) {
        if (AsciiEqualNoCase(existing, section))
            return true;
    }
    return false;
}

std::string SettingsStore::ActiveSetName() const
{
    // Empty when no set is active, for instance after DeleteConnectionSet.
    return m_file.GetString("Com", "Sets", "");
}

std::string SettingsStore::ActiveScriptLanguage() const
{
    return m_file.GetString("Com", "ScriptLanguage", "");
}

} // namespace ombrel
