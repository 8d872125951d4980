/*
 * Checks the port settings dialog together with the settings store and an INI file in a temporary
 * directory. A test first writes what should be stored and adjusts the device lists, then calls
 * Open(), which loads the file into the record and builds the dialog on it; after that it works
 * the controls and looks at the file, the record or the recorded messages. Accepted values go to
 * the active sections such as Com, Net and Display, and connection values also to a section SETS_
 * plus the set's name, with keys like Com_Port. The unnamed configuration uses plain SETS_.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/SettingsStore.h"
#include "platform/ProfileFile.h"
#include "platform/UserPrompt.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"
#include "ui/dialogs/CSettingsDlg.h"

using namespace ombrel;

namespace {

using test::RecordingPrompt;

} // namespace

class CSettingsDlgTest : public QObject {
    Q_OBJECT
private:
    // Declared in the order in which they build on each other: the file lies in the directory and
    // the store works on the file. Destruction runs the other way round.
    std::unique_ptr<test::TempDir> m_dir;
    std::unique_ptr<ProfileFile> m_file;
    std::unique_ptr<SettingsStore> m_store;
    // Filled by Open() and updated by the dialog on OK, so tests can compare it with what the file
    // holds.
    SettingsRecord m_record;
    RecordingPrompt m_prompt;
    // The device lists are handed to the dialog as functions that read these members at each call.
    // A change made while the dialog is open therefore acts like plugging in a device.
    std::vector<UsbDeviceEntry> m_usb;
    std::vector<SerialPortEntry> m_ports;

    // Loading happens here, so whatever a test wants to find in the dialog must be in the file
    // before this call. The captions are loaded because LoadSettings asks for them and are then
    // dropped. The lambdas hold this, so the dialog must not outlive the test object.
    std::unique_ptr<CSettingsDlg> Open()
    {
        std::array<std::string, 12> captions;
        (void)m_store->LoadSettings(m_record, captions);
        return std::make_unique<CSettingsDlg>(
            *m_store, m_record, 12, m_prompt, [this] { return m_usb; }, nullptr,
            [this] { return m_ports; });
    }
    // Finds a control by object name and type. A missing one ends the whole run with its name,
    // instead of a null pointer crash; QVERIFY cannot be used here because it returns without a
    // value.
    template <typename T> static T* Child(QWidget& dlg, const char* name)
    {
        T* w = dlg.findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("missing control %s", name);
        return w;
    }
    // The raw bytes of the file, so comparing two results also notices changed order, spacing or
    // line ends.
    std::string Ini() const { return test::ReadBytes(m_file->Path()); }

private slots:
    // Besides the call by QtTest before each test function, okWithoutChangeKeepsTheFileAsItWas
    // calls this for each of its cases. Everything a test may have changed has to be reset here.
    void init()
    {
        m_dir = std::make_unique<test::TempDir>();
        m_file = std::make_unique<ProfileFile>(m_dir->File("Ombrel.INI"));
        m_store = std::make_unique<SettingsStore>(*m_file);
        m_record = SettingsRecord();
        m_prompt = RecordingPrompt();
        m_usb = { { "1-1 [S1]", "/dev/usb/lp0" }, { "1-2", "/dev/usb/lp1" } };
        // The first member is what the port box lists, the second is the text shown beside it for
        // the selected port.
        m_ports = { { "COM1", "/dev/ttyS0" }, { "COM2", "/dev/ttyS1" },
            { "/dev/ttyUSB0", "FT232R USB UART [A6]" } };
    }

    void opensWithDefaults()
    {
        auto dlg = Open();
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Port settings..."));
        QVERIFY(Child<QRadioButton>(*dlg, "serial")->isChecked());
        QCOMPARE(Child<QComboBox>(*dlg, "comPort")->currentText(), QStringLiteral("COM1"));
        QCOMPARE(Child<QComboBox>(*dlg, "comPort")->count(), 3);
        QCOMPARE(Child<QComboBox>(*dlg, "baud")->currentText(), QStringLiteral("19200"));
        QCOMPARE(Child<QComboBox>(*dlg, "protocol")->currentIndex(), 2);
        QCOMPARE(Child<QLineEdit>(*dlg, "ipAddress")->text(), QStringLiteral("192.168.0.1"));
        QCOMPARE(Child<QLineEdit>(*dlg, "fontSize")->text(), QStringLiteral("12"));
        QCOMPARE(Child<QLineEdit>(*dlg, "lineBreakCnt")->text(), QStringLiteral("16"));
        QCOMPARE(Child<QComboBox>(*dlg, "usbDevice")->currentIndex(), 0);
        // The dialog is not shown in this test, so isVisible() would be false for every control.
        // isVisibleTo() tells whether the group would appear together with the dialog.
        QVERIFY(Child<QWidget>(*dlg, "serialGroup")->isVisibleTo(dlg.get()));
        QVERIFY(!Child<QWidget>(*dlg, "networkGroup")->isVisibleTo(dlg.get()));
        QVERIFY(!Child<QWidget>(*dlg, "usbGroup")->isVisibleTo(dlg.get()));
        QVERIFY(!Child<QPushButton>(*dlg, "deleteSet")->icon().isNull());
    }

    void kindChoiceShowsOneGroup()
    {
        auto dlg = Open();
        // Needed for the isVisible() checks below, which are false for the children of a hidden
        // dialog.
        dlg->show();
        auto* serial = Child<QWidget>(*dlg, "serialGroup");
        auto* network = Child<QWidget>(*dlg, "networkGroup");
        auto* usb = Child<QWidget>(*dlg, "usbGroup");
        auto* udp = Child<QCheckBox>(*dlg, "udp");
        auto* multicast = Child<QCheckBox>(*dlg, "multicast");
        auto* mcAddress = Child<QLineEdit>(*dlg, "mcAddress");

        Child<QRadioButton>(*dlg, "network")->click();
        QVERIFY(network->isVisible() && !serial->isVisible() && !usb->isVisible());
        QVERIFY(!udp->isChecked() && !multicast->isVisible());
        udp->click();
        QVERIFY(multicast->isVisible());
        QVERIFY(!mcAddress->isVisible());
        multicast->click();
        QVERIFY(mcAddress->isVisible());
        // Multicast is still ticked at this point. Switching UDP off must hide the box and also
        // the address field that depends on it.
        udp->click();
        QVERIFY(!multicast->isVisible() && !mcAddress->isVisible());

        Child<QRadioButton>(*dlg, "usb")->click();
        QVERIFY(usb->isVisible() && !network->isVisible() && !serial->isVisible());
        QVERIFY(!Child<QLabel>(*dlg, "usbHint")->isVisible()); // devices are present
        // The new size is applied through the event loop, so the height is read only after pending
        // events have been handled.
        QApplication::processEvents();
        const int usbHeight = dlg->height();
        Child<QRadioButton>(*dlg, "serial")->click();
        QVERIFY(serial->isVisible() && !usb->isVisible());
        // The dialog takes the size of the group it shows: no empty space where one was.
        QApplication::processEvents();
        QCOMPARE(dlg->height(), dlg->sizeHint().height());
        // The serial group is taller than the USB group, so going back to USB below shows that the
        // dialog also shrinks.
        QVERIFY(dlg->height() > usbHeight);
        Child<QRadioButton>(*dlg, "usb")->click();
        QApplication::processEvents();
        QCOMPARE(dlg->height(), usbHeight);
    }

    void usbPageSaysWhatToCheckWithoutDevices()
    {
        // Cleared before Open(), so the dialog finds no device from the start and shows the hint,
        // which stays hidden while devices are present.
        m_usb.clear();
        auto dlg = Open();
        dlg->show();
        Child<QRadioButton>(*dlg, "usb")->click();
        const auto* hint = Child<QLabel>(*dlg, "usbHint");
        QVERIFY(hint->isVisible());
        for (const char* word : { "/dev/usb/lp", "usblp", "lp" })
            QVERIFY2(hint->text().contains(QLatin1String(word)), word);
    }

    void charsetAndAnsiAreStoredWithTheSet()
    {
        auto dlg = Open();
        auto* charset = Child<QComboBox>(*dlg, "charset");
        QCOMPARE(charset->currentText(), QStringLiteral("UTF-8"));
        charset->setCurrentIndex(1);
        Child<QCheckBox>(*dlg, "ansi")->setChecked(true);
        Child<QComboBox>(*dlg, "setName")->setEditText(QStringLiteral("Lab"));
        dlg->accept();
        // An accepted value is stored twice: in the active section under its plain key, and in the
        // section of the named set with the section name as prefix. The record in memory has to
        // follow as well.
        QCOMPARE(m_file->GetString("Display", "Charset", "?"), std::string("Windows-1252"));
        QCOMPARE(
            m_file->GetString("SETS_Lab", "Display_Charset", "?"), std::string("Windows-1252"));
        QCOMPARE(m_file->GetString("SETS_Lab", "Display_Ansi", "?"), std::string("1"));
        QCOMPARE(m_record.Charset, std::string("Windows-1252"));
        QVERIFY(m_record.Ansi);
    }

    void okWritesTheShownValues()
    {
        auto dlg = Open();
        // The name typed here decides which section receives the copy of the connection; no set of
        // this name exists yet.
        Child<QComboBox>(*dlg, "setName")->setEditText(QStringLiteral("Lab"));
        Child<QRadioButton>(*dlg, "network")->click();
        Child<QLineEdit>(*dlg, "ipAddress")->setText(QString());
        Child<QLineEdit>(*dlg, "portNum")->setText(QStringLiteral("4001"));
        // The serial and USB controls are hidden while the network is chosen, yet their values are
        // stored too, as the checks on PortName and DeviceName show.
        Child<QComboBox>(*dlg, "comPort")->setEditText(QStringLiteral("/dev/ttyACM3"));
        Child<QLineEdit>(*dlg, "lineBreakCnt")->setText(QStringLiteral("1"));
        Child<QLineEdit>(*dlg, "fontSize")->setText(QStringLiteral("0"));
        Child<QComboBox>(*dlg, "script")->setCurrentIndex(1);
        Child<QComboBox>(*dlg, "usbDevice")->setCurrentIndex(1);
        Child<QPushButton>(*dlg, "ok")->click();

        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(dlg->FontSize(), 1);
        QCOMPARE(m_file->GetString("Com", "Sets", "?"), std::string("Lab"));
        // UseSerial holds the kind of connection: 0 is network, 1 serial and 2 USB. The fallback
        // of -1 tells a missing key from a stored 0.
        QCOMPARE(m_file->GetInt("Com", "UseSerial", -1), 0);
        QCOMPARE(m_file->GetInt("SETS_Lab", "Net_PortNum", -1), 4001);
        // The fallback is a question mark, so an empty result means that the key is stored with an
        // empty value. The cleared address is not replaced by the default one.
        QCOMPARE(m_file->GetString("SETS_Lab", "Net_IPAdr", "?"), std::string());
        QCOMPARE(m_file->GetString("Com", "PortName", "?"), std::string("/dev/ttyACM3"));
        QCOMPARE(
            m_file->GetString("SETS_Lab", "Com_ScriptLanguage", "?"), std::string("JavaScript"));
        QCOMPARE(m_file->GetString("Usb", "DeviceName", "?"), std::string("/dev/usb/lp1"));
        // Typed values below the minimum are raised instead of refused: a line break count of 1
        // becomes 2, and a font size of 0 becomes 1.
        QCOMPARE(m_file->GetInt("Display", "LineBreakCnt", -1), 2);
        QCOMPARE(m_file->GetInt("Display", "FontSize", -1), 1);
        QCOMPARE(m_record.PortNum, 4001);
        QCOMPARE(m_record.IPAdr, std::string());
    }

    void thePortListFollowsTheDevicesWhileOpen()
    {
        auto dlg = Open();
        auto* port = Child<QComboBox>(*dlg, "comPort");
        // Choosing the port by typing its path is enough to bring up the description that belongs
        // to it.
        port->setEditText(QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(Child<QLabel>(*dlg, "portNote")->text(), QStringLiteral("FT232R USB UART [A6]"));
        port->setEditText(QStringLiteral("/dev/pts/4")); // a typed pty is no listed device
        // Added behind the back of the open dialog. The dialog has to notice it by itself, so the
        // count is awaited with QTRY_COMPARE until it goes from 3 to 4.
        m_ports.push_back({ "/dev/ttyACM0", "Board [42]" });
        QTRY_COMPARE(port->count(), 4);
        QCOMPARE(port->itemText(3), QStringLiteral("/dev/ttyACM0"));
        QCOMPARE(port->currentText(), QStringLiteral("/dev/pts/4")); // a rescan keeps the text
        Child<QPushButton>(*dlg, "ok")->click();
        QCOMPARE(m_file->GetString("Com", "PortName", "?"), std::string("/dev/pts/4"));
    }

    void aBaudRateThatIsNoNumberIsRefused()
    {
        auto dlg = Open();
        auto* baud = Child<QComboBox>(*dlg, "baud");
        QVERIFY(baud->isEditable());
        QVERIFY(baud->findText(QStringLiteral("115200")) >= 0);
        baud->setEditText(QStringLiteral("12345x"));
        Child<QPushButton>(*dlg, "ok")->click();
        // Rejected is also the result of a dialog that has not been finished yet. It is still in
        // use here, and the same dialog is corrected and accepted below.
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QCOMPARE(m_prompt.texts.size(), qsizetype(1));
        QVERIFY(m_prompt.Last().contains(QStringLiteral("baud rate")));
        // Neither opening the dialog nor the refused OK may create the file.
        QVERIFY(!std::filesystem::exists(m_file->Path())); // nothing stored
        baud->setEditText(QStringLiteral("250000"));
        Child<QCheckBox>(*dlg, "dtrOnOpen")->setChecked(false);
        Child<QCheckBox>(*dlg, "reconnect")->setChecked(true);
        Child<QPushButton>(*dlg, "ok")->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(m_file->GetInt("Com", "Baud", -1), 250000);
        // No set name was given, so the copy goes to the section of the unnamed configuration.
        QCOMPARE(m_file->GetInt("SETS_", "Com_DtrOnOpen", -1), 0);
        QCOMPARE(m_file->GetInt("SETS_", "Com_Reconnect", -1), 1);
    }

    void typedNamesAndPathsStayAsTyped()
    {
        // Lab is the beginning of this stored name, just as /dev/ttyUSB is the beginning of the
        // listed /dev/ttyUSB0. A box that completes its text while typing would turn the one into
        // the other.
        m_file->WriteString("SETS_Lab2", "Com_Port", "5");
        auto dlg = Open();
        dlg->show();
        auto* sets = Child<QComboBox>(*dlg, "setName");
        dlg->activateWindow();
        // Keyboard focus needs an active window, so the test waits for it before it types.
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        sets->lineEdit()->setFocus();
        sets->lineEdit()->clear();
        // Real key presses are sent because setEditText would bypass the completion that this test
        // is about.
        QTest::keyClicks(sets->lineEdit(), QStringLiteral("Lab"));
        auto* port = Child<QComboBox>(*dlg, "comPort");
        port->lineEdit()->setFocus();
        port->lineEdit()->clear();
        QTest::keyClicks(port->lineEdit(), QStringLiteral("/dev/ttyUSB"));
        Child<QPushButton>(*dlg, "ok")->click();
        QCOMPARE(m_file->GetString("Com", "Sets", "?"), std::string("Lab"));
        QCOMPARE(m_file->GetString("SETS_Lab", "Com_PortName", "?"), std::string("/dev/ttyUSB"));
        // The set with the longer name must be left alone: its port is unchanged and no new key
        // has been added.
        QCOMPARE(m_file->GetInt("SETS_Lab2", "Com_Port", 0), 5);
        QVERIFY(!m_file->FindString("SETS_Lab2", "Com_PortName"));
    }

    void okWithoutChangeKeepsTheFileAsItWas()
    {
        // Each stored kind and combination, as the dialog itself or a hand edit left it.
        struct Case {
            const char* name;
            const char* setName;
            // Changes the connection before the store writes it, which gives the file the form the
            // program itself would write.
            std::function<void(ConnectionSet&)> set;
            // Written straight into the file afterwards, for values that the store is not asked to
            // produce, such as a parity of 7 or a set name in other case.
            std::vector<std::array<const char*, 3>> edits; ///< section, key, value afterwards
            bool noUsbDevice = false;
        };
        const std::vector<Case> cases {
            { "serial-defaults", "", [](ConnectionSet&) {}, {} },
            { "serial-with-udp-network-part", "",
                [](ConnectionSet& s) {
                    // The network part is set although the connection is serial, so a hidden group
                    // must not lose or reset its values on OK.
                    s.SocketType = 2;
                    s.MCSupport = 1;
                },
                {} },
            { "network-tcp-client", "Lab",
                [](ConnectionSet& s) {
                    s.UseSerial = 0;
                    s.IPAdr = "10.0.0.5";
                },
                {} },
            { "network-server", "", [](ConnectionSet& s) { s.UseSerial = 0; }, {} },
            { "network-udp-multicast", "Mc",
                [](ConnectionSet& s) {
                    s.UseSerial = 0;
                    s.SocketType = 2;
                    s.MCSupport = 1;
                    s.MCAdr = "239.1.1.1";
                    s.MCIF = "10.0.0.2";
                },
                {} },
            { "usb-present", "Printer",
                [](ConnectionSet& s) {
                    s.UseSerial = 2;
                    s.DeviceName = "/dev/usb/lp1";
                },
                {} },
            { "usb-unplugged", "Printer",
                [](ConnectionSet& s) {
                    s.UseSerial = 2;
                    // This path is missing from the device list, and the list is emptied for this
                    // case as well. OK has to keep the stored path rather than take another device
                    // or none.
                    s.DeviceName = "/dev/usb/lp9";
                },
                {}, true },
            { "serial-with-stale-usb-path", "",
                [](ConnectionSet& s) { s.DeviceName = "/dev/usb/lp9"; }, {} },
            { "remote-serial", "Rack",
                [](ConnectionSet& s) {
                    s.UseSerial = 0;
                    s.RemoteSerial = 1;
                    // A remote serial port is stored as a network connection with an extra mark,
                    // so the dialog must keep the mark together with socket type, address and
                    // port.
                    s.SocketType = 2;
                    s.IPAdr = "127.0.0.1";
                    s.PortNum = 2217;
                },
                {} },
            { "typed-port-path-and-decoding", "Board",
                [](ConnectionSet& s) {
                    // Port number and typed path are stored side by side; writing back one of them
                    // must not change the other.
                    s.Port = 4;
                    s.PortName = "/dev/ttyUSB3";
                    s.Charset = "Windows-1252";
                    s.Ansi = true;
                    s.ScriptLanguage = "VBScript";
                },
                {} },
            { "values-the-lists-cannot-show", "", [](ConnectionSet& s) { s.UseSerial = 3; },
                { { "Com", "Parity", "7" }, { "Com", "Protocol", "9" },
                    { "Net", "SocketType", "3" }, { "Net", "MCSupport", "2" },
                    { "Display", "CRLFMode", "5" }, { "Display", "LineBreakCnt", "1" },
                    { "Display", "Charset", "latin1" }, { "SETS_", "Com_Parity", "7" },
                    { "SETS_", "Com_Protocol", "9" }, { "SETS_", "Com_UseSerial", "3" },
                    { "SETS_", "Net_SocketType", "3" }, { "SETS_", "Net_MCSupport", "2" },
                    { "SETS_", "Display_Charset", "latin1" } } },
            { "active-name-in-other-case", "Lab", [](ConnectionSet&) {},
                { { "Com", "Sets", "lab" } } },
        };
        for (const Case& c : cases) {
            // QtTest prepares only the test function as a whole, so each case gets its fresh
            // directory, file and record through this call.
            init();
            // Has to come after init(), which fills the list again, and before Open(), which hands
            // it to the dialog.
            if (c.noUsbDevice)
                m_usb.clear();
            ActiveSettings a;
            c.set(a.set);
            // These two lie outside the connection set and have to survive the OK as well.
            a.LimitKB = 64;
            a.UseLimit = true;
            SettingsRecord written;
            // The record filled here is not used further; Open() reads the values back from the
            // file.
            m_store->WriteActiveSettings(c.setName, a, written);
            for (const auto& [section, key, value] : c.edits)
                QVERIFY(m_file->WriteString(section, key, value));
            // Taken after the manual edits, so odd values count as the state to keep. A
            // LineBreakCnt of 1 must stay 1 here, while okWritesTheShownValues gets 2 for a typed
            // 1: a value is corrected when it is entered, not when it is merely shown.
            const std::string before = Ini();

            auto dlg = Open();
            Child<QPushButton>(*dlg, "ok")->click();
            // The case name is the message, because a failure ends the function and would
            // otherwise not tell which entry was at work.
            QVERIFY2(dlg->result() == QDialog::Accepted, c.name);
            QVERIFY2(Ini() == before, c.name);
        }
    }

    void typingAStoredNameKeepsTheShownValues()
    {
        // The stored set has another address than the one typed below, so loading the set by
        // mistake would show up as 10.1.1.1.
        m_file->WriteString("SETS_Office", "Com_UseSerial", "0");
        m_file->WriteString("SETS_Office", "Net_IPAdr", "10.1.1.1");
        // The active configuration must be a network one, since the address field can take the
        // focus only while its group is visible.
        m_file->WriteString("Com", "UseSerial", "0");
        auto dlg = Open();
        dlg->show();
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        auto* address = Child<QLineEdit>(*dlg, "ipAddress");
        address->setFocus();
        // Entered before the name: it is this unsaved value that matching the name must not
        // overwrite.
        address->setText(QStringLiteral("10.9.9.9"));
        auto* sets = Child<QComboBox>(*dlg, "setName");
        sets->setFocus();
        sets->lineEdit()->clear();
        QTest::keyClicks(sets, QStringLiteral("Office"));
        // Leaving the field and Return both match the typed text to the stored set.
        address->setFocus();
        QTest::keyClick(sets, Qt::Key_Return);
        QCOMPARE(address->text(), QStringLiteral("10.9.9.9"));
        // Return may already have pressed the default button and closed the dialog. OK is clicked
        // only if it is still open, so both outcomes reach the same checks.
        if (dlg->isVisible())
            Child<QPushButton>(*dlg, "ok")->click();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(m_file->GetString("Com", "Sets", "?"), std::string("Office"));
        // Saving under an existing name replaces the values of that set by the shown ones.
        QCOMPARE(m_file->GetString("SETS_Office", "Net_IPAdr", "?"), std::string("10.9.9.9"));
        QCOMPARE(m_file->GetString("Net", "IPAdr", "?"), std::string("10.9.9.9"));
    }

    void pathsAndDeviceNamesAreUtf8()
    {
        // File and device names are the system's (UTF-8), unlike the settings' other texts.
        m_file->WriteString("Display", "Logfile", "/tmp/J\xC3\xB6rg/log.txt");
        m_file->WriteString("Com", "PortName", "/dev/serial/by-id/Z\xC3\xA4hler");
        // The literal is split because a hex escape takes as many hex digits as follow; without
        // the split, the digit 1 would become part of the escape.
        m_usb = { { "1-1 [N\xC2\xB0"
                    "1]",
            "/dev/usb/lp0" } };
        auto dlg = Open();
        QCOMPARE(
            Child<QLineEdit>(*dlg, "logfile")->text(), QStringLiteral("/tmp/J\u00F6rg/log.txt"));
        QCOMPARE(Child<QComboBox>(*dlg, "comPort")->currentText(),
            QStringLiteral("/dev/serial/by-id/Z\u00E4hler"));
        QCOMPARE(
            Child<QComboBox>(*dlg, "usbDevice")->itemText(0), QStringLiteral("1-1 [N\u00B01]"));
        Child<QLineEdit>(*dlg, "logfile")->setText(QStringLiteral("/tmp/\u00DFeite.log"));
        Child<QPushButton>(*dlg, "ok")->click();
        // Split for the same reason: the letter e after the escape is a hex digit too.
        QCOMPARE(m_file->GetString("Display", "Logfile", "?"),
            std::string("/tmp/\xC3\x9F"
                        "eite.log"));
        // This path was not touched in the dialog, so it shows that decoding for display and
        // encoding on OK give back the same bytes.
        QCOMPARE(m_file->GetString("Com", "PortName", "?"),
            std::string("/dev/serial/by-id/Z\xC3\xA4hler"));
    }

    void pickingASetFillsTheControlsAndCancelKeepsTheFile()
    {
        m_file->WriteString("SETS_Bench", "Com_UseSerial", "2");
        m_file->WriteString("SETS_Bench", "Usb_DeviceName", "/dev/usb/lp1");
        m_file->WriteString("SETS_Office", "Com_Port", "2");
        m_file->WriteString("SETS_Office", "Com_Baud", "9600");
        // The state that Cancel has to leave behind, compared as a whole at the end.
        const std::string before = Ini();

        auto dlg = Open();
        auto* sets = Child<QComboBox>(*dlg, "setName");
        QCOMPARE(sets->count(), 2);
        QCOMPARE(sets->currentText(), QString()); // the unnamed configuration is active
        // The font size does not belong to a set, so it must still be 20 after two sets have been
        // picked.
        Child<QLineEdit>(*dlg, "fontSize")->setText(QStringLiteral("20"));

        // Picked from the list with the arrow keys, as a user does.
        QTest::keyClick(sets, Qt::Key_Down);
        // From no selection, the first key press leads to entry 0, Bench, and the second to
        // Office. Picking an entry loads the values of its set, unlike typing its name.
        QCOMPARE(sets->currentIndex(), 0);
        QVERIFY(Child<QRadioButton>(*dlg, "usb")->isChecked());
        QCOMPARE(Child<QComboBox>(*dlg, "usbDevice")->currentIndex(), 1);

        QTest::keyClick(sets, Qt::Key_Down);
        QVERIFY(Child<QRadioButton>(*dlg, "serial")->isChecked());
        // The set holds just the port number 2, from which the shown name COM2 is made.
        QCOMPARE(Child<QComboBox>(*dlg, "comPort")->currentText(), QStringLiteral("COM2"));
        QCOMPARE(Child<QComboBox>(*dlg, "baud")->currentText(), QStringLiteral("9600"));
        QCOMPARE(Child<QLineEdit>(*dlg, "fontSize")->text(), QStringLiteral("20"));

        Child<QPushButton>(*dlg, "cancel")->click();
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        // Two sets were loaded into the controls and the font size was changed, yet none of it may
        // reach the file without OK.
        QCOMPARE(Ini(), before);
    }

    void deleteRefusesTheUnnamedSet()
    {
        // Stored under the bare prefix, the unnamed configuration counts as an entry of its own,
        // which together with Bench makes the two entries expected below.
        m_file->WriteString("SETS_", "Com_Port", "1");
        m_file->WriteString("SETS_Bench", "Com_Port", "3");
        auto dlg = Open();
        const std::string before = Ini();
        Child<QComboBox>(*dlg, "setName")->setEditText(QString());
        Child<QPushButton>(*dlg, "deleteSet")->click();
        // The whole list is compared: the refusal is the one message, with no question asked
        // before it.
        QCOMPARE(m_prompt.texts,
            QStringList {
                QStringLiteral("The main configuration (without name) cannot be deleted.") });
        QCOMPARE(Ini(), before);
        QCOMPARE(Child<QComboBox>(*dlg, "setName")->count(), 2);
    }

    void deleteAfterYesRemovesTheSet()
    {
        m_file->WriteString("SETS_Bench", "Com_Port", "3");
        m_file->WriteString("SETS_Office", "Com_Port", "2");
        // Makes Office the active set, so the set being deleted is the one in use.
        m_file->WriteString("Com", "Sets", "Office");
        auto dlg = Open();
        auto* sets = Child<QComboBox>(*dlg, "setName");
        QCOMPARE(sets->currentText(), QStringLiteral("Office"));
        Child<QPushButton>(*dlg, "deleteSet")->click();
        // One text was recorded, the question itself; a successful deletion brings no further
        // message.
        QCOMPARE(m_prompt.texts.size(), 1);
        QCOMPARE(sets->count(), 1);
        QCOMPARE(sets->currentText(), QStringLiteral("Bench"));
        // The remaining set takes the place of the deleted one and its values are loaded. COM3
        // comes from its Com_Port of 3 and is shown although the port list has no such entry.
        QCOMPARE(Child<QComboBox>(*dlg, "comPort")->currentText(), QStringLiteral("COM3"));
        // Asked of the store while the dialog is still open: deleting takes effect at once and
        // does not wait for OK.
        QCOMPARE(m_store->ListConnectionSets(), std::vector<std::string> { "Bench" });
    }
};

QTEST_MAIN(CSettingsDlgTest)
#include "CSettingsDlgTest.moc"
