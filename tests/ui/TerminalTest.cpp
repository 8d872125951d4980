// The main frame running a real serial channel on a pty pair: what is typed, pressed and
// scripted reaches the peer, and what the peer sends reaches the display and the listeners.
#include "channels/ReceivedBlockQueue.h"
#include "display/hex/ui/CHexInputCtrl.h"
#include "display/ui/COmbrelView.h"
#include "gateways/varion/VarionAddressEntry.h"
#include "gateways/varion/VarionCommands.h"
#include "send/CFileTransfer.h"
#include "send/CInputLine.h"
#include "support/RecordingPrompt.h"
#include "ui/CInputBar.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/FrameAdapters.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "UiPty.h"
#include <fcntl.h>

#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;

namespace {

using Pty = test::UiPty;

} // namespace

// Drives CMainFrame by its commands and input widgets and checks three ends: the bytes on the pty
// master, the text in the view, and the boxes and beeps in a RecordingPrompt. Each test writes an
// INI file first, then builds the frame on it, installs the prompt and starts the terminal. The
// frame works in the test's own thread, so waiting goes through Pty::Read or the QTRY macros,
// which keep the event loop running. The temporary directory is shared by the tests, and init and
// cleanup reset the INI file and the working directory around each one.
class TerminalTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. The directory outlives a single test, so the
    // INI file of the previous one is removed here.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile::remove(m_ini);
        m_previousDir = QDir::currentPath();
        // WriteScriptSet puts the script in this directory, and the frame finds it through the
        // working directory.
        QDir::setCurrent(m_dir.path());
    }
    // Qt Test calls this after a failed test too, so the changed working directory does not leak
    // into the next one.
    void cleanup() { QDir::setCurrent(m_previousDir); }

    // Follows one session from start to stop, checking at each stage which commands are enabled as
    // well as what travels over the port.
    void typedTextIsSentEchoedAndReceivedTextShown()
    {
        Pty pty;
        QVERIFY(!pty.path.isEmpty());
        WriteIni(
            QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=2\r\n").arg(pty.path));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        QVERIFY(!frame.Action(ID_SEND_INPUT_TEXT)->isEnabled());

        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        QVERIFY(frame.Action(ID_TERMINAL_START)->isChecked());
        QVERIFY(frame.Action(ID_SEND_INPUT_TEXT)->isEnabled());
        // Settings cannot be loaded while the terminal runs.
        QVERIFY(!frame.Action(ID_LOAD_SETTINGS)->isEnabled());
        // A pty has no modem lines: BREAK is offered, the DTR and RTS switches are not.
        QTRY_VERIFY(frame.Action(ID_SEND_BREAK)->isEnabled());
        QVERIFY(!frame.Action(ID_LINE_DTR)->isEnabled());
        QVERIFY(!frame.Action(ID_LINE_RTS)->isEnabled());

        frame.InputBar()->InputLine()->setPlainText(QStringLiteral("AT"));
        // The signal is emitted directly, so no visible window or keyboard focus is needed. Enter
        // adds CR LF here, which makes four bytes out of "AT".
        emit frame.InputBar()->InputLine()->enterPressed();
        QCOMPARE(pty.Read(4), QByteArray("AT\r\n"));
        QVERIFY2(frame.InputBar()->InputLine()->toPlainText().isEmpty(), "clear input is on");
        // The echo arrives through the event loop, so the text is polled for rather than compared
        // at once.
        QTRY_COMPARE(frame.View()->PlainText(), std::string("AT\r\n"));
        QCOMPARE(frame.View()->Document().Segments(0, 2).front().rgb, std::uint32_t(0xFF0000));

        // "Send input text" sends without the line break.
        frame.InputBar()->InputLine()->setPlainText(QStringLiteral("AT"));
        frame.RunCommand(ID_SEND_INPUT_TEXT);
        QCOMPARE(pty.Read(2), QByteArray("AT"));

        pty.Write("OK\r\n");
        // The view already holds the echoes of both sends, so the reply is searched for instead of
        // comparing the whole text.
        QTRY_VERIFY(frame.View()->PlainText().find("OK\r\n") != std::string::npos);

        // Start while running changes nothing; Stop closes the port so a second program may open
        // it.
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        frame.RunCommand(ID_TERMINAL_STOP);
        QVERIFY(!frame.IsRunning());
        QVERIFY(!frame.Action(ID_SEND_INPUT_TEXT)->isEnabled());
        QVERIFY(prompt.texts.isEmpty());
    }

    // Key 0 sends text with a line break on command; key 2 sends its text by itself once its
    // receive text has come in.
    void hotkeysAndAutoReply()
    {
        Pty pty;
        WriteIni(QStringLiteral(
            "[Com]\r\nUseSerial=1\r\nPortName=%1\r\n[HotKeys]\r\nHotKeyText0=ping\r\n"
            "HotKeyCRLF0=1\r\nHotKeyText1=0d 0a\r\nHotKeyHex1=1\r\nHotKeyText2=pong\r\n"
            "HotKeyReceiveText2=OK\r\nAutoReply=4\r\n")
                     .arg(pty.path));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());

        frame.RunCommand(ID_HOTKEY_F1);
        QCOMPARE(pty.Read(6), QByteArray("ping\r\n"));

        // "OK" split over two blocks fires the auto-reply once.
        pty.Write("O");
        // Waiting until the O is shown keeps the two writes apart. Without it both bytes could
        // arrive in one block and the match across a block border would go untested.
        QTRY_VERIFY(frame.View()->PlainText().find('O') != std::string::npos);
        pty.Write("K");
        QCOMPARE(pty.Read(4), QByteArray("pong"));
        // Expects silence: the read gives up after 300 ms with nothing, so no second reply and no
        // line break followed "pong".
        QCOMPARE(pty.Read(1, 300), QByteArray());
        frame.RunCommand(ID_TERMINAL_STOP);
    }

    // Checks hex mode in both directions: the input bar swaps its controls, received bytes become
    // hex rows, and typed digits become bytes.
    void hexModeSendsBytesAndShowsRows()
    {
        Pty pty;
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\n").arg(pty.path));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        frame.RunCommand(ID_HEX_MODE);
        QVERIFY(frame.Input().HexMode());
        // The frame is not shown yet, so isVisible would be false for both controls. isHidden
        // tells which one was hidden explicitly.
        QVERIFY(!frame.InputBar()->HexInput()->isHidden());
        QVERIFY(frame.InputBar()->InputLine()->isHidden());

        pty.Write(QByteArray("\x01\x02\x03", 3));
        // The row starts with a line break of its own, and each byte is two digits and a space.
        QTRY_COMPARE(frame.View()->PlainText(), std::string("\r\n01 02 03 "));

        // Bytes typed into the hex control reach the peer; their echo is a row of its own.
        frame.show();
        // Key input needs a window that can hold the focus, so the frame is shown only for this
        // part.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CHexInputCtrl* hex = frame.InputBar()->HexInput();
        hex->setFocus();
        // Typing overwrites (one byte: 4, 1 gives 41); Insert puts a zero byte in front.
        QTest::keyClicks(hex, QStringLiteral("42"));
        // After "42" the control holds 42; Insert makes it 00 42, and typing "41" overwrites the
        // zero. The result 41 42 is "AB".
        QTest::keyClick(hex, Qt::Key_Insert);
        QTest::keyClicks(hex, QStringLiteral("41"));
        QTest::keyClick(hex, Qt::Key_Return);
        QCOMPARE(pty.Read(2), QByteArray("AB"));
        QTRY_COMPARE(frame.View()->PlainText(), std::string("\r\n01 02 03 \r\n41 42 "));
        frame.RunCommand(ID_TERMINAL_STOP);
    }

    void longHexSendsReachThePeerWhole()
    {
        // 1 500 bytes in the hex input (as a paste leaves them), then a script's 2 000-byte
        // SendData in hex mode: every byte goes out, and the echo shows them all.
        Pty pty;
        // The string handler is left empty, so the 2,000 bytes can only come from the byte
        // handler, which shows that hex mode calls that one.
        WriteScriptSet(pty.path, "VBScript",
            "Sub OmbScript_OnStringData(s)\r\nEnd Sub\r\n"
            "Sub OmbScript_OnByteData(n, d)\r\n    SendData String(2000, \"B\")\r\nEnd Sub\r\n");
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_HEX_MODE);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        // Hex mode was chosen before the start and must survive it.
        QVERIFY(frame.Input().HexMode());

        std::vector<std::uint8_t> pasted(1500);
        // The cast keeps the low eight bits, so the values run from 00 to FF and begin again:
        // index 256 gives 00, and the last index, 1499, gives DB.
        for (std::size_t i = 0; i < pasted.size(); ++i)
            pasted[i] = static_cast<std::uint8_t>(i);
        frame.InputBar()->HexInput()->SetData(pasted);
        frame.Input().SendHexInput();
        const QByteArray got = pty.Read(1500);
        // The length is compared first, so a short transfer is reported as a count and not as a
        // difference in content.
        QCOMPARE(got.size(), 1500);
        QCOMPARE(got, QByteArray(reinterpret_cast<const char*>(pasted.data()), 1500));
        QTRY_VERIFY(frame.View()->PlainText().find("DB DC DD ") != std::string::npos);

        pty.Write(QByteArray("\x01", 1)); // the script answers with its 2 000 bytes
        QCOMPARE(pty.Read(2000), QByteArray(2000, 'B'));
        QVERIFY2(prompt.texts.isEmpty(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        frame.RunCommand(ID_TERMINAL_STOP);
    }

    void aLargeFileReachesThePeerWholeWhileTheWindowRuns()
    {
        // 4 MB through the frame's file send: read on the reader's thread, handed on as the
        // writer takes it, and the peer gets every byte in order.
        Pty pty;
        WriteIni(
            QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=0\r\n").arg(pty.path));
        QByteArray data(4 << 20, '\0');
        // A xorshift generator fills the file with the same varied bytes on each run, so lost or
        // reordered blocks show up in the comparison. The seed must not be zero, because zero
        // would only ever produce zeros.
        quint32 x = 2463534242u;
        for (char& c : data) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        const QString path = m_dir.filePath(QStringLiteral("big.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_LOCAL_ECHO); // the echo line names the file
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        frame.Files().SendFile(path.toStdString());
        // Read takes at most 4,096 bytes a pass and processes events in between, so the frame can
        // go on sending. The limit is a minute because 4 MB need many passes.
        const QByteArray got = pty.Read(data.size(), 60000);
        QCOMPARE(got.size(), data.size());
        QVERIFY(got == data);
        // The peer may hold the last byte before the frame has noticed the end of the transfer, so
        // this waits.
        QTRY_VERIFY(!frame.Files().Streaming());
        // An exact comparison: the echo is this one line, and none of the file's content is shown.
        QCOMPARE(frame.View()->PlainText(), "-> [" + path.toStdString() + "]\n");
        QVERIFY2(prompt.texts.isEmpty(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        frame.RunCommand(ID_TERMINAL_STOP);
    }

    void programBytesComeBackWhileNobodyEditsThem()
    {
        // The script's SendData takes the user's line away; Ctrl+W puts its bytes back, a lone
        // CR included, which the field can only show as a line break. Unedited, they go out
        // unchanged; once edited, the field's line break is CR LF.
        Pty pty;
        // The script answers each received block, so the single "x" below triggers exactly one
        // send.
        WriteScriptSet(pty.path, "VBScript",
            "Sub OmbScript_OnStringData(s)\r\n    SendData \"A\" & vbCr & \"B\"\r\nEnd Sub\r\n");
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.Script() != nullptr, qPrintable(prompt.texts.join(QLatin1Char('|'))));
        CInputLineEdit* line = frame.InputBar()->InputLine();
        QTest::keyClicks(line, QStringLiteral("typed"));

        pty.Write("x");
        QCOMPARE(pty.Read(3), QByteArray("A\rB"));
        // The text "typed" is gone from the field, and the read above shows that it was not sent
        // either.
        QCOMPARE(line->toPlainText(), QString());
        QTRY_VERIFY(frame.View()->PlainText().find('B') != std::string::npos); // the echo

        frame.RunCommand(ID_REPEAT_INPUT);
        // The field shows the CR as a newline, so its text alone no longer tells CR from CR LF.
        // The next read shows that the original bytes were kept.
        QCOMPARE(line->toPlainText(), QStringLiteral("A\nB"));
        frame.RunCommand(ID_SEND_INPUT_TEXT);
        QCOMPARE(pty.Read(3), QByteArray("A\rB"));

        frame.RunCommand(ID_REPEAT_INPUT);
        QTest::keyClick(line, Qt::Key_End);
        QTest::keyClicks(line, QStringLiteral("C"));
        frame.RunCommand(ID_SEND_INPUT_TEXT);
        // Typing C after the B is an edit, so the field's text counts now: "A", newline, "BC" goes
        // out as five bytes with CR LF.
        QCOMPARE(pty.Read(5), QByteArray("A\r\nBC"));
        QCOMPARE(pty.Read(1, 300), QByteArray());
        QVERIFY2(prompt.texts.isEmpty(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        frame.RunCommand(ID_TERMINAL_STOP);
    }

    // A gateway command is sent through the host adapter while the terminal runs, and its line
    // must not be displayed twice.
    void aGatewayLineIsShownOnceAsItGoesOut()
    {
        Pty pty;
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\n").arg(pty.path));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        FrameVarionHost host(frame.Session(), frame.Settings(), *frame.View(), frame.Files());
        SendVarionPhysicalAddress(host, PhysicalAddressFromParts(1, 1, 44));
        // The parts 1, 1 and 44 are padded to two, two and three digits: eleven characters, and CR
        // LF makes thirteen.
        QCOMPARE(pty.Read(13), QByteArray("P:01.01.044\r\n"));
        QTRY_VERIFY(frame.View()->PlainText().find("P:01.01.044") != std::string::npos);
        // Gives a second echo time to appear; without the pause the check below could pass too
        // early.
        QTest::qWait(100);
        const std::string shown = frame.View()->PlainText();
        // The second search starts one character after the first match, so npos means that the
        // line occurs once.
        QCOMPARE(shown.find("P:01.01.044", shown.find("P:01.01.044") + 1), std::string::npos);
        frame.RunCommand(ID_TERMINAL_STOP);
    }

    void scriptSeesStartDataAndStop()
    {
        Pty pty;
        // Covers two spellings of a handler name, with :: and with an underscore, and calls to
        // SendData with and without the OmbScript object.
        WriteScriptSet(pty.path, "JavaScript",
            "function OmbScript::OnStart() { OmbScript.SendData('hello'); }\n"
            "function OmbScript_OnStringData(s) { SendData('[' + s + ']'); Display('seen'); }\n");

        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.Script() != nullptr, qPrintable(prompt.texts.join(QLatin1Char('|'))));
        QCOMPARE(pty.Read(5), QByteArray("hello"));
        pty.Write("x");
        QCOMPARE(pty.Read(3), QByteArray("[x]"));
        QTRY_VERIFY(frame.View()->PlainText().find("seen") != std::string::npos);
        frame.RunCommand(ID_TERMINAL_STOP);
        // Stopping the terminal also releases the script.
        QVERIFY(frame.Script() == nullptr);
    }

    // Script variables must keep their values between events, since the request comes in two
    // blocks and neither contains it whole.
    void vbscriptAnswersPingWithPong()
    {
        Pty pty;
        // The handler collects blocks in a script-level variable: "PI" finds nothing, and "NG"
        // with CR LF completes the match. Clearing the buffer afterwards keeps later blocks from
        // triggering the same answer again.
        WriteScriptSet(pty.path, "VBScript",
            "Option Explicit\r\n"
            "Dim buffer\r\n"
            "Sub OmbScript_OnStart()\r\n"
            "    buffer = \"\"\r\n"
            "    OmbScript.Display \"ready\" & vbCrLf\r\n"
            "End Sub\r\n"
            "Sub OmbScript_OnStringData(s)\r\n"
            "    buffer = buffer & s\r\n"
            "    If InStr(buffer, \"PING\" & vbCrLf) > 0 Then\r\n"
            "        SendData \"PONG\" & vbCrLf\r\n"
            "        buffer = \"\"\r\n"
            "    End If\r\n"
            "End Sub\r\n");

        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.Script() != nullptr, qPrintable(prompt.texts.join(QLatin1Char('|'))));
        QTRY_VERIFY(frame.View()->PlainText().find("ready") != std::string::npos);
        pty.Write("PI");
        // The first half must be on display before the second is written, or the two could arrive
        // as one block.
        QTRY_VERIFY(frame.View()->PlainText().find("PI") != std::string::npos);
        pty.Write("NG\r\n");
        QCOMPARE(pty.Read(6), QByteArray("PONG\r\n"));
        frame.RunCommand(ID_TERMINAL_STOP);
        QVERIFY(prompt.texts.isEmpty());
    }

    void failingStartBeepsAndShowsMessage130()
    {
        // The path lies in the test's own directory, where no such file is created, so opening it
        // fails with a predictable system message.
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\n")
                     .arg(m_dir.filePath(QStringLiteral("no-such-tty"))));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(!frame.IsRunning());
        // One failure gives one beep and one box.
        QCOMPARE(prompt.beeps, 1);
        QCOMPARE(prompt.texts.size(), 1);
        QVERIFY(
            prompt.texts[0].startsWith(QStringLiteral("Failure starting the communication!\n\n")));
        QVERIFY2(prompt.texts[0].contains(QStringLiteral("no-such-tty: No such file or directory")),
            qPrintable(prompt.texts[0]));
        // The triggered command checked itself; the state shown is the state.
        QVERIFY(!frame.Action(ID_TERMINAL_START)->isChecked());
        QVERIFY(frame.Action(ID_TERMINAL_STOP)->isChecked());
    }

    // Bytes that were entered but not sent belong to the user, so restarting the terminal must
    // leave them in the hex control.
    void hexInputKeepsUnsentBytesAcrossStopAndStart()
    {
        Pty pty;
        WriteIni(
            QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=2\r\n").arg(pty.path));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        const std::vector<std::uint8_t> typed { 0x01, 0xAB, 0x7F };
        frame.InputBar()->HexInput()->SetData(typed);
        frame.RunCommand(ID_TERMINAL_STOP);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        QCOMPARE(frame.InputBar()->HexInput()->Data(), typed);
    }

    // The close request arrives while OnStart is still running inside the start command, so it has
    // to cut the tone short and yet wait for the script.
    void closingDuringABeepEndsItAndClosesAfterTheHandler()
    {
        Pty pty;
        WriteScriptSet(pty.path, "VBScript",
            "Sub OmbScript_OnStart()\r\n    Beep 440, 20000\r\n    Display \"after\"\r\nEnd Sub\r\n"
            "Sub OmbScript_OnStop()\r\n    Display \"stop\"\r\nEnd Sub\r\n");
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.show();
        // Fires during RunCommand below, while the script's Beep is still sounding.
        QTimer::singleShot(200, &frame, [&frame] { frame.close(); });
        QElapsedTimer elapsed;
        elapsed.start();
        frame.RunCommand(ID_TERMINAL_START);
        // The limit lies between the close at 200 ms and the 20 seconds the tone would last, so a
        // slow machine still passes and an uninterrupted tone does not.
        QVERIFY2(elapsed.elapsed() < 10000, "the close ended the Beep");
        QVERIFY2(frame.isVisible(), "the window waits for the handler to return");
        // The close takes effect only after RunCommand has returned, once the event loop runs
        // again.
        QTRY_VERIFY(!frame.isVisible());
        QVERIFY(!frame.IsRunning());
        const std::string shown = frame.View()->PlainText();
        QVERIFY2(shown.find("after") != std::string::npos, shown.c_str());
        QVERIFY2(
            shown.find("stop") > shown.find("after") && shown.find("stop") == shown.rfind("stop"),
            "OnStop ran once, after the handler");
    }

    void systemReasonsAreShownAsUtf8()
    {
        // A port another program holds: the reason carries strerror and an em dash, both UTF-8.
        Pty pty;
        QVERIFY(!pty.path.isEmpty());
        // A flock lock belongs to the open file description, so the frame's own open of the same
        // pty conflicts with it even within one process. LOCK_NB makes a failure here return at
        // once instead of blocking.
        QCOMPARE(::flock(pty.slave, LOCK_EX | LOCK_NB), 0);
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\n").arg(pty.path));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(!frame.IsRunning());
        QCOMPARE(prompt.texts.size(), 1);
        QVERIFY2(prompt.texts[0].contains(
                     QStringLiteral(" \u2014 the port is in use by another program")),
            qPrintable(prompt.texts[0]));
        // The em dash is E2 80 94 in UTF-8. Read as Latin-1, its first byte would become U+00E2,
        // so that character would reveal a wrong conversion.
        QVERIFY2(!prompt.texts[0].contains(QStringLiteral("\u00E2")), qPrintable(prompt.texts[0]));
    }

private:
    /// A set "Lab" on the pty with its script in the working directory.
    void WriteScriptSet(const QString& port, const char* language, const char* code)
    {
        // The set name must match the script's file name below: Lab and Lab.ombs. Both arguments
        // are filled in by one arg call, so a percent sign in the port could not be taken for a
        // placeholder.
        WriteIni(QStringLiteral(
            "[Com]\r\nUseSerial=1\r\nPortName=%1\r\nSets=Lab\r\nScriptLanguage=%2\r\n")
                     .arg(port, QLatin1String(language)));
        QFile script(m_dir.filePath(QStringLiteral("Lab.ombs")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes up to the terminating zero, so the code cannot contain a zero byte. The file is
        // flushed and closed when the function returns, before the caller builds its frame.
        script.write(code);
    }

    void WriteIni(const QString& text)
    {
        // Call this before constructing the frame, which is given this path. Truncate replaces
        // earlier content, and the destructor closes the file on return.
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }

    // Lives as long as the test object and is deleted with its content at the end.
    QTemporaryDir m_dir;
    QString m_ini;
    // Set by init and restored by cleanup.
    QString m_previousDir;
};

QTEST_MAIN(TerminalTest)
#include "TerminalTest.moc"
