// XMODEM/YMODEM from the Terminal menu: the main frame runs a serial channel on a pty whose other
// side is lrzsz; the transfer takes the received blocks, the display shows one note instead of
// the protocol bytes, and the normal display resumes after it.
#include "../send/xmodem/LrzszPeer.h"
#include "display/ui/COmbrelView.h"
#include "send/xmodem/ui/CXmodemDlg.h"
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/FrameXmodem.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "UiPty.h"
#include <fcntl.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;
using xmodem::XmodemTransfer;

namespace {

using Pty = test::UiPty;

// A linear congruential generator with a fixed seed: the same n gives the same bytes in each run,
// and a longer result begins with the bytes of a shorter one. Two calls therefore do not give
// independent data.
QByteArray Random(int n)
{
    QByteArray b(n, '\0');
    quint32 x = 12345;
    for (char& c : b) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after a few
        // steps.
        c = static_cast<char>(x >> 16);
    }
    return b;
}

} // namespace

// A test builds its own CMainFrame on the INI file from init(), starts the terminal with
// RunCommand(ID_TERMINAL_START) and only then uses the transfer. The test acts as the device
// through m_pty.master, either with a Peer process on it or by reading and writing bytes itself.
class XmodemTerminalTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function. The test object is the same for all of them, so
    // the directory keeps the files of earlier tests while the INI file is truncated and written
    // anew.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QVERIFY(m_pty.master >= 0);
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // PortName is the path of the pty's slave side, so the frame opens it like a serial device
        // while the test holds the master.
        ini.write(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=0\r\n")
                      .arg(m_pty.path)
                      .toUtf8());
    }

    void menuEntriesFollowTheTerminal()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        QVERIFY(frame.Action(ID_XMODEM_SEND) && frame.Action(ID_XMODEM_RECEIVE));
        // The entries depend on a running terminal: disabled before the start, enabled after it,
        // disabled again after the stop.
        QVERIFY(!frame.Action(ID_XMODEM_SEND)->isEnabled());
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        QVERIFY(frame.Action(ID_XMODEM_SEND)->isEnabled());
        QVERIFY(frame.Action(ID_XMODEM_RECEIVE)->isEnabled());
        QCOMPARE(
            frame.Action(ID_XMODEM_SEND)->text(), QStringLiteral("Send file with &XMODEM/YMODEM…"));
        frame.RunCommand(ID_TERMINAL_STOP);
        QVERIFY(!frame.Action(ID_XMODEM_RECEIVE)->isEnabled());
    }

    // A batch of two files: both arrive with their modification time, the note gives the count
    // and the bytes of the whole batch.
    void sendToLrzszThenTheDisplayResumes()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        const QByteArray first = Random(5000);
        // Random(3000) would equal the first 3000 bytes of the first file. The tail of a long run
        // differs, so mixed up files cannot pass the comparison.
        const QByteArray second = Random(300000).right(3000);
        // A fixed time in 2001, which cannot be confused with the time at which the received files
        // are written.
        const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1000000000);
        const QStringList files { m_dir.filePath(QStringLiteral("fw.bin")),
            m_dir.filePath(QStringLiteral("cfg.bin")) };
        for (int i = 0; i < 2; ++i) {
            QFile f(files[i]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(i == 0 ? first : second);
            f.close();
            // Stamped after the close, which would write the time of the flush.
            QVERIFY(f.open(QIODevice::Append));
            // setFileTime needs an open file. Append opens it without truncating the content just
            // written.
            QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
        {
            // The peer lives in this block, so it is gone before the test itself writes to the
            // master below.
            xmodem::test::Peer peer(m_dir.filePath(QStringLiteral("out")).toStdString(),
                m_pty.master, { "rb", "-q", "-b" });
            QVERIFY(frame.Xmodem().StartSend(xmodem::Protocol::Ymodem, true, files));
            CXmodemDlg* dlg = frame.Xmodem().Dialog();
            QVERIFY(dlg && dlg->isVisible());
            // Both ends are awaited: a finished transfer here does not yet mean that the receiving
            // process has written its last file and ended.
            QTRY_VERIFY_WITH_TIMEOUT(!dlg->Transfer().IsRunning() && !peer.Running(), 30000);
            QCOMPARE(dlg->Transfer().GetState(), XmodemTransfer::State::Done);
            QCOMPARE(peer.Poll(), 0);
            QCOMPARE(dlg->findChild<QPushButton*>()->text(), QStringLiteral("Close"));
        }
        for (int i = 0; i < 2; ++i) {
            QFile got(m_dir.filePath(QStringLiteral("out/") + QFileInfo(files[i]).fileName()));
            QVERIFY(got.open(QIODevice::ReadOnly));
            // The comparison is exact although 5000 and 3000 bytes fill no whole number of blocks:
            // YMODEM announces the size, so the receiver can cut off the padding.
            QCOMPARE(got.readAll(), i == 0 ? first : second);
            QCOMPARE(QFileInfo(got).lastModified(), stamp);
        }
        // One note, none of the protocol's answers.
        const std::string shown = frame.View()->PlainText();
        // 5000 + 3000 = 8000, written with the default locale's digit grouping. Comparing the
        // whole text also shows that no protocol byte reached the display.
        const std::string note = "[YMODEM send finished: 2 file(s), "
            + QLocale().toString(8000).toStdString() + " bytes]\n";
        QVERIFY2(shown == note, shown.c_str());
        // The transfer is over, so these bytes are ordinary terminal input and have to appear
        // directly behind the note.
        QVERIFY(::write(m_pty.master, "OK\r\n", 4) == 4);
        QTRY_VERIFY2(frame.View()->PlainText().find("]\nOK\r\n") != std::string::npos,
            QByteArray::fromStdString(frame.View()->PlainText()).toPercentEncoding().constData());
        QVERIFY(prompt.texts.isEmpty());
    }

    // What cannot be announced with a size or read to its end is refused before anything is
    // sent, with a message naming it.
    void sendRefusesWhatIsNoRegularFile()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("pipe"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // Opening a FIFO for reading blocks until a writer appears, and /dev/zero has no end, so
        // the refusal has to come without trying either.
        const struct {
            QString path;
            QString why;
        } cases[] = {
            { fifo, QStringLiteral("FIFO") },
            { QStringLiteral("/dev/zero"), QStringLiteral("device") },
            { m_dir.path(), QStringLiteral("folder") },
            { m_dir.filePath(QStringLiteral("missing.bin")), QString() },
        };
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        for (const auto& c : cases) {
            prompt.texts.clear();
            QElapsedTimer took;
            took.start();
            QVERIFY(!frame.Xmodem().StartSend(xmodem::Protocol::Xmodem, true, { c.path }));
            QVERIFY(took.elapsed() < 2000);
            QCOMPARE(prompt.texts.size(), 1);
            QVERIFY2(prompt.texts[0].contains(c.path) && prompt.texts[0].contains(c.why),
                qPrintable(prompt.texts[0]));
            // The same frame serves the next case, so a refused start must not leave it busy.
            QVERIFY(!frame.Xmodem().Busy());
        }
        // Checked once after the loop: a byte sent by any of the four refused starts would still
        // be waiting here.
        QVERIFY(m_pty.Read(1, 300).isEmpty());
    }

    void receiveFromLrzsz()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        const QByteArray data = Random(70000);
        {
            // The block closes the file, which flushes it before the peer reads it.
            QFile f(m_dir.filePath(QStringLiteral("image.bin")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        QDir(m_dir.path()).mkdir(QStringLiteral("in"));
        xmodem::test::Peer peer(
            m_dir.path().toStdString(), m_pty.master, { "sx", "-q", "-b", "-k", "image.bin" });
        const QString target = m_dir.filePath(QStringLiteral("in/got.bin"));
        frame.Xmodem().StartReceive(xmodem::Protocol::Xmodem, target);
        CXmodemDlg* dlg = frame.Xmodem().Dialog();
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->Transfer().IsRunning() && !peer.Running(), 30000);
        QCOMPARE(dlg->Transfer().GetState(), XmodemTransfer::State::Done);
        QFile got(target);
        QVERIFY(got.open(QIODevice::ReadOnly));
        const QByteArray received = got.readAll();
        // XMODEM carries no file size, so the last block arrives with its padding. 70000 bytes are
        // 68 blocks of 1024 and 368 bytes more; the surplus must stay below one block.
        QCOMPARE(received.left(data.size()), data);
        QVERIFY(received.size() - data.size() < 1024);
        QVERIFY(frame.View()->PlainText().find("[XMODEM receive finished") == 0);
        // 0x15 is NAK, one of the receiver's own protocol bytes.
        QVERIFY(frame.View()->PlainText().find("\x15") == std::string::npos);
    }

    // Cancel sends the cancel sequence; so does a Stop of the terminal under a running transfer.
    void cancelAndStopEndTheTransfer()
    {
        for (const bool byStop : { false, true }) {
            CMainFrame frame(m_ini.toStdString(), 12);
            frame.RunCommand(ID_TERMINAL_START);
            QVERIFY(frame.IsRunning());
            frame.Xmodem().StartReceive(
                xmodem::Protocol::Xmodem, m_dir.filePath(QStringLiteral("none.bin")));
            CXmodemDlg* dlg = frame.Xmodem().Dialog();
            // An XMODEM receiver opens with C to ask for CRC mode. Waiting for it makes sure that
            // the transfer is under way before it is ended; no peer answers in this test.
            QCOMPARE(m_pty.Read(1), QByteArray("C"));
            if (byStop) {
                frame.RunCommand(ID_TERMINAL_STOP);
            } else {
                dlg->findChild<QPushButton*>()->click();
                // 0x18 is CAN; two in a row are what an XMODEM partner takes as an abort.
                QVERIFY(m_pty.Read(8, 5000).contains("\x18\x18"));
            }
            // There is no QTRY wait here: on the Stop path the transfer must have ended by the
            // time RunCommand returns.
            QVERIFY(!dlg->Transfer().IsRunning());
            QCOMPARE(dlg->Transfer().GetFailure(), xmodem::Failure::CancelledByUser);
            QVERIFY(frame.View()->PlainText().find("[XMODEM receive cancelled]") == 0);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
    Pty m_pty;
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below it.
QTEST_MAIN(XmodemTerminalTest)
#include "XmodemTerminalTest.moc"
