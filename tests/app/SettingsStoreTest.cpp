/*
 * Checks the settings store against real INI files in temporary places, and the status texts made
 * from a settings record. Each store test builds a ProfileFile over its own TempIni and a
 * SettingsStore over that, then compares three views: the record in memory, the values read back
 * through the store, and the raw keys in the file. Active values live in plain sections such as
 * Com and Display, while a named set repeats them in one SETS_ section with prefixed keys. A write
 * through the store has to keep record, active sections and active set in step, so many checks
 * look at more than one of them.
 */
#include "app/SettingsStore.h"
#include "app/StatusTexts.h"
#include "platform/ProfileFile.h"
#include "support/IniFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ombrel;

using test::TempIni;

// Nothing is written to the path first, so every value here is the default for an absent key.
TEST(SettingsStore, FreshStartGivesTheDefaults)
{
    TempIni ini;
    ProfileFile file(ini.Path());
    SettingsStore store(file);
    SettingsRecord r;
    std::array<std::string, 12> captions;
    int rebuilds = 0;
    EXPECT_TRUE(store.LoadSettings(r, captions, [&] { ++rebuilds; })) << "hotkey bar shown";
    EXPECT_EQ(r.IPAdr, "192.168.0.1");
    EXPECT_EQ(r.PortNum, 9100);
    EXPECT_EQ(r.SocketType, 1);
    EXPECT_EQ(r.UseSerial, 1);
    EXPECT_EQ(r.Port, 1);
    EXPECT_EQ(r.Baud, 19200);
    EXPECT_EQ(r.DataBits, 8);
    EXPECT_EQ(r.Parity, 0);
    EXPECT_EQ(r.StopBits, 1);
    EXPECT_EQ(r.Protocol, 2);
    EXPECT_TRUE(r.DtrOnOpen);
    EXPECT_TRUE(r.RtsOnOpen);
    EXPECT_FALSE(r.Reconnect);
    EXPECT_EQ(r.LineBreakCnt, 16);
    EXPECT_EQ(r.CRLFMode, 0);
    EXPECT_EQ(r.DeviceName, "\\\\?\\usb");
    EXPECT_EQ(r.peerAddress, "???.???.???.???");
    EXPECT_EQ(captions[0], "F1: ");
    EXPECT_EQ(captions[11], "F12: ");
    // The callback runs once for the whole load, not once per caption.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(std::filesystem::exists(ini.Path())) << "reading writes nothing";
}

TEST(SettingsStore, ValuesFromTheFile)
{
    TempIni ini;
    // Key numbers count from 0 and captions from F1, so HotKeyText2 belongs to F3. Limit is in
    // kilobytes: 64 * 1024 gives 65536. The CharTexts keys are decimal character codes, so 13 is
    // the carriage return.
    ini.Write("[Display]\r\nLimit=64\r\nUseKeyBar=0\r\n[HotKeys]\r\nHotKeyText2=AT\r\n"
              "HotKeyReceiveText2=OK\r\nAutoReply=4\r\n[CharTexts]\r\nActive=1\r\n13=<CR>\r\n");
    ProfileFile file(ini.Path());
    SettingsStore store(file);
    SettingsRecord r;
    std::array<std::string, 12> captions;
    // The result is false because of UseKeyBar=0. The callback is left out here, so it is
    // optional.
    EXPECT_FALSE(store.LoadSettings(r, captions));
    EXPECT_EQ(r.displayLimit, 65536);
    EXPECT_EQ(captions[2], "F3: AT");
    EXPECT_EQ(r.hotkeyReceiveTexts[2], "OK");
    EXPECT_EQ(r.AutoReply, 4u);
    EXPECT_TRUE(r.charTable.Active());
    EXPECT_EQ(r.charTable.Text(13), "<CR>");
}

TEST(SettingsStore, FontSizeBelowOneFallsBackToTheDefault)
{
    const struct {
        const char* file;
        int expected;
    } cases[] = {
        { "", 12 },
        { "[Display]\r\nFontSize=20\r\n", 20 },
        { "[Display]\r\nFontSize=1\r\n", 1 },
        { "[Display]\r\nFontSize=0\r\n", 12 },
        { "[Display]\r\nFontSize=-16\r\n", 12 },
        { "[Display]\r\nFontSize=big\r\n", 12 },
    };
    // Each case gets its own file and store, so no value carries over. The boundary is 1, which is
    // kept; 0, a negative number and a word all give 12.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempIni ini;
        ini.Write(c.file);
        ProfileFile file(ini.Path());
        EXPECT_EQ(SettingsStore(file).StartupFontSize(), c.expected);
    }
}

