// The session's waits and busy steps with a real script on a pty: nothing runs inside a wait or a
// handler, what came meanwhile follows in order, and the wait sleeps.
#include "SessionTestSupport.h"
#include "app/TerminalSession.h"
#include "platform/ProfileFile.h"
#include "support/RecordingPrompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <sys/resource.h>
#include <thread>

using namespace ombrel;

namespace {

using namespace ombrel::test;

// Adds user and system time of the whole process, so the work of each of its threads counts. Only
// a difference between two calls says something about one stretch of a test.
double ProcessCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds
        = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// A message box that stays open a while, running the event loop as a real one does.
class SlowPrompt : public RecordingPrompt {
public:
    // Calls now inside MessageBox; deepest keeps the highest value seen, so a nesting that is over
    // by the time of the check still shows.
    int depth = 0;
    int deepest = 0;
    MsgResult MessageBox(
        const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override
    {
        ++depth;
        deepest = std::max(deepest, depth);
        // While this local loop runs, other events are delivered. A second report opened from one
        // of them would enter here again and raise depth to 2.
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        --depth;
        // The base class gets the call only after the loop has ended, so a text counted in the
        // test belongs to a box that has closed.
        return RecordingPrompt::MessageBox(text, caption, buttons, icon);
    }
};

class TerminalSessionWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(m_pty.path.empty());
        // The current directory belongs to the whole process, so it is saved before the change and
        // TearDown puts it back for the tests that follow.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path()); // the script file is looked for there
        m_settings.UseSerial = UseSerialValue(ConnectionKind::Serial);
        m_settings.Protocol = 0;
        // The session opens the pty by its path as if it were a serial port, while the test plays
        // the device on m_pty.master.
        m_settings.PortName = m_pty.path;
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    /// The session with the VBScript `code` as its set's script.
    std::unique_ptr<TerminalSession> WithScript(const char* code, IUserPrompt& prompt)
    {
        QFile ini(m_dir.filePath(QStringLiteral("Ombrel.INI")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Com]\r\nSets=Lab\r\nScriptLanguage=VBScript\r\n");
        ini.close();
        QFile script(m_dir.filePath(QStringLiteral("Lab.ombs")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(code);
        script.close();
        auto session = std::make_unique<TerminalSession>(
            m_settings, m_profile, m_mapper, prompt, m_ui, m_queue);
        return session;
    }

    QTemporaryDir m_dir;
    QString m_previous;
    Pty m_pty;
    ProfileFile m_profile { m_dir.filePath(QStringLiteral("Ombrel.INI")).toStdString() };
    SettingsRecord m_settings;
    CharMapper m_mapper { m_settings.charTable };
    RecordingUi m_ui;
    ReceivedBlockQueue m_queue;
    RecordingPrompt m_prompt;
};

// Start runs OnStart and returns only after the 2000 ms Beep. A timer of 50 ms falls due and a
// byte arrives within that time, but their handlers may add to the shown text only once OnStart
// has ended.
TEST_F(TerminalSessionWaitTest, DataAndTimerTicksDuringABeepComeAfterItAndTheWaitSleeps)
{
    auto session = WithScript("Sub OmbScript_OnStart()\r\n"
                              "    StartScriptTimer 50\r\n"
                              "    Display \"<beep>\"\r\n"
                              "    Beep 440, 2000\r\n"
                              "    Display \"</beep>\"\r\n"
                              "End Sub\r\n"
                              "Sub OmbScript_OnScriptTimer()\r\n"
                              "    Display \"t\"\r\n"
                              "End Sub\r\n"
                              "Sub OmbScript_OnStringData(s)\r\n"
                              "    Display \"[\" & s & \"]\"\r\n"
                              "End Sub\r\n",
        m_prompt);
    // Writes 300 ms after the thread starts, well inside the two seconds of the Beep, from a
    // thread of its own because the test thread is held in Start.
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        [[maybe_unused]] const auto n = ::write(m_pty.master, "x", 1);
    });
    const double cpuBefore = ProcessCpuSeconds();
    ASSERT_TRUE(session->Start()) << m_prompt.Last().toStdString();
    // Taken as soon as Start returns, so the figure covers the wait and little else.
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    peer.join();
    EXPECT_EQ(m_ui.shown, "<beep></beep>") << "nothing ran inside the Beep";
    // A generous bound: a wait that spins costs about the whole two seconds.
    EXPECT_LT(cpu, 0.1) << "the wait sleeps";

    ASSERT_TRUE(Until([&] { return m_ui.shown.find("[x]") != std::string::npos; })) << m_ui.shown;
    // Neither the beep tags nor "[x]" contain the letter t, so finding one proves that the timer
    // handler ran.
    ASSERT_TRUE(Until([&] { return m_ui.shown.find("t") != std::string::npos; })) << m_ui.shown;
    // The block was shown before its handler ran, the tick that came during the Beep ran once.
    EXPECT_EQ(m_ui.shown.rfind("<beep></beep>", 0), 0U) << m_ui.shown;
    session->Stop();
    EXPECT_TRUE(m_prompt.texts.isEmpty()) << m_prompt.Last().toStdString();
}

TEST_F(TerminalSessionWaitTest, AReceivedBlockIsShownThenScriptedThenListenedTo)
{
    auto session = WithScript("Sub OmbScript_OnStringData(s)\r\n"
                              "    Display \"[\" & s & \"]\"\r\n"
                              "End Sub\r\n",
        m_prompt);
    // What the display and the script had done when the listener saw the block.
    std::vector<std::string> seen;
    session->AddReceiveListener(
        [&](std::string_view b) { seen.push_back(std::string(b) + "|" + m_ui.shown); });
    ASSERT_TRUE(session->Start()) << m_prompt.Last().toStdString();
    ASSERT_EQ(::write(m_pty.master, "OK\0tail", 7), 7);
    ASSERT_TRUE(Until([&] { return !seen.empty(); }));
    const std::string block("OK\0tail", 7);
    EXPECT_EQ(m_ui.blocks, std::vector<std::string> { block });
    // The script's text ends at the NUL byte; the display showed the whole block first.
    EXPECT_EQ(seen, std::vector<std::string> { block + "|" + block + "[OK]" });
    session->Stop();
}

TEST_F(TerminalSessionWaitTest, StopAndRestartAskedDuringTheWaitAfterOnStopHappenOnceAfterIt)
{
    auto session = WithScript("Sub OmbScript_OnStop()\r\n"
                              "    Display \"stop\"\r\n"
                              "End Sub\r\n",
        m_prompt);
    ASSERT_TRUE(session->Start());
    bool asked = false;
    QTimer::singleShot(100, [&] {
        asked = true;
        session->Stop();
        m_queue.PostRestartRequest();
    });
    session->Stop(); // fires OnStop, then waits 1000 ms
    ASSERT_TRUE(asked);
    EXPECT_FALSE(session->IsRunning());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(session->IsRunning()) << "a restart asked for by a stopped connection is stale";
    EXPECT_FALSE(session->CurrentChannel().IsOpen());
    EXPECT_EQ(m_ui.shown, "stop") << "OnStop once";
}

// Each block makes the handler fail with a division by zero, and each failure opens a box that
// runs an event loop. New blocks arriving in that loop must wait instead of failing inside the
// open box.
TEST_F(TerminalSessionWaitTest, AFailingHandlerUnderAFastStreamReportsOneErrorAtATime)
{
    // Declared before the session, which works with it by reference, so that it is destroyed after
    // it.
    SlowPrompt prompt;
    auto session = WithScript("Sub OmbScript_OnStringData(s)\r\n"
                              "    x = 1 / 0\r\n"
                              "End Sub\r\n",
        prompt);
    ASSERT_TRUE(session->Start());
    std::atomic<bool> stop { false };
    std::thread peer([&] {
        while (!stop.load()) {
            // Four bytes about every 5 ms put several writes into the 30 ms for which one box
            // stays open.
            [[maybe_unused]] const auto n = ::write(m_pty.master, "data", 4);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Each report stays open 30 ms while blocks keep coming: the reports follow one another.
    Until([&] { return prompt.texts.size() >= 5; }, 10000);
    stop.store(true);
    // The thread is joined before the first check after its start; a std::thread destroyed while
    // still joinable would end the process.
    peer.join();
    EXPECT_GE(prompt.texts.size(), 5);
    EXPECT_EQ(prompt.deepest, 1) << "a report never opens inside another";
    session->Stop();
}

// BeginClosing cuts the 20 s Beep short, but the handler still runs to its end. Stop called inside
// it takes effect later, which gives the order "after", then "stop".
TEST_F(TerminalSessionWaitTest, ClosingEndsABeepAtOnceAndOnlyAfterItTheSessionStops)
{
    auto session = WithScript("Sub OmbScript_OnStart()\r\n"
                              "    Beep 440, 20000\r\n"
                              "    Display \"after\"\r\n"
                              "End Sub\r\n"
                              "Sub OmbScript_OnStop()\r\n"
                              "    Display \"stop\"\r\n"
                              "End Sub\r\n",
        m_prompt);
    QTimer::singleShot(100, [&] {
        session->BeginClosing();
        session->Stop(); // inside the Beep: kept until the handler has returned
    });
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(session->Start());
    // The closing is asked for after 100 ms. Anything under 5 s shows that the Beep ended early,
    // with room for a slow machine.
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_TRUE(session->IsRunning()) << "not stopped while the handler ran";
    EXPECT_EQ(m_ui.shown, "after");
    // Until keeps events moving, which the postponed Stop needs; right after Start the session
    // still counts as running.
    EXPECT_TRUE(Until([&] { return !session->IsRunning(); }));
    EXPECT_EQ(m_ui.shown, "afterstop");
}

TEST_F(TerminalSessionWaitTest, APauseAfterWriteCountsFromTheHandOffToTheDevice)
{
    TerminalSession session(m_settings, m_profile, m_mapper, m_prompt, m_ui, m_queue);
    ASSERT_TRUE(session.Start()) << m_prompt.Last().toStdString();
    // The device takes nothing for half a second: the bytes wait in the write queue meanwhile.
    using Clock = std::chrono::steady_clock;
    Clock::time_point eraseSeen {}, lineSeen {};
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::string got;
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end && lineSeen == Clock::time_point {}) {
            char buf[4096];
            const ssize_t n = ::read(m_pty.master, buf, sizeof buf);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            got.append(buf, static_cast<std::size_t>(n));
            if (eraseSeen == Clock::time_point {} && got.find("ERASE!\r\n") != std::string::npos)
                eraseSeen = Clock::now();
            if (got.find("line") != std::string::npos)
                lineSeen = Clock::now();
        }
    });
    session.Write(std::string(32 * 1024, '.'));
    session.Write("ERASE!\r\n");
    session.PauseAfterWrite(300);
    session.Write("line");
    device.join();
    ASSERT_NE(eraseSeen, Clock::time_point {});
    ASSERT_NE(lineSeen, Clock::time_point {});
    // Counted from the call, the pause would have ended before the device took ERASE!.
    EXPECT_GE(lineSeen - eraseSeen, std::chrono::milliseconds(250));
    session.Stop();
}

} // namespace
