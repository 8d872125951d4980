// The plot in the main window: a device prints lines of numbers on a pty, the Plot dock reads
// every one of them beside the display, paints them and exports them; its settings go with the
// active set.
#include "app/TerminalSession.h"
#include "display/ui/COmbrelView.h"
#include "platform/ProfileFile.h"
#include "plot/PlotFeed.h"
#include "plot/ui/PlotPanel.h"
#include "plot/ui/PlotWidget.h"
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/FramePlot.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "UiPty.h"

#include <poll.h>
#include <thread>

using namespace ombrel;
using test::RecordingPrompt;
using test::UiPty;

namespace {

/// Writes all of `bytes` to the pty master in pieces of `piece` bytes, so that lines are split
/// over reads, waiting while the pty is full.
void WriteInPieces(int fd, const std::string& bytes, std::size_t piece)
{
    // `done` counts the bytes the pty has accepted. A write may take fewer than asked for, so the
    // next one starts from there and no byte is skipped or sent twice.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::min(piece, bytes.size() - done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            // A write that took nothing waits up to 50 ms for room and is tried again, so the
            // function returns only when all of `bytes` is written.
            pollfd p { fd, POLLOUT, 0 };
            ::poll(&p, 1, 50);
        }
    }
}

// Counts exact matches only: an antialiased edge pixel blended with the background does not add to
// the count, so the result is lower than the painted area.
int CountColour(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

} // namespace

