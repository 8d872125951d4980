/*
 * Drives the hotkey and printer file name dialogs through their real widgets and checks what
 * reaches the hotkeys object, the INI file and the caller. Each hotkey test builds its own Frame
 * with a fresh temp dir, so no settings pass from one test to the next. Two further tests cover
 * the Windows-1252 conversion these texts go through and the German translation, which is
 * installed for one test and taken out again.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTranslator>

#include "../SendHostRecorder.h"
#include "send/CHotkeys.h"
#include "send/CInputLine.h"
#include "send/ui/AnsiText.h"
#include "send/ui/CHotkeyDlg.h"
#include "send/ui/CPrinterFileNameDlg.h"
#include "support/IniFixture.h"
#include "support/TempDir.h"

using namespace ombrel;

class SendDialogsTest : public QObject {
    Q_OBJECT

    struct Frame {
        // The order of these members matters: `ini` needs `dir`, `line` needs `host`, and `keys`
        // needs all of them. They are destroyed in reverse, so the directory goes last. `line`
        // gets `host` twice because the recorder implements both the host and the road.
        test::TempDir dir;
        std::string ini = dir.File("Ombrel.INI");
        test::SendHostRecorder host;
        CInputLine line { host, host };
        CHotkeys keys { host, line, ini };
    };

private slots:
    void hotkeyDialogFillsFromTheFrameAndEnablesReceiveTexts()
    {
        Frame f;
        // Bit n arms the receive text of key n, so this mask of 1 + 2048 arms keys 0 and 11.
        f.keys.SetAutoReplyMask((1u << 0) | (1u << 11));
        f.keys.SetReceiveText(0, "OK");
        // Key 1 has a text but no mask bit: the dialog must still show the text, in a disabled
        // field.
        f.keys.SetReceiveText(1, "never armed");
        CHotkeyDlg dlg(f.ini, f.keys);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Hotkey configuration"));
        QVERIFY(dlg.ReceiveCheck(0)->isChecked());
        QVERIFY(dlg.ReceiveEdit(0)->isEnabled());
        QCOMPARE(dlg.ReceiveEdit(0)->text(), QStringLiteral("OK"));
        QVERIFY(!dlg.ReceiveEdit(1)->isEnabled());
        QCOMPARE(dlg.ReceiveEdit(1)->text(), QStringLiteral("never armed"));
        QVERIFY(dlg.ReceiveEdit(11)->isEnabled());
        QCOMPARE(dlg.TextEdit(0)->maxLength(), 2047);
        QCOMPARE(dlg.ReceiveEdit(0)->maxLength(), 255);

        dlg.show();
        // Real clicks prove that the box switches its field while the dialog is open, in both
        // directions, and not just when it is filled.
        QTest::mouseClick(dlg.ReceiveCheck(1), Qt::LeftButton);
        QVERIFY(dlg.ReceiveEdit(1)->isEnabled());
        QTest::mouseClick(dlg.ReceiveCheck(0), Qt::LeftButton);
        QVERIFY(!dlg.ReceiveEdit(0)->isEnabled());
    }

    void hotkeyDialogOkUpdatesTheFrameAndCancelWritesNothing()
    {
        Frame f;
        test::WriteBytes(f.ini, "[HotKeys]\r\nHotKeyText3=keep\r\n");
        {
            // The block destroys the rejected dialog before the checks, so a write made on its way
            // out would be caught as well.
            CHotkeyDlg dlg(f.ini, f.keys);
            dlg.ReceiveCheck(2)->setChecked(true);
            dlg.ReceiveEdit(2)->setText(QStringLiteral("READY"));
            dlg.TextEdit(3)->setText(QStringLiteral("changed"));
            dlg.reject();
        }
        QCOMPARE(f.keys.AutoReplyMask(), 0u);
        QCOMPARE(f.keys.ReceiveText(2), std::string());
        // Compares the whole file byte for byte, so even a rewrite with the same values but
        // another layout would fail.
        QCOMPARE(test::ReadBytes(f.ini), std::string("[HotKeys]\r\nHotKeyText3=keep\r\n"));

        CHotkeyDlg dlg(f.ini, f.keys);
        dlg.ReceiveCheck(2)->setChecked(true);
        dlg.ReceiveCheck(9)->setChecked(true);
        // The umlaut is one UTF-16 unit here and must arrive as the single Windows-1252 byte E4,
        // both in memory and in the file.
        dlg.ReceiveEdit(2)->setText(QStringLiteral("READY\u00e4"));
        dlg.TextEdit(4)->setText(QStringLiteral("ATZ"));
        dlg.CrlfCheck(4)->setChecked(true);
        dlg.HexCheck(5)->setChecked(true);
        dlg.accept();
        // Bits 2 and 9 give 4 + 512 = 516. Key 9 is armed although its text is empty, so the mask
        // follows the boxes alone.
        QCOMPARE(f.keys.AutoReplyMask(), (1u << 2) | (1u << 9));
        QCOMPARE(f.keys.ReceiveText(2), std::string("READY\xE4"));

        QVERIFY(test::ProfileFileReadsFiles());
        const ProfileFile ini(f.ini);
        QCOMPARE(ini.GetString("HotKeys", "HotKeyText4", ""), std::string("ATZ"));
        QCOMPARE(ini.GetString("HotKeys", "HotKeyCRLF4", ""), std::string("1"));
        // The fallback is empty, so "0" proves that an unticked box is written out and not left
        // absent.
        QCOMPARE(ini.GetString("HotKeys", "HotKeyHex4", ""), std::string("0"));
        QCOMPARE(ini.GetString("HotKeys", "HotKeyHex5", ""), std::string("1"));
        QCOMPARE(ini.GetString("HotKeys", "HotKeyText3", "x"), std::string("keep"));
        QCOMPARE(ini.GetString("HotKeys", "HotKeyReceiveText2", ""), std::string("READY\xE4"));
        // The fallback "x" tells the cases apart: a missing entry would return "x", while one
        // written empty returns an empty string.
        QCOMPARE(ini.GetString("HotKeys", "HotKeyReceiveText0", "x"), std::string());
        // The mask is stored as decimal text, here "516".
        QCOMPARE(ini.GetString("HotKeys", "AutoReply", ""), std::to_string((1u << 2) | (1u << 9)));

        // A fresh dialog shows what was written.
        CHotkeyDlg again(f.ini, f.keys);
        QCOMPARE(again.TextEdit(4)->text(), QStringLiteral("ATZ"));
        QVERIFY(again.CrlfCheck(4)->isChecked());
        QVERIFY(again.HexCheck(5)->isChecked());
        // Key indexes start at 0 and captions at F1, so index 4 reads F5.
        QCOMPARE(f.keys.Caption(4), std::string("F5: ATZ"));
    }

    void printerNameDialogRefusesAnEmptyName()
    {
        CPrinterFileNameDlg dlg(QStringLiteral("abc.txt"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Haldor Printer file name"));
        QCOMPARE(dlg.NameEdit()->text(), QStringLiteral("abc.txt"));
        int beeps = 0;
        dlg.SetBeep([&] { ++beeps; });
        dlg.show();
        // Only the edit field is emptied. Name() must keep the last accepted value, here the one
        // given to the constructor, until a new name is accepted.
        dlg.NameEdit()->clear();
        QTest::keyClick(dlg.NameEdit(), Qt::Key_Return);
        QCOMPARE(beeps, 1);
        QVERIFY(dlg.isVisible());
        // Rejected is also the result a QDialog starts with, so this shows that Return did not
        // accept; the visibility check shows that it did not close the dialog either.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.Name(), QStringLiteral("abc.txt"));

        // The field is still empty from the refused attempt, so the typed keys make up the whole
        // name. A backslash is allowed in it.
        QTest::keyClicks(dlg.NameEdit(), QStringLiteral("DIR\\F.BIN"));
        QTest::keyClick(dlg.NameEdit(), Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Name(), QStringLiteral("DIR\\F.BIN"));
        QCOMPARE(beeps, 1);
    }

    // "," and "*" end the name in the transfer header: such a name is refused with the reason.
    void printerNameDialogRefusesHeaderCharacters()
    {
        // Each name gets a fresh dialog, so the hidden message and the beep count start anew.
        for (const QString bad : { QStringLiteral("A,B.TXT"), QStringLiteral("X*.BIN") }) {
            CPrinterFileNameDlg dlg(QStringLiteral("abc.txt"));
            int beeps = 0;
            dlg.SetBeep([&] { ++beeps; });
            dlg.show();
            QVERIFY(dlg.Problem()->isHidden());
            dlg.NameEdit()->setText(bad);
            QTest::keyClick(dlg.NameEdit(), Qt::Key_Return);
            QVERIFY(dlg.isVisible());
            QCOMPARE(beeps, 1);
            QCOMPARE(dlg.Name(), QStringLiteral("abc.txt"));
            QVERIFY(!dlg.Problem()->isHidden());
            QVERIFY(dlg.Problem()->text().contains(QStringLiteral("\",\" or \"*\"")));
            // The same dialog must recover: after a refusal, a corrected name is accepted without
            // reopening it.
            dlg.NameEdit()->setText(QStringLiteral("AB.TXT"));
            QTest::keyClick(dlg.NameEdit(), Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.Name(), QStringLiteral("AB.TXT"));
        }
    }

    void ansiTextRoundTripsWindows1252()
    {
        std::string all;
        // Takes in 81, 8D, 8F, 90 and 9D, which Windows-1252 leaves unassigned; these must survive
        // the round trip too.
        for (int b = 1; b < 256; ++b)
            all += static_cast<char>(b);
        QCOMPARE(QStringToAnsi(AnsiToQString(all)), all);
        // Pins two bytes from the range where Windows-1252 differs from Latin-1; a plain Latin-1
        // conversion would pass the round trip above but fail here.
        QCOMPARE(AnsiToQString("\x80\x9F"), QStringLiteral("\u20AC\u0178"));
        // A character outside the code page becomes one question mark, so this direction can lose
        // text.
        QCOMPARE(QStringToAnsi(QStringLiteral("\u4E2D")), std::string("?"));
    }

    void germanTranslationsLoad()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/i18n/send_de.qm")));
        // Must come before the dialogs are built, as they are expected to have German texts from
        // the start.
        QCoreApplication::installTranslator(&translator);
        Frame f;
        CHotkeyDlg hk(f.ini, f.keys);
        CPrinterFileNameDlg name(QString {});
        QCOMPARE(hk.windowTitle(), QStringLiteral("Hotkey-Konfiguration"));
        QCOMPARE(hk.HexCheck(0)->text(), QStringLiteral("Hex-Daten"));
        QCOMPARE(name.windowTitle(), QStringLiteral("Haldor-Printer-Dateiname"));
        // The lookup needs the exact context and source text, and the translation must keep the %s
        // for the file name.
        QCOMPARE(QCoreApplication::translate(
                     "CFileTransfer", "File [%s] has been received successfully!"),
            QStringLiteral("Die Datei [%s] wurde erfolgreich empfangen!"));
        // Otherwise later tests that expect English titles could depend on the order they run in.
        // If a check above returns early, the translator's destructor removes it.
        QCoreApplication::removeTranslator(&translator);
    }
};

// Supplies main() with an application object, which widgets need, and runs the private slots as
// tests. The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(SendDialogsTest)
#include "SendDialogsTest.moc"
