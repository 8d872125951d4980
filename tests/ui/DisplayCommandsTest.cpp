// The display commands of the main frame: clearing, and switching the hex mode, keep what the
// user relies on (the document's name, the text already shown).
#include "support/RecordingPrompt.h"
#include "display/ui/COmbrelDoc.h"
#include "display/ui/COmbrelView.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ombrel;
using test::RecordingPrompt;

class DisplayCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile::remove(m_ini);
    }

    void clearDisplayKeepsTheDocumentName()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        const QString path = m_dir.filePath(QStringLiteral("kept.omb"));
        frame.View()->DisplayText("saved", true, 1);
        QVERIFY(frame.Document()->OnSaveDocument(path));
        frame.View()->DisplayText(" more", true, 1);
        const QString title = frame.windowTitle();
        QCOMPARE(frame.Action(ID_CLEAR_DISPLAY)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        frame.RunCommand(ID_CLEAR_DISPLAY);
        QCOMPARE(frame.View()->PlainText(), std::string());
        QCOMPARE(frame.windowTitle(), title);
        QCOMPARE(frame.Document()->PathName(), path);
        // The hex rows start afresh, as after New.
        frame.RunCommand(ID_HEX_MODE);
        frame.View()->DisplayText("\x01", true, 1);
        QCOMPARE(frame.View()->PlainText(), std::string("\r\n01 "));
    }

    void hexModeSwitchKeepsWhatIsShown_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("expected");
        // Text, then hex rows from a new line, then text again after a line end.
        QTest::newRow("open-text-line") << QByteArray("ab") << QByteArray("ab\r\n41 42 \r\nCD");
        QTest::newRow("ended-text-line") << QByteArray("ab\n") << QByteArray("ab\n\r\n41 42 \r\nCD");
        QTest::newRow("empty-display") << QByteArray() << QByteArray("\r\n41 42 \r\nCD");
    }

    void hexModeSwitchKeepsWhatIsShown()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, expected);
        CMainFrame frame(m_ini.toStdString(), 12);
        COmbrelView* view = frame.View();
        view->DisplayText(before.toStdString(), true, 1);
        frame.RunCommand(ID_HEX_MODE);
        view->DisplayText("AB", true, 1);
        frame.RunCommand(ID_HEX_MODE);
        view->DisplayText("CD", true, 1);
        QCOMPARE(QByteArray::fromStdString(view->PlainText()), expected);
    }

    void hexToTextStartsATimestampedLine()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        frame.RunCommand(ID_TIMESTAMPS);
        frame.RunCommand(ID_HEX_MODE);
        frame.View()->DisplayText("A", true, 1);
        frame.RunCommand(ID_HEX_MODE);
        frame.View()->DisplayText("b", true, 1);
        const std::string text = frame.View()->PlainText();
        const std::size_t hexRow = text.find("41 \r\n");
        QVERIFY2(hexRow != std::string::npos, text.c_str());
        // After the hex row's line end comes a timestamp "dd.mm.yyyy hh:mm:ss.mmm - b".
        const std::string rest = text.substr(hexRow + 5);
        QCOMPARE(rest.size(), std::size_t(27));
        QCOMPARE(rest.substr(23), std::string(" - b"));
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
};

QTEST_MAIN(DisplayCommandsTest)
#include "DisplayCommandsTest.moc"