TEST(SettingsStore, GarbageFileStartsWithDefaults)
{
    TempIni ini;
    std::string junk;
    // 7919 is odd, so every 256 steps run through all byte values, among them zero bytes, line
    // ends and brackets. The tail then adds a single stretch of 100000 characters without a line
    // end.
    for (int i = 0; i < 5000; ++i)
        junk.push_back(static_cast<char>((i * 7919) % 256));
    junk += std::string(100000, 'x');
    ini.Write(junk);
    ProfileFile file(ini.Path());
    SettingsStore store(file);
    SettingsRecord r;
    std::array<std::string, 12> captions;
    store.LoadSettings(r, captions);
    EXPECT_EQ(r.Baud, 19200);
    EXPECT_EQ(ini.Read(), junk) << "reading never rewrites the file";
}

TEST(SettingsStore, ConnectionSets)
{
    TempIni ini;
    // The prefix is matched with its case: SETS_Lab counts as a set, sets_lower does not.
    ini.Write("[sets_lower]\r\nCom_Port=3\r\n[SETS_Lab]\r\nCom_Port=4\r\n");
    ProfileFile file(ini.Path());
    SettingsStore store(file);
    SettingsRecord r;
    ActiveSettings v;
    v.set.Port = 7;
    v.set.ScriptLanguage = "VBScript";
    v.set.IPAdr = "10.0.0.9";
    v.LimitKB = 2;
    // The empty name stands for the unnamed set. The call stores the set, makes it active and
    // updates r as well, where LimitKB 2 becomes 2048 bytes.
    store.WriteActiveSettings("", v, r);
    EXPECT_EQ(r.Port, 7);
    EXPECT_EQ(r.displayLimit, 2048);

    // Lab comes first because its section was in the file before the unnamed set was stored.
    EXPECT_EQ(store.ListConnectionSets(), (std::vector<std::string> { "Lab", "" }));
    EXPECT_EQ(store.ReadConnectionSet("").Port, 7);
    EXPECT_EQ(store.ReadConnectionSet("").ScriptLanguage, "VBScript");
    EXPECT_EQ(store.ActiveSetName(), "");
    EXPECT_EQ(store.ActiveScriptLanguage(), "VBScript");

    // A set read without its keys: the network address defaults to empty (server).
    const ConnectionSet missing = store.ReadConnectionSet("Nope");
    EXPECT_EQ(missing.IPAdr, "");
    EXPECT_EQ(missing.PortNum, 9100);
    EXPECT_EQ(missing.Protocol, 2);
    EXPECT_TRUE(missing.DtrOnOpen && missing.RtsOnOpen && !missing.Reconnect);

    // The later per-set keys go both ways.
    v.set.DtrOnOpen = false;
    v.set.Reconnect = true;
    store.WriteActiveSettings("Board", v, r);
    EXPECT_FALSE(r.DtrOnOpen);
    EXPECT_TRUE(r.Reconnect);
    const ConnectionSet board = store.ReadConnectionSet("Board");
    EXPECT_FALSE(board.DtrOnOpen);
    EXPECT_TRUE(board.RtsOnOpen);
    EXPECT_TRUE(board.Reconnect);
    // Reads the active section directly: the flag is stored as 1, outside the set's own section.
    EXPECT_EQ(file.GetString("Com", "Reconnect", ""), "1");
    EXPECT_TRUE(store.DeleteConnectionSet("Board"));

    EXPECT_FALSE(store.DeleteConnectionSet("")) << "the unnamed set cannot be deleted";
    // Makes Lab active by hand, so that the deletion meets the active set. The active name then
    // falls back to the unnamed set, while the port in Com keeps the 7 of the last write.
    file.WriteString("Com", "Sets", "Lab");
    EXPECT_TRUE(store.DeleteConnectionSet("Lab"));
    EXPECT_EQ(store.ListConnectionSets(), (std::vector<std::string> { "" }));
    EXPECT_EQ(store.ActiveSetName(), "");
    EXPECT_EQ(file.GetInt("Com", "Port", 0), 7) << "active values stay";
}

