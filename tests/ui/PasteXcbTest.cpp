// Paste on a real X server: with nobody owning the clipboard the xcb platform hands out no
// clipboard data at all, which the offscreen platform never does. Every place that takes a
// paste must live with that, and with empty data.
#include "display/hex/ui/CHexInputCtrl.h"
#include "display/ui/COmbrelView.h"
#include "support/RecordingPrompt.h"
#include "ui/CInputBar.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <pty.h>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;

class PasteXcbTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the tests. The platform is checked first because on another one the tests
    // would pass without meeting the missing clipboard data; a failure here keeps the tests from
    // running.
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_dir.isValid());
        // Both ends stay open until cleanupTestCase, so each test can open the port anew by the
        // path stored in m_name.
        QVERIFY(openpty(&m_master, &m_slave, m_name, nullptr, nullptr) == 0);
        QFile ini(m_dir.filePath(QStringLiteral("Ombrel.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\n")
                      .arg(QString::fromLatin1(m_name))
                      .toLatin1());
    }
    void cleanupTestCase()
    {
        ::close(m_master);
        ::close(m_slave);
    }

    void pasteWithoutClipboardDataChangesNothing_data()
    {
        QTest::addColumn<bool>("ownedButEmpty");
        QTest::newRow("nobody-owns-the-clipboard") << false;
        QTest::newRow("empty-data") << true;
    }

    void pasteWithoutClipboardDataChangesNothing()
    {
        QFETCH(bool, ownedButEmpty);
        CMainFrame frame(m_dir.filePath(QStringLiteral("Ombrel.INI")).toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.show();
        // Key clicks go to the widgets of a window that is really on the screen, so its exposure
        // on the X server is awaited.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));

        if (ownedButEmpty) {
            // The clipboard takes ownership of the object. This is the case with data that offers
            // no format at all.
            QGuiApplication::clipboard()->setMimeData(new QMimeData);
        } else {
            QGuiApplication::clipboard()->clear();
            // Clearing goes through the X server and takes effect later. A null pointer and an
            // empty list of formats both count as nobody owning the clipboard.
            QTRY_VERIFY(QGuiApplication::clipboard()->mimeData() == nullptr
                || QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
        }

        CInputLineEdit* line = frame.InputBar()->InputLine();
        // Known text makes every change visible, an insertion as well as a deletion.
        line->setPlainText(QStringLiteral("kept"));
        line->setFocus();
        // Three ways into the same input follow: Ctrl+V, Shift+Insert and the menu command.
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Insert, Qt::ShiftModifier);
        frame.RunCommand(ID_EDIT_PASTE);
        QCOMPARE(line->toPlainText(), QStringLiteral("kept"));

        frame.View()->setFocus();
        // A paste with the focus in the display is meant for the input line, so that is the text
        // checked again.
        QTest::keyClick(frame.View(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line->toPlainText(), QStringLiteral("kept"));

        frame.RunCommand(ID_HEX_MODE);
        CHexInputCtrl* hex = frame.InputBar()->HexInput();
        hex->setFocus();
        // The bytes are copied before the three pastes: by key, by command and by a direct call of
        // the handler.
        const std::vector<std::uint8_t> before = hex->Data();
        QTest::keyClick(hex, Qt::Key_V, Qt::ControlModifier);
        frame.RunCommand(ID_EDIT_PASTE);
        hex->OnEditPaste();
        QCOMPARE(hex->Data(), before);
        // The command is a toggle; this second call leaves hex mode before the stop.
        frame.RunCommand(ID_HEX_MODE);
        frame.RunCommand(ID_TERMINAL_STOP);
    }

    void pasteOfOwnedTextReachesEachInput()
    {
        CMainFrame frame(m_dir.filePath(QStringLiteral("Ombrel.INI")).toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        // One text serves both inputs: the line takes it as five characters, the hex control reads
        // it as the two bytes 0x41 and 0x42.
        QGuiApplication::clipboard()->setText(QStringLiteral("41 42"));

        CInputLineEdit* line = frame.InputBar()->InputLine();
        line->setFocus();
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(line->toPlainText(), QStringLiteral("41 42"));
        // Emptied so that the second paste has to bring the text itself; otherwise the comparison
        // would pass on the result of the first.
        line->clear();
        frame.View()->setFocus();
        frame.RunCommand(ID_EDIT_PASTE); // from the display into the input
        QCOMPARE(line->toPlainText(), QStringLiteral("41 42"));

        frame.RunCommand(ID_HEX_MODE);
        CHexInputCtrl* hex = frame.InputBar()->HexInput();
        // A known start of one zero byte: after the paste exactly two bytes are expected, so the
        // zero must be gone.
        hex->SetData(std::vector<std::uint8_t> { 0 });
        hex->setFocus();
        QTest::keyClick(hex, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(hex->Data(), (std::vector<std::uint8_t> { 0x41, 0x42 }));
        frame.RunCommand(ID_HEX_MODE);
        frame.RunCommand(ID_TERMINAL_STOP);
    }

private:
    QTemporaryDir m_dir;
    // Both descriptors are -1 until openpty has filled them.
    int m_master = -1;
    int m_slave = -1;
    char m_name[128] = {};
};

QTEST_MAIN(PasteXcbTest)
#include "PasteXcbTest.moc"
