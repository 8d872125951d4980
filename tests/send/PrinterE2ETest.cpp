// The printer transfer end to end: CFileTransfer writes through a small channel onto a pty (or a
// loopback TCP connection) whose other side is the printer device simulator
// (tests/sim/printer_sim.py).
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <random>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "SendHostRecorder.h"
#include "TransferUiRecorder.h"
#include "send/CFileTransfer.h"
#include "send/CInputLine.h"
#include "send/Crc32.h"
#include "support/TempDir.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the simulator
// runs with the test's own environment.
extern char** environ;

using namespace ombrel;

namespace {

// Upper bound of every wait: a hang fails the test instead of blocking the suite.
constexpr int MaxWaitMs = 120000;
// Length of one wait slice. The wait loops add it up only for slices that brought nothing, so a
// long transfer that keeps moving is not cut off at MaxWaitMs.
constexpr int PollMs = 50;

/// A channel on the pty master or the socket: SendBytes queues the bytes for a writer thread (which
/// writes them in 255-byte chunks, as the real channels do) and returns the chunk count.
class LinkHost : public test::SendHostRecorder {
public:
    // The descriptor is borrowed: TearDown closes it after this object is gone. The writer thread
    // starts inside the initialiser list, so everything it touches must already be constructed by
    // then.
    explicit LinkHost(int fd)
        : m_fd(fd)
        , m_writer([this] { WriterLoop(); })
    { }
    // Stopping does not discard queued bytes. The writer leaves only once the queue is empty, or
    // after a failed write, and the join keeps it from outliving the members it uses.
    ~LinkHost() override
    {
        {
            std::lock_guard lock(m_mutex);
            // Set under the mutex so that the change cannot fall between the writer's test of the
            // condition and its going to sleep, which would lose the wake-up.
            m_stop = true;
        }
        m_cv.notify_all();
        m_writer.join();
    }

    SendResult SendBytes(std::shared_ptr<const std::string> bytes, EchoForm, SendPart) override
    {
        ++writeCalls;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(*bytes);
        }
        m_cv.notify_all();
        const std::uint64_t from = queuedTotal;
        queuedTotal += bytes->size();
        return { false, static_cast<int>((bytes->size() + 254) / 255), from, queuedTotal };
    }

    // Counts calls, not chunks, so it grows by the same amount for a one-byte file and for a file
    // of several megabytes.
    int writeCalls = 0;

private:
    void WriterLoop()
    {
        for (;;) {
            std::string data;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                // Past the wait, an empty queue can only mean that m_stop is set. Testing the
                // queue instead of the flag lets blocks queued before the stop still go out.
                if (m_queue.empty())
                    return;
                // The block is moved out under the lock and written without it. A write that waits
                // for the device to read then does not hold up Write.
                data = std::move(m_queue.front());
                m_queue.pop_front();
            }
            for (std::size_t pos = 0; pos < data.size();) {
                const std::size_t n = std::min<std::size_t>(255, data.size() - pos);
                // The kernel may take fewer than n bytes, so the position moves on by w and the
                // rest goes into the next chunk.
                const ssize_t w = ::write(m_fd, data.data() + pos, n);
                if (w < 0 && errno == EINTR)
                    continue;
                // A dead link ends the thread. Later blocks are still accepted by Write but go
                // nowhere, and the test notices through the missing simulator report.
                if (w <= 0)
                    return;
                pos += static_cast<std::size_t>(w);
            }
        }
    }

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_queue;
    bool m_stop = false;
    // Must stay the last member: members are initialised in declaration order, and the thread uses
    // the mutex, the condition, the queue and the flag at once.
    std::thread m_writer;
};

enum class Link { Pty, Tcp };

struct PrinterE2E : ::testing::TestWithParam<Link> {
    test::TempDir dir;
    // Built from dir, which therefore has to stay declared above it.
    std::filesystem::path store = std::filesystem::path(dir.Path()) / "device";
    // The PC's end of the link: the pty master, or the connected socket in the TCP case, where
    // slave stays -1.
    int master = -1;
    int slave = -1;
    pid_t sim = -1;
    int simOut = -1;
    // Output read from the simulator but not yet returned as a line. One read may bring several
    // lines or part of one.
    std::string simBuffer;
    std::unique_ptr<LinkHost> host;
    std::unique_ptr<CInputLine> line;
    test::TransferUiRecorder ui;
    std::unique_ptr<CFileTransfer> transfer;
    // The fixed seed makes the file contents and requested read sizes repeat from run to run.
    std::mt19937 rng { 4711 };

