// The TCP server's wait on a real X server: the wait dialog must stay with the disabled main
// window (transient for it, centred on it, back on top when the main window is activated) and
// the status bar must say what the window waits for, so that the wait never looks like a hang.
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/dialogs/CWaitConnectDlg.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;

namespace {
int FreeTcpPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

CWaitConnectDlg* WaitDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<CWaitConnectDlg*>(w); dlg && dlg->isVisible())
            return dlg;
    return nullptr;
}
} // namespace

class ServerWaitXcbTest : public QObject {
    Q_OBJECT
private slots:
    void theWaitStaysWithTheMainWindowAndSaysWhatItWaitsFor()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QTemporaryDir dir;
        const int port = FreeTcpPort();
        QFile ini(dir.filePath(QStringLiteral("Ombrel.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=\r\nPortNum=%1\r\n"
                                 "SocketType=1\r\n")
                      .arg(port)
                      .toLatin1());
        ini.close();
        CMainFrame frame(ini.fileName().toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.setGeometry(200, 150, 800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        // What is checked runs inside the wait, which ends with Cancel.
        const QString title = QStringLiteral("Waiting for a client on TCP port %1").arg(port);
        bool checked = false;
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(10);
        QTimer::singleShot(300, this, [&] {
            CWaitConnectDlg* dlg = WaitDialog();
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), title);
            QVERIFY(!frame.isEnabled());
            QVERIFY(dlg->windowHandle());
            QCOMPARE(dlg->windowHandle()->transientParent(), frame.windowHandle());
            const QPoint offset = dlg->frameGeometry().center() - frame.frameGeometry().center();
            QVERIFY2(offset.manhattanLength() < 40,
                qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
            auto* state = frame.findChild<QLabel*>(QStringLiteral("connectionState"));
            QVERIFY(state);
            QCOMPARE(state->text(), title);
            QVERIFY(state->isVisible());

            // Another window takes the focus; activating the main window brings the dialog back.
            QWidget other;
            other.setGeometry(dlg->geometry());
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            other.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &other);
            frame.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(dlg));
            // The wait hands the event loop its turn every 100 ms.
            QVERIFY2(ticks >= 2, "the event loop runs meanwhile");
            checked = true;
            dlg->reject();
        });
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(checked);
        QTRY_VERIFY(!WaitDialog());
        QVERIFY(frame.isEnabled());
        QVERIFY(!frame.IsRunning());
        QVERIFY(prompt.texts.isEmpty());
        auto* state = frame.findChild<QLabel*>(QStringLiteral("connectionState"));
        QVERIFY(state->text().isEmpty());
    }
};

QTEST_MAIN(ServerWaitXcbTest)
#include "ServerWaitXcbTest.moc"
