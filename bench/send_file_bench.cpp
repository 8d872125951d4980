// Sending a large file through the real main frame to a loopback TCP peer: MB/s until the peer has
// every byte, whether the bytes are the same, how the send progress moved, and how late a 10 ms
// timer on the UI thread ran meanwhile (the UI must stay responsive while the file drains).
//
// usage: send_file_bench [--mb N] [--echo]   (--echo: local echo on, the file is also shown)
#include "app/TerminalSession.h"
#include "send/CFileTransfer.h"
#include "ui/CInputBar.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ombrel;

namespace {

// Stands in for the user: a message box is answered Yes at once and its text goes to stderr, so no
// question can hold up an unattended run.
class SilentPrompt : public IUserPrompt {
public:
    MsgResult MessageBox(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        std::fprintf(stderr, "send_file_bench: message: %s\n", qPrintable(text));
        return MsgResult::Yes;
    }
    void Beep() override { }
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication is built, because Qt picks its platform plugin there. It
    // replaces a value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::size_t mb = 50;
    bool echo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mb" && i + 1 < argc)
            mb = std::stoul(argv[++i]);
        else if (a == "--echo")
            echo = true;
    }
    QApplication app(argc, argv);

    const auto dir = std::filesystem::temp_directory_path()
        / ("send_file_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ini = (dir / "Ombrel.INI").string();
    const std::string file = (dir / "payload.bin").string();

    // Binary content: every byte value, in an order that is not periodic in 255-byte chunks.
    std::string payload(mb << 20, '\0');
    // An xorshift generator with a fixed seed, so runs of the same size send the same bytes. The
    // state must start nonzero, since shifts and xors of zero stay zero.
    std::uint32_t x = 2463534242u;
    for (char& c : payload) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before SendFile reads it.
    std::ofstream(file, std::ios::binary)
        .write(payload.data(), static_cast<std::streamsize>(payload.size()));

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the kernel pick a free one. getsockname below reads the choice
    // back for the settings file.
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    // Written before the frame is built on this path, and after the bind, as the port is only
    // known then. The port is stored in network order, hence ntohs.
    std::ofstream(ini, std::ios::binary)
        << "[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=127.0.0.1\r\nPortNum=" << ntohs(a.sin_port)
        << "\r\nSocketType=1\r\n[Display]\r\nUseLimit=1\r\nLimit=1024\r\n";

    CMainFrame frame(ini, 12);
    SilentPrompt prompt;
    frame.SetPrompt(&prompt);
    frame.show();
    if (!echo)
        frame.RunCommand(ID_LOCAL_ECHO);
    frame.RunCommand(ID_TERMINAL_START);
    // The TCP client connects in the background.
    QElapsedTimer opening;
    opening.start();
    // Ends when the terminal runs, when the opening is given up, or after 10 seconds. Events must
    // be processed here for the background connect to be noticed.
    while (!frame.IsRunning() && frame.Session().IsOpening() && opening.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    if (!frame.IsRunning()) {
        std::fprintf(stderr, "send_file_bench: the terminal did not start\n");
        return 1;
    }
    // The kernel completes the connection from the listen backlog, so the client could connect
    // before this call, which then just picks it up.
    const int peer = ::accept(listener, nullptr, nullptr);

    std::string received;
    // Reserved up front so that regrowing a large string does not slow the reader during the
    // measurement.
    received.reserve(payload.size());
    std::atomic<bool> done { false };
    QElapsedTimer clock;
    qint64 lastByteNs = 0;
    std::thread reader([&] {
        char buf[1 << 16];
        // Counts bytes instead of waiting for a close, as the terminal keeps the connection open
        // after the file. An early close or error leaves received short, and the comparison fails.
        while (received.size() < payload.size()) {
            const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            received.append(buf, static_cast<std::size_t>(n));
        }
        // Taken on the reader thread, so the time the UI loop needs to see done is not counted in
        // the throughput.
        lastByteNs = clock.nsecsElapsed();
        done = true;
    });

    std::vector<double> lateMs;
    qint64 lastPulse = 0;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // Lateness is the gap since the previous tick less the 10 ms period: a gap of 37 ms counts
        // as 27, one of 9.5 ms as 0.
        lateMs.push_back(std::max(0.0, static_cast<double>(now - lastPulse) / 1e6 - 10.0));
        lastPulse = now;
    });
    std::set<int> progressSeen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressBar* bar = frame.InputBar()->SendProgress();
        if (bar->isVisibleTo(&frame))
            progressSeen.insert(bar->value());
    });

    // Must run before SendFile: the reader's end time and the pulse gaps are all measured from
    // this start.
    clock.start();
    lastPulse = clock.nsecsElapsed();
    pulse.start(10);
    watch.start(50);
    const qint64 sendStart = clock.nsecsElapsed();
    frame.Files().SendFile(file);
    const double sendCallMs = static_cast<double>(clock.nsecsElapsed() - sendStart) / 1e6;
    // The pulse and watch timers fire only while this loop processes events. The 50 ms limit
    // brings it back to check done even when events keep coming.
    while (!done.load())
        app.processEvents(QEventLoop::AllEvents, 50);
    // After the join, received and lastByteNs can be read without a lock.
    reader.join();
    pulse.stop();
    watch.stop();
    // The gap after the last tick counts too: a send that holds the loop to its end has no tick.
    lateMs.push_back(
        std::max(0.0, static_cast<double>(clock.nsecsElapsed() - lastPulse) / 1e6 - 10.0));

    // Runs from the clock's start to the last byte, so the SendFile call is included: 50 MB in 0.5
    // s gives 100 MB/s.
    const double seconds = static_cast<double>(lastByteNs) / 1e9;
    const double maxLate = lateMs.empty() ? 0.0 : *std::max_element(lateMs.begin(), lateMs.end());
    const bool same = received == payload;
    std::printf(
        "send_file_bench: %zu MB file over TCP loopback%s\n", mb, echo ? ", local echo" : "");
    std::printf(
        "  throughput      %.1f MB/s (%.2f s)\n", static_cast<double>(mb) / seconds, seconds);
    std::printf("  UI stall        max %.1f ms (%zu ticks of 10 ms)\n", maxLate, lateMs.size());
    std::printf("  SendFile call   %.1f ms (reading the file and queueing it)\n", sendCallMs);
    std::printf("  progress        %zu distinct positions seen\n", progressSeen.size());
    std::printf("  peer received   %s (%zu of %zu bytes)\n",
        same ? "the same bytes" : "DIFFERENT bytes", received.size(), payload.size());

    frame.RunCommand(ID_TERMINAL_STOP);
    ::close(peer);
    ::close(listener);
    std::filesystem::remove_all(dir);
    // Only the byte comparison decides the exit status; slow throughput or a long stall is just
    // printed.
    return same ? 0 : 1;
}
