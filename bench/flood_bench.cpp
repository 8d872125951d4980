// The whole receive road under a flood: the real main frame (offscreen) on a pty, N MB of text
// lines written into the pty master as fast as it takes them, the event loop running until the log
// file holds everything. Prints MB/s (first byte written to last byte logged), peak RSS, the
// lateness of a 10 ms timer on the UI thread (max and 99th percentile), and whether the log equals
// what was sent.
//
// --tcp floods from a loopback peer instead: the frame runs as TCP client of a local listener.
// --cat measures the yardstick alone; --vs-cat N runs N rounds in one process, each a cat of a
// pty then the road, and prints the median of the rounds' ratios: a pty flood's rate swings by
// a sixth from one run to the next here, so the figure needs many pairs, without a start each.
#include "app/TerminalSession.h"
#include "channels/NetChannel.h"
#include "channels/ReceivedBlockQueue.h"
#include "channels/SerialChannel.h"
#include "display/core/DisplayDocument.h"
#include "display/ui/COmbrelView.h"
#include "platform/UserPrompt.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace ombrel;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::size_t mb = 20;
    int limitKb = 0;
    bool timestamps = false;
    bool hex = false;
    bool tcp = false;
    bool tcpServer = false; ///< the frame is the TCP server and the peer connects to it
    bool hidden = false;
    bool check = true; ///< compare the log with what was sent (off for profiling)
    bool log = true; ///< logging on; without it the display is compared (no limit allowed)
    int serverWaitSeconds
        = 0; ///< only measure the CPU of a TCP server waiting this long for a peer
    std::string dir = "/tmp";
    std::string payloadOut; ///< write the payload to this file and exit (for the baselines)
    bool cat = false; ///< the baseline: the same pty and writer, read by `head -c` to /dev/null
    int vsCat = 0; ///< rounds of one cat then one road flood, in one process
    bool channelOnly = false; ///< --cat measures the serial channel alone instead of head
};

/// The length of every line; 0: lengths from 20 to 99.
std::size_t g_lineLength = 0;
/// Lines of eight labelled numbers ("a:12 b:-3.5 ..."), as a board prints for the plot.
bool g_numbers = false;
/// The Plot dock shown ("Plot"/"Shown"=1), reading every line.
bool g_plot = false;

/// Deterministic text lines of 20 to 99 printable characters ending in CR LF, made in pieces so
/// that the sender holds no copy of the whole flood. The flood ends in a CR LF.
class LineSource {
public:
    explicit LineSource(std::size_t total)
        : m_total(total)
    { }
    /// The next piece of at most `max` bytes, valid until the next call; empty at the end.
    std::string_view Next(std::size_t max)
    {
        m_buffer.erase(0, m_taken);
        while (m_buffer.size() < max && m_generated < m_total) {
            const std::size_t before = m_buffer.size();
            if (g_numbers) {
                for (unsigned k = 0; k < 8; ++k)
                    m_buffer += std::string(k ? " " : "") + static_cast<char>('a' + k) + ':'
                        + std::to_string(static_cast<int>((m_line * (k + 3)) % 2001) - 1000)
                        + (k % 2 ? ".25" : "");
            } else {
                // Character i of a line is ' ' + (line + i) % 95: a slice of a repeating cycle,
                // copied in one go so that the writer is never what limits the flood.
                const std::size_t len = g_lineLength ? g_lineLength : 20 + (m_line * 37) % 80;
                if (m_cycle.size() < 95 + len)
                    for (std::size_t i = m_cycle.size(); i < 95 + len; ++i)
                        m_cycle.push_back(static_cast<char>(' ' + i % 95));
                m_buffer.append(m_cycle, m_line % 95, len);
            }
            m_buffer += "\r\n";
            m_generated += m_buffer.size() - before;
            ++m_line;
        }
        m_taken = std::min({ max, m_buffer.size(), m_total - m_given });
        m_given += m_taken;
        if (m_given == m_total && m_taken >= 2) {
            m_buffer[m_taken - 2] = '\r';
            m_buffer[m_taken - 1] = '\n';
        }
        return { m_buffer.data(), m_taken };
    }

private:
    std::string m_buffer;
    std::string m_cycle;
    std::size_t m_taken = 0;
    std::size_t m_total;
    std::size_t m_generated = 0;
    std::size_t m_given = 0;
    unsigned m_line = 0;
};

