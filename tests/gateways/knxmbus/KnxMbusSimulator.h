/*
 * Runs the Python gateway simulator as a child process on one end of a pty, so that tests talk to
 * it through a real descriptor. SimulatedGateway opens the pair, forks, keeps the slave end and
 * stops the child in its destructor; PtyHost writes to that end and records the bytes. The
 * descriptor belongs to SimulatedGateway, which must therefore outlive the PtyHost.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KnxMbusTestSupport.h"

#ifndef KNXMBUS_SOURCE_DIR
#define KNXMBUS_SOURCE_DIR "."
#endif

namespace ombrel::knxmbus::test {

/// The serial side of a pty pair, with the gateway simulator on the master side.
class SimulatedGateway {
public:
    explicit SimulatedGateway(const std::vector<std::string>& options)
    {
        int master = -1;
        if (openpty(&master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return;
        termios t {};
        tcgetattr(m_slave, &t);
        // Without raw mode the pty would echo the simulator's output back to it and translate line
        // ends.
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
        const char* src = std::getenv("OMBREL_SOURCE_DIR");
        const std::string script
            = std::string(src ? src : KNXMBUS_SOURCE_DIR) + "/tests/sim/knxmbus_gw_sim.py";
        m_pid = fork();
        if (m_pid == 0) {
            // The script is told to use descriptor 3. If master already is 3, dup2 changes nothing
            // and it must stay open, hence the test below.
            dup2(master, 3);
            close(m_slave);
            if (master != 3)
                close(master);
            std::vector<std::string> args = { "python3", script, "--fd", "3" };
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("python3", argv.data());
            _exit(127);
        }
        close(master);
        fcntl(m_slave, F_SETFL, fcntl(m_slave, F_GETFL) | O_NONBLOCK);
    }

    ~SimulatedGateway()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_slave >= 0)
            close(m_slave);
    }

    // False as well when openpty or fork failed, so tests check it first.
    [[nodiscard]] bool Ok() const { return m_slave >= 0 && m_pid > 0; }
    [[nodiscard]] int Fd() const { return m_slave; }

private:
    int m_slave = -1;
    pid_t m_pid = -1;
};

/// A host whose serial Write goes to the pty, echoed as the session's send echoes it.
class PtyHost : public RecordingHost {
public:
    explicit PtyHost(int fd)
        : m_fd(fd)
    { }
    int WriteSerial(const std::string& bytes) override
    {
        std::size_t done = 0;
        // A full pty buffer is retried after 1 ms, for at most 1000 tries in all.
        for (int tries = 0; done < bytes.size() && tries < 1000; ++tries) {
            const ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                poll(nullptr, 0, 1);
        }
        written += bytes;
        echoed.push_back(bytes);
        return 1;
    }

private:
    int m_fd;
};

} // namespace ombrel::knxmbus::test