// Pins the order of keys and sections in the file, so adding, moving or renaming a key in the
// store changes the expected lists here.
TEST(SettingsStore, WriteOrderOfTheActiveSettings)
{
    TempIni ini;
    ProfileFile file(ini.Path());
    SettingsStore store(file);
    SettingsRecord r;
    store.WriteActiveSettings("A", ActiveSettings {}, r);
    EXPECT_EQ(file.KeyNames("Com"),
        (std::vector<std::string> { "Sets", "ScriptLanguage", "UseSerial", "Port", "PortName",
            "Baud", "DataBits", "StopBits", "Parity", "Protocol", "RemoteSerial", "DtrOnOpen",
            "RtsOnOpen", "Reconnect" }));
    EXPECT_EQ(file.KeyNames("Display"),
        (std::vector<std::string> { "LineBreakCnt", "CRLFMode", "FontSize", "Charset", "Ansi",
            "UseLimit", "Limit", "UseLogging", "Logfile" }));
    // The section of set A stands between Com and Display, so it is begun before the display
    // values are written.
    EXPECT_EQ(file.SectionNames(),
        (std::vector<std::string> { "Com", "SETS_A", "Display", "Usb", "Net", "Plot" }));
    EXPECT_EQ(file.KeyNames("Plot"),
        (std::vector<std::string> { "Shown", "Format", "Regex", "Window", "FixedRange", "XAxis" }));
    const auto setKeys = file.KeyNames("SETS_A");
    EXPECT_EQ(setKeys.front(), "Com_ScriptLanguage");
    // Indexes 0 to 21 are the 22 older keys and 22 to 27 the six plot keys, the same six as in the
    // Plot section.
    ASSERT_EQ(setKeys.size(), 28u);
    // The plot's keys come after all the older ones.
    EXPECT_EQ(setKeys[21], "Com_Reconnect");
    EXPECT_EQ(setKeys[22], "Plot_Shown");
    EXPECT_EQ(setKeys.back(), "Plot_XAxis");
    EXPECT_EQ(store.ReadConnectionSet("A").Charset, "UTF-8");

    // The View menu's decoding goes to the active values and the active set.
    store.WriteDisplayDecoding("Windows-1252", true, r);
    EXPECT_EQ(store.ReadConnectionSet("A").Charset, "Windows-1252");
    EXPECT_TRUE(store.ReadConnectionSet("A").Ansi);
    EXPECT_EQ(file.GetString("Display", "Charset", ""), "Windows-1252");
    EXPECT_EQ(r.Charset, "Windows-1252");
    EXPECT_FALSE(store.ReadConnectionSet("B").Ansi); // a set without the keys

    // The first argument is the key bar, the second minimizing to the tray; both are stored as 0
    // or 1.
    store.WriteWindowState(false, true);
    EXPECT_EQ(file.GetString("Display", "UseKeyBar", ""), "0");
    EXPECT_EQ(file.GetString("Display", "MinimizeInTray", ""), "1");
}

TEST(SettingsStore, ViewTogglesWriteOnlyTheirOwnKeys)
{
    // A fresh file with the unnamed configuration active: the toggle writes the plain key only,
    // so no empty set turns up in the settings dialog's list.
    TempIni ini;
    ProfileFile file(ini.Path());
    SettingsStore store(file);
    SettingsRecord r;
    // Passes the charset the record already holds, so only Ansi differs and only that key is
    // written. The second call differs in the charset alone and adds just that key. The store
    // compares with r, so r must hold the current values.
    store.WriteDisplayDecoding(r.Charset, true, r);
    EXPECT_EQ(file.SectionNames(), std::vector<std::string> { "Display" });
    EXPECT_EQ(file.KeyNames("Display"), std::vector<std::string> { "Ansi" });
    // The unnamed set is listed only once its section exists, and a toggle must not create it.
    EXPECT_TRUE(store.ListConnectionSets().empty());
    store.WriteDisplayDecoding("Windows-1252", true, r);
    EXPECT_EQ(file.KeyNames("Display"), (std::vector<std::string> { "Ansi", "Charset" }));
    // The plot panel's changes likewise.
    PlotSettings plot;
    plot.shown = true;
    store.WritePlotSettings(plot, r);
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string> { "Display", "Plot" }));
    EXPECT_TRUE(store.ListConnectionSets().empty());

    // Once the dialog has stored the unnamed set, its section follows the toggles as well.
    store.WriteActiveSettings("", ActiveSettings {}, r);
    store.WriteDisplayDecoding("Windows-1252", true, r);
    EXPECT_TRUE(store.ReadConnectionSet("").Ansi);
    EXPECT_EQ(store.ReadConnectionSet("").Charset, "Windows-1252");
}