/// The lines of the flood, as a whole (for the checks and the baselines' file).
std::string WholeFlood(std::size_t total)
{
    LineSource src(total);
    std::string out;
    out.reserve(total);
    for (auto piece = src.Next(1 << 16); !piece.empty(); piece = src.Next(1 << 16))
        out.append(piece);
    return out;
}

class SilentPrompt : public IUserPrompt {
public:
    MsgResult MessageBox(const QString& text, const QString&, MsgButtons, MsgIcon) override
    {
        std::fprintf(stderr, "flood_bench: message box: %s\n", qPrintable(text));
        return MsgResult::Ok;
    }
    void Beep() override { }
};

bool WriteAll(int fd, const char* data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

/// The flood written in pieces of 64 KB, made as it goes (the writer holds no copy of it).
void WriteFlood(int fd, std::size_t total)
{
    LineSource src(total);
    for (auto piece = src.Next(1 << 16); !piece.empty(); piece = src.Next(1 << 16))
        if (!WriteAll(fd, piece.data(), piece.size()))
            break;
}

long PeakRssKb()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::size_t FileSize(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

bool ParseArgs(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--mb") {
            const char* v = value();
            if (!v || std::atoi(v) <= 0)
                return false;
            o.mb = static_cast<std::size_t>(std::atoi(v));
        } else if (a == "--limit-kb") {
            const char* v = value();
            if (!v || std::atoi(v) < 0)
                return false;
            o.limitKb = std::atoi(v);
        } else if (a == "--timestamps") {
            o.timestamps = true;
        } else if (a == "--hex") {
            o.hex = true;
        } else if (a == "--tcp") {
            o.tcp = true;
        } else if (a == "--tcp-server") {
            o.tcp = true;
            o.tcpServer = true;
        } else if (a == "--line") {
            const char* v = value();
            if (!v || std::atol(v) <= 0)
                return false;
            g_lineLength = static_cast<std::size_t>(std::atol(v));
        } else if (a == "--server-wait") {
            const char* v = value();
            if (!v || std::atoi(v) <= 0)
                return false;
            o.serverWaitSeconds = std::atoi(v);
        } else if (a == "--numbers") {
            g_numbers = true;
        } else if (a == "--plot") {
            g_plot = true;
        } else if (a == "--cat") {
            o.cat = true;
        } else if (a == "--channel-only") {
            o.channelOnly = true;
        } else if (a == "--vs-cat") {
            const char* v = value();
            if (!v || std::atoi(v) <= 0)
                return false;
            o.vsCat = std::atoi(v);
        } else if (a == "--no-check") {
            o.check = false;
        } else if (a == "--no-log") {
            o.log = false;
        } else if (a == "--hidden") {
            o.hidden = true;
        } else if (a == "--dir") {
            const char* v = value();
            if (!v)
                return false;
            o.dir = v;
        } else if (a == "--payload") {
            const char* v = value();
            if (!v)
                return false;
            o.payloadOut = v;
        } else {
            return false;
        }
    }
    return true;
}

/// The log with every line's timestamp ("DD.MM.YYYY HH:MM:SS.mmm - ") taken out; empty when a
/// line does not start with one.
std::string StripTimestamps(const std::string& log, bool& wellFormed)
{
    constexpr std::size_t kStamp = 26;
    std::string out;
    out.reserve(log.size());
    wellFormed = true;
    std::size_t at = 0;
    while (at < log.size()) {
        if (log.size() - at < kStamp || log[at + 2] != '.' || log[at + 10] != ' '
            || log[at + 23] != ' ' || log[at + 24] != '-') {
            wellFormed = false;
            return out;
        }
        at += kStamp;
        const std::size_t nl = log.find('\n', at);
        const std::size_t end = nl == std::string::npos ? log.size() : nl + 1;
        out.append(log, at, end - at);
        at = end;
    }
    return out;
}

/// The line feeds in n bytes, sixteen at a time: the log watcher reads the whole flood.
std::size_t CountLineFeeds(const char* p, std::size_t n)
{
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        count += static_cast<std::size_t>(
            __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))));
    }
#endif
    for (; i < n; ++i)
        count += p[i] == '\n';
    return count;
}

