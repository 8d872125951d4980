/*
 * Exercises LoadWebfile with real connections on the loopback interface, both directly and from a
 * script. The first suite shares one python3 server, started as a child process before its first
 * test and stopped after its last. The tests of the bounds use a server thread inside this process
 * that goes on sending until it is stopped or the client leaves. A failed download shows as an
 * empty or shortened body plus a line in the debug output, so a DebugCapture is created before the
 * calls whose messages are compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ScriptTestSupport.h"
#include "script/COmbScript.h"
#include "script/WebLoader.h"
#include "support/Loopback.h"

namespace ombrel {
namespace {

namespace fs = std::filesystem;

// Tries one blocking connect and closes it again. Loopback refuses at once if nobody listens, so
// this can be polled while the server starts, and asked again before each test.
bool CanConnect(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(s);
    return ok;
}

/// python3's http.server on 127.0.0.1, serving a temporary directory for the whole suite.
class WebLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the six X in place, so it needs a writable buffer, and the name is
        // valid only after the call.
        std::string pattern = (fs::temp_directory_path() / "ombrel-web-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_dir = pattern;
        std::ofstream(s_dir / "hello.txt", std::ios::binary) << "Hello from the device\r\n";
        // Piece one (1023 bytes) holds a NUL, so its rest is dropped; piece two counts again.
        std::string pieces(1020, 'a');
        // The length keeps the NUL in the string. 1020 + 3 bytes fill the first piece of 1023
        // exactly, so "tail" begins the second piece.
        pieces += std::string("\0xy", 3);
        pieces += "tail";
        std::ofstream(s_dir / "nul.bin", std::ios::binary) << pieces;
        // 50 * 1024 * 1024 is 52428800 bytes, the number the script test below expects to see
        // displayed.
        std::ofstream(s_dir / "big.bin", std::ios::binary) << std::string(50 * 1024 * 1024, 'x');

        s_port = test::FreeLoopbackPort();
        // The child becomes the server through execlp. If python3 cannot be started, it leaves by
        // _exit(127), which skips the exit handlers and buffers it inherited from the test
        // program.
        s_server = ::fork();
        if (s_server == 0) {
            // Descriptors 1 and 2 are pointed at /dev/null so that the server's request log does
            // not mix with the test output.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string port = std::to_string(s_port);
            ::execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1",
                "--directory", s_dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits at most about 400 * 25 ms, ten seconds, and goes on as soon as a connection
        // succeeds. Running out of tries is no failure here; SetUp then skips the tests.
        for (int i = 0; i < 400 && !CanConnect(s_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    static void TearDownTestSuite()
    {
        // The test matters: s_server stays -1 if nothing was forked, and kill with -1 would signal
        // every process this user may signal. waitpid collects the child so that no zombie
        // remains.
        if (s_server > 0) {
            ::kill(s_server, SIGTERM);
            ::waitpid(s_server, nullptr, 0);
        }
        fs::remove_all(s_dir);
    }
    void SetUp() override
    {
        // Asked before each test, so a machine without python3 skips the suite and does not fail
        // it.
        if (!CanConnect(s_port))
            GTEST_SKIP() << "python3 -m http.server did not start";
    }
    static std::string Url(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(s_port) + "/" + path;
    }

    // Static because the suite functions are static and gtest builds a new fixture object for each
    // test; the server and its directory are shared through these.
    static inline fs::path s_dir;
    static inline int s_port = 0;
    static inline pid_t s_server = -1;
};

TEST_F(WebLoaderTest, DownloadsTheBody)
{
    test::DebugCapture debug;
    EXPECT_EQ(LoadWebfile(Url("hello.txt"), 1000), "Hello from the device\r\n");
    // The first piece ends at its NUL, which drops "xy" as well, and the second is appended whole:
    // 1020 letters and "tail".
    EXPECT_EQ(LoadWebfile(Url("nul.bin"), 1000), std::string(1020, 'a') + "tail");
    EXPECT_EQ(LoadWebfile(Url("big.bin"), 1000).size(), 50u * 1024 * 1024);
    // Three successful downloads leave no line behind, so any debug text means a failure.
    EXPECT_EQ(debug.Text(), "");
}

TEST_F(WebLoaderTest, FailuresGoToTheDebugOutputOnly)
{
    struct Case {
        const char* name;
        std::string url;
        int timeout;
        std::string debug;
    };
    // Four different faults share this message: two schemes that are not plain http, a space in
    // the path, and a text without a scheme.
    const std::string badUrl = "ERR: 1\nINET ERR: 1 - Internal Error: bad URL\n";
    // A port that was just found free has no listener, so the connection is refused; nothing here
    // may start listening on it before the case has run.
    const std::string closed = "http://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/";
    const Case cases[] = {
        { "empty-url", "", 1000, "" },
        { "secure-http-refused", "https://127.0.0.1/", 1000, badUrl },
        { "file-scheme-refused", "file:///etc/passwd", 1000, badUrl },
        { "spaces", "http://127.0.0.1/a b", 1000, badUrl },
        { "not-a-url", "nonsense", 1000, badUrl },
        { "not-found", Url("missing.html"), 1000,
            "Server ERR: 404 (" + Url("missing.html") + ")\n" },
        { "closed-port", closed, 200,
            "INET ERR: [12029] - A connection with the server could not be established\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the text compared holds only the messages of that one
        // call.
        test::DebugCapture debug;
        EXPECT_EQ(LoadWebfile(c.url, c.timeout), "");
        EXPECT_EQ(debug.Text(), c.debug);
    }
}

TEST_F(WebLoaderTest, ConnectTimeOutApplies)
{
    // A listener that never accepts, with its queue filled: further connection attempts get
    // no answer, so only the connect time-out ends the call.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the initialiser, so the system picks a free one at bind; getsockname
    // below reads it back into addr for the fillers and the URL.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    // The sockets are non-blocking because the attempts that find the queue full would otherwise
    // hang the test itself.
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(c);
    }
    // A connecting socket becomes writable once its connection stands. Waiting for that makes sure
    // the queue is occupied before the measured call begins.
    pollfd first { fillers[0], POLLOUT, 0 };
    ASSERT_EQ(::poll(&first, 1, 2000), 1); // the queue holds the first one
    test::DebugCapture debug;
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    EXPECT_EQ(LoadWebfile(url, 200), "");
    EXPECT_EQ(debug.Text(), "INET ERR: [12002] - The operation timed out\n");
    for (int c : fillers)
        ::close(c);
    ::close(listener);
}

TEST_F(WebLoaderTest, ScriptFetchesAndDisplaysAPage)
{
    test::RecordingHost host;
    test::RecordingPrompt prompt;
    COmbScript script(host, prompt);
    // The download itself does not count against the script's time limit; turning 50 MB into
    // script text does, and takes a while on a slow or instrumented build.
    script.SetTimeLimit(5000);
    // The limit has been set before the engine is created and the script runs, so the large
    // download below works under the 5 seconds.
    ASSERT_TRUE(script.CreateScriptEngine("JavaScript"));
    ASSERT_TRUE(script.RunScriptText("var page = LoadWebfile('" + Url("hello.txt")
        + "', 1000);\n"
          "Display(page);\n"
          "Display('[' + OmbScript.LoadWebfile('"
        + Url("nope")
        + "', 1000) + ']');\n"
          "Display(String(LoadWebfile('"
        + Url("big.bin") + "', 1000).length));\n"));
    // Three results run together: the page, "[]" for the page that does not exist, and the length
    // of the large file. The middle one shows that a failed download gives the script an empty
    // string.
    EXPECT_EQ(host.display, "Hello from the device\r\n[]52428800");
    // No message box appears: the failed download is not raised as a script error.
    EXPECT_TRUE(prompt.Messages().empty());
}

/// An HTTP server on 127.0.0.1 that answers every GET with headers announcing a large body and
/// then either trickles it (one byte every 250 ms) or floods it, until the client goes.
class HostileServer {
public:
    // Binding and listening are done before the thread starts, so a client can connect as soon as
    // the constructor returns, even if Serve has not reached its first poll.
    explicit HostileServer(bool flood)
        : m_flood(flood)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listener, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    // The order is fixed: raise the flag, wait for the thread, then close the listener the thread
    // was polling. Clients should have disconnected by then, as a blocked recv or send does not
    // look at the flag.
    ~HostileServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/doc"; }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd p { m_listener, POLLIN, 0 };
            // The 50 ms limit makes an idle server look at m_stop again; a blocking accept would
            // keep the destructor waiting.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            std::string request;
            char buf[1024];
            // Reads up to the blank line that ends the request headers. The request itself is not
            // looked at, since each one gets the same answer.
            while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            // At four bytes a second the announced 4,000,000,000 bytes would take decades, so a
            // trickled download can end early only through one of the client's own bounds.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n";
            ::send(c, head.data(), head.size(), MSG_NOSIGNAL);
            const std::string chunk(m_flood ? 65536 : 1, 'x');
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE would end the whole test program. The error is also how the loop learns that
            // the client has gone.
            while (!m_stop && ::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0)
                if (!m_flood)
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
            ::close(c);
        }
    }

    bool m_flood;
    int m_listener = -1;
    int m_port = 0;
    // Written by the destructor and read by the server thread, hence atomic.
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// A server that trickles or floods cannot hold the download: the total time, the size limit and
// a stop from another thread each end it soon, with a line naming why.
TEST(WebLoaderBounds, TrickleFloodAndStopEndTheDownload)
{
    using namespace std::chrono;
    // limits holds the total time, the size limit and the stop flag, in that order. A total time
    // of 0 does not end the download at once: the stopped case runs with it until the flag is
    // raised after 300 ms.
    struct Case {
        const char* name;
        bool flood;
        WebLimits limits;
        int stopAfterMs; // 0: nobody stops it
        std::string diagnostic;
    };
    // Declared ahead of the table because the last case stores its address.
    std::atomic<bool> stop { false };
    const Case cases[] = {
        { "trickle-runs-out-of-time", false, { milliseconds(700), 64u << 20, nullptr }, 0,
            "INET ERR: [12002] - The operation timed out\n" },
        { "flood-hits-the-size-limit", true, { milliseconds(0), 1u << 20, nullptr }, 0,
            "INET ERR: [12004] - The document is larger than the limit of 1048576 bytes\n" },
        { "trickle-stopped", false, { milliseconds(0), 64u << 20, &stop }, 300,
            "INET ERR: [12017] - The operation was cancelled\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostileServer server(c.flood);
        // The flag is shared by the cases, so it is lowered before each download.
        stop = false;
        std::thread stopper;
        if (c.stopAfterMs > 0)
            stopper = std::thread([&] {
                std::this_thread::sleep_for(milliseconds(c.stopAfterMs));
                stop = true;
            });
        test::DebugCapture debug;
        const auto start = steady_clock::now();
        const std::string body = LoadWebfile(server.Url(), 1000, c.limits);
        const auto took = duration_cast<milliseconds>(steady_clock::now() - start);
        // Only the last case starts this thread. It has to be joined before it goes out of scope,
        // since destroying a joinable std::thread terminates the program.
        if (stopper.joinable())
            stopper.join();
        // Leaves room for a slow machine above the 700 ms and 300 ms of the trickle cases, yet is
        // far below what the announced body would need.
        EXPECT_LT(took.count(), 2500);
        EXPECT_EQ(debug.Text(), c.diagnostic);
        // A download that is cut off may return what it already had. For the flood that is exactly
        // 1 << 20, or 1048576, bytes, though the server sends blocks of 65536.
        EXPECT_LE(body.size(), c.limits.maxBytes);
        if (c.flood)
            EXPECT_EQ(body.size(), c.limits.maxBytes) << "what fits is kept";
    }
}

// From a script: the script's time limit bounds the download too.
TEST(WebLoaderBounds, ScriptTimeLimitEndsATrickle)
{
    HostileServer server(false);
    test::RecordingHost host;
    test::RecordingPrompt prompt;
    COmbScript script(host, prompt);
    // The 500 passed to LoadWebfile further down does not end this download, as the server accepts
    // at once and keeps sending; the 600 ms of the script have to.
    script.SetTimeLimit(600);
    ASSERT_TRUE(script.CreateScriptEngine("JavaScript"));
    test::DebugCapture debug;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(script.RunScriptText(
        "Display('[' + LoadWebfile('" + server.Url() + "', 500).length + ']');\n"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    // Only the closing bracket is checked, as the number of bytes that arrive depends on timing.
    // It proves that the script went on to Display after its download was cut.
    EXPECT_NE(host.display.find(']'), std::string::npos);
    EXPECT_EQ(debug.Text(), "INET ERR: [12002] - The operation timed out\n");
    EXPECT_TRUE(prompt.Messages().empty());
}

} // namespace
} // namespace ombrel
