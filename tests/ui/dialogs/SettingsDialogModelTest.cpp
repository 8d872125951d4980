/*
 * Drives the model behind the settings dialog without opening a window. A typical test gets a
 * SettingsDialogValues from InitialValues, edits fields as a user would, and hands it to Apply,
 * Collect, Refusal, OnSetSelected or OnDeleteSet. Outcomes are then checked in the INI file, in
 * the SettingsStore reading that same file, and in the SettingsRecord of active values, which
 * Apply updates along with the file. Port and device lists come from lambdas, so no real hardware
 * is needed. The static helpers for visibility and number parsing are tested without the fixture.
 */
#include "ui/dialogs/SettingsDialogModel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QString>

#include "app/SettingsStore.h"
#include "platform/ProfileFile.h"
#include "platform/UserPrompt.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"

namespace ombrel {
namespace {

using test::RecordingPrompt;

// GoogleTest builds a new fixture object for each test, so edits to the file, the record or the
// USB list do not leak from one test into the next.
class SettingsDialogModelTest : public ::testing::Test {
protected:
    // The USB lambda captures this and copies m_usb on each call, so a test can plug or unplug a
    // device between two model calls by editing the vector.
    SettingsDialogModelTest()
        : m_file(m_dir.File("Ombrel.INI"))
        , m_store(m_file)
        , m_model(
              m_store, [this] { return m_usb; },
              [] {
                  // Each entry pairs a name with a note. The last one has a device path as its
                  // name and an empty note, which covers ports without a COM alias.
                  return std::vector<SerialPortEntry> { { "COM1", "/dev/ttyS0" },
                      { "COM2", "/dev/ttyS1" }, { "/dev/ttyUSB0", "" } };
              })
    { }

    // Returns the raw file content, so that a test can compare it before and after a call and
    // prove that nothing was written.
    std::string Ini() const { return test::ReadBytes(m_file.Path()); }