/// A host that answers nothing: the server wait below has no dialog.
class QuietHost : public IChannelHost {
public:
    void ShowWriteFailure(const WriteFailure&) override { }
    void AskContinue(const std::string&, std::function<void(bool)> answer) override
    {
        answer(false);
    }
    void ShowMessage(const std::string& text) override
    {
        std::fprintf(stderr, "flood_bench: %s\n", text.c_str());
    }
    void BeginServerWait(int) override { }
    void ProcessServerWaitEvents() override { }
    void EndServerWait() override { }
    void SetPeerAddress(const std::string&) override { }
};

double CpuSeconds()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// The CPU time a TCP server spends waiting `seconds` for a peer that never comes.
int MeasureServerWait(int seconds)
{
    QuietHost host;
    ReceivedBlockQueue queue;
    CNetChannel channel(queue);
    channel.SetHost(&host);
    std::thread cancel([&] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        channel.CancelServerWait();
    });
    const double cpu0 = CpuSeconds();
    const auto t0 = Clock::now();
    const bool opened = channel.Open("", 0, 30, 1, false, "", "");
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = CpuSeconds() - cpu0;
    cancel.join();
    std::printf("flood_bench: TCP server wait of %.2f s without a peer: %.1f ms CPU (%.3f %%)%s\n",
        wall, cpu * 1000, 100 * cpu / wall, opened ? " (a peer came?)" : "");
    return 0;
}

/// A pty pair whose device end is raw, as a serial port is; its name goes into `name` (256 bytes).
bool OpenRawPty(int& master, int& slave, char* name)
{
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return false;
    }
    termios t {};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    return true;
}

/// The yardstick: the same pty as the frame gets (raw), the same writer, and `head -c N` (a `cat`
/// that stops after N bytes) reading the other end to /dev/null. MB/s from the first byte written
/// to the reader's exit; 0 when it failed.
double CatRate(std::size_t total)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (!OpenRawPty(master, slave, name))
        return 0;
    const std::string count = std::to_string(total);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 0;
    }
    if (child == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(slave, 0);
        ::dup2(devNull, 1);
        ::execlp("head", "head", "-c", count.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    // The reader has started once it holds the pty open; a flood written before would only wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto t0 = Clock::now();
    std::thread writer([&] { WriteFlood(master, total); });
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    writer.join();
    ::close(master);
    ::close(slave);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "flood_bench: head -c failed\n");
        return 0;
    }
    return static_cast<double>(total) / (1 << 20) / seconds;
}

/// The channel alone in place of `head`: the serial channel's reader on the same kind of pty, its
/// blocks taken by a thread that drops them, woken as the UI thread is. Tells the reader's share
/// of a gap between the road and cat. 0 when it failed.
double ChannelRate(std::size_t total)
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (!OpenRawPty(master, slave, name))
        return 0;
    ReceivedBlockQueue queue;
    std::mutex mutex;
    std::condition_variable woken;
    bool posted = false;
    queue.SetNotifier([&](int) {
        std::lock_guard lock(mutex);
        posted = true;
        woken.notify_one();
    });
    CSerialChannel channel(queue);
    if (!channel.Open(name, 115200, 0, 8, 1, 0, 30) || !channel.StartThreads(&queue))
        return 0;
    const auto t0 = Clock::now();
    std::thread writer([&] { WriteFlood(master, total); });
    std::size_t got = 0;
    std::vector<std::uint32_t> sizes;
    while (got < total) {
        {
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return posted; });
            posted = false;
        }
        while (const auto bytes = queue.TakeRun(256, SIZE_MAX, sizes))
            got += bytes->size();
        queue.ReleaseTaken();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    writer.join();
    channel.Close();
    ::close(master);
    ::close(slave);
    return static_cast<double>(total) / (1 << 20) / seconds;
}

int MeasureCat(std::size_t total)
{
    const double mbps = CatRate(total);
    if (mbps <= 0)
        return 1;
    std::printf("flood_bench: cat of the pty, %zu MB\n", total >> 20);
    std::printf("  throughput      %.1f MB/s (%.2f s)\n", mbps,
        static_cast<double>(total) / (1 << 20) / mbps);
    std::printf("RESULT mode=cat mb=%zu mbps=%.2f\n", total >> 20, mbps);
    return 0;
}

