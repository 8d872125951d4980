// One report per failure: the message, the reason and what to try in one box, in the language
// of the user interface.
#include "app/FailureTexts.h"
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;

// Two sides of failure reporting are covered: a whole frame that starts against a dead port, with
// RecordingPrompt catching the box, and ChannelMessageText alone, which turns a channel's English
// message into the text the user sees.
class FailureReportTest : public QObject {
    Q_OBJECT
private slots:
    void refusedConnectIsOneReportWithAdvice()
    {
        // A loopback port nobody listens on: bound once and given back.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero initialisation leaves sin_port at 0, which makes bind pick a free port; getsockname
        // then reads back which one it was.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        ::close(probe);
        const int port = ntohs(address.sin_port);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // UseSerial=0 with an address in IPAdr makes the frame a network client, so Start has to
        // connect to the port released above.
        file.write(QStringLiteral(
            "[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=127.0.0.1\r\nPortNum=%1\r\nSocketType=1\r\n")
                       .arg(port)
                       .toLatin1());
        // Closing flushes the text to disk; the frame reads the file by its path and would
        // otherwise find it empty.
        file.close();
        CMainFrame frame(ini.toStdString(), 12);
        RecordingPrompt prompt;
        // This has to come before Start: a real message box would be modal and would hold up the
        // test.
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        // The connect runs in the background, so the report arrives through the event loop and not
        // before RunCommand returns.
        QTRY_COMPARE(prompt.texts.size(), 1);
        QVERIFY(!frame.IsRunning());
        const QString text = prompt.texts.front();
        // The three checks fix the order within the box: the general message and a blank line
        // first, the system's reason in between, and the advice with the address and port last.
        QVERIFY2(text.startsWith(QStringLiteral("Failure starting the communication!\n\n")),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("CONNECTION REFUSED")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(
                     "Nobody accepts connections at 127.0.0.1, port %1: is the server running?")
                                   .arg(port)),
            qPrintable(text));
        // The channel's own sentence must appear once, so a text that joins message and reason may
        // not repeat it.
        QCOMPARE(text.count(QStringLiteral("Error connecting to port")), 1);
    }

    void channelMessagesInGerman_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("shown");
        // Each row pairs the English text a channel produces with the German one expected. This
        // first row is a fixed sentence without variable parts.
        QTest::newRow("port-in-use") << QStringLiteral("Port is already in use!")
                                     << QStringLiteral("Der Port ist bereits belegt!");
        QTest::newRow("connect-error-with-peer")
            << QStringLiteral(
                   "10.0.0.2: Error connecting to port (socket error: CONNECTION REFUSED)!")
            << QStringLiteral("10.0.0.2: Fehler beim Verbinden mit dem Port (CONNECTION REFUSED)!");
        QTest::newRow("write-timeout")
            << QStringLiteral("Error writing to port (timeout)! Packet is lost!")
            << QStringLiteral("Fehler beim Schreiben auf den Port (Zeitüberschreitung)! Das Paket "
                              "ist verloren!");
        QTest::newRow("write-socket-error")
            << QStringLiteral("Error writing to port (socket error: CONNECTION RESET)!")
            << QStringLiteral("Fehler beim Schreiben auf den Port (CONNECTION RESET)!");
        // Only the hint after the dash is translated. The device path and the system's reason
        // before it pass through, even though that reason is already German here.
        QTest::newRow("device-hint")
            << QStringLiteral(
                   "/dev/ttyS9: Keine Berechtigung \u2014 is the user in the dialout group?")
            << QStringLiteral(
                   "/dev/ttyS9: Keine Berechtigung \u2014 ist der Benutzer in der Gruppe dialout?");
        // With no hint to translate, the message must come back unchanged.
        QTest::newRow("system-reason-as-is") << QStringLiteral("/dev/ttyS9: Keine Berechtigung")
                                             << QStringLiteral("/dev/ttyS9: Keine Berechtigung");
    }

    void channelMessagesInGerman()
    {
        QFETCH(QString, channel);
        QFETCH(QString, shown);
        QTranslator german;
        // A failed load would leave every text English, so it is checked here instead of showing
        // up as a puzzling mismatch below.
        QVERIFY(german.load(QStringLiteral(":/i18n/app_de.qm")));
        QCoreApplication::installTranslator(&german);
        QCOMPARE(ChannelMessageText(channel.toStdString()), shown);
        // The translator must be gone before the last comparison, which expects English.
        QCoreApplication::removeTranslator(&german);
        // Without the translation the English text stays, with its spelling mended where only
        // the user sees it.
        QCOMPARE(ChannelMessageText("Setting outgoind multicast inferface failed!"),
            QStringLiteral("Setting the outgoing multicast interface failed!"));
    }
};

QTEST_MAIN(FailureReportTest)
#include "FailureReportTest.moc"