TEST(SettingsStore, PlotSettingsPerSetAndFromThePanel)
{
    TempIni ini;
    ProfileFile file(ini.Path());
    SettingsStore store(file);
    SettingsRecord r;
    ActiveSettings a;
    a.set.plot.shown = true;
    a.set.plot.format = PlotFormat::Regex;
    // Blanks at the ends and enclosing quotes would be lost to the read without protection.
    a.set.plot.regex = R"x("(\d+)" )x";
    a.set.plot.window = "10s";
    a.set.plot.fixedRange = "-1,1";
    a.set.plot.xAxis = PlotXAxis::Seconds;
    store.WriteActiveSettings("A", a, r);
    EXPECT_EQ(store.ReadConnectionSet("A").plot, a.set.plot);
    EXPECT_EQ(r.plot, a.set.plot);

    // A second record filled from the file shows that the active Plot section survives the round
    // trip, since r already had the values in memory.
    SettingsRecord loaded;
    std::array<std::string, 12> captions;
    store.LoadSettings(loaded, captions);
    EXPECT_EQ(loaded.plot, a.set.plot);
    EXPECT_EQ(loaded.plotCapacity, 1'000'000);

    // The panel's changes go to the active values and the active set only.
    store.WriteActiveSettings("B", ActiveSettings {}, r);
    PlotSettings edited;
    edited.window = "500";
    store.WritePlotSettings(edited, r);
    EXPECT_EQ(store.ReadConnectionSet("B").plot, edited);
    EXPECT_EQ(store.ReadConnectionSet("A").plot, a.set.plot);
    EXPECT_EQ(file.GetString("Plot", "Window", ""), "500");
    EXPECT_EQ(r.plot, edited);
}

TEST(StatusTexts, PortPane)
{
    struct Case {
        const char* name;
        SettingsRecord r;
        const char* expected;
    };
    // Parity comes before the data bits, as in the pane's text. The codes appear as letters:
    // parity 0, 1, 2 as N, E, O and protocol 0, 1, 2 as -, X, H.
    auto serial = [](int port, int baud, int parity, int data, int stop, int protocol) {
        SettingsRecord r;
        r.UseSerial = 1;
        r.Port = port;
        r.Baud = baud;
        r.Parity = parity;
        r.DataBits = data;
        r.StopBits = stop;
        r.Protocol = protocol;
        return r;
    };
    // UseSerial 0 is the network, and without an address the record describes a server. The pane
    // then shows the peer address, still question marks before anyone connects.
    SettingsRecord server;
    server.UseSerial = 0;
    server.PortNum = 9100;
    SettingsRecord client = server;
    // The host text holds printf format characters and must come out unchanged, so it may be
    // inserted as data but not used as a format.
    client.IPAdr = "%s%n";
    SettingsRecord usb;
    usb.UseSerial = 2;
    SettingsRecord byPath = serial(1, 115200, 0, 8, 1, 0);
    // A device path takes precedence over the port number. The pane shortens it to its last part,
    // the title shows it whole.
    byPath.PortName = "/dev/ttyUSB0";
    const Case cases[] = {
        { "com1-default", serial(1, 19200, 0, 8, 1, 2), "COM1,19200,N,8,1,H" },
        { "com3-even-7-2-xon", serial(3, 9600, 1, 7, 2, 1), "COM3,9600,E,7,2,X" },
        { "odd-none-flow", serial(2, 4800, 2, 8, 1, 0), "COM2,4800,O,8,1,-" },
        { "device-path", byPath, "ttyUSB0,115200,N,8,1,-" },
        { "server-before-peer", server, "IP:???.???.???.???, 9100" },
        { "format-chars-in-host", client, "IP:%s%n, 9100" },
        { "usb", usb, "USB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortPaneText(c.r), c.expected) << c.name;
    // COM numbers start at 1 and ttyS numbers at 0, so port 1 is /dev/ttyS0 and port 3 in the
    // titles is /dev/ttyS2.
    EXPECT_EQ(SerialDevicePath(serial(1, 0, 0, 0, 0, 0)), "/dev/ttyS0");

    // The window title's form of the same connections.
    SettingsRecord udpServer = server;
    udpServer.SocketType = 2;
    server.SocketType = 1;
    client.SocketType = 1;
    SettingsRecord usbDevice = usb;
    usbDevice.DeviceName = "/dev/usb/lp0";
    const Case titles[] = {
        { "com1-is-ttyS0", serial(1, 19200, 0, 8, 1, 2), "/dev/ttyS0 19200 8N1" },
        { "device-path", byPath, "/dev/ttyUSB0 115200 8N1" },
        { "even-7-2", serial(3, 9600, 1, 7, 2, 1), "/dev/ttyS2 9600 7E2" },
        { "tcp-server", server, "TCP server, port 9100" },
        { "udp-server", udpServer, "UDP server, port 9100" },
        { "tcp-client", client, "TCP %s%n:9100" },
        { "usb-placeholder", usb, "USB" },
        { "usb-device", usbDevice, "/dev/usb/lp0" },
    };
    // The case name goes into the failure message, since both loops run many cases through one
    // line.
    for (const auto& c : titles)
        EXPECT_EQ(ConnectionSummary(c.r), c.expected) << c.name;
}
