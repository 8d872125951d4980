// Transfer speed of our XMODEM-1K and YMODEM against lrzsz, and of lrzsz against itself, over
// one socat pty pair. Prints one line per pairing; figures in bench/README.md.
//
//   build/bench/xmodem_bench [--mb N] [--runs R]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/send/xmodem/LrzszPeer.h"
#include "send/xmodem/XmodemReceiver.h"
#include "send/xmodem/XmodemSender.h"

using namespace ombrel::xmodem;
using namespace ombrel::xmodem::test;
namespace fs = std::filesystem;

namespace {

// The fixed seed gives the same bytes on every run, so figures from different runs and pairings
// compare like with like.
std::string RandomData(std::size_t n)
{
    std::mt19937 rng(42);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// A file that cannot be opened gives an empty string, which then fails the comparison with the
// data instead of throwing.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Result {
    double seconds = 0;
    bool ok = false;
};

// Both ends lrzsz: the sender behind pty end a, the receiver behind end b.
Result LrzszToLrzsz(const fs::path& dir, const std::string& data, bool ymodem)
{
    SocatPair pty(dir, "tty");
    const int a = OpenRaw(pty.a), b = OpenRaw(pty.b);
    fs::create_directories(dir / "out");
    // Written and closed before the clock starts, so preparing the source file costs the transfer
    // nothing.
    std::ofstream(dir / "data.bin", std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    const auto start = Clock::now();
    {
        // The receiver is started first, then the sender. XMODEM carries no file name, so rx is
        // told one; rb takes it from the YMODEM header. The -k option makes sx send 1K blocks, and
        // -c makes rx ask for CRC.
        Peer receiver(dir / "out", b,
            ymodem ? std::vector<std::string> { "rb", "-q", "-b" }
                   : std::vector<std::string> { "rx", "-q", "-b", "-c", "data.bin" });
        Peer sender(dir, a,
            ymodem ? std::vector<std::string> { "sb", "-q", "-b", "data.bin" }
                   : std::vector<std::string> { "sx", "-q", "-b", "-k", "data.bin" });
        // Polls every millisecond, which adds little to a transfer of seconds. After five minutes
        // the wait is given up, and the byte comparison decides the result.
        while ((receiver.Running() || sender.Running())
            && Clock::now() - start < std::chrono::minutes(5))
            ::usleep(1000);
    }
    // Taken after the block, so starting and ending both processes is part of the time, as it is
    // for our own side.
    Result r { std::chrono::duration<double>(Clock::now() - start).count(), false };
    const std::string got = ReadAll(dir / "out" / "data.bin");
    // Only the first data.size() bytes are compared, because XMODEM does not send the length and
    // the last block may be padded: 100 bytes can arrive as 128. A file that is too short still
    // fails.
    r.ok = got.compare(0, data.size(), data) == 0;
    ::close(a);
    ::close(b);
    return r;
}

// Our side on pty end a, lrzsz behind end b.
Result OursWithLrzsz(const fs::path& dir, const std::string& data, bool ymodem, bool weSend)
{
    SocatPair pty(dir, "tty");
    const int a = OpenRaw(pty.a), b = OpenRaw(pty.b);
    fs::create_directories(dir / "out");
    std::ofstream(dir / "data.bin", std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    FdLink link(a);
    FolderStore folder((dir / "out").string());
    TargetFileStore target((dir / "out" / "data.bin").string());
    // The cast gives both branches a common base type. YMODEM names its file itself, so it gets a
    // folder; XMODEM needs the full target path.
    IReceiveStore& store = ymodem ? static_cast<IReceiveStore&>(folder) : target;
    const Protocol protocol = ymodem ? Protocol::Ymodem : Protocol::Xmodem;
    const auto start = Clock::now();
    bool done = false;
    {
        std::vector<std::string> argv;
        if (weSend)
            argv = ymodem ? std::vector<std::string> { "rb", "-q", "-b" }
                          : std::vector<std::string> { "rx", "-q", "-b", "-c", "data.bin" };
        else
            argv = ymodem ? std::vector<std::string> { "sb", "-q", "-b", "data.bin" }
                          : std::vector<std::string> { "sx", "-q", "-b", "-k", "data.bin" };
        // lrzsz works in "out" when it receives, so that its data.bin does not overwrite the
        // source file in dir.
        Peer peer(weSend ? dir / "out" : dir, b, argv);
        std::unique_ptr<XmodemTransfer> m;
        if (weSend)
            m = std::make_unique<XmodemSender>(
                link, std::vector<SendFile> { { "data.bin", data } }, protocol, true);
        else
            m = std::make_unique<XmodemReceiver>(link, store, protocol);
        m->Start(Clock::now());
        // Both are required: Drive must succeed, and the transfer must have reached Done. The
        // limit of 300 seconds equals the five minutes of the lrzsz pair.
        done = Drive(*m, a, peer, std::chrono::seconds(300))
            && m->GetState() == XmodemTransfer::State::Done;
    }
    Result r { std::chrono::duration<double>(Clock::now() - start).count(), false };
    const std::string got = ReadAll(dir / "out" / "data.bin");
    r.ok = done && got.compare(0, data.size(), data) == 0;
    ::close(a);
    ::close(b);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t mb = 8;
    int runs = 3;
    // Options are read in pairs, so a last option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--mb") == 0)
            mb = std::stoul(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::stoi(argv[i + 1]);
    }
    const std::string data = RandomData(mb << 20);
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const fs::path root
        = fs::path(base && *base ? base : "/tmp") / ("xmodem-bench-" + std::to_string(::getpid()));
    std::printf("%zu MB random, best of %d runs, MB/s (MB = 2^20 bytes)\n", mb, runs);
    struct Case {
        const char* name;
        int kind; // 0 lrzsz-lrzsz, 1 we send, 2 we receive
        bool ymodem;
    };
    const Case cases[] = {
        { "XMODEM-1K  sx -> rx (lrzsz both ends)", 0, false },
        { "XMODEM-1K  ours -> rx", 1, false },
        { "XMODEM-1K  sx -> ours", 2, false },
        { "YMODEM     sb -> rb (lrzsz both ends)", 0, true },
        { "YMODEM     ours -> rb", 1, true },
        { "YMODEM     sb -> ours", 2, true },
    };
    for (const Case& c : cases) {
        // The fastest run gives the figure, but one bad run marks the whole pairing. With 8 MB,
        // runs of 2.0, 1.6 and 2.5 s give 4.0, 5.0 and 3.2, and 5.00 is printed.
        double best = 0;
        bool ok = true;
        for (int run = 0; run < runs; ++run) {
            const fs::path dir = root / std::to_string(run);
            // Cleared before each run, so a data.bin received earlier cannot pass for this run's
            // result.
            fs::remove_all(dir);
            fs::create_directories(dir);
            const Result r = c.kind == 0 ? LrzszToLrzsz(dir, data, c.ymodem)
                                         : OursWithLrzsz(dir, data, c.ymodem, c.kind == 1);
            ok = ok && r.ok;
            best = std::max(best, static_cast<double>(mb) / r.seconds);
            fs::remove_all(dir);
        }
        std::printf("%-40s %7.2f MB/s%s\n", c.name, best, ok ? "" : "  (FILE DIFFERS)");
        // Shows each line as soon as its pairing ends, even when the output goes to a pipe or
        // file.
        std::fflush(stdout);
    }
    fs::remove_all(root);
    return 0;
}