// Each test writes its own INI file and then builds a CMainFrame from it; settings are checked by
// reading that file back with ProfileFile.
class PlotTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The window keeps its layout in the per-user profile: this run's own, so that tests
        // running beside it cannot move the dock between a save and a restore.
        QVERIFY(m_profile.isValid());
        // QSettings objects that already exist keep their old path, so this has to run before the
        // first CMainFrame is built.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_profile.path());
    }

    // Runs before every test function. All of them share m_dir, so the INI file of the previous
    // test is removed here, or its settings would leak into the next one.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_ini = m_dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile::remove(m_ini);
        m_previousDir = QDir::currentPath();
        // Lab.ombs is written to this folder and named nowhere in the INI file, so the working
        // directory has to be the same folder.
        QDir::setCurrent(m_dir.path());
    }
    // Qt Test calls this after a failed test too, so the working directory is put back in either
    // case.
    void cleanup() { QDir::setCurrent(m_previousDir); }

    void thousandLinesFromAPtyArePaintedAndExported()
    {
        UiPty pty;
        QVERIFY(!pty.path.isEmpty());
        // Shown=1 opens the plot with the window. It has to be visible before the first line
        // arrives, because a hidden plot reads nothing.
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\n[Plot]\r\nShown=1\r\n")
                     .arg(pty.path));
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.resize(1000, 800);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(frame.Action(ID_VIEW_PLOT)->isChecked());
        QVERIFY(frame.Plot().Dock()->isVisible());
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));

        std::string lines;
        // `wave` stays within -48 to 48: i = 0 gives -48, and i = 10 gives 100 % 97 - 48 = -45.
        // Every third line ends in CR LF and the others in LF alone, so both line ends must be
        // understood.
        for (int i = 0; i < 1000; ++i)
            lines += "n:" + std::to_string(i) + " wave:" + std::to_string((i * i) % 97 - 48)
                + (i % 3 == 0 ? "\r\n" : "\n");
        // Written from a second thread so that the UI thread can run its event loop meanwhile.
        // Pieces of 37 bytes cut lines anywhere: the first two lines take 14 and 13 bytes, so a
        // full first piece ends after "n:2 wave:-", between the sign and the digits of -44.
        std::thread peer([&] { WriteInPieces(pty.master, lines, 37); });
        PlotFeed& feed = frame.Session().Plot();
        QTRY_COMPARE_WITH_TIMEOUT(feed.SampleCount(), std::int64_t(1000), 20000);
        // The thread uses `lines` and `pty` by reference, so it must end before they do.
        peer.join();
        // The display showed every line as well.
        QTRY_VERIFY(frame.View()->PlainText().find("n:999 wave:") != std::string::npos);

        PlotWidget& plot = frame.Plot().Panel()->Plot();
        const QImage image = plot.grab().toImage();
        QVERIFY(image.width() > 300);
        // Both series are painted in their own colours.
        QVERIFY(CountColour(image, PlotWidget::SeriesColour(0)) > 50);
        QVERIFY(CountColour(image, PlotWidget::SeriesColour(1)) > 50);
        // The x axis counts samples from 0, so with no window set the 1000 samples span 0 to 999.
        const PlotWidget::Range r = plot.VisibleRange();
        QCOMPARE(r.x0, 0.0);
        QCOMPARE(r.x1, 999.0);

        const QString csv = m_dir.filePath(QStringLiteral("samples.csv"));
        QString error;
        QVERIFY2(frame.Plot().Panel()->ExportCsv(csv, &error), qPrintable(error));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = file.readAll().split('\n');
        QCOMPARE(rows.size(), 1002); // header, 1000 samples, and nothing after the last line end
        // Splitting at LF leaves the CR of each line end on the row. It is part of the expected
        // header here, and trimmed() takes it off the data rows below.
        QCOMPARE(rows.front(), QByteArray("sample,seconds,time,n,wave\r"));
        // rows[i + 1] skips the header. Columns 1 and 2 hold times, which differ from run to run,
        // so only the sample number and the two values are compared.
        for (int i = 0; i < 1000; ++i) {
            const QList<QByteArray> f = rows[i + 1].trimmed().split(',');
            QCOMPARE(f.size(), 5);
            QCOMPARE(f[0].toInt(), i);
            QCOMPARE(f[3].toInt(), i);
            QCOMPARE(f[4].toInt(), (i * i) % 97 - 48);
        }

        for (const char* name : { "plot.png", "plot.svg" }) {
            const QString path = m_dir.filePath(QLatin1String(name));
            const bool png = QByteArray(name).endsWith("png");
            QVERIFY2(png ? frame.Plot().Panel()->ExportPng(path, &error)
                         : frame.Plot().Panel()->ExportSvg(path, &error),
                qPrintable(error));
            QFile out(path);
            QVERIFY(out.open(QIODevice::ReadOnly));
            const QByteArray bytes = out.readAll();
            // A PNG file starts with these four bytes. The svg tag is searched for instead, since
            // an XML declaration may stand before it.
            QVERIFY(png ? bytes.startsWith("\x89PNG") : bytes.contains("<svg"));
            if (png)
                QCOMPARE(QImage(path).size(), plot.size());
        }
        frame.RunCommand(ID_TERMINAL_STOP);
        // RecordingPrompt collects the messages the frame would have shown; an empty list means
        // that the whole run raised none.
        QVERIFY(prompt.texts.isEmpty());
    }

    void shownFollowsTheViewCommandAndTheSet()
    {
        UiPty pty;
        // With Lab as the active set, a plot setting is stored twice: as Shown in [Plot] and as
        // Plot_Shown in [SETS_Lab]. There is no [Plot] section yet, so the plot starts hidden.
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nSets=Lab\r\n"
                                "ScriptLanguage=JavaScript\r\n")
                     .arg(pty.path));
        QFile script(m_dir.filePath(QStringLiteral("Lab.ombs")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("function OmbScript_OnStringData(s) { PlotValue('len', s.length); }\n");
        script.close();
        CMainFrame frame(m_ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QAction* show = frame.Action(ID_VIEW_PLOT);
        QVERIFY(!show->isChecked());
        QCOMPARE(show->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));

        // Hidden, the plot reads nothing.
        pty.Write("1 2\n");
        QTRY_VERIFY(frame.View()->PlainText().find("1 2") != std::string::npos);
        PlotFeed& feed = frame.Session().Plot();
        feed.Flush();
        // The display has already shown "1 2", so the block did arrive: zero means that the plot
        // ignored it, not that it is still on its way.
        QCOMPARE(feed.SampleCount(), std::int64_t(0));

        show->trigger();
        QVERIFY(frame.Plot().Dock()->isVisible());
        ProfileFile ini(m_ini.toStdString());
        QCOMPARE(ini.GetString("Plot", "Shown", ""), std::string("1"));
        QCOMPARE(ini.GetString("SETS_Lab", "Plot_Shown", ""), std::string("1"));
        pty.Write("3 4\n");
        // The line's two values, and the script's value of the same block.
        const auto seriesCount = [&] {
            // The lock is held only until the lambda returns, so the feed can go on between two
            // polls of QTRY_COMPARE.
            const auto lock = feed.Lock();
            return feed.Data().AllSeries().size();
        };
        QTRY_COMPARE(seriesCount(), std::size_t(3));
        // Gives -1 unless the series holds exactly one value. Had "1 2" been read while the plot
        // was hidden, its series would hold two values and the checks below would fail.
        const auto valueOf = [&](const char* name) {
            const auto lock = feed.Lock();
            for (const auto& s : feed.Data().AllSeries())
                if (s->name == name && s->ring.Size() == 1)
                    return s->ring.ValueAt(0);
            return -1.0;
        };
        // Values without a name get their position in the line as the series name. The script's
        // value is 4 because "3 4" and its line end make four characters.
        QCOMPARE(valueOf("1"), 3.0);
        QCOMPARE(valueOf("2"), 4.0);
        QCOMPARE(valueOf("len"), 4.0);

        // A change in the panel is stored with the set.
        auto* window = frame.Plot().Panel()->findChild<QLineEdit*>(QStringLiteral("plotWindow"));
        QVERIFY(window);
        window->setText(QStringLiteral("10s"));
        // setText() does not emit editingFinished, which Qt sends on Return or loss of focus, so
        // the test emits it itself.
        emit window->editingFinished();
        QCOMPARE(ProfileFile(m_ini.toStdString()).GetString("SETS_Lab", "Plot_Window", ""),
            std::string("10s"));
        // Text that is no window length shows an error in the panel and leaves the stored 10s as
        // it was.
        window->setText(QStringLiteral("soon"));
        emit window->editingFinished();
        QVERIFY(!frame.Plot().Panel()->ErrorText().isEmpty());
        QCOMPARE(
            ProfileFile(m_ini.toStdString()).GetString("Plot", "Window", ""), std::string("10s"));

        // The dock's own close button is the same as the command.
        frame.Plot().Dock()->close();
        QVERIFY(!show->isChecked());
        QCOMPARE(ProfileFile(m_ini.toStdString()).GetString("Plot", "Shown", ""), std::string("0"));
        frame.RunCommand(ID_TERMINAL_STOP);
        QVERIFY(prompt.texts.isEmpty());
    }

    // Where the dock sits and whether it is shown come from different places: the area from the
    // per-user layout, the visibility from Shown in the INI file. The test makes the two disagree
    // between two windows.
    void theDockComesBackWhereItWasLeftShownAsTheSetSays()
    {
        WriteIni(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=/dev/null\r\n"));
        {
            // The first frame lives in its own scope, so that it is gone, with its layout saved,
            // before the INI file is changed and the second frame is built.
            CMainFrame frame(m_ini.toStdString(), 12);
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
            frame.Action(ID_VIEW_PLOT)->trigger();
            frame.addDockWidget(Qt::RightDockWidgetArea, frame.Plot().Dock());
            QCOMPARE(
                ProfileFile(m_ini.toStdString()).GetString("Plot", "Shown", ""), std::string("1"));
        } // closed with the plot shown on the right
        // Meanwhile the set came to say hidden: the layout places the dock but does not show it,
        // and restoring it stores nothing.
        QVERIFY(ProfileFile(m_ini.toStdString()).WriteString("Plot", "Shown", "0"));
        CMainFrame frame(m_ini.toStdString(), 12);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.dockWidgetArea(frame.Plot().Dock()), Qt::RightDockWidgetArea);
        QVERIFY(frame.Plot().Dock()->isHidden());
        QVERIFY(!frame.Action(ID_VIEW_PLOT)->isChecked());
        QCOMPARE(ProfileFile(m_ini.toStdString()).GetString("Plot", "Shown", ""), std::string("0"));
        // Showing the dock by command must use the restored area, not a default one.
        frame.Action(ID_VIEW_PLOT)->trigger();
        QVERIFY(frame.Plot().Dock()->isVisible());
        QCOMPARE(frame.dockWidgetArea(frame.Plot().Dock()), Qt::RightDockWidgetArea);
    }

private:
    // Replaces the whole file, which is closed on return and so complete before a frame reads it.
    // A failed QVERIFY here marks the test as failed but returns only from this helper.
    void WriteIni(const QString& text)
    {
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }

    // Kept apart from m_dir, so that the window layout and the files of the tests do not mix.
    QTemporaryDir m_profile;
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_previousDir;
};

// The moc output is included below because the Q_OBJECT class is declared in this .cpp and not in
// a header.
QTEST_MAIN(PlotTest)
#include "PlotTest.moc"
