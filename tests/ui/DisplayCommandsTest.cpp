// The display commands of the main frame: clearing, and switching the hex mode, keep what the
// user relies on (the document's name, the text already shown).
#include "display/ui/CFindBar.h"
#include "display/ui/COmbrelDoc.h"
#include "display/ui/COmbrelView.h"
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using namespace ombrel;
using test::RecordingPrompt;

// Each slot builds its own frame over the INI path in m_ini, drives it through RunCommand or an
// action, and checks what the view then holds. Nothing carries over between slots except the
// temporary directory.
class DisplayCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row, so every frame
    // starts without a leftover INI unless the test writes one itself.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile::remove(m_ini);
    }

    // Clearing must empty the text without acting like New: window title and path stay those of
    // the saved document.
    void clearDisplayKeepsTheDocumentName()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        const QString path = m_dir.filePath(QStringLiteral("kept.omb"));
        frame.View()->DisplayText("saved", true, 1);
        QVERIFY(frame.Document()->OnSaveDocument(path));
        frame.View()->DisplayText(" more", true, 1);
        // Taken after the unsaved text was added, so the later comparison shows what clearing
        // alone does to the title.
        const QString title = frame.windowTitle();
        QCOMPARE(frame.Action(ID_CLEAR_DISPLAY)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
        frame.RunCommand(ID_CLEAR_DISPLAY);
        QCOMPARE(frame.View()->PlainText(), std::string());
        QCOMPARE(frame.windowTitle(), title);
        QCOMPARE(frame.Document()->PathName(), path);
        // The hex rows start afresh, as after New.
        frame.RunCommand(ID_HEX_MODE);
        // A hex row opens with its own line break even on an empty display, so one byte gives
        // "\r\n01 ". Row state left over from before the clear would change this.
        frame.View()->DisplayText("\x01", true, 1);
        QCOMPARE(frame.View()->PlainText(), std::string("\r\n01 "));
    }

    // In every row the bytes "AB" arrive in hex mode and "CD" after the switch back. Only the text
    // already on the display differs.
    void hexModeSwitchKeepsWhatIsShown_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("expected");
        // Text, then hex rows from a new line, then text again after a line end.
        QTest::newRow("open-text-line") << QByteArray("ab") << QByteArray("ab\r\n41 42 \r\nCD");
        // The break before the hex row is added even though the text already ended its line, which
        // leaves an empty line between them.
        QTest::newRow("ended-text-line")
            << QByteArray("ab\n") << QByteArray("ab\n\r\n41 42 \r\nCD");
        QTest::newRow("empty-display") << QByteArray() << QByteArray("\r\n41 42 \r\nCD");
    }

    // Runs text, hex, text through one view by toggling ID_HEX_MODE twice. The whole buffer is
    // compared, so a switch that cleared or redrew the earlier text in another form would fail.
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

    // Leaving hex mode has to end the hex row and start a new line that gets its own timestamp,
    // otherwise "b" would follow the hex digits directly.
    void hexToTextStartsATimestampedLine()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        frame.RunCommand(ID_TIMESTAMPS);
        frame.RunCommand(ID_HEX_MODE);
        frame.View()->DisplayText("A", true, 1);
        frame.RunCommand(ID_HEX_MODE);
        frame.View()->DisplayText("b", true, 1);
        const std::string text = frame.View()->PlainText();
        // The hex row's own timestamp comes before "41 ", so the test looks for the row's end
        // instead of assuming an offset.
        const std::size_t hexRow = text.find("41 \r\n");
        QVERIFY2(hexRow != std::string::npos, text.c_str());
        // After the hex row's line end comes a timestamp "dd.mm.yyyy hh:mm:ss.mmm - b".
        const std::string rest = text.substr(hexRow + 5);
        // The pattern "41 \r\n" is 5 characters long, which is why the rest starts at hexRow + 5.
        // It holds 23 characters of date and time plus the 4 of " - b", 27 in all.
        QCOMPARE(rest.size(), std::size_t(27));
        QCOMPARE(rest.substr(23), std::string(" - b"));
    }

    // Takes one bar through typing, stepping, the case and hex options, bad input and closing. The
    // steps build on each other: the current match and the checked boxes carry on from one block
    // to the next.
    void findBarStepsThroughTheMatches()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        frame.show();
        COmbrelView* view = frame.View();
        view->DisplayText("one two One\nthree one\n", true, 1);
        QCOMPARE(frame.Action(ID_EDIT_FIND)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        frame.RunCommand(ID_EDIT_FIND);
        CFindBar* bar = view->FindBar();
        QVERIFY(bar && bar->isVisible());
        QLineEdit* edit = bar->Edit();
        QTest::keyClicks(edit, QStringLiteral("one"));
        // The search finishes from the event loop, so the results can be compared only after
        // waiting for Done().
        QTRY_VERIFY(view->Search().Done());
        // Offsets into "one two One\nthree one\n": "one" at 0, "One" at 8 because case is ignored
        // by default, and the last "one" at 18.
        QCOMPARE(view->Search().Matches(), (std::vector<std::size_t> { 0, 8, 18 }));
        QCOMPARE(view->CurrentMatch(), std::size_t(0)); // found as it is typed
        QCOMPARE(bar->CountLabel()->text(), QStringLiteral("1 of 3"));

        struct Step {
            const char* how;
            std::size_t current;
        };
        // Starts from match 0. The third Enter wraps from 18 to 0, and Shift+Enter wraps back to
        // 18. The menu commands move the same current match as the keys do.
        const Step steps[] = { { "enter", 8 }, { "enter", 18 }, { "enter", 0 },
            { "shift-enter", 18 }, { "previous", 8 }, { "next", 18 }, { "next", 0 } };
        for (const Step& step : steps) {
            const std::string how = step.how;
            if (how == "enter")
                QTest::keyClick(edit, Qt::Key_Return);
            else if (how == "shift-enter")
                QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
            else
                frame.RunCommand(how == "next" ? ID_FIND_NEXT : ID_FIND_PREVIOUS);
            QCOMPARE(view->CurrentMatch(), step.current);
        }

        // Changing an option searches again for the text still in the edit. With case respected,
        // "One" at 8 drops out and two matches remain.
        bar->findChild<QCheckBox*>(QStringLiteral("findCase"))->setChecked(true);
        QTRY_COMPARE(view->Search().Matches().size(), std::size_t(2));
        bar->findChild<QCheckBox*>(QStringLiteral("findHex"))->setChecked(true);
        edit->setText(QStringLiteral("65 0a"));
        // 65 0a is an "e" followed by a line feed: the end of "One" at 10 and the end of the last
        // "one" at 20.
        QTRY_COMPARE(view->Search().Matches(), (std::vector<std::size_t> { 10, 20 }));
        edit->setText(QStringLiteral("zz"));
        // Checked without waiting: input that is not hex is refused as it is set, and the matches
        // of the previous search are dropped with it.
        QCOMPARE(bar->CountLabel()->text(), QStringLiteral("Not hex bytes"));
        QVERIFY(view->Search().Matches().empty());

        // In hex mode the display shows hex text, and that is what hex bytes find.
        frame.RunCommand(ID_HEX_MODE);
        view->DisplayText("\r\n", true, 1);
        edit->setText(QStringLiteral("0d 0a"));
        QTRY_COMPARE(view->Search().Matches().size(), std::size_t(1));
        // The match covers the five characters "0D 0A" of the hex text. The real line break in
        // front of the hex row does not count, hence the single match above.
        QCOMPARE(view->Document().Substr(view->CurrentMatch(), view->CurrentMatch() + 5),
            std::string("0D 0A"));
        frame.RunCommand(ID_HEX_MODE);

        // Escape closes the bar, from its text or from the display.
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        frame.RunCommand(ID_FIND_NEXT); // Ctrl+G opens a closed bar
        QVERIFY(bar->isVisible());
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(!view->Search().Active());
        // Closing the bar ends the search as well, and npos stands for no current match.
        QCOMPARE(view->CurrentMatch(), std::string::npos);
    }

    // Searches 100 MiB of text, enough for the work to be split up, and checks that other events
    // get their turn before it ends.
    void findInALargeDisplayRunsBetweenEvents()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        COmbrelView* view = frame.View();
        std::string block(1 << 20, 'x');
        // Lines of 79 characters and a line feed, so the view has many lines to scroll through.
        for (std::size_t i = 79; i < block.size(); i += 80)
            block[i] = '\n';
        // Replaces 6 bytes by 6, so the block keeps its size and the offsets below hold. The word
        // covers offsets 1048476 to 1048481 and overwrites the line feed at 1048479, so no break
        // splits it.
        block.replace(block.size() - 100, 6, "NEEDLE");
        constexpr int kBlocks = 100;
        for (int i = 0; i < kBlocks; ++i)
            view->AppendFormatted(block, 1);

        frame.RunCommand(ID_EDIT_FIND);
        view->FindBar()->Edit()->setText(QStringLiteral("needle"));
        // An event queued now is handled while the search is still going on.
        bool handledWhileSearching = false;
        QTimer::singleShot(0, this, [&] { handledWhileSearching = !view->Search().Done(); });
        // Setting the text must return with the search unfinished. If it ran to the end here, the
        // queued timer could never see it in progress.
        QVERIFY(!view->Search().Done());
        QTRY_VERIFY_WITH_TIMEOUT(view->Search().Done(), 60000);
        QVERIFY(handledWhileSearching);
        QCOMPARE(view->Search().Matches().size(), std::size_t(kBlocks));
        QCOMPARE(view->CurrentMatch(), std::size_t(block.size() - 100));
        frame.RunCommand(ID_FIND_PREVIOUS);
        // Going back from the first match wraps to the last one, 100 bytes before the end of the
        // hundredth block.
        QCOMPARE(view->CurrentMatch(), std::size_t(kBlocks) * block.size() - 100);
        QVERIFY(view->FirstVisibleLine() > 0); // scrolled to the last match
    }

    // The same bytes are read under two charsets. The final E4 before "!" is not valid UTF-8 and
    // is expected as a single "ä", while the valid sequences before it become one character each.
    void charsetDecodesAndTheBytesStay_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("shown");
        const QByteArray bytes = "\xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC \xE4!";
        QTest::newRow("utf8-by-default") << QByteArray() << QStringLiteral("äöü € ä!");
        QTest::newRow("windows-1252") << QByteArray("[Display]\r\nCharset=Windows-1252\r\n")
                                      << QStringLiteral("Ã¤Ã¶Ã¼ â‚¬ ä!");
    }

    // Only the shown text may depend on the charset. The clipboard's binary format and PlainText
    // must both give back the original bytes.
    void charsetDecodesAndTheBytesStay()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, shown);
        // Written before the frame is built, since the frame takes its charset from this file. The
        // first row writes an empty file and so tests the default.
        WriteIni(ini);
        CMainFrame frame(m_ini.toStdString(), 12);
        const std::string bytes = "\xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC \xE4!";
        frame.View()->DisplayText(bytes, true, 1);
        frame.View()->SelectAll();
        frame.View()->Copy();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QCOMPARE(mime->text(), shown);
        QCOMPARE(mime->data(QStringLiteral("application/x-ombrel-binarydata")),
            QByteArray::fromStdString(bytes));
        // The 13 bytes end at column 8 in UTF-8, where "ä", "ö", "ü" and "€" take several bytes
        // each, and at column 13 in Windows-1252, where each byte is a character.
        QCOMPARE(frame.View()->PlainText(), bytes);
        // A character is one column whatever its bytes.
        QCOMPARE(frame.View()->ColumnOf(bytes.size()), static_cast<int>(shown.size()));
    }

    // With a settings set named Lab in the INI, a choice in the view menu has to reach the
    // display, the general settings and the keys prefixed with Display_.
    void viewMenuStoresDecodingWithTheSet()
    {
        WriteIni("[Com]\r\nSets=Lab\r\n[SETS_Lab]\r\nCom_Port=1\r\n");
        CMainFrame frame(m_ini.toStdString(), 12);
        QVERIFY(frame.Action(ID_VIEW_CHARSET_UTF8)->isChecked());
        QVERIFY(!frame.Action(ID_VIEW_ANSI)->isChecked());
        frame.Action(ID_VIEW_CHARSET_1252)->trigger();
        frame.Action(ID_VIEW_ANSI)->trigger();
        QCOMPARE(frame.View()->Charset(), DisplayCharset::Windows1252);
        QVERIFY(frame.Options().ansi);
        // The file is read while the frame is still open, so the choice must be stored when the
        // action is triggered and not only on closing.
        QFile file(m_ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for (const char* line :
            { "Charset=Windows-1252", "Display_Charset=Windows-1252", "Ansi=1", "Display_Ansi=1" })
            QVERIFY2(text.contains(line), text.constData());
        // With ANSI on, the colour sequence is consumed and only the three letters after it are
        // kept as text.
        frame.View()->DisplayText("\x1b[31mred", true, 1);
        QCOMPARE(frame.View()->PlainText(), std::string("red"));
    }

private:
    // The content is written as bytes, with the line ends the caller gives. The QFile closes when
    // it goes out of scope, so the file is complete before a frame reads it.
    void WriteIni(const QByteArray& content)
    {
        QFile file(m_ini);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Removed with all its files when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_ini;
};

// The moc output has to be included below because the Q_OBJECT class is declared in a .cpp file.
// Without it the class has no meta-object and the program does not link.
QTEST_MAIN(DisplayCommandsTest)
#include "DisplayCommandsTest.moc"
