// XMODEM-1K and YMODEM sends through the real main frame (serial channel on a pty, the transfer
// dialog, the session's write path) to lrzsz's rx / rb behind the pty's other end, side by side
// with lrzsz's own sx / sb to the same receiver on a pty of the same kind. Prints one line per
// pairing: the best of the runs in MB/s, and the ratio of ours to lrzsz's.
//
//   build/bench/xmodem_terminal_bench [--mb N] [--runs R]
#include "send/xmodem/ui/CXmodemDlg.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/FrameXmodem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "../tests/send/xmodem/LrzszPeer.h"

using namespace ombrel;
namespace fs = std::filesystem;
using xmodem::test::Peer;

namespace {

// Prints each message box to stderr and answers Yes, so no run stops to wait for a click.
class SilentPrompt : public IUserPrompt {
public:
    MsgResult MessageBox(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        std::fprintf(stderr, "xmodem_terminal_bench: message: %s\n", qPrintable(text));
        return MsgResult::Yes;
    }
    void Beep() override { }
};

// A pty pair in raw mode on both ends: without that the terminal layer could echo, or rewrite CR
// and LF, inside the binary blocks. When openpty fails, both descriptors stay -1 and path stays
// empty.
struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        path = name;
        termios t {};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        // O_NONBLOCK belongs to the open file description, so a process that inherits the master
        // shares it. The slave is left as it is here; LrzszBoth sets it for sx / sb.
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
};

// YMODEM sends the file name in its first block, so rb needs none. XMODEM has no name to send, so
// rx is told data.bin, the name both callers look for in out.
std::vector<std::string> ReceiverArgs(bool ymodem)
{
    return ymodem ? std::vector<std::string> { "rb", "-q", "-b" }
                  : std::vector<std::string> { "rx", "-q", "-b", "-c", "data.bin" };
}

// Compares only the first data.size() bytes, because XMODEM carries no file length and padding may
// follow the data. A missing or shorter file still compares unequal.
bool SameAsSent(const fs::path& got, const std::string& data)
{
    std::ifstream in(got, std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(in), {} };
    return bytes.compare(0, data.size(), data) == 0;
}

// lrzsz on both ends of one pty: the sender on the slave, the receiver on the master.
double LrzszBoth(const fs::path& dir, const std::string& data, bool ymodem, bool& ok)
{
    Pty pty;
    fcntl(pty.slave, F_SETFL, O_NONBLOCK);
    const auto start = std::chrono::steady_clock::now();
    {
        Peer receiver(dir / "out", pty.master, ReceiverArgs(ymodem));
        Peer sender(dir, pty.slave,
            ymodem ? std::vector<std::string> { "sb", "-q", "-b", "data.bin" }
                   : std::vector<std::string> { "sx", "-q", "-b", "-k", "data.bin" });
        while ((receiver.Running() || sender.Running())
            && std::chrono::steady_clock::now() - start < std::chrono::minutes(5))
            ::usleep(1000);
        ok = receiver.Poll() == 0 && sender.Poll() == 0;
    }
    // Read after the block has closed, so ending both peers counts in the time, as it does in
    // Ours.
    const double s
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ok = ok && SameAsSent(dir / "out" / "data.bin", data);
    return s;
}

// Our main frame on the slave, the lrzsz receiver on the master.
double Ours(const fs::path& dir, const std::string& data, bool ymodem, bool& ok)
{
    Pty pty;
    const fs::path ini = dir / "Ombrel.INI";
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the frame is given its path.
    std::ofstream(ini, std::ios::binary)
        << "[Com]\r\nUseSerial=1\r\nPortName=" << pty.path << "\r\nProtocol=0\r\n";
    CMainFrame frame(ini.string(), 12);
    SilentPrompt prompt;
    // Set before the start command, so that a message raised while the port opens already goes to
    // stderr.
    frame.SetPrompt(&prompt);
    frame.RunCommand(ID_TERMINAL_START);
    ok = frame.IsRunning();
    if (!ok)
        return 0;
    // Building the frame and opening the port are not timed; launching the receiver is, as in
    // LrzszBoth.
    const auto start = std::chrono::steady_clock::now();
    {
        Peer receiver(dir / "out", pty.master, ReceiverArgs(ymodem));
        ok = frame.Xmodem().StartSend(ymodem ? xmodem::Protocol::Ymodem : xmodem::Protocol::Xmodem,
            true, { QString::fromStdString((dir / "data.bin").string()) });
        CXmodemDlg* dlg = frame.Xmodem().Dialog();
        // Our sender lives in this process, so the loop has to pump events where LrzszBoth can
        // just sleep. Testing ok first keeps dlg untouched when StartSend refused.
        while (ok && (dlg->Transfer().IsRunning() || receiver.Running())
            && std::chrono::steady_clock::now() - start < std::chrono::minutes(5))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ok = ok && dlg->Transfer().GetState() == xmodem::XmodemTransfer::State::Done
            && receiver.Poll() == 0;
    }
    const double s
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frame.RunCommand(ID_TERMINAL_STOP);
    ok = ok && SameAsSent(dir / "out" / "data.bin", data);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is built, which picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::size_t mb = 4;
    int runs = 3;
    // Options are read as pairs: "--mb 8 --runs 5" is taken at i = 1 and i = 3. A last word
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mb") == 0)
            mb = std::stoul(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::stoi(argv[i + 1]);
    }
    QApplication app(argc, argv);
    // The fixed seed gives the same bytes on every launch, so results can be compared.
    std::mt19937 rng(42);
    std::string data(mb << 20, '\0');
    for (char& c : data)
        c = static_cast<char>(rng());
    const char* base = std::getenv("TMPDIR");
    const fs::path root = fs::path(base && *base ? base : "/tmp")
        / ("xmodem-terminal-bench-" + std::to_string(::getpid()));
    std::printf("%zu MB random over a pty, best of %d runs, MB/s (MB = 2^20 bytes)\n", mb, runs);
    for (const bool ymodem : { false, true }) {
        double best[2] = { 0, 0 };
        bool allOk = true;
        for (int run = 0; run < runs; ++run) {
            // Both senders take turns within each run, so a slow spell of the machine is less
            // likely to hit only one.
            for (int ours = 0; ours < 2; ++ours) {
                const fs::path dir = root / std::to_string(run);
                // A fresh directory each time: a data.bin left in out by an earlier run would
                // otherwise pass SameAsSent.
                fs::remove_all(dir);
                fs::create_directories(dir / "out");
                std::ofstream(dir / "data.bin", std::ios::binary)
                    .write(data.data(), static_cast<std::streamsize>(data.size()));
                bool ok = false;
                const double s
                    = ours ? Ours(dir, data, ymodem, ok) : LrzszBoth(dir, data, ymodem, ok);
                allOk = allOk && ok;
                // Failed runs never count. 4 MB in 0.5 s gives 8 MB/s; with 8 for lrzsz and 6 for
                // ours the ratio printed is 0.75.
                if (ok && s > 0)
                    best[ours] = std::max(best[ours], static_cast<double>(mb) / s);
                fs::remove_all(dir);
            }
        }
        const char* name = ymodem ? "YMODEM   " : "XMODEM-1K";
        std::printf("%s  lrzsz %s: %6.2f MB/s   ours (main frame): %6.2f MB/s   ratio %.2f%s\n",
            name, ymodem ? "sb -> rb" : "sx -k -> rx", best[0], best[1],
            best[0] > 0 ? best[1] / best[0] : 0.0, allOk ? "" : "  (A RUN FAILED)");
        std::fflush(stdout);
    }
    fs::remove_all(root);
    return 0;
}