    // The order of these members matters: the directory must exist before the file path is formed,
    // the store needs the file, and the model needs the store. Destruction runs in reverse, so the
    // directory goes after its users.
    test::TempDir m_dir;
    ProfileFile m_file;
    SettingsStore m_store;
    // The second field is the path that is stored as DeviceName; the first is the text offered for
    // selection.
    std::vector<UsbDeviceEntry> m_usb { { "1-1.2 [A100]", "/dev/usb/lp0" },
        { "1-1.4", "/dev/usb/lp1" } };
    SettingsDialogModel m_model;
    SettingsRecord m_record;
};

TEST(SettingsDialogVisibility, OneGroupForEachKind)
{
    // The serial and usb rows set udp and multicast to true on purpose: those boxes must have no
    // influence outside the network kind.
    struct Case {
        const char* name;
        ConnectionRadio radio;
        bool udp, multicast;
        ControlVisibility expected;
    };
    const Case cases[] = {
        // serial, network, multicast option, multicast addresses, usb, port list, UDP choice
        { "serial", ConnectionRadio::Serial, true, true,
            { true, false, false, false, false, true, false } },
        { "usb", ConnectionRadio::Usb, true, true,
            { false, false, false, false, true, false, false } },
        { "tcp", ConnectionRadio::Network, false, false,
            { false, true, false, false, false, false, true } },
        { "tcp-multicast-checked", ConnectionRadio::Network, false, true,
            { false, true, false, false, false, false, true } },
        { "udp", ConnectionRadio::Network, true, false,
            { false, true, true, false, false, false, true } },
        { "udp-multicast", ConnectionRadio::Network, true, true,
            { false, true, true, true, false, false, true } },
        { "remote-serial-is-line-settings-and-a-server", ConnectionRadio::RemoteSerial, true, true,
            { true, true, false, false, false, false, false } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsDialogModel::Visibility(c.radio, c.udp, c.multicast), c.expected)
            << c.name;
}

TEST(SettingsDialogNumbers, NonNumbersReadAsZero)
{
    // The whole text must be a number, with surrounding blanks allowed. A value outside 32 bits is
    // not clamped to the nearest limit: 2147483648 is one above the maximum and gives 0.
    const std::pair<const char*, std::int32_t> cases[] = {
        { "12", 12 },
        { " -5 ", -5 },
        { "+7", 7 },
        { "", 0 },
        { "abc", 0 },
        { "12abc", 0 },
        { "-", 0 },
        { "1 2", 0 },
        { "2147483647", 2147483647 },
        { "-2147483648", INT32_MIN },
        { "2147483648", 0 },
        { "99999999999999999999", 0 },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SettingsDialogModel::ReadNumber(text), expected) << '"' << text << '"';
}

TEST(SettingsDialogNumbers, ComPortNames)
{
    // The prefix matches in either case, and the rest must be a positive number without trailing
    // characters. An empty optional means the text does not name a COM port.
    EXPECT_EQ(SettingsDialogModel::ComPortNumber("COM3"), 3);
    EXPECT_EQ(SettingsDialogModel::ComPortNumber("com12"), 12);
    EXPECT_EQ(SettingsDialogModel::ComPortNumber("COM0"), std::nullopt);
    EXPECT_EQ(SettingsDialogModel::ComPortNumber("COM"), std::nullopt);
    EXPECT_EQ(SettingsDialogModel::ComPortNumber("COM1x"), std::nullopt);
    EXPECT_EQ(SettingsDialogModel::ComPortNumber("/dev/ttyS0"), std::nullopt);
}

TEST_F(SettingsDialogModelTest, OkClampsNumbersAndWritesThem)
{
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    v.lineBreakCnt = "1";
    v.fontSize = "0";
    v.limitKB = "-4";
    v.useLimit = true;
    // Apply does not turn this text down but stores it as 0. Rejecting a bad rate is the job of
    // Refusal, which has to be asked beforehand.
    v.connection.baud = "fast";
    EXPECT_EQ(m_model.Apply(v, m_record), 1);

    // The fallback of -1 differs from each expected value, so a key that was not written fails the
    // check instead of passing by accident.
    EXPECT_EQ(m_file.GetInt("Display", "LineBreakCnt", -1), 2);
    EXPECT_EQ(m_file.GetInt("Display", "FontSize", -1), 1);
    EXPECT_EQ(m_file.GetInt("Display", "Limit", -1), 0);
    EXPECT_EQ(m_file.GetInt("Com", "Baud", -1), 0);
    // No set name was entered, so the connection also goes to the section of the unnamed set,
    // which is the bare prefix. Keys there carry the old section as a prefix: Baud in Com becomes
    // Com_Baud.
    EXPECT_EQ(m_file.GetInt("SETS_", "Com_Baud", -1), 0);
    EXPECT_EQ(m_record.LineBreakCnt, 2);
    EXPECT_TRUE(m_record.UseLimit);

    // Text that is no number reads as 0 and is then raised to the minimum of 2, the same result as
    // for "1" above.
    v.lineBreakCnt = "x";
    v.limitKB = "64";
    (void)m_model.Apply(v, m_record);
    EXPECT_EQ(m_file.GetInt("Display", "LineBreakCnt", -1), 2);
    // The file holds 64 in kilobytes while the record holds 64 * 1024 = 65536 bytes.
    EXPECT_EQ(m_record.displayLimit, 65536);

    // The record keeps the limit in bytes; a limit it cannot hold is cut to the largest one.
    v.limitKB = "3000000";
    (void)m_model.Apply(v, m_record);
    EXPECT_EQ(m_file.GetInt("Display", "Limit", -1), SettingsDialogModel::kMaxLimitKB);
    // 3000000 KB would be 3072000000 bytes, more than a signed 32-bit integer holds. A product
    // that wrapped around would show up here as a negative number.
    EXPECT_GT(m_record.displayLimit, 0);
}

TEST_F(SettingsDialogModelTest, NewNameCreatesTheSetAndMakesItActive)
{
    // Starts out as TCP, so the 2 expected below can come only from the UDP choice.
    m_record.SocketType = 1;
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    v.setName = "Lab";
    v.connection.radio = ConnectionRadio::Network;
    v.connection.ipAddress = "";
    v.connection.portNum = "4001";
    v.connection.udp = true;
    // The script choice is an index: 1 stands for JavaScript and 2 for VBScript, while the file
    // stores the name.
    v.connection.script = 2;
    (void)m_model.Apply(v, m_record);

    // The exact list also shows that saving under a name does not create an unnamed set beside it.
    EXPECT_EQ(m_store.ListConnectionSets(), std::vector<std::string> { "Lab" });
    EXPECT_EQ(m_store.ActiveSetName(), "Lab");
    EXPECT_EQ(m_store.ActiveScriptLanguage(), "VBScript");
    const ConnectionSet s = m_store.ReadConnectionSet("Lab");
    EXPECT_EQ(s.UseSerial, 0);
    EXPECT_EQ(s.PortNum, 4001);
    EXPECT_EQ(s.SocketType, 2);
    EXPECT_EQ(s.ScriptLanguage, "VBScript");
    EXPECT_EQ(m_record.UseSerial, 0);
    EXPECT_EQ(m_record.PortNum, 4001);
}

TEST_F(SettingsDialogModelTest, ARemoteSerialSetKeepsItsServerAndLineAndComesBackAsSuch)
{
    m_record.SocketType = 1;
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    v.setName = "Rack";
    v.connection.radio = ConnectionRadio::RemoteSerial;
    v.connection.ipAddress = "127.0.0.1";
    v.connection.portNum = "2217";
    v.connection.udp = true; // hidden for a remote port, kept for the network kind
    v.connection.baud = "57600";
    v.connection.parity = 1;
    (void)m_model.Apply(v, m_record);

    // A remote serial port is stored as UseSerial 0, the same as a network connection, plus a flag
    // of its own. Both values are needed to tell the two kinds apart.
    EXPECT_EQ(m_file.GetInt("Com", "UseSerial", -1), 0);
    EXPECT_EQ(m_file.GetInt("Com", "RemoteSerial", -1), 1);
    EXPECT_EQ(m_file.GetInt("SETS_Rack", "Com_RemoteSerial", -1), 1);
    EXPECT_TRUE(IsRemoteSerial(m_record.UseSerial, m_record.RemoteSerial));
    const ConnectionSet s = m_store.ReadConnectionSet("Rack");
    EXPECT_EQ(s.SocketType, 2); // the remote port itself is always reached over TCP
    EXPECT_EQ(s.Baud, 57600);
    // Closes the round trip: UseSerial 0 alone would come back as Network, so the flag has to be
    // taken into account when the controls are filled.
    EXPECT_EQ(m_model.FillConnectionControls(s).radio, ConnectionRadio::RemoteSerial);

    // The same set as plain network clears the flag again.
    v.connection.radio = ConnectionRadio::Network;
    (void)m_model.Apply(v, m_record);
    // The key is expected to be present with 0; if it were removed, the fallback of -1 would be
    // returned.
    EXPECT_EQ(m_file.GetInt("SETS_Rack", "Com_RemoteSerial", -1), 0);
    EXPECT_FALSE(IsRemoteSerial(m_record.UseSerial, m_record.RemoteSerial));
}

TEST_F(SettingsDialogModelTest, ComPortChoiceOrTypedPath)
{
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    // The stored port number travels with the values. A typed path leaves it at 4, a COM name
    // replaces it, and empty text sets it to 0.
    v.connection.portNumber = 4;
    struct Case {
        const char* text;
        std::int32_t port;
        const char* portName;
    };
    // COM12 is not among the ports the fixture lists, so a typed name is accepted whether or not
    // the port was found.
    const Case cases[] = {
        { "COM3", 3, "" },
        { " com2 ", 2, "" },
        { "COM12", 12, "" },
        { "/dev/ttyUSB1", 4, "/dev/ttyUSB1" },
        { "/dev/serial/by-id/usb-X_Y-if00", 4, "/dev/serial/by-id/usb-X_Y-if00" },
        { "", 0, "" },
    };
    for (const Case& c : cases) {
        v.connection.comPort = c.text;
        const ActiveSettings a = m_model.Collect(v);
        EXPECT_EQ(a.set.Port, c.port) << c.text;
        EXPECT_EQ(a.set.PortName, c.portName) << c.text;
    }

    v.connection.comPort = "/dev/ttyACM0";
    (void)m_model.Apply(v, m_record);
    EXPECT_EQ(m_file.GetString("Com", "PortName", "?"), "/dev/ttyACM0");
    EXPECT_EQ(m_file.GetString("SETS_", "Com_PortName", "?"), "/dev/ttyACM0");
    v.connection.comPort = "COM2";
    (void)m_model.Apply(v, m_record);
    // The old path must be emptied when a COM port is chosen. InitialValues prefers a non-empty
    // PortName to the number, so a leftover path would hide the new choice the next time the
    // dialog opens. The "?" fallback tells an empty value from a missing key.
    EXPECT_EQ(m_file.GetString("Com", "PortName", "?"), "");
    EXPECT_EQ(m_file.GetInt("Com", "Port", 0), 2);
    EXPECT_EQ(m_record.PortName, "");
}

TEST_F(SettingsDialogModelTest, TheBaudRateMustBeAPositiveNumber)
{
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    // Refusal returns a message for the user, and an empty one means the values are accepted. The
    // last entry is 2 to the power of 32, which would become 0 if it were cut to 32 bits.
    for (const char* bad : { "", "0", "-9600", "12345x", "fast", "96 00", "4294967296" }) {
        v.connection.baud = bad;
        EXPECT_FALSE(m_model.Refusal(v).isEmpty()) << bad;
    }
    for (const char* good : { "9600", " 250000 ", "2147483647" }) {
        v.connection.baud = good;
        EXPECT_TRUE(m_model.Refusal(v).isEmpty()) << good;
    }
    EXPECT_EQ(SettingsDialogModel::ReadBaudRate(" 250000 "), 250000);
    const auto& rates = SettingsDialogModel::StandardBaudRates();
    // The high rates of USB adapters are offered up to 4 000 000, in ascending order.
    for (const char* rate : { "115200", "1000000", "2000000", "4000000" })
        EXPECT_NE(std::find(rates.begin(), rates.end(), rate), rates.end()) << rate;
    // The rates are strings, so they are compared as numbers. In text order "1000000" would come
    // before "115200".
    EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end(),
        [](const std::string& a, const std::string& b) { return std::stol(a) < std::stol(b); }));
    EXPECT_EQ(rates.back(), "4000000");
}

TEST_F(SettingsDialogModelTest, LineOptionsAndReconnectGoWithTheSet)
{
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    EXPECT_TRUE(v.connection.dtrOnOpen && v.connection.rtsOnOpen && !v.connection.reconnect);
    // The notes run parallel to the port list, so a port without a note still takes up a place
    // with an empty string.
    EXPECT_EQ(
        v.connection.comPortNotes, (std::vector<std::string> { "/dev/ttyS0", "/dev/ttyS1", "" }));
    v.setName = "Board";
    v.connection.dtrOnOpen = false;
    v.connection.reconnect = true;
    m_model.Apply(v, m_record);
    EXPECT_FALSE(m_record.DtrOnOpen);
    EXPECT_TRUE(m_record.Reconnect);
    SettingsDialogValues other = m_model.InitialValues(m_record, 12);
    m_model.OnSetSelected("Board", other);
    EXPECT_FALSE(other.connection.dtrOnOpen);
    EXPECT_TRUE(other.connection.rtsOnOpen);
    EXPECT_TRUE(other.connection.reconnect);
}

TEST_F(SettingsDialogModelTest, OpensWithTheActiveValues)
{
    m_record.UseSerial = 1;
    m_record.Port = 3;
    m_record.Parity = 7; // out of the list: nothing selected
    m_record.Protocol = 4;
    // The stored rate is shown unchanged, even though Refusal would reject it on the way out.
    m_record.Baud = -9600;
    m_record.SocketType = 0; // every value but 1 shows as UDP
    m_record.MCSupport = 2; // only 1 checks the box
    m_record.LineBreakCnt = 8;
    // Shown as 64: the reverse of the conversion Apply makes from kilobytes to bytes.
    m_record.displayLimit = 64 * 1024;
    m_record.CRLFMode = 2;
    // The script language is read from the file, not from the record.
    m_file.WriteString("Com", "ScriptLanguage", "JavaScript");
    SettingsDialogValues v = m_model.InitialValues(m_record, 14);
    EXPECT_EQ(v.connection.radio, ConnectionRadio::Serial);
    EXPECT_EQ(v.connection.comPort, "COM3");
    EXPECT_EQ(v.connection.parity, -1);
    EXPECT_EQ(v.connection.protocol, 4);
    EXPECT_EQ(v.connection.baud, "-9600");
    EXPECT_TRUE(v.connection.udp);
    EXPECT_FALSE(v.connection.multicast);
    EXPECT_EQ(v.connection.script, 1);
    EXPECT_EQ(v.fontSize, "14");
    EXPECT_EQ(v.lineBreakCnt, "8");
    EXPECT_EQ(v.limitKB, "64");
    EXPECT_EQ(v.crlfMode, 2);

    m_record.PortName = "/dev/ttyUSB0";
    // 1 is serial and 2 is USB; an unknown number such as 5 falls back to the network kind.
    m_record.UseSerial = 5;
    m_file.WriteString("Com", "ScriptLanguage", "vbscript"); // exact names only
    v = m_model.InitialValues(m_record, 14);
    EXPECT_EQ(v.connection.comPort, "/dev/ttyUSB0");
    EXPECT_EQ(v.connection.radio, ConnectionRadio::Network);
    EXPECT_EQ(v.connection.script, 0);
}

TEST_F(SettingsDialogModelTest, ActiveSetIsFoundByPrefix)
{
    // Written out of order to show that the list comes back sorted.
    for (const char* name : { "labor", "Lab2", "Bench" })
        m_file.WriteString(std::string("SETS_") + name, "Com_Port", "1");
    m_file.WriteString("sets_lower", "Com_Port", "1"); // not a set: the prefix is case-sensitive
    // Both "Lab2" and "labor" begin with this text when case is ignored. The first match in the
    // sorted list wins, hence "Lab2".
    m_file.WriteString("Com", "Sets", "LAB");
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    EXPECT_EQ(v.setNames, (std::vector<std::string> { "Bench", "Lab2", "labor" }));
    EXPECT_EQ(v.setName, "Lab2");

    // The unnamed configuration is active: the name stays empty rather than naming a set whose
    // values the dialog does not show.
    m_file.WriteString("Com", "Sets", "");
    // An empty text is a prefix of every name, so a plain prefix search would pick "Bench" here.
    EXPECT_EQ(m_model.InitialValues(m_record, 12).setName, "");
    // Once its section exists, the unnamed set becomes an entry of the list and sorts to the
    // front.
    m_file.WriteString("SETS_", "Com_Port", "1");
    v = m_model.InitialValues(m_record, 12);
    EXPECT_EQ(v.setNames.front(), "");
    EXPECT_EQ(v.setName, "");
}

TEST_F(SettingsDialogModelTest, UsbDeviceSelection)
{
    m_record.DeviceName = "/dev/usb/lp1";
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    EXPECT_EQ(v.connection.usbNames.size(), 2u);
    // The stored path is looked up in the device list; /dev/usb/lp1 is the second entry.
    EXPECT_EQ(v.connection.usbIndex, 1);
    EXPECT_EQ(m_model.Collect(v).set.DeviceName, "/dev/usb/lp1");

    // A stored device that is gone selects the first one, and OK stores that one's path for a
    // USB set; a set of another kind does not show the device and keeps its path.
    m_record.DeviceName = "/dev/usb/lp7";
    v = m_model.InitialValues(m_record, 12);
    EXPECT_EQ(v.connection.usbIndex, 0);
    EXPECT_EQ(m_model.Collect(v).set.DeviceName, "/dev/usb/lp7");
    // Turns the record into a USB set, so the selected entry now decides the path.
    m_record.UseSerial = 2;
    v = m_model.InitialValues(m_record, 12);
    EXPECT_EQ(m_model.Collect(v).set.DeviceName, "/dev/usb/lp0");

    // The device went away while the dialog was open.
    m_usb.erase(m_usb.begin());
    // Collect consults the current device list again. Index 0 would now be /dev/usb/lp1, but the
    // user chose the device that was removed, so the default path is stored rather than whatever
    // moved into its place.
    EXPECT_EQ(m_model.Collect(v).set.DeviceName, kDefaultUsbDevice);

    // With no device listed there is nothing to choose: the stored path stays.
    m_usb.clear();
    v = m_model.InitialValues(m_record, 12);
    EXPECT_EQ(v.connection.usbIndex, -1);
    EXPECT_EQ(m_model.Collect(v).set.DeviceName, "/dev/usb/lp7");
}

TEST_F(SettingsDialogModelTest, SelectingASetReplacesOnlyTheConnection)
{
    m_file.WriteString("SETS_Bench", "Com_UseSerial", "2");
    // The device key has the prefix Usb_, unlike the other connection keys in a set.
    m_file.WriteString("SETS_Bench", "Usb_DeviceName", "/dev/usb/lp1");
    m_file.WriteString("SETS_Bench", "Com_ScriptLanguage", "JavaScript");
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    v.fontSize = "20";
    v.logfile = "/tmp/x.log";
    // The values are changed in place. Keys missing from the set's section get the defaults of a
    // set, while edits outside the connection part survive.
    m_model.OnSetSelected("Bench", v);
    EXPECT_EQ(v.setName, "Bench");
    EXPECT_EQ(v.connection.radio, ConnectionRadio::Usb);
    EXPECT_EQ(v.connection.usbIndex, 1);
    EXPECT_EQ(v.connection.script, 1);
    EXPECT_EQ(v.connection.portNum, "9100"); // the set defaults
    EXPECT_EQ(v.connection.ipAddress, "");
    EXPECT_EQ(v.fontSize, "20");
    EXPECT_EQ(v.logfile, "/tmp/x.log");
}

TEST_F(SettingsDialogModelTest, DeleteRefusesTheUnnamedSetAndAsksFirst)
{
    m_file.WriteString("SETS_", "Com_Port", "2");
    m_file.WriteString("SETS_Bench", "Com_Port", "3");
    m_file.WriteString("SETS_Lab", "Com_Port", "4");
    m_file.WriteString("Com", "Sets", "Lab");
    RecordingPrompt prompt;
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    ASSERT_EQ(v.setName, "Lab");

    SettingsDialogValues unnamed = v;
    unnamed.setName = "";
    // Refusing and declining must both leave the file identical byte for byte.
    const std::string before = Ini();
    EXPECT_EQ(m_model.OnDeleteSet(unnamed, prompt), DeleteSetResult::RefusedUnnamed);
    // The prompt collects its boxes over the whole test, so the next question is found at index 1.
    ASSERT_EQ(prompt.boxes.size(), 1u);
    EXPECT_EQ(prompt.boxes[0].text,
        QStringLiteral("The main configuration (without name) cannot be deleted."));
    EXPECT_EQ(prompt.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(Ini(), before);

    prompt.answer = MsgResult::No;
    EXPECT_EQ(m_model.OnDeleteSet(v, prompt), DeleteSetResult::Declined);
    ASSERT_EQ(prompt.boxes.size(), 2u);
    EXPECT_EQ(prompt.boxes[1].text,
        QStringLiteral("Do you really want to delete the configuration [Lab]?"));
    EXPECT_EQ(prompt.boxes[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompt.boxes[1].icon, MsgIcon::Question);
    EXPECT_EQ(Ini(), before);

    prompt.answer = MsgResult::Yes;
    EXPECT_EQ(m_model.OnDeleteSet(v, prompt), DeleteSetResult::Deleted);
    EXPECT_EQ(m_store.ListConnectionSets(), (std::vector<std::string> { "", "Bench" }));
    // The deleted set was the active one. Its name has to leave the Com section too, or the file
    // would go on naming a set that is gone.
    EXPECT_EQ(m_store.ActiveSetName(), "");
    EXPECT_EQ(v.setNames, (std::vector<std::string> { "", "Bench" }));
    EXPECT_EQ(v.setName, ""); // the first entry, loaded
    // Port 2 was written to the unnamed set above, which proves that the connection was reloaded
    // and not just the name.
    EXPECT_EQ(v.connection.comPort, "COM2");
}

TEST_F(SettingsDialogModelTest, DeletingTheLastSetEmptiesTheName)
{
    // The name consists of printf conversions. It must reach the section name and the message
    // unchanged, which would fail if it were ever used as a format string.
    m_file.WriteString("SETS_%s%n", "Com_Port", "4");
    m_file.WriteString("Com", "Sets", "%s%n");
    RecordingPrompt prompt;
    SettingsDialogValues v = m_model.InitialValues(m_record, 12);
    ASSERT_EQ(v.setName, "%s%n");
    // The prompt's answer is left at its initial value, which has to count as consent for this
    // result.
    EXPECT_EQ(m_model.OnDeleteSet(v, prompt), DeleteSetResult::Deleted);
    EXPECT_EQ(prompt.boxes.at(0).text,
        QStringLiteral("Do you really want to delete the configuration [%s%n]?"));
    // With no entry left there is nothing to load, so the list and the name both end up empty.
    EXPECT_TRUE(v.setNames.empty());
    EXPECT_EQ(v.setName, "");
    EXPECT_TRUE(m_store.ListConnectionSets().empty());
}

} // namespace
} // namespace ombrel
