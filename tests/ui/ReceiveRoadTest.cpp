// The receive road through the main frame under load: blocks that queue up while the UI thread
// is busy still come out one display call each, and the log file survives being moved mid-flood.
#include "channels/ReceivedBlockQueue.h"
#include "display/ui/COmbrelView.h"
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "support/Loopback.h"
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>

#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;

namespace {

/// Waits without running the event loop, as a busy handler on the UI thread would.
bool WaitWithoutEvents(const std::function<bool()>& pred)
{
    // The steady clock keeps the ten-second limit right even if the system time is changed
    // meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the clock, so one that already holds returns at once. After
    // ten seconds the result is false.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The search goes on one character after the start of each match, so overlapping matches count as
// well: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

class ReceiveRoadTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function; the INI file goes because m_dir is shared by all of them.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile::remove(m_ini);
        // The set's script is looked up in the working directory.
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void cleanup() { QDir::setCurrent(m_previousDir); }

    void blocksQueuedWhileTheUiIsBusyComeOutOneCallEach_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::newRow("text-script") << false;
        QTest::newRow("hex-timestamps") << true;
    }

    // Five datagrams are sent from inside a handler that does not return until all five are
    // queued. Only then can the UI thread take them out, and the display must still show five
    // separate blocks.
    void blocksQueuedWhileTheUiIsBusyComeOutOneCallEach()
    {
        QFETCH(bool, hex);
        const int port = test::FreeLoopbackPort(SOCK_DGRAM);
        // The port goes into the INI file and into the address used by sendto() below, so both
        // sides agree on it.
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=0\r\nSets=Lab\r\nScriptLanguage=JavaScript\r\n"
                                "[Net]\r\nIPAdr=127.0.0.1\r\nPortNum=%1\r\nSocketType=2\r\n")
                     .arg(port));
        // Every event shows what it got between brackets, so joined blocks would show as one.
        QFile script(m_dir.filePath(QStringLiteral("Lab.ombs")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("function OmbScript_OnStringData(s) { Display('[' + s + ']'); }\n");
        script.close();

        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        // Both modes are switched on before the terminal starts, so that the first block is
        // already shown in them.
        if (hex) {
            frame.RunCommand(ID_HEX_MODE);
            frame.RunCommand(ID_TIMESTAMPS);
        }
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));

        // UDP keeps message boundaries, so each sendto() arrives as one block of its own; a stream
        // socket could join them.
        const int peer = ::socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in to = test::LoopbackAddress(port);
        const char* datagrams[] = { "D1\n", "D2\n", "D3\n", "D4\n", "D5\n" };
        // A handler that keeps the UI thread busy while five datagrams queue up behind it.
        bool queued = false;
        // The queued connection makes the lambda run later, from the event loop that QTRY_VERIFY
        // turns. While it runs, no other event is handled on the UI thread, so what is received
        // has to wait in the queue.
        QMetaObject::invokeMethod(
            &frame,
            [&] {
                // Each datagram is three bytes, a letter, a digit and the line end; the closing
                // NUL is not sent.
                for (const char* d : datagrams)
                    ::sendto(peer, d, 3, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                queued
                    = WaitWithoutEvents([] { return ReceivedBlockQueue::Instance().Size() == 5; });
            },
            Qt::QueuedConnection);
        QTRY_VERIFY(queued);
        // In hex mode "D1" and its line end are the bytes 44 31 0A, and the digits 1 to 5 are 31
        // to 35, so "44 3" appears once for each datagram.
        if (hex) {
            // Five rows, each under its own timestamp.
            QTRY_COMPARE(Count(frame.View()->PlainText(), " =\r\n"), 5);
            // "44 3" is a D followed by its digit; a timestamp ending in 44 cannot make one.
            QCOMPARE(Count(frame.View()->PlainText(), "44 3"), 5);
        } else {
            // Each block is followed directly by the script's answer to it, before the next block.
            // Two joined blocks would put D1 and D2 inside one pair of brackets.
            QTRY_COMPARE(QString::fromStdString(frame.View()->PlainText()),
                QStringLiteral("D1\n[D1\n]D2\n[D2\n]D3\n[D3\n]D4\n[D4\n]D5\n[D5\n]"));
        }
        frame.RunCommand(ID_TERMINAL_STOP);
        ::close(peer);
        QVERIFY(prompt.texts.isEmpty());
    }

    // Moves the log away while the flood is still running, then checks that the moved file and the
    // new one together hold exactly the bytes sent.
    void logFileMovedMidFloodIsCreatedAgain()
    {
        int master = -1;
        int slave = -1;
        char name[128] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        // Raw mode switches off echo and the translation of line ends. The byte-for-byte
        // comparison at the end depends on that.
        termios t {};
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        const QString log = m_dir.filePath(QStringLiteral("flood.log"));
        const QString moved = m_dir.filePath(QStringLiteral("flood.log.moved"));
        QFile::remove(log);
        QFile::remove(moved);
        WriteIni(
            QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=0\r\n"
                           "[Display]\r\nUseLogging=1\r\nLogfile=%2\r\nUseLimit=1\r\nLimit=256\r\n")
                .arg(QString::fromLatin1(name), log));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));

        // Text lines with every printable character, written as fast as the pty takes them.
        QByteArray flood;
        // Builds at least 8 MiB. Lines are 20 to 79 characters long and each starts one character
        // further on, from space to '~' and round again, so neighbouring lines differ and a lost
        // or doubled one shows in the comparison.
        for (int line = 0; flood.size() < (8 << 20); ++line) {
            for (int i = 0; i < 20 + line % 60; ++i)
                flood.append(static_cast<char>(' ' + (line + i) % 95));
            flood.append("\r\n");
        }
        std::atomic<bool> written { false };
        // The writer has its own thread because write() blocks when the pty is full, while the UI
        // thread must keep handling events to empty it.
        std::thread writer([&] {
            qsizetype done = 0;
            while (done < flood.size()) {
                const ssize_t n = ::write(master, flood.constData() + done,
                    static_cast<std::size_t>(flood.size() - done));
                // On an error the writer gives up. The logs then never reach the size of the
                // flood, and the wait for it fails.
                if (n <= 0)
                    break;
                done += n;
            }
            written = true;
        });
        // Unlike WaitWithoutEvents, this keeps the event loop going, in turns of about 2 ms, for
        // up to 60 seconds. The last call of pred() counts a condition met in the final turn.
        auto waitFor = [&](const std::function<bool()>& pred) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!pred() && std::chrono::steady_clock::now() < end)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            return pred();
        };
        // One of the eight MiB must be logged before the move, so that both files get a share. A
        // new QFileInfo each time reads the current size rather than a cached one.
        QVERIFY(waitFor([&] { return QFileInfo(log).size() >= (1 << 20); }));
        QVERIFY(QFile::rename(log, moved));
        // Read right after the rename: once the wait below has succeeded, the whole flood is
        // written and the flag would tell nothing.
        const bool midFlood = !written.load();
        // Only the sum counts, as the rename may fall at any byte. A log that is not there yet has
        // size 0.
        QVERIFY(waitFor(
            [&] { return QFileInfo(moved).size() + QFileInfo(log).size() >= flood.size(); }));
        writer.join();
        QVERIFY2(midFlood, "the flood ended before the log was moved");
        QFile a(moved);
        QFile b(log);
        QVERIFY(a.open(QIODevice::ReadOnly));
        QVERIFY2(b.open(QIODevice::ReadOnly), "the log file was created again");
        QVERIFY(b.size() > 0);
        // The moved file comes first because it holds the earlier bytes. Equality rules out lost,
        // repeated and reordered bytes at the change of files.
        QVERIFY(a.readAll() + b.readAll() == flood);
        frame.RunCommand(ID_TERMINAL_STOP);
        ::close(master);
        ::close(slave);
    }

    // A log target that cannot take the bytes (a FIFO nobody reads, a missing folder) never
    // holds the window: one message naming it, the status bar says logging is off, and the
    // display goes on.
    void unwritableLogSaysSoOnce()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("nobody-reads.log"));
        // Opening a FIFO for writing while nobody reads it blocks, or fails at once in
        // non-blocking mode.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // The folder "gone" is never created. Each target gets its own pty, frame and prompt, so
        // the count of messages starts at zero for both.
        for (const QString& log : { fifo, m_dir.filePath(QStringLiteral("gone/x.log")) }) {
            int master = -1;
            int slave = -1;
            char name[128] = {};
            QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
            termios t {};
            ::tcgetattr(slave, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
            WriteIni(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=0\r\n"
                                    "[Display]\r\nUseLogging=1\r\nLogfile=%2\r\n")
                         .arg(QString::fromLatin1(name), log));
            CMainFrame frame(m_ini.toStdString(), 12);
            RecordingPrompt prompt;
            frame.SetPrompt(&prompt);
            frame.RunCommand(ID_TERMINAL_START);
            QVERIFY(frame.IsRunning());
            QVERIFY(::write(master, "one\r\n", 5) == 5);
            QTRY_VERIFY(frame.View()->PlainText().find("one") != std::string::npos);
            // Sent only after "one" is on the display, so it comes as a later block and gives the
            // log a second chance to complain.
            QVERIFY(::write(master, "two\r\n", 5) == 5);
            QTRY_VERIFY(frame.View()->PlainText().find("two") != std::string::npos);
            QTRY_COMPARE(prompt.texts.size(), 1);
            QVERIFY2(prompt.texts[0].contains(log), qPrintable(prompt.texts[0]));
            QVERIFY(
                frame.statusBar()->currentMessage().startsWith(QStringLiteral("Logging is off")));
            // Runs the event loop a little longer, so that a late second message would still be
            // recorded before the count is checked again.
            QTest::qWait(100);
            QCOMPARE(prompt.texts.size(), 1);
            frame.RunCommand(ID_TERMINAL_STOP);
            ::close(master);
            ::close(slave);
        }
    }

private:
    // Truncate drops the old content: the loop over the log targets writes this file twice within
    // one test.
    void WriteIni(const QString& text)
    {
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }

    // Holds the INI file, script, logs and FIFO of all tests here, and is deleted with the test
    // object.
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_previousDir;
};

QTEST_MAIN(ReceiveRoadTest)
#include "ReceiveRoadTest.moc"
