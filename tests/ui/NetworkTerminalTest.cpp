// The main frame on loopback sockets: TCP client, TCP server with its restarts, UDP.
#include "display/ui/COmbrelView.h"
#include "support/RecordingPrompt.h"
#include "ui/CInputBar.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "support/Loopback.h"
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>

#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;

namespace {

// Collects bytes from a socket until `expected` have come, the time is up or the peer has closed.
// The result can be shorter than expected, and also longer, since a read takes whatever has
// arrived. With a short timeout it serves to show that nothing comes.
QByteArray ReadSome(int fd, int expected, int timeoutMs = 5000)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < expected && timer.elapsed() < timeoutMs) {
        // The frame lives in this thread, so its events must be run while waiting, or whatever it
        // does through the event loop would stall.
        QCoreApplication::processEvents();
        pollfd p { fd, POLLIN, 0 };
        // The short poll keeps the events turning at least every 20 ms even when no data arrives.
        if (::poll(&p, 1, 20) > 0) {
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            out.append(buf, static_cast<int>(n));
        }
    }
    return out;
}

// Counts how often widgets of a class, given by its name, are shown. It has to be installed on the
// application to see the events of every widget.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QString name)
        : m_name(std::move(name))
    { }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // inherits compares Qt's class names, so the name needs its namespace; derived classes
        // count as well.
        if (event->type() == QEvent::Show && watched->inherits(m_name.toLatin1().constData()))
            ++count;
        // Returning false lets the event go on to its widget: counting must not keep a dialog from
        // showing.
        return false;
    }

private:
    QString m_name;
};

} // namespace

