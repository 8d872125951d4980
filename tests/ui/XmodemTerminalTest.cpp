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
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "UiPty.h"
#include <fcntl.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;
using xmodem::XmodemTransfer;

namespace {

using Pty = test::UiPty;

// Gives n reproducible bytes from a linear congruential generator with a fixed seed, so a failed
// comparison shows the same bytes on the next run.
QByteArray Random(int n)
{
    QByteArray b(n, '\0');
    quint32 x = 12345;
    for (char& c : b) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat quickly. The
        // first step gives x = 3554416254, or 0xD3DC167E, and so the byte 0xDC.
        c = static_cast<char>(x >> 16);
    }
    return b;
}

} // namespace

class XmodemTerminalTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function. Truncate drops whatever an earlier frame left
    // in the settings, while the directory and the pty pair stay the same for all tests.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QVERIFY(m_pty.master >= 0);
        QFile ini(m_ini);
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The frame gets the slave side as its serial port. The text is flushed when ini is
        // destroyed at the end of init, before a test builds its frame.
        ini.write(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=0\r\n")
                      .arg(m_pty.path)
                      .toUtf8());
    }

    void menuEntriesFollowTheTerminal()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        QVERIFY(frame.Action(ID_XMODEM_SEND) && frame.Action(ID_XMODEM_RECEIVE));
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

    void sendToLrzszThenTheDisplayResumes()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        const QByteArray data = Random(5000);
        const QString file = m_dir.filePath(QStringLiteral("fw.bin"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        }
        // The peer stores the file under the name sent in the YMODEM header, again fw.bin, so it
        // works in a directory of its own and leaves the source alone.
        QDir(m_dir.path()).mkdir(QStringLiteral("out"));
        {
            xmodem::test::Peer peer(m_dir.filePath(QStringLiteral("out")).toStdString(),
                m_pty.master, { "rb", "-q", "-b" });
            QVERIFY(frame.Xmodem().StartSend(xmodem::Protocol::Ymodem, true, { file }));
            CXmodemDlg* dlg = frame.Xmodem().Dialog();
            QVERIFY(dlg && dlg->isVisible());
            // Waits for both ends while events keep running: the received file is complete only
            // once the peer has finished too.
            QTRY_VERIFY_WITH_TIMEOUT(!dlg->Transfer().IsRunning() && !peer.Running(), 30000);
            QCOMPARE(dlg->Transfer().GetState(), XmodemTransfer::State::Done);
            QCOMPARE(peer.Poll(), 0);
            QCOMPARE(dlg->findChild<QPushButton*>()->text(), QStringLiteral("Close"));
        }
        QFile got(m_dir.filePath(QStringLiteral("out/fw.bin")));
        QVERIFY(got.open(QIODevice::ReadOnly));
        // YMODEM sends the file length, so the copy must match exactly although 5000 bytes do not
        // fill whole blocks.
        QCOMPARE(got.readAll(), data);
        // One note, none of the protocol's answers.
        const std::string shown = frame.View()->PlainText();
        // rfind with position 0 tests for a prefix. The first newline must also be the last
        // character, so the display holds exactly one line.
        QVERIFY2(shown.rfind("[YMODEM send finished: 1 file(s), ", 0) == 0
                && shown.find('\n') == shown.size() - 1,
            shown.c_str());
        // Bytes written to the master arrive at the frame as device output, which must reach the
        // display again now that the transfer is over.
        QVERIFY(::write(m_pty.master, "OK\r\n", 4) == 4);
        QTRY_VERIFY2(frame.View()->PlainText().find("]\nOK\r\n") != std::string::npos,
            QByteArray::fromStdString(frame.View()->PlainText()).toPercentEncoding().constData());
        QVERIFY(prompt.texts.isEmpty());
    }

    void receiveFromLrzsz()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        const QByteArray data = Random(70000);
        {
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
        QCOMPARE(received.left(data.size()), data);
        // XMODEM has no length field, so the last block keeps its padding. With 1024-byte blocks,
        // 70000 bytes need 69 blocks or 70656 bytes, which leaves 656 bytes of padding.
        QVERIFY(received.size() - data.size() < 1024);
        QVERIFY(frame.View()->PlainText().find("[XMODEM receive finished") == 0);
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
            // Read takes all that is waiting, so this holds only if the master has nothing left
            // from the round before. The C is the receiver's request for CRC mode.
            QCOMPARE(m_pty.Read(1), QByteArray("C"));
            if (byStop) {
                frame.RunCommand(ID_TERMINAL_STOP);
            } else {
                dlg->findChild<QPushButton*>()->click();
                QVERIFY(m_pty.Read(8, 5000).contains("\x18\x18"));
            }
            // Checked without waiting: after a Stop, the transfer must have ended by the time
            // RunCommand returns, and the dialog must still exist to be asked.
            QVERIFY(!dlg->Transfer().IsRunning());
            QCOMPARE(dlg->Transfer().GetFailure(), xmodem::Failure::CancelledByUser);
            QVERIFY(frame.View()->PlainText().find("[XMODEM receive failed: cancelled]") == 0);
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
    // Outlives the frames, which are local to the tests. Its own open slave descriptor keeps the
    // master from seeing a hangup when a frame closes the port.
    Pty m_pty;
};

QTEST_MAIN(XmodemTerminalTest)
#include "XmodemTerminalTest.moc"
