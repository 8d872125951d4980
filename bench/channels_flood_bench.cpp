// Receive road of the channels: bytes written by a peer as fast as it can, through a channel's
// reader thread, into the received-block queue and out on a consumer thread (the UI's place).
#include "channels/NetChannel.h"
#include "channels/SerialChannel.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ombrel;

// Times the receive path end to end, over a pseudo-terminal and over loopback TCP. Each iteration
// sets up a fresh connection, queue and channel with the clock paused, then times a writer thread
// pushing the payload while the benchmark's own thread drains the queue. The channel must be open
// and its threads started before the writer begins, and the clock stops only after the byte count
// is reached and the writer is joined.
std::vector<std::uint8_t> Payload(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 7));
    return v;
}

// A write may take only part of the data, so the pointer and the remaining count advance by what
// was accepted. An interrupted call is retried; any other error, or a zero result, ends with
// false.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n)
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

/// Takes blocks off the queue until total bytes have come; returns the number of blocks.
std::size_t Consume(ReceivedBlockQueue& queue, std::size_t total)
{
    std::size_t got = 0, blocks = 0;
    while (got < total) {
        if (auto block = queue.TakeOldest()) {
            got += block->bytes.size();
            ++blocks;
        } else {
            // An empty queue is polled again rather than waited on, so wake-up latency stays out
            // of the timing. The byte count is the only way out of the loop.
            std::this_thread::yield();
        }
    }
    return blocks;
}

void BM_SerialPtyFlood(benchmark::State& state)
{
    // The shift turns MiB into bytes: 20 gives 20,971,520.
    const std::size_t total = static_cast<std::size_t>(state.range(0)) << 20;
    const auto payload = Payload(total);
    std::size_t blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int master = -1, slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            state.SkipWithError("openpty failed");
            return;
        }
        // Declared before the channel so that it is destroyed after it, since the channel's
        // threads are handed its address.
        ReceivedBlockQueue queue;
        CSerialChannel channel(queue);
        if (!channel.Open(name, 115200, 0, 8, 1, 2, 30) || !channel.StartThreads(&queue)) {
            state.SkipWithError("cannot open the pty");
            return;
        }
        state.ResumeTiming();
        std::thread peer([&] { WriteAll(master, payload.data(), payload.size()); });
        // Draining must overlap the writing: the pty buffers far less than the payload, so the
        // writer blocks until data is read.
        blocks += Consume(queue, total);
        peer.join();
        state.PauseTiming();
        channel.Close();
        ::close(master);
        ::close(slave);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
    state.counters["blocks/iter"]
        = static_cast<double>(blocks) / static_cast<double>(state.iterations());
}
// Wall time is used because the work is spread over several threads, and this thread's CPU time
// would miss the others.
BENCHMARK(BM_SerialPtyFlood)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TcpLoopbackFlood(benchmark::State& state)
{
    const std::size_t total = static_cast<std::size_t>(state.range(0)) << 20;
    const auto payload = Payload(total);
    for (auto _ : state) {
        state.PauseTiming();
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, so bind picks a free one and getsockname reads it back for the
        // channel to connect to.
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        ReceivedBlockQueue queue;
        CNetChannel channel(queue);
        if (!channel.Open("127.0.0.1", ntohs(a.sin_port), 30, 1, false, "", "")
            || !channel.StartThreads(&queue)) {
            state.SkipWithError("cannot connect");
            return;
        }
        // One thread can connect first and accept afterwards because the kernel completes the
        // handshake from the listen backlog.
        const int peer = ::accept(listener, nullptr, nullptr);
        state.ResumeTiming();
        std::thread writer([&] { WriteAll(peer, payload.data(), payload.size()); });
        Consume(queue, total);
        writer.join();
        state.PauseTiming();
        channel.Close();
        ::close(peer);
        ::close(listener);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
BENCHMARK(BM_TcpLoopbackFlood)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