    void SetUp() override
    {
        // The environment names the source tree; the build's own path stands in when it is unset.
        const char* src = std::getenv("OMBREL_SOURCE_DIR");
        if (!src)
            src = SEND_TEST_SOURCE_DIR;
        // A simulator that dies must fail the test, not kill it on the next socket write.
        std::signal(SIGPIPE, SIG_IGN);
        char name[256] = {};
        const bool pty = GetParam() == Link::Pty;
        if (pty) {
            ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
            termios tio {};
            ASSERT_EQ(tcgetattr(slave, &tio), 0);
            cfmakeraw(&tio);
            ASSERT_EQ(tcsetattr(slave, TCSANOW, &tio), 0);
        }

        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        if (pty)
            posix_spawn_file_actions_addclose(&actions, master);
        const std::string script = std::string(src) + "/tests/sim/printer_sim.py";
        const std::string storeArg = store.string();
        std::vector<std::string> args { "python3", script, "--store", storeArg, "--tty", name };
        if (!pty) {
            args.back() = "0";
            args[args.size() - 2] = "--tcp";
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&sim, "python3", &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        simOut = pipeFds[0];
        if (pty) {
            ASSERT_EQ(SimLine(), "READY");
        } else {
            const std::string ready = SimLine();
            ASSERT_EQ(ready.rfind("READY ", 0), 0u) << ready;
            sockaddr_in addr {};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(static_cast<std::uint16_t>(std::stoi(ready.substr(6))));
            master = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(master, 0);
            ASSERT_EQ(connect(master, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        }

        host = std::make_unique<LinkHost>(master);
        line = std::make_unique<CInputLine>(*host, *host);
        transfer = std::make_unique<CFileTransfer>(*host, *host, *line, ui, ui);
    }

    // The order matters. The objects go in reverse order of creation, and the host's destructor
    // joins the writer before the descriptor is closed, so the thread cannot write to a closed or
    // reused one. Closing the link then tells the simulator that its peer is gone, and only after
    // that is its exit awaited.
    void TearDown() override
    {
        transfer.reset();
        line.reset();
        host.reset();
        if (slave >= 0)
            close(slave);
        if (master >= 0)
            close(master);
        if (sim > 0) {
            int status = 0;
            for (int waited = 0; waited < MaxWaitMs && waitpid(sim, &status, WNOHANG) == 0;
                 waited += PollMs)
                usleep(PollMs * 1000);
            // If the loop already collected the process, this call fails with -1 and no signal
            // goes to a process id that may have been reused. A 0 means it is still running after
            // the full wait, so it is killed and reaped.
            if (waitpid(sim, &status, WNOHANG) == 0) {
                kill(sim, SIGKILL);
                waitpid(sim, &status, 0);
            }
        }
        if (simOut >= 0)
            close(simOut);
    }

    /// The simulator's next report line; empty when it said nothing within the bound.
    std::string SimLine()
    {
        for (int waited = 0; waited < MaxWaitMs;) {
            // The buffer is searched before polling, because an earlier read may already have
            // brought the next line and the pipe may stay silent.
            const std::size_t nl = simBuffer.find('\n');
            if (nl != std::string::npos) {
                std::string lineText = simBuffer.substr(0, nl);
                simBuffer.erase(0, nl + 1);
                return lineText;
            }
            pollfd p { simOut, POLLIN, 0 };
            if (poll(&p, 1, PollMs) <= 0) {
                waited += PollMs;
                continue;
            }
            char buf[512];
            const ssize_t n = read(simOut, buf, sizeof buf);
            // End of file or an error gives the same empty answer as a timeout. An unfinished line
            // stays in the buffer.
            if (n <= 0)
                return {};
            simBuffer.append(buf, static_cast<std::size_t>(n));
        }
        return {};
    }

    /// Runs the steps of a file send until the whole file was handed on.
    void RunFileSend()
    {
        for (int i = 0; i < 20000 && transfer->Streaming(); ++i) {
            transfer->Pump();
            ::usleep(200);
        }
    }

    /// Reads the pty in blocks of varying size and hands them to the printer receiver, as the
    /// display path does, until `done` holds. Returns the number of bytes read.
    template <typename Done> std::size_t Pump(Done done)
    {
        std::size_t total = 0;
        std::uniform_int_distribution<std::size_t> blockSize(1, 4096);
        std::string buf(4096, '\0');
        // The condition is tested before each read, so nothing is read once it holds. Only silent
        // slices count as idle.
        for (int idle = 0; !done(total) && idle < MaxWaitMs;) {
            pollfd p { master, POLLIN, 0 };
            if (poll(&p, 1, PollMs) <= 0) {
                idle += PollMs;
                continue;
            }
            const ssize_t n = read(master, buf.data(), blockSize(rng));
            if (n <= 0)
                break;
            total += static_cast<std::size_t>(n);
            // Bytes that arrive after the receiver has finished are still counted in the total but
            // not handed over, so surplus output from the device shows up in the returned number.
            if (transfer->Receiver().IsActive())
                transfer->Receiver().ReceivePrinterData(
                    std::string_view(buf.data(), static_cast<std::size_t>(n)));
        }
        return total;
    }

    std::string Binary(std::size_t size)
    {
        std::string data(size, '\0');
        std::uniform_int_distribution<int> byte(0, 255);
        for (char& c : data)
            c = static_cast<char>(byte(rng));
        // Make sure the protocol's own characters turn up inside the data.
        const char special[] = { '*', '#', ',', '\0', '\r', '\n', '\x11', '\x13', '\x03' };
        // Spreads the nine bytes evenly: for 255 bytes they land at 0, 28, 56 and so on up to 226.
        // A one-byte file gets just the '*'.
        for (std::size_t i = 0; i < size && i < sizeof special; ++i)
            data[i * size / sizeof special] = special[i];
        return data;
    }
};

// Nothing, one byte, exactly one 255-byte chunk, one byte more, and 5 MiB, which makes 20561
// chunks.
const std::size_t Sizes[] = { 0, 1, 255, 256, 5 * 1024 * 1024 };

} // namespace

TEST_P(PrinterE2E, FilesReachTheDeviceIntact)
{
    for (std::size_t size : Sizes) {
        SCOPED_TRACE(size);
        const std::string name = "UP" + std::to_string(size) + ".BIN";
        const std::string data = Binary(size);
        const std::string path = dir.File("pc-" + name);
        test::WriteBytes(path, data);
        ui.openAnswer = path;
        ui.nameAnswer = name;
        const int before = host->writeCalls;
        transfer->OnPrinterSendFile();
        RunFileSend();
        if (size == 0) {
            // An empty file is not sent at all.
            EXPECT_EQ(host->writeCalls, before);
            continue;
        }
        // The header, then the file in pieces as it is read.
        EXPECT_EQ(host->writeCalls,
            before + 1
                + static_cast<int>((size + FileReader::kPieceSize - 1) / FileReader::kPieceSize));
        EXPECT_EQ(ui.range, static_cast<int>((size + 254) / 255));
        ASSERT_EQ(SimLine(), "STORED " + name + " " + std::to_string(size) + " ok");
        EXPECT_TRUE(test::ReadBytes((store / name).string()) == data);
    }
}

TEST_P(PrinterE2E, FilesComeBackFromTheDeviceIntact)
{
    for (std::size_t size : Sizes) {
        SCOPED_TRACE(size);
        const std::string name = "DOWN" + std::to_string(size) + ".BIN";
        const std::string data = Binary(size);
        test::WriteBytes((store / name).string(), data);
        const std::string target = dir.File("pc-" + name);
        ui.nameAnswer = name;
        ui.saveAnswer = target;
        // Results pile up in ui.done over the loop, so completion shows as growth beyond this
        // count.
        const std::size_t results = ui.done.size();
        transfer->OnPrinterReceiveFile();
        // The device answers only as fast as the pty is read, so read before asking it.
        const std::string header = CFileTransfer::FormatTransferHeader(
            name, static_cast<std::uint32_t>(size), ComputeCrc32(data));
        // The byte count is needed as a second way out because an empty file gives no result. For
        // DOWN0.BIN the header "#T=DOWN0.BIN,0,0*" is 17 bytes long, and pumping stops there.
        const std::size_t read = Pump([&](std::size_t total) {
            return ui.done.size() > results || total >= header.size() + size;
        });
        EXPECT_EQ(read, header.size() + size);
        ASSERT_EQ(SimLine(), "SENT " + name + " " + std::to_string(size));
        if (size == 0) {
            // A header announcing no bytes never completes.
            EXPECT_TRUE(transfer->Receiver().IsActive());
            EXPECT_EQ(ui.done.size(), results);
            EXPECT_FALSE(std::filesystem::exists(target));
            continue;
        }
        ASSERT_EQ(ui.done.size(), results + 1);
        EXPECT_TRUE(ui.done.back());
        EXPECT_FALSE(transfer->Receiver().IsActive());
        EXPECT_TRUE(test::ReadBytes(target) == data);
    }
}

TEST_P(PrinterE2E, DeviceNamesNeverLeaveTheChosenFolders)
{
    // A name with path elements reaches the device as typed; the device keeps its store and the
    // PC writes only the file the user chose.
    const std::string data = Binary(300);
    const std::string path = dir.File("pc-src.bin");
    test::WriteBytes(path, data);
    ui.openAnswer = path;
    ui.nameAnswer = "..\\../evil.bin";
    transfer->OnPrinterSendFile();
    RunFileSend();
    ASSERT_EQ(SimLine(), "STORED ..\\../evil.bin 300 ok");
    EXPECT_TRUE(test::ReadBytes((store / "evil.bin").string()) == data);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "evil.bin"));

    ui.saveAnswer = dir.File("chosen.bin");
    transfer->OnPrinterReceiveFile();
    Pump([&](std::size_t) { return !ui.done.empty(); });
    ASSERT_EQ(SimLine(), "SENT ..\\../evil.bin 300");
    ASSERT_EQ(ui.done, std::vector<bool> { true });
    EXPECT_TRUE(test::ReadBytes(dir.File("chosen.bin")) == data);
}

// The generator gives the two runs the readable suffixes "pty" and "tcp" in the test names.
INSTANTIATE_TEST_SUITE_P(Links, PrinterE2E, ::testing::Values(Link::Pty, Link::Tcp),
    [](const ::testing::TestParamInfo<Link>& info) {
        return info.param == Link::Pty ? "pty" : "tcp";
    });
