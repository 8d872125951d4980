#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ombrel::test {

/// A raw pty pair for the window tests: the frame opens `path`, the test plays the device on the
/// master, keeping the event loop running while it waits.
struct UiPty {
    int master = -1;
    int slave = -1;
    QString path;
    UiPty()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            path = QString::fromLatin1(name);
            termios t {};
            tcgetattr(slave, &t);
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
            fcntl(master, F_SETFL, O_NONBLOCK);
        }
    }
    ~UiPty()
    {
        ::close(master);
        ::close(slave);
    }
    UiPty(const UiPty&) = delete;
    UiPty& operator=(const UiPty&) = delete;

    /// Everything the program wrote to the port within the time limit, until `expected` bytes.
    QByteArray Read(int expected, int timeoutMs = 5000) const
    {
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (out.size() < expected && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents();
            pollfd p { master, POLLIN, 0 };
            if (::poll(&p, 1, 20) > 0) {
                char buf[4096];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    out.append(buf, static_cast<int>(n));
            }
        }
        return out;
    }
    void Write(const QByteArray& bytes) const
    {
        QVERIFY(::write(master, bytes.data(), bytes.size()) == bytes.size());
    }
};

} // namespace ombrel::test