// Each test writes an INI that decides the frame's role and plays the other end with plain
// sockets. An address in IPAdr makes the frame a client, an empty one makes it a server that waits
// for a peer.
class NetworkTerminalTest : public QObject {
    Q_OBJECT
private slots:
    // The INI path is shared by the tests, so the previous test's settings are removed first.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile::remove(m_ini);
    }

    void tcpClientSendsAndReceives()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 lets the system choose; the number is read back once the socket is bound and goes
        // into the INI.
        sockaddr_in a = test::LoopbackAddress(0);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
        QVERIFY(::listen(listener, 1) == 0);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        const int port = ntohs(a.sin_port);
        WriteIni(QStringLiteral(
            "[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=127.0.0.1\r\nPortNum=%1\r\nSocketType=1\r\n")
                     .arg(port));

        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        // A client connects in the background: the window is free meanwhile.
        QTRY_VERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        // The frame is connected by now, so the connection is already in the listener's queue and
        // accept does not block.
        const int peer = ::accept(listener, nullptr, nullptr);
        QVERIFY(peer >= 0);

        frame.InputBar()->InputLine()->setPlainText(QStringLiteral("AT"));
        emit frame.InputBar()->InputLine()->enterPressed();
        // Enter sends the line with CR LF appended: "AT" arrives as 4 bytes.
        QCOMPARE(ReadSome(peer, 4), QByteArray("AT\r\n"));
        QVERIFY(::send(peer, "hello", 5, 0) == 5);
        QTRY_VERIFY(frame.View()->PlainText().find("hello") != std::string::npos);

        // A network connection has no modem lines and no BREAK.
        QVERIFY(!frame.Action(ID_SEND_BREAK)->isEnabled());
        QVERIFY(!frame.Action(ID_LINE_DTR)->isEnabled());

        // A client whose server goes away stays in the terminal mode and says so in words: in the
        // status bar and in one grey line of the display.
        ::close(peer);
        auto* state = frame.findChild<QLabel*>(QStringLiteral("connectionState"));
        QVERIFY(state);
        // The same sentence is expected in three places: the status bar, the display and the
        // message for a line that can't be sent.
        const QString lost = QStringLiteral("Connection closed by 127.0.0.1:%1").arg(port);
        QTRY_COMPARE(state->text(), lost);
        // Losing the server does not end the terminal mode; only the title and the state text tell
        // the difference.
        QVERIFY(frame.IsRunning());
        QVERIFY2(frame.windowTitle().contains(QStringLiteral(" \u2014 connection lost \u2014 ")),
            qPrintable(frame.windowTitle()));
        const std::string shown = frame.View()->PlainText();
        QVERIFY2(shown.find(lost.toStdString() + "\r\n") != std::string::npos, shown.c_str());
        bool grey = false;
        // The display also holds the earlier traffic, so all segments are searched for a grey one.
        for (const auto& seg :
            frame.View()->Document().Segments(0, frame.View()->Document().Length()))
            grey = grey || seg.rgb == 0x808080;
        QVERIFY(grey);

        // Lines typed while it is down: one message, not one per line.
        for (const char* line : { "one", "two" }) {
            frame.InputBar()->InputLine()->setPlainText(QString::fromLatin1(line));
            emit frame.InputBar()->InputLine()->enterPressed();
        }
        // The prompt was empty until here, so the one text belongs to the first line typed; the
        // second adds nothing.
        QCOMPARE(prompt.texts.size(), qsizetype(1));
        QVERIFY2(prompt.texts[0].contains(lost), qPrintable(prompt.texts[0]));
        frame.RunCommand(ID_TERMINAL_STOP);
        ::close(listener);
    }

    void aSendWhileTheConnectionOpensIsRefusedAndNeverSentLater()
    {
        // A listener whose queue is full drops the connection request; it answers once the queue
        // has room again (the request is repeated).
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = test::LoopbackAddress(0);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
        // With a backlog of 0, Linux still queues one finished connection. The filler takes that
        // place, so the frame's request gets no answer and its connect stays open.
        QVERIFY(::listen(listener, 0) == 0);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        // Non-blocking, so that the test can't hang here if the connection is not completed at
        // once.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        (void)::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // HotKeyText0 and HotKeyCRLF0 give the first hotkey the text "ping" with a line end, which
        // is what F1 sends below.
        WriteIni(
            QStringLiteral("[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=127.0.0.1\r\nPortNum=%1\r\n"
                           "SocketType=1\r\n[HotKeys]\r\nHotKeyText0=ping\r\nHotKeyCRLF0=1\r\n")
                .arg(ntohs(a.sin_port)));

        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        // Time for the connect to get under way; the frame must still be waiting afterwards and
        // not have failed.
        QTest::qWait(200);
        QVERIFY(!frame.IsRunning());
        frame.InputBar()->InputLine()->setPlainText(QStringLiteral("typed"));

        // Two presses: one message, nothing shown as sent, the field as it was.
        frame.RunCommand(ID_HOTKEY_F1);
        frame.RunCommand(ID_HOTKEY_F1);
        QCOMPARE(prompt.texts.size(), qsizetype(1));
        QVERIFY2(prompt.texts[0].contains(QStringLiteral("is still being opened")),
            qPrintable(prompt.texts[0]));
        // Text that was refused must not look sent, so it may not appear in the display either.
        QCOMPARE(frame.View()->PlainText().find("ping"), std::string::npos);
        QCOMPARE(frame.InputBar()->InputLine()->toPlainText(), QStringLiteral("typed"));

        const int first = ::accept(listener, nullptr, nullptr); // the filler: room for the frame
        QVERIFY(first >= 0);
        // The kernel repeats the dropped request only after a second or more, with growing pauses,
        // hence the generous limit.
        QTRY_VERIFY_WITH_TIMEOUT(frame.IsRunning(), 15000);
        const int peer = ::accept(listener, nullptr, nullptr);
        QVERIFY(peer >= 0);
        // Neither of the two refused presses may arrive late: 300 ms of silence on the new
        // connection show that they were dropped and not queued.
        QCOMPARE(ReadSome(peer, 1, 300), QByteArray()); // nothing was held back
        // The same key now works, and the count below shows that it raised no further message.
        frame.RunCommand(ID_HOTKEY_F1);
        QCOMPARE(ReadSome(peer, 6), QByteArray("ping\r\n"));
        QTRY_VERIFY(frame.View()->PlainText().find("ping") != std::string::npos);
        QCOMPARE(prompt.texts.size(), qsizetype(1));
        frame.RunCommand(ID_TERMINAL_STOP);
        for (const int fd : { peer, first, filler, listener })
            ::close(fd);
    }

    void refusedConnectReportsTheReason()
    {
        WriteIni(QStringLiteral(
            "[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=127.0.0.1\r\nPortNum=%1\r\nSocketType=1\r\n")
                     .arg(test::FreeLoopbackPort()));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QTRY_VERIFY(!prompt.texts.isEmpty());
        QVERIFY(!frame.IsRunning());
        QVERIFY2(prompt.texts.join(QLatin1Char('|')).contains(QStringLiteral("CONNECTION REFUSED")),
            qPrintable(prompt.texts.join(QLatin1Char('|'))));
        QVERIFY(
            prompt.texts.last().startsWith(QStringLiteral("Failure starting the communication!")));
        // Start must not stay checked after the failure, or the toolbar would show a running
        // terminal.
        QVERIFY2(!frame.Action(ID_TERMINAL_START)->isChecked(), "a failed Start shows stopped");
    }

    void closingDuringTheServerWaitEndsItAndClosesTheWindow()
    {
        const int port = test::FreeLoopbackPort();
        WriteIni(QStringLiteral(
            "[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=\r\nPortNum=%1\r\nSocketType=1\r\n")
                     .arg(port));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.show();
        // Start waits for a peer in an event loop of its own and returns only when the wait ends.
        // The close therefore has to be scheduled beforehand and arrives in the middle of the
        // wait.
        QTimer::singleShot(300, &frame, [&frame] { frame.close(); });
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(!frame.IsRunning());
        // The window may finish closing only after Start has returned, so this check runs the
        // event loop.
        QTRY_VERIFY(!frame.isVisible());
        // Nobody listens any more: a client is refused.
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = test::LoopbackAddress(port);
        // A successful connect would mean that the listening socket outlived the cancelled wait.
        QVERIFY(
            ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0);
        ::close(client);
        // Giving up the wait by closing the window is the user's choice and must not be reported
        // as a failure.
        QVERIFY(prompt.texts.isEmpty());
    }

    void tcpServerRestartsForEachPeer()
    {
        const int port = test::FreeLoopbackPort();
        // Sets=Srv goes with the script file Srv.ombs written below, whose two handlers leave
        // marks in the display.
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=0\r\nSets=Srv\r\nScriptLanguage=JavaScript\r\n"
                                "[Net]\r\nIPAdr=\r\nPortNum=%1\r\nSocketType=1\r\n")
                     .arg(port));
        // The script sees every restart as OnStop followed by OnStart.
        QFile script(QDir(m_dir.path()).filePath(QStringLiteral("Srv.ombs")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("function OmbScript_OnStart() { Display('<start>'); }\n"
                     "function OmbScript_OnStop() { Display('<stop>'); }\n");
        script.close();
        const QString previous = QDir::currentPath();
        // The working directory becomes the script's folder before the frame is built; it is put
        // back after the run.
        QDir::setCurrent(m_dir.path());
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);

        // Written by the peer thread and read by the user interface thread, hence atomic.
        std::atomic<int> peersDone { 0 };
        // The peers need a thread of their own, because Start keeps this one busy while the frame
        // waits for a connection.
        std::thread peers([&] {
            for (const char* text : { "first", "second" }) {
                int s = -1;
                // The port does not listen before Start or between two waits. Up to 500 attempts
                // 20 ms apart give the frame about ten seconds to open it.
                for (int attempt = 0; attempt < 500; ++attempt) {
                    // Every attempt gets a new socket, since one whose connect has failed can't be
                    // reused portably.
                    s = ::socket(AF_INET, SOCK_STREAM, 0);
                    sockaddr_in a = test::LoopbackAddress(port);
                    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                        break;
                    ::close(s);
                    s = -1;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                if (s < 0)
                    return;
                ::send(s, text, std::strlen(text), 0);
                // The connection stays open briefly so that the text is received before the end of
                // the connection.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ::close(s);
                ++peersDone;
                // A pause for the frame to notice the loss and restart before the next peer calls.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });

        // The wait dialog shows for every wait; after the second peer, Cancel ends the waiting.
        ShowCounter shows(QStringLiteral("ombrel::CWaitConnectDlg"));
        // Installed before Start, so that the first wait dialog is counted too.
        qApp->installEventFilter(&shows);
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            // The dialog is found by class name. It is rejected only after both peers are done; an
            // earlier Cancel would end the server before the second one.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->inherits("ombrel::CWaitConnectDlg") && w->isVisible()
                    && peersDone.load() == 2)
                    static_cast<QDialog*>(w)->reject();
            }
        });
        // Timers also fire inside the dialog's own event loop, so polling goes on while RunCommand
        // has not returned.
        poll.start(10);
        frame.RunCommand(ID_TERMINAL_START);
        QTRY_VERIFY_WITH_TIMEOUT(peersDone.load() == 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!frame.IsRunning(), 20000);
        // Both peers are done, so the thread has only its last pause left and the join is short.
        peers.join();
        poll.stop();
        const std::string shown = frame.View()->PlainText();
        QVERIFY2(
            shown.find("first") != std::string::npos && shown.find("second") != std::string::npos,
            shown.c_str());
        // One wait before each of the two peers, and the third, which is cancelled.
        QCOMPARE(shows.count, 3);
        QDir::setCurrent(previous);
        const auto first = shown.find("first");
        const auto second = shown.find("second");
        // The expected order is <start>, first, <stop><start>, second, <stop>. The searches begin
        // at earlier positions, so marks from another round can't satisfy them.
        QVERIFY(shown.find("<start>") < first);
        QVERIFY(shown.find("<stop><start>", first) < second);
        QVERIFY(shown.find("<stop>", second) != std::string::npos);
        // The third wait ended without a peer, so the script must not be started again.
        QCOMPARE(shown.find("<start>", shown.find("<stop>", second)), std::string::npos);
        qApp->removeEventFilter(&shows);
        QVERIFY2(prompt.texts.isEmpty(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
    }

private:
    // The file is closed when the function returns, so the settings are on disk before a frame
    // reads them.
    void WriteIni(const QString& text)
    {
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }

    QTemporaryDir m_dir;
    QString m_ini;
};

QTEST_MAIN(NetworkTerminalTest)
#include "NetworkTerminalTest.moc"
