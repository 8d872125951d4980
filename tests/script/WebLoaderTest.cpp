/*
 * Runs LoadWebfile against a real HTTP server on the loopback address, and against ports that
 * refuse or ignore a connection. Suite setup writes the files to serve, forks a python3 child on a
 * free port and waits until it answers; the tests then share its directory, port and process id.
 * Each test probes the port first and is skipped if nobody listens. A download comes back as the
 * return value, while a failure shows as an empty string plus text in the debug capture, so both
 * are checked together. The last test takes the same route through a script.
 */
#include <gtest/gtest.h>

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

// Makes a complete blocking connection and drops it at once. On loopback a port without a listener
// refuses immediately, so this can be called in a tight polling loop.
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
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer; afterwards the
        // string holds the real directory name.
        std::string pattern = (fs::temp_directory_path() / "ombrel-web-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        s_dir = pattern;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before the server starts.
        std::ofstream(s_dir / "hello.txt", std::ios::binary) << "Hello from the device\r\n";
        // Piece one (1023 bytes) holds a NUL, so its rest is dropped; piece two counts again.
        std::string pieces(1020, 'a');
        // The explicit length 3 keeps the leading NUL, which would otherwise end the literal at
        // once: 1020 + 3 = 1023 bytes.
        pieces += std::string("\0xy", 3);
        pieces += "tail";
        std::ofstream(s_dir / "nul.bin", std::ios::binary) << pieces;
        std::ofstream(s_dir / "big.bin", std::ios::binary) << std::string(50 * 1024 * 1024, 'x');

        // Chosen before the fork, so that parent and child agree on the port.
        s_port = test::FreeLoopbackPort();
        s_server = ::fork();
        if (s_server == 0) {
            // In the child: the server's output goes to /dev/null to keep it out of the test log.
            // If exec fails, _exit leaves without running the exit handlers inherited from the
            // test program.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string port = std::to_string(s_port);
            ::execlp("python3", "python3", "-m", "http.server", port.c_str(), "--bind", "127.0.0.1",
                "--directory", s_dir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Up to 400 probes 25 ms apart, so about 10 seconds. Running out of tries is not an error
        // here; SetUp notices it.
        for (int i = 0; i < 400 && !CanConnect(s_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    static void TearDownTestSuite()
    {
        // The test matters: after a failed fork the id is -1, and kill(-1) would signal every
        // process this user may signal. Waiting for the child also means that it has stopped
        // reading the directory before that is deleted.
        if (s_server > 0) {
            ::kill(s_server, SIGTERM);
            ::waitpid(s_server, nullptr, 0);
        }
        fs::remove_all(s_dir);
    }
    void SetUp() override
    {
        // Skipping here keeps the test body from running, so a machine without python3 reports
        // skipped tests, not failed ones.
        if (!CanConnect(s_port))
            GTEST_SKIP() << "python3 -m http.server did not start";
    }
    static std::string Url(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(s_port) + "/" + path;
    }

    // Static because GoogleTest builds a new fixture object for each test, while the server lives
    // as long as the suite.
    static inline fs::path s_dir;
    static inline int s_port = 0;
    static inline pid_t s_server = -1;
};

TEST_F(WebLoaderTest, DownloadsTheBody)
{
    test::DebugCapture debug;
    EXPECT_EQ(LoadWebfile(Url("hello.txt"), 1000), "Hello from the device\r\n");
    // The NUL and the "xy" after it are lost, but "tail" begins at offset 1023, in the next piece,
    // and is kept: 1020 + 4 characters.
    EXPECT_EQ(LoadWebfile(Url("nul.bin"), 1000), std::string(1020, 'a') + "tail");
    EXPECT_EQ(LoadWebfile(Url("big.bin"), 1000).size(), 50u * 1024 * 1024);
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
    const std::string badUrl = "ERR: 1\nINET ERR: 1 - Internal Error: bad URL\n";
    // The port was free a moment ago and nobody listens on it, so the connection is refused.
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
        // A new capture for each case, so that the text of one does not show up in the next.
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
    sockaddr_in addr {};
    // sin_port stays 0, so bind picks a free port; getsockname below reads it back into addr for
    // the fillers and the URL.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because attempts beyond the queue's capacity would otherwise hang the test
        // itself.
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(c);
    }
    // POLLOUT reports that the first handshake is over, so the queue is known to be occupied
    // before LoadWebfile tries.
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
    ASSERT_TRUE(script.CreateScriptEngine("JavaScript"));
    ASSERT_TRUE(script.RunScriptText("var page = LoadWebfile('" + Url("hello.txt")
        + "', 1000);\n"
          "Display(page);\n"
          "Display('[' + OmbScript.LoadWebfile('"
        + Url("nope")
        + "', 1000) + ']');\n"
          "Display(String(LoadWebfile('"
        + Url("big.bin") + "', 1000).length));\n"));
    // Display appends without separators: the page, then "[]" because the page not found gave an
    // empty string, then 50 * 1024 * 1024 = 52428800.
    EXPECT_EQ(host.display, "Hello from the device\r\n[]52428800");
    // The 404 raises no script error and brings up no message; the script just goes on with an
    // empty string.
    EXPECT_TRUE(prompt.Messages().empty());
}

} // namespace
} // namespace ombrel
