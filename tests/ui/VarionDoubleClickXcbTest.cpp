// A double click on the bus gateway tool's table Send, made by the X server's own input (XTEST):
// the second click comes while the pause after ERASE! runs. It must be dropped, not replayed, so
// the device on the pty sees one table send.
#include "support/RecordingPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "UiPty.h"

#include <dlfcn.h>

using namespace ombrel;
using test::RecordingPrompt;

namespace {

/// The XTEST calls of the X libraries, looked up at run time (only their runtime packages are
/// needed): a pointer moved and buttons pressed as if by the user's mouse.
class FakeMouse {
public:
    FakeMouse()
    {
        m_x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_x11 || !m_xtst)
            return;
        m_open = reinterpret_cast<OpenFn>(::dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<CloseFn>(::dlsym(m_x11, "XCloseDisplay"));
        m_sync = reinterpret_cast<SyncFn>(::dlsym(m_x11, "XSync"));
        m_motion = reinterpret_cast<MotionFn>(::dlsym(m_xtst, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<ButtonFn>(::dlsym(m_xtst, "XTestFakeButtonEvent"));
        if (m_open && m_close && m_sync && m_motion && m_button)
            m_display = m_open(nullptr);
    }
    ~FakeMouse()
    {
        if (m_display)
            m_close(m_display);
        if (m_xtst)
            ::dlclose(m_xtst);
        if (m_x11)
            ::dlclose(m_x11);
    }
    FakeMouse(const FakeMouse&) = delete;
    FakeMouse& operator=(const FakeMouse&) = delete;

    [[nodiscard]] bool Ready() const { return m_display != nullptr; }
    /// Two clicks of the left button at the screen point, `gapMs` apart (the server keeps the
    /// delay, so they reach the program as a user's double click does).
    void DoubleClick(QPoint at, unsigned long gapMs)
    {
        m_motion(m_display, -1, at.x(), at.y(), 0);
        m_button(m_display, 1, 1, 0);
        m_button(m_display, 1, 0, 0);
        m_button(m_display, 1, 1, gapMs);
        m_button(m_display, 1, 0, 0);
        m_sync(m_display, 0);
    }

private:
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using SyncFn = int (*)(void*, int);
    using MotionFn = int (*)(void*, int, int, int, unsigned long);
    using ButtonFn = int (*)(void*, unsigned int, int, unsigned long);
    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_display = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    SyncFn m_sync = nullptr;
    MotionFn m_motion = nullptr;
    ButtonFn m_button = nullptr;
};

QDialog* GatewayDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<QDialog*>(w);
            dlg && dlg->isVisible() && dlg->objectName() == QStringLiteral("dlg135"))
            return dlg;
    return nullptr;
}

int Count(const QByteArray& haystack, const QByteArray& needle)
{
    int n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

} // namespace

class VarionDoubleClickXcbTest : public QObject {
    Q_OBJECT
private slots:
    void aDoubleClickOnTheTableSendSendsTheTableOnce()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        FakeMouse mouse;
        if (!mouse.Ready())
            QSKIP("no XTEST on this X server, or libXtst.so.6 is missing (package libxtst6)");
        test::UiPty pty;
        QVERIFY(pty.master >= 0);
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("Ombrel.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // One group address in the table, so that a table send is ERASE! and one line.
        ini.write(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=0\r\n"
                                 "[GAS]\r\n1=655361\r\n")
                      .arg(pty.path)
                      .toUtf8());
        ini.close();
        CMainFrame frame(ini.fileName().toStdString(), 12);
        RecordingPrompt prompt;
        frame.SetPrompt(&prompt);
        frame.setGeometry(100, 100, 800, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());

        QByteArray got;
        bool clicked = false;
        QTimer::singleShot(0, this, [&] {
            QDialog* dlg = GatewayDialog();
            QVERIFY(dlg);
            QVERIFY(QTest::qWaitForWindowExposed(dlg));
            auto* send = dlg->findChild<QPushButton*>(QStringLiteral("ctl7"));
            QVERIFY(send && send->isEnabled());
            mouse.DoubleClick(send->mapToGlobal(send->rect().center()), 60);
            clicked = true;
            // The first click's pause runs inside the click; what the device got meanwhile and
            // after it, with time for a replayed second send to follow.
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 4000)
                got += pty.Read(1 << 20, 100);
            dlg->reject();
        });
        frame.RunCommand(ID_VARION_TOOL);
        QVERIFY(clicked);
        QVERIFY2(Count(got, "ERASE!\r\n") == 1, got.constData());
        const qsizetype erase = got.indexOf("ERASE!\r\n");
        const QByteArray table = got.mid(erase + 8);
        QVERIFY2(table.startsWith('S') && table.endsWith("\r\n") && Count(table, "\r\n") == 1,
            got.constData());
        QVERIFY(prompt.texts.isEmpty());
        frame.RunCommand(ID_TERMINAL_STOP);
    }
};

QTEST_MAIN(VarionDoubleClickXcbTest)
#include "VarionDoubleClickXcbTest.moc"
