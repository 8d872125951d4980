// File dialogs start in the folder last used, and a non-ASCII file name reaches the printer
// header as UTF-8 and the echo line as it is.
#include "display/ui/COmbrelView.h"
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/DialogFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace ombrel;
using test::RecordingPrompt;

class FileNamesTest : public QObject {
    Q_OBJECT
private slots:
    // A pseudo terminal plays the printer's serial line: the frame opens the slave side by its
    // path, and the test reads from the master side what was sent.
    void printerHeaderCarriesTheNameAsUtf8()
    {
        int master = -1, slave = -1;
        char name[128] = {};
        QVERIFY(openpty(&master, &slave, name, nullptr, nullptr) == 0);
        // Raw mode stops the terminal layer from echoing or rewriting bytes, so the master sees
        // exactly what the frame writes.
        termios t {};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("Ombrel.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\n")
                      .arg(QString::fromLatin1(name))
                      .toLatin1());
        ini.close();
        const QString file = dir.filePath(QStringLiteral("Grüße €.txt"));
        QFile data(file);
        QVERIFY(data.open(QIODevice::WriteOnly));
        data.write("abc");
        data.close();
        // The function takes the path of a file and keeps its folder, so the start folder becomes
        // the temporary directory.
        RememberDialogFolder(file);
        QCOMPARE(DialogStartFolder(), dir.path());

        CMainFrame frame(ini.fileName().toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY2(frame.IsRunning(), qPrintable(prompt.texts.join(QLatin1Char('|'))));
        frame.RunCommand(ID_LOCAL_ECHO); // the echo line then names the file

        // The file dialog starts in the folder last used; the name dialog proposes the name.
        QString startedIn, proposed;
        // The name dialog opens once the file's CRC is known, a moment after the file dialog.
        std::function<void()> answerNames = [&] {
            // While there is no modal widget yet, or the file dialog is still closing, the lambda
            // tries again after 5 ms. The first other modal widget is taken as the name dialog.
            QWidget* names = QApplication::activeModalWidget();
            if (!names || qobject_cast<QFileDialog*>(names)) {
                QTimer::singleShot(5, this, answerNames);
                return;
            }
            // The proposal has to be read before accept closes the dialog.
            proposed = names->findChild<QLineEdit*>()->text();
            QMetaObject::invokeMethod(names, "accept");
        };
        // RunCommand stays inside the file dialog's event loop, so the answer must be queued
        // beforehand; the timer then fires within that loop.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            startedIn = dialog->directory().absolutePath();
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
            QTimer::singleShot(0, this, answerNames);
        });
        frame.RunCommand(ID_PRINTER_SEND_FILE);
        QCOMPARE(startedIn, dir.path());
        // The name dialog may open only after RunCommand has returned, hence the wait.
        QTRY_COMPARE(proposed, QStringLiteral("Grüße €.txt"));

        QByteArray wire;
        // The 3 is the size of "abc". The name has 11 characters but takes 15 bytes in UTF-8: ü
        // and ß need two each, € needs three.
        const QByteArray header = QStringLiteral("#T=Grüße €.txt,3,").toUtf8();
        // Each attempt drains what is waiting without blocking. Between attempts the event loop
        // runs, which lets the frame go on sending until the file's content has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            pollfd p { master, POLLIN, 0 };
            while (::poll(&p, 1, 0) > 0) {
                char buf[256];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0)
                    break;
                wire.append(buf, static_cast<int>(n));
            }
            return wire.endsWith("abc");
        }()),
            5000);
        QVERIFY2(wire.startsWith(header), wire.constData());
        // The echo line shows the full path, whereas the header carries just the file name.
        QVERIFY(
            frame.View()->PlainText().find("-> [" + file.toStdString() + "]") != std::string::npos);
        frame.RunCommand(ID_TERMINAL_STOP);
        ::close(master);
        ::close(slave);
    }
};

QTEST_MAIN(FileNamesTest)
#include "FileNamesTest.moc"
