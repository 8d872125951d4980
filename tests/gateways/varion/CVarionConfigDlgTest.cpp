/*
 * Tests the Varion configuration dialog through its controls, found by numeric id, with a
 * recording host and prompt in place of the terminal and the message boxes. The tests fill edits
 * and combo boxes, press buttons and compare the list, the packed rows behind it, the files
 * written and the commands the host received. Before each test init makes a new directory and
 * resets the host and the prompt. The last test joins the host's write and wait hooks to a
 * simulated gateway, over a pty or loopback TCP, and checks the order and timing of what arrives.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "support/CutOffTexts.h"
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "RecordingVarionHost.h"
#include "VarionGatewaySim.h"
#include "gateways/varion/VarionAddressFile.h"
#include "gateways/varion/ui/CVarionConfigDlg.h"
#include "platform/ProfileFile.h"
#include "platform/UserPrompt.h"
#include "support/IniFixture.h"
#include "support/RecordingPrompt.h"
#include "support/TempDir.h"

using namespace ombrel;
using test::RecordingVarionHost;
using test::TempDir;
using test::VarionGatewaySim;

namespace {

using test::RecordingPrompt;

/// The dialog with its file dialogs answered by the test.
class TestDlg : public CVarionConfigDlg {
public:
    using CVarionConfigDlg::CVarionConfigDlg;
    // The path given to the next file question; an empty one stands for a cancelled dialog.
    QString answer;
    // Counts the questions, so a test can prove that none was asked.
    int asked = 0;
    FileRequest last;

protected:
    QString ChooseFile(const FileRequest& request) override
    {
        ++asked;
        last = request;
        return answer;
    }

public:
    QString LastTitle() const { return last.title; }
    QString LastFilter() const { return last.filter; }
    QString LastFileName() const { return last.fileName; }
    bool LastSave() const { return last.save; }
};

// Never returns null: a missing control ends the program through qFatal. In the tests button 3
// adds a row, 4 removes one, 5 to 7 send the options, the device address and the table, 8 saves, 9
// loads, 10 imports and 11 clears the list. 1024 to 1026 hold the device address, 1027 is the
// list, 1028 to 1030 hold the group address, 1031 the format and 1032 the Receive column.
template <typename T> T* Ctl(QWidget& dlg, int id)
{
    auto* w = dlg.findChild<T*>(QStringLiteral("ctl%1").arg(id));
    if (!w)
        qFatal("control %d missing", id);
    return w;
}

// setText() does not run an input validator, so numbers outside the usual range, such as middle
// group 9, reach the dialog as given.
void SetGroup(QWidget& dlg, const char* main, const char* middle, const char* sub)
{
    Ctl<QLineEdit>(dlg, 1028)->setText(QString::fromLatin1(main));
    Ctl<QLineEdit>(dlg, 1029)->setText(QString::fromLatin1(middle));
    Ctl<QLineEdit>(dlg, 1030)->setText(QString::fromLatin1(sub));
}

// Gives an empty list for a row that does not exist, so a comparison of the whole row fails
// cleanly.
QStringList Row(QWidget& dlg, int index)
{
    auto* item = Ctl<QTreeWidget>(dlg, 1027)->topLevelItem(index);
    if (!item)
        return {};
    return { item->text(0), item->text(1), item->text(2) };
}

// The addresses in the order shown, which lets a test check the sorting and the number of rows in
// one comparison.
QStringList Column0(QWidget& dlg)
{
    QStringList texts;
    auto* list = Ctl<QTreeWidget>(dlg, 1027);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

// Joins the edits without padding, so 3/4/200 comes back as typed and three empty edits give "//".
QString GroupEdits(QWidget& dlg)
{
    return Ctl<QLineEdit>(dlg, 1028)->text() + QLatin1Char('/') + Ctl<QLineEdit>(dlg, 1029)->text()
        + QLatin1Char('/') + Ctl<QLineEdit>(dlg, 1030)->text();
}

} // namespace

class CVarionConfigDlgTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. The fresh host also drops the events and
    // the hooks of the test before; the hooks of the last test capture its local variables and
    // must not be called after it.
    void init()
    {
        m_dir = std::make_unique<TempDir>();
        m_host = RecordingVarionHost {};
        m_host.iniPath = m_dir->File("Ombrel.INI");
        m_prompt.texts.clear();
        m_prompt.answer = MsgResult::Yes;
    }

    void controlsAfterOpening()
    {
        TestDlg dlg(m_host, m_prompt);
        QCOMPARE(Ctl<QComboBox>(dlg, 1031)->count(), 21);
        // A label starts with the format's number, which is the index in the box plus one: index
        // 20 is format 21.
        QCOMPARE(
            Ctl<QComboBox>(dlg, 1031)->itemText(20), QStringLiteral("21: 1 - 6 bit hexadecimal"));
        QCOMPARE(Ctl<QComboBox>(dlg, 1031)->currentIndex(), 0);
        QCOMPARE(Ctl<QComboBox>(dlg, 1032)->count(), 2);
        QCOMPARE(Ctl<QComboBox>(dlg, 1032)->currentIndex(), 0);
        QCOMPARE(Ctl<QCheckBox>(dlg, 1023)->text(), QStringLiteral("OW : \"Please wait\" message"));
        auto* list = Ctl<QTreeWidget>(dlg, 1027);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("GA"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Receive"));
        QCOMPARE(list->headerItem()->text(2), QStringLiteral("Format"));
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(Ctl<QLineEdit>(dlg, 1024)->text(), QStringLiteral("0"));
        for (int id : { 5, 6, 7 })
            QVERIFY(Ctl<QPushButton>(dlg, id)->isEnabled());
    }

    void sendButtonsStayDisabledWhenOpenedStopped()
    {
        // The dialog is built while the terminal is stopped, and that moment decides about the
        // send buttons. Adding rows needs no terminal, so button 3 is enabled all the same.
        m_host.running = false;
        TestDlg dlg(m_host, m_prompt);
        m_host.running = true; // the terminal starts while the dialog is open
        dlg.show();
        for (int id : { 5, 6, 7 })
            QVERIFY(!Ctl<QPushButton>(dlg, id)->isEnabled());
        QVERIFY(Ctl<QPushButton>(dlg, 3)->isEnabled());
    }

    void addNormalisesReplacesAndSelects()
    {
        TestDlg dlg(m_host, m_prompt);
        SetGroup(dlg, "1", "2", "3");
        Ctl<QComboBox>(dlg, 1031)->setCurrentIndex(4);
        Ctl<QComboBox>(dlg, 1032)->setCurrentIndex(1);
        QTest::mouseClick(Ctl<QPushButton>(dlg, 3), Qt::LeftButton);
        QCOMPARE(Row(dlg, 0),
            (QStringList { QStringLiteral("01/2/003"), QStringLiteral("D"),
                QStringLiteral("5: 1 byte unsigned") }));
        // The upper half is the group address 1/2/3, 0x0800 + 0x0200 + 3 = 0x0A03. Below it come
        // 01 for D and 05 for the format.
        QCOMPARE(dlg.Rows().Rows().at(0).packed, 0x0A030105u);

        // The same address with another format replaces the row.
        Ctl<QComboBox>(dlg, 1031)->setCurrentIndex(8);
        Ctl<QComboBox>(dlg, 1032)->setCurrentIndex(0);
        Ctl<QPushButton>(dlg, 3)->click();
        // The address alone is the key of a row, so the new format and letter take over the old
        // row and the count stays at 1.
        QCOMPARE(dlg.Rows().Size(), std::size_t { 1 });
        QCOMPARE(Row(dlg, 0).at(2), QStringLiteral("9: EIB float value"));
        QCOMPARE(Row(dlg, 0).at(1), QStringLiteral("E"));

        // 1/9/3 folds to 01/1/003; main 16 shows as 00 and sorts first.
        SetGroup(dlg, "1", "9", "3");
        Ctl<QPushButton>(dlg, 3)->click();
        SetGroup(dlg, "16", "0", "1");
        Ctl<QPushButton>(dlg, 3)->click();
        QCOMPARE(Column0(dlg),
            (QStringList { QStringLiteral("00/0/001"), QStringLiteral("01/1/003"),
                QStringLiteral("01/2/003") }));
        auto* list = Ctl<QTreeWidget>(dlg, 1027);
        // The row just added is selected at its sorted place, here the first, although it was
        // added last.
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().front()->text(0), QStringLiteral("00/0/001"));
        // Main group 16 sets the top bit, 16 * 2048 = 0x8000, so the packed value is negative as a
        // signed int. That fits its place before 01/1/003, and it shows that the bit is kept
        // although the text says 00.
        QVERIFY(static_cast<int>(dlg.Rows().Rows().at(0).packed) < 0);
    }

    void selectionFillsTheEdits()
    {
        TestDlg dlg(m_host, m_prompt);
        SetGroup(dlg, "3", "4", "200");
        Ctl<QComboBox>(dlg, 1031)->setCurrentIndex(13);
        Ctl<QComboBox>(dlg, 1032)->setCurrentIndex(1);
        Ctl<QPushButton>(dlg, 3)->click();
        SetGroup(dlg, "1", "0", "1");
        Ctl<QComboBox>(dlg, 1031)->setCurrentIndex(0);
        Ctl<QComboBox>(dlg, 1032)->setCurrentIndex(0);
        Ctl<QPushButton>(dlg, 3)->click();

        auto* list = Ctl<QTreeWidget>(dlg, 1027);
        // Sorting has put 1/0/1 in row 0, so row 1 is the entry added first. The controls still
        // hold the values of the second one, so only the selection can bring back 3/4/200, index
        // 13 and index 1.
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(GroupEdits(dlg), QStringLiteral("3/4/200"));
        QCOMPARE(Ctl<QComboBox>(dlg, 1031)->currentIndex(), 13);
        QCOMPARE(Ctl<QComboBox>(dlg, 1032)->currentIndex(), 1);

        // With nothing selected the edits are emptied and both boxes go back to their first entry.
        list->clearSelection();
        QCOMPARE(GroupEdits(dlg), QStringLiteral("//"));
        QCOMPARE(Ctl<QComboBox>(dlg, 1031)->currentIndex(), 0);
        QCOMPARE(Ctl<QComboBox>(dlg, 1032)->currentIndex(), 0);
    }

    // Adding folds middle group 9 to 1, but removing looks for the numbers as they were typed. So
    // 1/9/3 does not find the row it created, and 1/1/3 does.
    void removeUsesTheTextAsTyped()
    {
        TestDlg dlg(m_host, m_prompt);
        SetGroup(dlg, "1", "9", "3");
        Ctl<QPushButton>(dlg, 3)->click();
        SetGroup(dlg, "2", "0", "0");
        Ctl<QPushButton>(dlg, 3)->click();

        SetGroup(dlg, "1", "9", "3"); // looks for 01/9/003
        Ctl<QPushButton>(dlg, 4)->click();
        QCOMPARE(dlg.Rows().Size(), std::size_t { 2 });

        SetGroup(dlg, "1", "1", "3");
        Ctl<QPushButton>(dlg, 4)->click();
        QCOMPARE(Column0(dlg), (QStringList { QStringLiteral("02/0/000") }));
        // The row now at the removed index is selected and shown.
        QCOMPARE(GroupEdits(dlg), QStringLiteral("2/0/0"));
    }

    void removeAllAsksFirst()
    {
        TestDlg dlg(m_host, m_prompt);
        SetGroup(dlg, "1", "2", "3");
        Ctl<QPushButton>(dlg, 3)->click();
        m_prompt.answer = MsgResult::No;
        Ctl<QPushButton>(dlg, 11)->click();
        QCOMPARE(dlg.Rows().Size(), std::size_t { 1 });
        // Comparing the whole list also proves that the question was asked exactly once.
        QCOMPARE(m_prompt.texts, QStringList { QStringLiteral("Remove all address definitions?") });
        QCOMPARE(m_prompt.boxes.back().buttons, MsgButtons::YesNo);
        QCOMPARE(m_prompt.boxes.back().icon, MsgIcon::Question);
        m_prompt.answer = MsgResult::Yes;
        Ctl<QPushButton>(dlg, 11)->click();
        QVERIFY(dlg.Rows().Empty());
        QCOMPARE(Ctl<QTreeWidget>(dlg, 1027)->topLevelItemCount(), 0);
    }

    void sendButtonsWriteTheCommands()
    {
        TestDlg dlg(m_host, m_prompt);
        // Two of the eleven options are ticked, the first and the last in the order of sending,
        // which ties both ends of the command text to their check boxes.
        Ctl<QCheckBox>(dlg, 1013)->setChecked(true);
        Ctl<QCheckBox>(dlg, 1023)->setChecked(true);
        Ctl<QPushButton>(dlg, 5)->click();
        // All options go out in one write, with a plus for a ticked box and a minus for the
        // others, so the gateway's state is set completely and not only where it changed.
        QCOMPARE(QString::fromStdString(m_host.events.at(0)),
            QStringLiteral("write:OD+\r\nOE-\r\nOG-\r\nOH-\r\nON-\r\nOR-\r\nOS-\r\nOV-\r\nOX-"
                           "\r\nOQ-\r\nOW+\r\n"));

        // Emptied before each button, so that index 0 is the first event of the button pressed
        // next.
        m_host.events.clear();
        Ctl<QLineEdit>(dlg, 1024)->setText(QStringLiteral("1"));
        Ctl<QLineEdit>(dlg, 1025)->setText(QStringLiteral("1"));
        Ctl<QLineEdit>(dlg, 1026)->setText(QStringLiteral("300"));
        Ctl<QPushButton>(dlg, 6)->click();
        // 300 does not fit into eight bits and wraps: 300 - 256 = 44, sent with three digits.
        QCOMPARE(m_host.events.at(0), std::string("write:P:01.01.044\r\n"));

        m_host.events.clear();
        SetGroup(dlg, "1", "2", "3");
        Ctl<QComboBox>(dlg, 1031)->setCurrentIndex(4);
        Ctl<QComboBox>(dlg, 1032)->setCurrentIndex(1);
        Ctl<QPushButton>(dlg, 3)->click();
        Ctl<QPushButton>(dlg, 7)->click();
        // ERASE! must come first and be followed by the pause before the first row. After that
        // there is one write and one progress step for the single row, and the comparison of the
        // whole vector rules out further events.
        const std::vector<std::string> expected
            = { "write:ERASE!\r\n", "wait:1500", "write:S01/2/003:5,D\r\n", "progress:1" };
        QCOMPARE(m_host.events, expected);
    }

    void digitsOnlyInTheNumberEdits()
    {
        TestDlg dlg(m_host, m_prompt);
        auto* edit = Ctl<QLineEdit>(dlg, 1028);
        edit->clear();
        // keyClicks() sends real key events, which pass the edit's input filter; setText() would
        // put the letter and the minus sign straight in.
        QTest::keyClicks(edit, QStringLiteral("1a-2"));
        QCOMPARE(edit->text(), QStringLiteral("12"));
    }

    // Each row runs the test below once, with `how` choosing the way of closing in its switch.
    void everyWayOfClosingSaves_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("reject") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("close-box") << 2;
        QTest::newRow("enter-in-an-edit") << 3;
    }

    void everyWayOfClosingSaves()
    {
        // The checks at the end read the INI file back, so the test stops here if that cannot
        // work.
        QVERIFY(test::ProfileFileReadsFiles());
        QFETCH(int, how);
        {
            // The dialog lives in a block of its own, so it is gone before the file is read and
            // the second dialog opens.
            TestDlg dlg(m_host, m_prompt);
            dlg.show();
            SetGroup(dlg, "1", "2", "3");
            Ctl<QComboBox>(dlg, 1031)->setCurrentIndex(4);
            Ctl<QComboBox>(dlg, 1032)->setCurrentIndex(1);
            Ctl<QPushButton>(dlg, 3)->click();
            Ctl<QCheckBox>(dlg, 1015)->setChecked(true);
            Ctl<QLineEdit>(dlg, 1024)->setText(QStringLiteral("1"));
            Ctl<QLineEdit>(dlg, 1025)->setText(QStringLiteral("1"));
            Ctl<QLineEdit>(dlg, 1026)->setText(QStringLiteral("300"));
            switch (how) {
            case 0:
                dlg.reject();
                break;
            case 1:
                QTest::keyClick(&dlg, Qt::Key_Escape);
                break;
            case 2:
                dlg.close();
                break;
            case 3:
                // The key goes to the edit, not to the dialog. Return there has to close the
                // dialog and save, and must not press one of the buttons instead.
                Ctl<QLineEdit>(dlg, 1026)->setFocus();
                QTest::keyClick(Ctl<QLineEdit>(dlg, 1026), Qt::Key_Return);
                break;
            }
            QVERIFY(!dlg.isVisible());
        }
        ProfileFile ini(m_host.iniPath);
        // The row is stored as its packed number, the same 0x0A030105 that
        // addNormalisesReplacesAndSelects takes apart.
        QCOMPARE(ini.GetInt("GAS", "1", 0), 0x0A030105);
        // An empty text instead of the default x means that key 2 exists and is empty, so the
        // entry after the last row is written too.
        QCOMPARE(ini.GetString("GAS", "2", "x"), std::string());
        // The default 9 is neither 0 nor 1, so a missing key would fail the check. Key 3 holds the
        // box ticked above, and key 1 shows that unticked boxes are stored as well.
        QCOMPARE(ini.GetInt("SETTINGS", "3", 9), 1);
        QCOMPARE(ini.GetInt("SETTINGS", "1", 9), 0);
        // The 300 typed in is stored already wrapped to 044, which is why the dialog opened again
        // shows 44.
        QCOMPARE(ini.GetString("PA", "Address", ""), std::string("01.01.044"));

        // Opening again shows what was stored.
        TestDlg again(m_host, m_prompt);
        QCOMPARE(Row(again, 0),
            (QStringList { QStringLiteral("01/2/003"), QStringLiteral("D"),
                QStringLiteral("5: 1 byte unsigned") }));
        QVERIFY(Ctl<QCheckBox>(again, 1015)->isChecked());
        QCOMPARE(Ctl<QLineEdit>(again, 1026)->text(), QStringLiteral("44"));
    }

    void fileCommands()
    {
        TestDlg dlg(m_host, m_prompt);
        Ctl<QPushButton>(dlg, 8)->click();
        QCOMPARE(dlg.asked, 0); // nothing to save: no dialog

        SetGroup(dlg, "1", "2", "3");
        Ctl<QComboBox>(dlg, 1031)->setCurrentIndex(4);
        Ctl<QPushButton>(dlg, 3)->click();
        dlg.answer = QString::fromStdString(m_dir->File("out.txt"));
        Ctl<QPushButton>(dlg, 8)->click();
        QVERIFY(dlg.LastSave());
        QCOMPARE(dlg.LastTitle(), QStringLiteral("Save Varion addresses"));
        QCOMPARE(dlg.LastFileName(), QStringLiteral("Ombrel.txt"));
        // A saved row has the form in which the table is sent: S, padded address, format number
        // and letter, ended by CR and LF.
        QCOMPARE(
            QString::fromStdString(m_dir->Read("out.txt")), QStringLiteral("S01/2/003:5,E\r\n"));

        // Load replaces the list; the selected row goes, so the edits are emptied.
        dlg.answer = QString::fromStdString(
            m_dir->Write("in.txt", "S05/0/001:14,D\r\nS01/0/001:99,E\r\ns01/0/002:1,E\r\n"));
        Ctl<QPushButton>(dlg, 9)->click();
        QCOMPARE(dlg.LastTitle(), QStringLiteral("Load Varion addresses"));
        // The rows are sorted again on loading, so the second line of the file comes first. Format
        // 99 has no name and shows as the bare number. The line with the small s is not taken
        // over, which the count of 2 further down confirms.
        QCOMPARE(Row(dlg, 0),
            (QStringList {
                QStringLiteral("01/0/001"), QStringLiteral("E"), QStringLiteral("99") }));
        QCOMPARE(Row(dlg, 1).at(2), QStringLiteral("14: IEEE float"));
        QCOMPARE(GroupEdits(dlg), QStringLiteral("//"));

        // Cancelled or unreadable choices leave the list.
        dlg.answer.clear();
        Ctl<QPushButton>(dlg, 9)->click();
        dlg.answer = QString::fromStdString(m_dir->File("missing.GA"));
        Ctl<QPushButton>(dlg, 10)->click();
        // Still the two loaded rows: neither the empty path nor the missing file has touched the
        // list.
        QCOMPARE(dlg.Rows().Size(), std::size_t { 2 });
        QVERIFY(dlg.LastFilter().startsWith(QStringLiteral("GA files (*.GA)")));

        // A foreign file given to Import empties the list.
        dlg.answer = QString::fromStdString(m_dir->File("in.txt"));
        Ctl<QPushButton>(dlg, 10)->click();
        QVERIFY(dlg.Rows().Empty());
        QCOMPARE(Ctl<QTreeWidget>(dlg, 1027)->topLevelItemCount(), 0);
    }

    void nothingIsCutOff()
    {
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/varion_de.qm")));
        for (const bool inGerman : { false, true }) {
            // Installed before the dialog of the second pass is built, so that the dialog is laid
            // out with its German texts.
            if (inGerman)
                QCoreApplication::installTranslator(&german);
            TestDlg dlg(m_host, m_prompt);
            // Two rows give the list real content, so that its columns are checked as well and not
            // only its headings.
            for (const char* sub : { "1", "2" }) {
                SetGroup(dlg, "1", "2", sub);
                Ctl<QComboBox>(dlg, 1031)->setCurrentIndex(4);
                Ctl<QPushButton>(dlg, 3)->click();
            }
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            const QStringList cut = test::CutOffTexts(dlg);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
        }
        QCoreApplication::removeTranslator(&german);
    }

    void germanTexts()
    {
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/varion_de.qm")));
        QCoreApplication::installTranslator(&german);
        {
            // The block ends the dialog before the translator is removed, so it is German for its
            // whole life.
            TestDlg dlg(m_host, m_prompt);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("Varion Gateway Konfiguration"));
            QCOMPARE(Ctl<QComboBox>(dlg, 1031)->itemText(4),
                QStringLiteral("5: 1 Byte ohne Vorzeichen"));
            QCOMPARE(Ctl<QCheckBox>(dlg, 1013)->text(), QStringLiteral("OD : Dezimalzeichen"));
            SetGroup(dlg, "1", "2", "3");
            Ctl<QPushButton>(dlg, 3)->click();
            // No format was chosen, so the row has the first one, with its name translated.
            QCOMPARE(Row(dlg, 0).at(2), QStringLiteral("1: 1 - 6 Bit dezimal"));
            m_prompt.answer = MsgResult::No;
            Ctl<QPushButton>(dlg, 11)->click();
            QCOMPARE(m_prompt.texts.value(0), QStringLiteral("Alle Adressdefinitionen entfernen?"));
            // The command codes do not follow the language.
            Ctl<QPushButton>(dlg, 5)->click();
            // Only the labels are translated. A translated command code would be unknown to the
            // gateway.
            QVERIFY(QString::fromStdString(m_host.events.at(0))
                        .startsWith(QStringLiteral("write:OD-\r\nOE-")));
        }
        QCoreApplication::removeTranslator(&german);
    }

    void tableReachesAGatewayAfterThePause_data()
    {
        QTest::addColumn<bool>("overTcp");
        QTest::newRow("pty") << false;
        QTest::newRow("tcp-loopback") << true;
    }

    // Sends options, device address and table over a real connection and checks the order of the
    // lines and the pause after ERASE!. `ours` is the program's end of the connection and `theirs`
    // the gateway's, whichever kind is opened.
    void tableReachesAGatewayAfterThePause()
    {
        QFETCH(bool, overTcp);
        int ours = -1;
        int theirs = -1;
        if (overTcp) {
            const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr {};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof addr;
            // The port in the zeroed address is 0, so the system picks a free one; getsockname()
            // then reads it back for the connect.
            QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) == 0);
            QVERIFY(::listen(listener, 1) == 0);
            QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
            ours = ::socket(AF_INET, SOCK_STREAM, 0);
            // The connection completes in the listener's backlog, so connect() and accept() can
            // follow each other in one thread.
            QVERIFY(::connect(ours, reinterpret_cast<sockaddr*>(&addr), len) == 0);
            theirs = ::accept(listener, nullptr, nullptr);
            ::close(listener);
            m_host.kind = ConnectionKind::Network;
        } else {
            // The program holds the device side of the pty, the gateway the other end.
            QVERIFY(::openpty(&theirs, &ours, nullptr, nullptr, nullptr) == 0);
            termios raw {};
            // Raw mode keeps the pty from echoing and from changing the CR and LF at the line
            // ends.
            QVERIFY(::tcgetattr(ours, &raw) == 0);
            ::cfmakeraw(&raw);
            QVERIFY(::tcsetattr(ours, TCSANOW, &raw) == 0);
            m_host.kind = ConnectionKind::Serial;
        }
        QVERIFY(ours >= 0 && theirs >= 0);
        {
            // Lives in an inner block so that it is destroyed before the descriptors it reads from
            // are closed.
            VarionGatewaySim gateway(theirs);
            VarionGatewaySim::Clock::time_point eraseWritten {};
            // The time is taken before the write, so the measured gap starts no later than the
            // gateway can see the line. A failed QCOMPARE leaves only this lambda.
            m_host.onWrite = [&](const std::string& bytes) {
                if (bytes == "ERASE!\r\n")
                    eraseWritten = VarionGatewaySim::Clock::now();
                QCOMPARE(::write(ours, bytes.data(), bytes.size()), ssize_t(bytes.size()));
            };
            // Waits in a nested event loop that holds back user input, so nothing can be clicked
            // during the pause. The precise timer matters: a coarse one may fire up to five
            // percent early, 75 ms at 1500 ms, and the check at the end would fail.
            m_host.onWait = [](int ms) {
                QEventLoop pause;
                QTimer::singleShot(ms, Qt::PreciseTimer, &pause, &QEventLoop::quit);
                pause.exec(QEventLoop::ExcludeUserInputEvents);
            };

            TestDlg dlg(m_host, m_prompt);
            Ctl<QCheckBox>(dlg, 1014)->setChecked(true);
            Ctl<QPushButton>(dlg, 5)->click();
            Ctl<QLineEdit>(dlg, 1024)->setText(QStringLiteral("1"));
            Ctl<QLineEdit>(dlg, 1025)->setText(QStringLiteral("1"));
            Ctl<QLineEdit>(dlg, 1026)->setText(QStringLiteral("300"));
            Ctl<QPushButton>(dlg, 6)->click();
            // Added in the order 3, 1 but expected in the order 1, 3, since the table is sent as
            // it is sorted.
            for (const char* sub : { "3", "1" }) {
                SetGroup(dlg, "1", "2", sub);
                Ctl<QPushButton>(dlg, 3)->click();
            }
            Ctl<QPushButton>(dlg, 7)->click();

            QVERIFY(gateway.WaitForLines(15));
            const auto lines = gateway.Lines();
            QStringList texts;
            for (const auto& line : lines)
                texts << QString::fromStdString(line.text);
            QCOMPARE(
                texts.mid(0, 2), (QStringList { QStringLiteral("OD-"), QStringLiteral("OE+") }));
            QCOMPARE(texts.at(10), QStringLiteral("OW-"));
            QCOMPARE(texts.mid(11),
                (QStringList { QStringLiteral("P:01.01.044"), QStringLiteral("ERASE!"),
                    QStringLiteral("S01/2/001:1,E"), QStringLiteral("S01/2/003:1,E") }));
            // The table must not reach the gateway before it has had its pause after ERASE!.
            QVERIFY(lines.at(13).arrived - eraseWritten >= std::chrono::milliseconds(1500));
        }
        ::close(ours);
        ::close(theirs);
    }

private:
    // Replaced by init, which releases the directory of the test before.
    std::unique_ptr<TempDir> m_dir;
    RecordingVarionHost m_host;
    RecordingPrompt m_prompt;
};

// Builds the program around the test class, with the QApplication that the dialog needs.
QTEST_MAIN(CVarionConfigDlgTest)
#include "CVarionConfigDlgTest.moc"
