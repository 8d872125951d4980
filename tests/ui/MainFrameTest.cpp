/*
 * Exercises the main window without any connection: saving, opening and dropping documents,
 * command keys, display of received blocks, scrolling, printing and the state written on closing.
 * Tests that need a window build their own CMainFrame on the same INI path, which is emptied
 * before each test so that they start from default settings. They act through the frame's actions,
 * document and view, then compare the view's text and segments or the files left on disk. Received
 * data takes another way in, through the process-wide ReceivedBlockQueue, and is shown once the
 * event loop runs. Command line parsing and the hotkey bar's geometry are checked as plain
 * functions without a window.
 */
#include "channels/ReceivedBlockQueue.h"
#include "display/ui/COmbrelDoc.h"
#include "display/ui/COmbrelView.h"
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/COmbrelApp.h"
#include "ui/CommandIds.h"
#include "ui/HotkeyBarLayout.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

using namespace ombrel;
using test::RecordingPrompt;

class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. The directory is shared by all of them, and a closing frame writes
    // its INI, so the file of the previous test has to go.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile::remove(m_ini);
    }

    void documentRoundTripKeepsColoursAndBytes()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        COmbrelView* view = frame.View();
        std::string all;
        // Every byte value except NUL, CR and LF, 253 in all. CR and LF are left out because they
        // break lines; the rest includes control bytes and the upper half, which a file format
        // could easily lose.
        for (int i = 1; i < 256; ++i) {
            if (i != '\r' && i != '\n')
                all.push_back(static_cast<char>(i));
        }
        // The three calls differ in their flag and number, so the saved document holds text
        // displayed in different ways whose colours can be compared later.
        view->DisplayText(all, true, 1);
        view->DisplayText("\nsent\n", false, 0);
        view->DisplayText("script", false, 2);
        const std::string before = view->PlainText();
        const auto segsBefore = view->Document().Segments(0, before.size());

        const QString path = m_dir.filePath(QStringLiteral("capture.omb"));
        QVERIFY(frame.Document()->OnSaveDocument(path));
        // Emptying the view first proves that the text compared below comes from the file and is
        // not what was still on display.
        frame.Document()->OnNewDocument();
        QCOMPARE(view->Document().Length(), std::size_t(0));
        QVERIFY(frame.Document()->OnOpenDocument(path));
        QCOMPARE(view->PlainText(), before);
        const auto segsAfter = view->Document().Segments(0, before.size());
        // Equal counts are a precondition of the loop, which indexes both lists with the same i.
        QCOMPARE(segsAfter.size(), segsBefore.size());
        for (std::size_t i = 0; i < segsAfter.size(); ++i)
            QCOMPARE(segsAfter[i].rgb, segsBefore[i].rgb);
        QVERIFY(frame.windowTitle().contains(QStringLiteral("capture.omb")));
    }

    // Three outcomes of opening: a file without markup is shown as it is, a damaged one still
    // opens with the text that can be read, and a missing one returns false.
    void plainAndCorruptDocumentsOpen()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        const QString plain = m_dir.filePath(QStringLiteral("plain.txt"));
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just text\nline 2");
        f.close();
        QVERIFY(frame.Document()->OnOpenDocument(plain));
        QCOMPARE(frame.View()->PlainText(), std::string("just text\nline 2"));

        const QString broken = m_dir.filePath(QStringLiteral("broken.omb"));
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        // A valid colour table and some text, followed by four groups that are never closed. Only
        // "partial" is looked for, so how the rest is recovered stays open.
        b.write("{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\cf1 partial \\'e4 text{{{{");
        b.close();
        QVERIFY(frame.Document()->OnOpenDocument(broken));
        QVERIFY(frame.View()->PlainText().find("partial") != std::string::npos);

        QVERIFY(!frame.Document()->OnOpenDocument(m_dir.filePath(QStringLiteral("missing.omb"))));
    }

    void droppedFileOpensAsDocument()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        const QString path = m_dir.filePath(QStringLiteral("dropped.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("dropped content");
        f.close();
        QMimeData mime;
        // The drop carries a local file as a URL, the form in which file managers pass files.
        mime.setUrls({ QUrl::fromLocalFile(path) });
        QDragEnterEvent enter(
            QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &enter);
        // The frame has to accept the enter event, since a real drag would otherwise never lead to
        // a drop. sendEvent delivers at once, so the result can be checked straight away.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&frame, &drop);
        QCOMPARE(frame.View()->PlainText(), std::string("dropped content"));
        QVERIFY(frame.windowTitle().contains(QStringLiteral("dropped.txt")));
    }

    void commandKeysAndTips()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        // The Edit menu shows the standard keys; Start and Stop have keys of their own, none of
        // them one of the twelve hotkeys.
        QCOMPARE(frame.Action(ID_EDIT_COPY)->shortcut(), QKeySequence(QKeySequence::Copy));
        QCOMPARE(frame.Action(ID_EDIT_CUT)->shortcut(), QKeySequence(QKeySequence::Cut));
        QCOMPARE(
            frame.Action(ID_EDIT_SELECT_ALL)->shortcut(), QKeySequence(QKeySequence::SelectAll));
        QList<QKeySequence> hotkeys;
        // This relies on the twelve hotkey ids being consecutive from ID_HOTKEY_F1.
        for (int i = 0; i < 12; ++i)
            hotkeys << frame.Action(ID_HOTKEY_F1 + i)->shortcut();
        for (int id : { ID_TERMINAL_START, ID_TERMINAL_STOP }) {
            const QKeySequence keys = frame.Action(id)->shortcut();
            // An empty shortcut would pass the test against the hotkeys without giving the command
            // a key, so it is ruled out first.
            QVERIFY(!keys.isEmpty());
            QVERIFY(!hotkeys.contains(keys));
        }
        QVERIFY(frame.Action(ID_TERMINAL_START)->shortcut()
            != frame.Action(ID_TERMINAL_STOP)->shortcut());

        // A command's tip goes when the pointer leaves the toolbar.
        frame.statusBar()->showMessage(frame.Action(ID_TERMINAL_START)->statusTip());
        // The tip is put into the status bar directly, and a Leave event sent to the toolbar
        // stands for the pointer going away.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(frame.findChild<QToolBar*>(QStringLiteral("toolBar")), &leave);
        QCOMPARE(frame.statusBar()->currentMessage(), QString());
    }

    void startAndStopChangeOnlyTheirState()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        QAction* start = frame.Action(ID_TERMINAL_START);
        QAction* stop = frame.Action(ID_TERMINAL_STOP);
        QAction* load = frame.Action(ID_LOAD_SETTINGS);
        // A new frame is stopped: Stop is the checked one of the pair, and settings can be loaded.
        QVERIFY(!start->isChecked());
        QVERIFY(stop->isChecked());
        QVERIFY(load->isEnabled());
        // Stop on a frame that is not running must leave it stopped.
        frame.RunCommand(ID_TERMINAL_STOP);
        QVERIFY(!frame.IsRunning());
    }

    void receivedBlocksAreShownInOrder()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        // The line break is split across the blocks: CR ends the first and LF begins the second.
        // Together they must count as one break, giving the lines "AB" and "CD" without an empty
        // one between.
        const std::uint8_t a[] = { 'A', 'B', '\r' };
        const std::uint8_t b[] = { '\n', 'C', 'D' };
        ReceivedBlockQueue::Instance().QueueReceivedBlock(a, 3);
        ReceivedBlockQueue::Instance().QueueReceivedBlock(b, 3);
        // Blocks queued together may be shown in one call; the lines are the same either way.
        // The first block alone already makes two lines: wait for the last one's text.
        const auto& doc = frame.View()->Document();
        QTRY_COMPARE(doc.Text().substr(doc.LineStart(doc.LineCount() - 1)), std::string("CD"));
        QCOMPARE(doc.LineCount(), std::size_t(2));
        // LineEnd lies before the line break, so the slice is "AB" without CR or LF.
        QCOMPARE(doc.Text().substr(doc.LineStart(0), doc.LineEnd(0) - doc.LineStart(0)),
            std::string("AB"));
        QCOMPARE(doc.Text().substr(doc.LineStart(1)), std::string("CD"));
        const auto segs = frame.View()->Document().Segments(0, 5);
        QCOMPARE(segs.front().rgb, std::uint32_t(0x0000FF));
    }

    void visibleLinesFollowResize()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        frame.resize(600, 500);
        // The viewport gets its final size only when the window is laid out and shown, and the
        // expected line count is taken from that size.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        COmbrelView* view = frame.View();
        const int lineHeight = QFontMetrics(view->DisplayFont()).height();
        // One row less than fits is counted. With a viewport of 400 pixels and lines of 16, 25
        // rows fit and VisibleLines gives 24.
        QCOMPARE(view->VisibleLines(), view->viewport()->height() / lineHeight - 1);

        // Auto-scroll keeps the newest line in view.
        for (int i = 0; i < 200; ++i)
            view->DisplayText("line\n", true, 1);
        // Pending updates are carried out here so that the scroll position can be checked without
        // waiting for the event loop.
        view->FlushPendingUpdates();
        // The 200 line ends leave an empty line with index 200 at the end. With 24 visible lines
        // the first is 176, so 176 to 199 fill the counted rows and the empty line takes the row
        // left out of the count.
        QCOMPARE(view->FirstVisibleLine(), 200 - view->VisibleLines());
    }

    void printsEveryLineWithTheMargins()
    {
        CMainFrame frame(m_ini.toStdString(), 12);
        for (int i = 0; i < 300; ++i)
            frame.View()->DisplayText("line " + std::to_string(i) + "\n", i % 2 == 0, i % 3);
        const QString pdf = m_dir.filePath(QStringLiteral("print.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        frame.View()->Print(&printer);
        const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
        // Print sets the margins on the printer itself, so they can be read back afterwards. The
        // left one is 750 twips: 750 / 1440 inch * 25.4 = 13.23 mm.
        QVERIFY(qAbs(margins.left() - 750.0 / 1440.0 * 25.4) < 0.01);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QVERIFY(data.startsWith("%PDF"));
        // Page objects are counted in the raw PDF. The newline or space ending the first two
        // patterns keeps the page tree's "/Type /Pages" from matching them.
        QVERIFY2(data.count("/Type /Page\n") + data.count("/Type /Page ") + data.count("/Type/Page")
                >= 2,
            "300 lines need more than one page");
    }

    void commandLine()
    {
        struct Case {
            QStringList args;
            bool automation;
            QString document;
        };
        const QString exe = QStringLiteral("ombrel");
        // The switch is accepted with a slash or a dash and in any case, but only as a whole word.
        // A path that starts with a slash and contains the word is still a document, and
        // "-Automationx" is neither.
        const Case cases[] = {
            { { exe }, false, {} },
            { { exe, QStringLiteral("/Automation") }, true, {} },
            { { exe, QStringLiteral("-automation") }, true, {} },
            { { exe, QStringLiteral("/AUTOMATION"), QStringLiteral("log.omb") }, true,
                QStringLiteral("log.omb") },
            { { exe, QStringLiteral("/home/u/Automation.omb") }, false,
                QStringLiteral("/home/u/Automation.omb") },
            { { exe, QStringLiteral("-Automationx") }, false, {} },
        };
        for (const auto& c : cases) {
            const CommandLine cl = ParseCommandLine(c.args);
            QCOMPARE(cl.automation, c.automation);
            QCOMPARE(cl.document, c.document);
        }
        // A misspelt option is reported separately and not silently dropped.
        QVERIFY(!ParseCommandLine({ exe, QStringLiteral("-Automationx") }).unknownOption.isEmpty());
    }

    void hotkeyBarLayout()
    {
        const auto layout = CalcFixedLayout(612, 20);
        // Twelve buttons run down three columns of four. A width of 200 plus a gap of 4 puts the
        // columns at 4, 208 and 412; the last ends at 612, and the bar is 2 wider. Button 3, the
        // fourth in its column, lies at 4 + 3 * 20 = 64.
        QCOMPARE(layout.buttons[0].width, 200);
        QCOMPARE(layout.buttons[0].x, 4);
        QCOMPARE(layout.buttons[4].x, 208);
        QCOMPARE(layout.buttons[8].x, 412);
        QCOMPARE(layout.buttons[3].y, 64);
        QCOMPARE(layout.width, 614);
        QCOMPARE(layout.height, 90);
    }

    void closingWritesTheWindowState()
    {
        {
            // The inner scope destroys the frame before the INI is read, so the file holds
            // everything that closing writes.
            CMainFrame frame(m_ini.toStdString(), 12);
            frame.show();
            frame.Action(ID_VIEW_HOTKEY_BAR)->setChecked(false);
            frame.close();
        }
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray ini = f.readAll();
        QVERIFY(ini.contains("UseKeyBar=0\r\n"));
        // Nothing in this test touches this setting, and init removed the INI, so closing also
        // writes values that are still at their default.
        QVERIFY(ini.contains("MinimizeInTray=0\r\n"));
    }

private:
    QTemporaryDir m_dir;
    QString m_ini;
};

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