/// The value below which the share `q` of the values lies (linear between neighbours).
double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (v[above] - v[below]) * (at - static_cast<double>(below));
}

std::string CrLfAsLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out.push_back(text[i]);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::fprintf(stderr,
            "usage: flood_bench [--mb N] [--limit-kb K] [--timestamps] [--hex] [--tcp] "
            "[--tcp-server]\n"
            "                   [--hidden] [--numbers] [--plot]\n"
            "                   [--no-check] [--no-log] [--line LEN] [--dir D]\n"
            "                   [--payload FILE] [--server-wait SECONDS] [--cat] [--vs-cat "
            "ROUNDS]\n");
        return 2;
    }
    if (o.vsCat > 0 && (o.tcp || (!o.log && o.limitKb > 0))) {
        std::fprintf(
            stderr, "flood_bench: --vs-cat measures the pty road (without a log: no limit)\n");
        return 2;
    }
    if (o.serverWaitSeconds > 0)
        return MeasureServerWait(o.serverWaitSeconds);
    const std::size_t total = o.mb << 20;
    if (o.cat && o.channelOnly) {
        // The channel alone against head, round by round.
        std::vector<double> ratios;
        for (int i = 0; i < std::max(o.vsCat, 1); ++i) {
            const double cat = CatRate(total);
            const double channel = ChannelRate(total);
            if (cat <= 0 || channel <= 0)
                return 1;
            ratios.push_back(channel / cat);
            std::fprintf(
                stderr, "round %d: cat %.1f MB/s, channel %.1f MB/s\n", i + 1, cat, channel);
        }
        std::printf("RESULT mode=channel-vs-cat ratio=%.3f ratio_q1=%.3f ratio_q3=%.3f\n",
            Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75));
        return 0;
    }
    if (o.cat)
        return MeasureCat(total);
    if (!o.payloadOut.empty()) {
        std::ofstream(o.payloadOut, std::ios::binary) << WholeFlood(total);
        return 0;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    char dirTemplate[512];
    std::snprintf(dirTemplate, sizeof dirTemplate, "%s/flood_bench_XXXXXX", o.dir.c_str());
    if (!::mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;
    const std::string ini = dir + "/Ombrel.INI";
    const std::string logFile = dir + "/flood.log";

    int master = -1, slave = -1, listener = -1, peer = -1;
    int tcpPort = 0;
    std::string settings;
    if (o.tcp) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(listener, 1) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            std::perror("loopback listener");
            return 1;
        }
        tcpPort = ntohs(a.sin_port);
        if (o.tcpServer) {
            // The port only: the frame listens on it, and the peer connects once it does.
            ::close(listener);
            listener = -1;
        }
        settings = std::string("[Com]\r\nUseSerial=0\r\n[Net]\r\nIPAdr=")
            + (o.tcpServer ? "" : "127.0.0.1") + "\r\nPortNum=" + std::to_string(tcpPort)
            + "\r\nSocketType=1\r\n";
    } else {
        char name[256] = {};
        if (!OpenRawPty(master, slave, name))
            return 1;
        settings = std::string("[Com]\r\nUseSerial=1\r\nPortName=") + name
            + "\r\nProtocol=0\r\nBaud=115200\r\n";
    }
    settings += std::string("[Display]\r\nUseLogging=") + (o.log ? "1" : "0")
        + "\r\nLogfile=" + logFile + "\r\n";
    if (o.limitKb > 0)
        settings += "UseLimit=1\r\nLimit=" + std::to_string(o.limitKb) + "\r\n";
    if (g_plot)
        settings += "[Plot]\r\nShown=1\r\n";
    std::ofstream(ini, std::ios::binary) << settings;

    const long rssBeforeFrame = PeakRssKb();
    CMainFrame frame(ini, 12);
    SilentPrompt prompt;
    frame.SetPrompt(&prompt);
    if (!o.hidden)
        frame.show();
    if (o.timestamps)
        frame.RunCommand(ID_TIMESTAMPS);
    if (o.hex)
        frame.RunCommand(ID_HEX_MODE);
    // The frame opens the channel of the settings: the pty, or a TCP client of the listener.
    std::thread connector;
    if (o.tcpServer) {
        // Connects as soon as the frame's server wait listens (it runs inside Start).
        connector = std::thread([&] {
            for (int attempt = 0; attempt < 1000 && peer < 0; ++attempt) {
                const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in to {};
                to.sin_family = AF_INET;
                to.sin_port = htons(static_cast<std::uint16_t>(tcpPort));
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                    peer = s;
                    break;
                }
                ::close(s);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    frame.RunCommand(ID_TERMINAL_START);
    if (connector.joinable())
        connector.join();
    if (!frame.IsRunning()) {
        std::fprintf(stderr, "flood_bench: the terminal did not start\n");
        return 1;
    }
    if (o.tcp && !o.tcpServer)
        peer = ::accept(listener, nullptr, nullptr);
    app.processEvents();
    const long rssStarted = PeakRssKb();

    // With timestamps every line gains its stamp in the log, and a CR LF split across two reads is
    // logged as a line feed alone, so the log's size is not known beforehand: it is complete once
    // it holds as many line feeds as were sent (the flood ends in one).
    const bool stamped = o.timestamps && !o.hex;
    std::size_t sentLines = 0;
    {
        LineSource src(total);
        for (auto piece = src.Next(1 << 16); !piece.empty(); piece = src.Next(1 << 16))
            sentLines += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    }
    std::string flood; // made after the first flood: the peak memory is the road's alone
    long peakRss = 0;
    const int sink = o.tcp ? peer : master;

    // The UI thread's pulse: a 10 ms timer whose lateness shows how long the loop was held up.
    std::vector<double> lateMs;
    lateMs.reserve(1 << 16);
    QElapsedTimer pulseClock;
    pulseClock.start();
    qint64 lastPulse = pulseClock.nsecsElapsed();
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = pulseClock.nsecsElapsed();
        lateMs.push_back(std::max(0.0, static_cast<double>(now - lastPulse) / 1e6 - 10.0));
        lastPulse = now;
    });

    // How far the UI falls behind: the most blocks waiting in the hand-off queue, sampled off the
    // UI thread since a late UI thread would miss the peaks.
    std::atomic<bool> sampling { true };
    std::size_t backlogMax = 0;
    std::atomic<std::size_t> roundBacklog { 0 };
    std::thread sampler([&] {
        while (sampling.load()) {
            const std::size_t now = ReceivedBlockQueue::Instance().Size();
            backlogMax = std::max(backlogMax, now);
            if (now > roundBacklog.load())
                roundBacklog.store(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    struct Round {
        bool done = false;
        double seconds = 0;
        double tailMs = 0; ///< from the last byte written to the last one logged
        std::size_t backlog = 0; ///< the most blocks waiting
        bool logOk = false;
        std::string detail;
    };
    // One flood through the road: written into the pty, the event loop running until the log (or
    // the display) holds all of it, then compared with what was sent.
    std::size_t shownUpTo = 0;
    std::size_t shownLines = 0;
    auto roadRound = [&]() {
        Round r;
        roundBacklog.store(0);
        // The pulse runs only while the loop does: a cat round between holds no loop.
        lastPulse = pulseClock.nsecsElapsed();
        pulse.start(10);
        Clock::time_point firstWrite {};
        Clock::time_point lastWrite {};
        std::thread writer([&] {
            firstWrite = Clock::now();
            WriteFlood(sink, total);
            lastWrite = Clock::now();
        });

        // The log is watched on a thread of its own, so that reading it costs the UI thread
        // nothing; only without a log is the display watched, on the UI thread that owns it.
        std::atomic<bool> logComplete { false };
        std::atomic<bool> watching { true };
        Clock::time_point lastLogged {};
        std::thread logWatcher;
        if (o.log) {
            logWatcher = std::thread([&] {
                int logFd = -1;
                std::size_t loggedLines = 0;
                std::vector<char> chunk(1 << 20);
                auto complete = [&] {
                    if (!stamped)
                        return FileSize(logFile) >= total;
                    if (logFd < 0)
                        logFd = ::open(logFile.c_str(), O_RDONLY | O_CLOEXEC);
                    ssize_t n = 0;
                    while (logFd >= 0 && (n = ::read(logFd, chunk.data(), chunk.size())) > 0)
                        loggedLines += CountLineFeeds(chunk.data(), static_cast<std::size_t>(n));
                    return loggedLines >= sentLines;
                };
                while (watching.load()) {
                    if (complete()) {
                        lastLogged = Clock::now();
                        logComplete.store(true);
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (logFd >= 0)
                    ::close(logFd);
            });
        }
        QTimer watch;
        // Without a log the display is watched: a CR LF split across two blocks is shown as a line
        // feed alone, so the display is complete once it holds as many line feeds as were sent.
        auto complete = [&] {
            if (o.log)
                return logComplete.load();
            const DisplayDocument& doc = frame.View()->Document();
            if (o.vsCat > 0) {
                // Rounds: the line index tells, without copying the text on the UI thread (each
                // line of the flood ends in a line feed; the index counts the empty one after).
                if (doc.LineCount() <= sentLines)
                    return false;
                lastLogged = Clock::now();
                return true;
            }
            const std::string part = doc.Substr(shownUpTo, doc.Length());
            shownLines += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
            shownUpTo = doc.Length();
            if (shownLines < sentLines)
                return false;
            lastLogged = Clock::now();
            return true;
        };
        // A loop of the round's own: a quit left over from the last round cannot end this one.
        QEventLoop loop;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!r.done && complete()) {
                r.done = true;
                loop.quit();
            }
        });
        watch.start(2);
        // A hung road must not hang the bench: give up after a generous time.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] { loop.quit(); });
        giveUp.start(static_cast<int>(std::max<std::size_t>(60, o.mb * 3)) * 1000);
        loop.exec();
        pulse.stop();
        // The gap after the last tick is a stall as well (a flood's end can hold the loop).
        lateMs.push_back(
            std::max(0.0, static_cast<double>(pulseClock.nsecsElapsed() - lastPulse) / 1e6 - 10.0));
        watch.stop();
        watching.store(false);
        if (logWatcher.joinable())
            logWatcher.join();
        if (!r.done) {
            // The writer may be blocked on a full pty for good: report and leave.
            std::printf("flood_bench: did not finish: log holds %zu of %zu bytes\n",
                FileSize(logFile), total);
            std::fflush(stdout);
            std::_Exit(1);
        }
        writer.join();
        if (peakRss == 0)
            peakRss = PeakRssKb();
        if (o.check && flood.empty())
            flood = WholeFlood(total);
        r.seconds = std::chrono::duration<double>(lastLogged - firstWrite).count();
        r.tailMs = std::chrono::duration<double, std::milli>(lastLogged - lastWrite).count();
        r.backlog = roundBacklog.load();

        r.logOk = !o.check;
        if (o.check && !o.log) {
            r.logOk = CrLfAsLf(frame.View()->Document().Text()) == CrLfAsLf(flood);
        } else if (o.check) {
            std::ifstream in(logFile, std::ios::binary);
            std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (stamped) {
                bool wellFormed = false;
                r.logOk
                    = CrLfAsLf(StripTimestamps(log, wellFormed)) == CrLfAsLf(flood) && wellFormed;
            } else {
                r.logOk = log == flood;
            }
            if (!r.logOk)
                r.detail = " (log " + std::to_string(log.size()) + " bytes, "
                    + std::to_string(total) + " sent)";
        }
        // The next round logs into a new file: the road notices the old one is gone and makes it.
        ::unlink(logFile.c_str());
        if (!o.log)
            frame.View()->ClearDisplay(); // the next round's display is compared on its own
        return r;
    };

    const double mib = static_cast<double>(total) / (1 << 20);
    std::vector<double> catRates, roadRates, ratios;
    Round last;
    bool allOk = true;
    const int rounds = std::max(o.vsCat, 1);
    for (int i = 0; i < rounds; ++i) {
        const double catRate = o.vsCat == 0 ? 0
            : o.channelOnly                 ? ChannelRate(total)
                                            : CatRate(total);
        last = roadRound();
        allOk = allOk && last.logOk;
        const double roadRate = mib / last.seconds;
        if (o.vsCat > 0) {
            if (catRate <= 0)
                return 1;
            catRates.push_back(catRate);
            roadRates.push_back(roadRate);
            ratios.push_back(roadRate / catRate);
            std::fprintf(stderr,
                "round %d: cat %.1f MB/s, road %.1f MB/s, ratio %.3f, tail %.1f ms, backlog "
                "%zu%s\n",
                i + 1, catRate, roadRate, roadRate / catRate, last.tailMs, last.backlog,
                last.logOk ? "" : ", log DIFFERS");
        }
    }
    sampling.store(false);
    sampler.join();

    std::sort(lateMs.begin(), lateMs.end());
    const double maxLate = lateMs.empty() ? 0 : lateMs.back();
    const double p99Late = lateMs.empty() ? 0 : lateMs[lateMs.size() * 99 / 100];
    const char* mode = o.tcpServer ? "tcp-server" : o.tcp ? "tcp" : "pty";

    const std::string lines
        = g_lineLength ? ", lines of " + std::to_string(g_lineLength) : std::string();
    std::printf("flood_bench: %s %zu MB%s%s%s%s%s, limit %d KB\n", mode, o.mb,
        o.log ? "" : ", no log", o.timestamps ? ", timestamps" : "", o.hex ? ", hex" : "",
        o.hidden ? ", hidden" : "", lines.c_str(), o.limitKb);
    if (o.vsCat > 0) {
        std::printf("  against cat     %d rounds, each a cat of a pty then the road\n", rounds);
        std::printf("  cat             median %.1f MB/s\n", Quantile(catRates, 0.5));
        std::printf("  road            median %.1f MB/s\n", Quantile(roadRates, 0.5));
        std::printf("  road / cat      median %.3f (quartiles %.3f to %.3f)\n",
            Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75));
    } else {
        std::printf("  throughput      %.1f MB/s (%.2f s)\n", mib / last.seconds, last.seconds);
    }
    std::printf("  peak RSS        %.1f MB in the first flood (%.1f MB before the frame, %.1f MB "
                "started)\n",
        static_cast<double>(peakRss) / 1024, static_cast<double>(rssBeforeFrame) / 1024,
        static_cast<double>(rssStarted) / 1024);
    std::printf("  UI stall        max %.1f ms, p99 %.1f ms (%zu ticks of 10 ms)\n", maxLate,
        p99Late, lateMs.size());
    std::printf("  backlog         at most %zu blocks waiting in the hand-off queue\n", backlogMax);
    // What the road adds after the pty took the last byte: the queue's rest, the log's last write.
    std::printf("  tail            %.1f ms from the last byte written to the last one logged\n",
        last.tailMs);
    std::printf("  display holds   %.1f MB\n",
        static_cast<double>(frame.View()->Document().Length()) / (1 << 20));
    std::printf("  log check       %s%s\n",
        !o.check      ? "skipped"
            : !allOk  ? "DIFFERS"
            : !o.log  ? "display equal to what was sent (CR LF as LF)"
            : stamped ? "equal to what was sent (stamps out, CR LF as LF)"
                      : "equal to what was sent",
        last.detail.c_str());
    if (g_plot) {
        PlotFeed& plot = frame.Session().Plot();
        plot.Flush();
        const auto lock = plot.Lock();
        std::string names;
        for (const auto& s : plot.Data().AllSeries())
            names += " " + s->name;
        std::printf("  plot            %lld samples kept of the series%s\n",
            static_cast<long long>(plot.Data().NextSample()), names.c_str());
    }
    if (o.vsCat > 0)
        std::printf("RESULT mode=%s mb=%zu limit_kb=%d rounds=%d cat_mbps=%.2f mbps=%.2f "
                    "ratio=%.3f ratio_q1=%.3f ratio_q3=%.3f log_ok=%d\n",
            mode, o.mb, o.limitKb, rounds, Quantile(catRates, 0.5), Quantile(roadRates, 0.5),
            Quantile(ratios, 0.5), Quantile(ratios, 0.25), Quantile(ratios, 0.75), allOk ? 1 : 0);
    else
        std::printf("RESULT mode=%s mb=%zu limit_kb=%d mbps=%.2f rss_mb=%.1f stall_max_ms=%.1f "
                    "stall_p99_ms=%.1f backlog=%zu log_ok=%d\n",
            mode, o.mb, o.limitKb, mib / last.seconds, static_cast<double>(peakRss) / 1024, maxLate,
            p99Late, backlogMax, allOk ? 1 : 0);

    frame.RunCommand(ID_TERMINAL_STOP);
    if (o.tcp) {
        ::close(peer);
        ::close(listener);
    } else {
        ::close(master);
        ::close(slave);
    }
    ::unlink(logFile.c_str());
    ::unlink(ini.c_str());
    ::rmdir(dir.c_str());
    return allOk ? 0 : 1;
}
