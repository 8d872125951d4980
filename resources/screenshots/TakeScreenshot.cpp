// Takes the screenshot of the metainfo: the main window, drawn offscreen, after a short exchange
// with a modem-like device (sent text red, received blue, script output green).
//   ombrel_take_screenshot <output.png>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include "display/ui/COmbrelView.h"
#include "ui/CMainFrame.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    // Set before QApplication, which reads it at construction; a platform already chosen in the
    // environment wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Declared before the frame and so destroyed after it: the settings file exists for the
    // frame's whole life, and the directory is then removed.
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Ombrel.INI"));
    QFile file(ini);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
        return 1;
    file.write(
        "[Com]\r\nUseSerial=1\r\nPortName=/dev/ttyUSB0\r\nBaud=115200\r\n"
        "[HotKeys]\r\nHotKeyText0=ATI\r\nHotKeyText1=AT+READ=1\r\nHotKeyText2=AT+READ=2\r\n");
    // Closing writes out the buffered bytes, so the settings are complete on disk before the frame
    // gets their path.
    file.close();

    ombrel::CMainFrame frame(ini.toStdString(), 13);
    frame.resize(900, 600);
    frame.show();
    QApplication::processEvents();
    ombrel::COmbrelView& view = *frame.View();
    const struct {
        const char* text;
        bool received;
        int colour;
    } lines[] = {
        { "ATI\r\n", false, 0 },
        { "Meter gateway M-2 V2.14\r\nOK\r\n", true, 1 },
        { "AT+READ=1\r\n", false, 0 },
        { "M1;0x0801;Water;1234.567 m3\r\nM2;0x0802;Heat;87.25 MWh\r\nOK\r\n", true, 1 },
        { "script: 2 meters read, next poll in 15 s\r\n", false, 2 },
        { "AT+READ=2\r\n", false, 0 },
        { "M3;0x0810;Power;402.1 kWh\r\nOK\r\n", true, 1 },
    };
    // The script line passes `received` as false like the sent ones, and only its colour number
    // sets it apart.
    for (const auto& line : lines)
        view.DisplayText(line.text, line.received, line.colour);
    // Handling an event can post further ones, such as layout or repaint requests, so several
    // passes are made before the window is grabbed.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    if (!frame.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
