// What the window shows about the connection: the title and the lock panes of the status bar.
#include "support/RecordingPrompt.h"
#include "ui/CInputBar.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/LockKeyPanes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <pty.h>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;

class StatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void titleNamesSetConnectionAndState()
    {
        QTemporaryDir dir;
        int master = -1, slave = -1;
        char name[128] = {};
        QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
        const QString ini = dir.filePath(QStringLiteral("Ombrel.INI"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the speed is given here; the 8N1 expected in the title comes from the defaults.
        file.write(
            QStringLiteral("[Com]\r\nSets=Lab\r\nUseSerial=1\r\nPortName=%1\r\nBaud=115200\r\n")
                .arg(QString::fromLatin1(name))
                .toLatin1());
        file.close();
        CMainFrame frame(ini.toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        const QString connection
            = QStringLiteral("Lab \u2014 %1 115200 8N1 \u2014 ").arg(QString::fromLatin1(name));
        // The title is complete before the first start: it is built from the settings and not from
        // an open port.
        QCOMPARE(
            frame.windowTitle(), connection + QStringLiteral("stopped \u2014 Untitled - Ombrel"));
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        QCOMPARE(
            frame.windowTitle(), connection + QStringLiteral("running \u2014 Untitled - Ombrel"));
        // The port pane names the device of a typed path.
        const QString device = QString::fromLatin1(name).section(QLatin1Char('/'), -1);
        // The device is the part after the last slash: a path ending in "/pts/5" must give a pane
        // text that begins with "5,".
        QVERIFY(frame.findChild<QLabel*>(QStringLiteral("pane104"))
                    ->text()
                    .startsWith(device + QLatin1Char(',')));
        frame.RunCommand(ID_TERMINAL_STOP);
        QVERIFY(frame.windowTitle().contains(QStringLiteral("stopped")));
        ::close(master);
        ::close(slave);
    }

    void inputLineIsOneLineAndGrowsForMore()
    {
        QFont font(QStringLiteral("Monospace"));
        font.setPixelSize(14);
        // The bar stands alone here, without a frame; its layout is enough for the height to
        // follow the text.
        CInputBar bar(font, 14);
        bar.resize(600, bar.sizeHint().height());
        bar.show();
        CInputLineEdit* line = bar.InputLine();
        QCOMPARE(line->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // The height of the empty line is the measure for everything below, so it is taken before
        // any text is set.
        const int oneLine = line->height();
        const int barHeight = bar.sizeHint().height();
        // Less than two text lines plus 8 pixels for the border: there is no room for a second
        // line.
        QVERIFY(oneLine < 2 * line->fontMetrics().lineSpacing() + 8);

        line->setPlainText(QStringLiteral("a\nb\nc"));
        // Three lines need at least two more line spacings than one. The height is polled, as the
        // layout may follow only with the next events.
        QTRY_VERIFY(line->height() >= oneLine + 2 * line->fontMetrics().lineSpacing());
        const int threeLines = line->height();
        QVERIFY(bar.sizeHint().height() >= barHeight);

        line->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
        // Eight lines make the input grow further, up to the height it asks for itself; the check
        // on kMaxShownLines then proves that this height has a limit.
        QTRY_COMPARE(line->height(), line->WantedHeight());
        QVERIFY(line->height() > threeLines);
        QVERIFY(line->height()
            < oneLine + CInputLineEdit::kMaxShownLines * line->fontMetrics().lineSpacing());

        line->clear();
        // Clearing must also shrink the line again, to exactly the height it began with.
        QTRY_COMPARE(line->height(), oneLine);
    }

    void printerSetupIsWhatPreviewUses()
    {
        QTemporaryDir dir;
        CMainFrame frame(dir.filePath(QStringLiteral("Ombrel.INI")).toStdString(), 12);
        QPrinter* seen = nullptr;
        // Each dialog is closed as soon as it shows: both work on the one printer of the frame.
        QTimer::singleShot(0, this, [&] {
            // The timer is set before the command because the command does not return while its
            // modal dialog is open; the lambda runs inside the event loop of the dialog and closes
            // it.
            auto* setup = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
            QVERIFY(setup);
            seen = setup->printer();
            setup->accept();
        });
        frame.RunCommand(ID_FILE_PRINT_SETUP);
        QVERIFY(seen);
        // Addresses are compared, not settings: the dialog must work on the printer of the frame
        // itself, so that the preview finds what was chosen here.
        QCOMPARE(seen, &frame.Printer());
        QPrinter* previewed = nullptr;
        QTimer::singleShot(0, this, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            QVERIFY(preview);
            previewed = preview->printer();
            // Without this the preview would stay open and RunCommand would not return.
            preview->reject();
        });
        frame.RunCommand(ID_FILE_PRINT_PREVIEW);
        QCOMPARE(previewed, seen);
    }

    // A temporary directory takes the place of the system's LED directory, with one subdirectory
    // for each LED and its state in a file named brightness, so the test depends on no real
    // keyboard.
    void lockPanesFollowTheLeds()
    {
        QTemporaryDir leds;
        const auto led = [&](const char* name, const char* value) {
            // mkpath also succeeds for a directory that exists, so the same call can later change
            // the value of an LED.
            QVERIFY(QDir(leds.path()).mkpath(QLatin1String(name)));
            QFile f(leds.filePath(QLatin1String(name) + QStringLiteral("/brightness")));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(value);
        };
        led("input3::capslock", "1\n");
        led("input3::numlock", "0\n");
        led("input7::numlock", "0\n");
        led("input3::scrolllock", "0\n");
        // Lit, but not a lock key; it must not switch on any pane.
        led("phy0-led", "1\n");
        QStatusBar bar;
        LockKeyPanes panes(&bar, leds.path().toStdString());
        // The panes keep their text whatever the state; whether a lock is on shows in the pane
        // being enabled. The constructor has already read the LEDs, as no Refresh was called yet.
        QCOMPARE(panes.Caps()->text(), QStringLiteral("SH"));
        QCOMPARE(panes.Num()->text(), QStringLiteral("NUM"));
        QCOMPARE(panes.Scroll()->text(), QStringLiteral("SC"));
        QVERIFY(panes.Caps()->isEnabled());
        QVERIFY(!panes.Num()->isEnabled());
        QVERIFY(!panes.Scroll()->isEnabled());
        led("input7::numlock", "1\n"); // any keyboard's lock counts
        // The other numlock LED still says 0, so one keyboard with the lock on is enough.
        panes.Refresh();
        QVERIFY(panes.Num()->isEnabled());

        // A directory that cannot be read counts as all locks off and is no error.
        const LockKeys none = ReadLockKeys("/nonexistent-leds");
        QVERIFY(!none.caps && !none.num && !none.scroll);
    }
};

QTEST_MAIN(StatusBarTest)
#include "StatusBarTest.moc"
