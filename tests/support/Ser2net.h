/*
 * Runs ser2net as a child process, so that tests can reach a serial device over TCP. The object
 * starts the child when it is built and ends it when destroyed; in between, Stop and Start can
 * take the server away and bring it back on the same device and port. `m_pid` holds the state:
 * above zero there is a child to end, -1 means none. Starting does not wait for the port, so call
 * Ready before connecting.
 */
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ombrel::test {

/// ser2net serving a serial device (a pty's slave) with its RFC 2217 accepter on a loopback
/// port, in the foreground, until Stop or the end of the object.
class Ser2net {
public:
    Ser2net(const std::string& device, int port)
        : m_device(device)
        , m_port(port)
    {
        Start();
    }
    ~Ser2net() { Stop(); }
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    void Start()
    {
        if (m_pid > 0)
            return;
        const std::string accepter
            = "  accepter: telnet(rfc2217),tcp,127.0.0.1," + std::to_string(m_port);
        const std::string connector = "  connector: serialdev," + m_device + ",9600n81,local";
        std::vector<std::string> args { "ser2net", "-n", "-u", "-Y", "connection: &remote", "-Y",
            accepter, "-Y", connector };
        // Points into the strings of `args`, which must not change or go away before the spawn.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // After a failed spawn the pid is unspecified; -1 makes Stop do nothing and Ready return
        // false at once.
        if (::posix_spawnp(&m_pid, "ser2net", nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    void Stop()
    {
        // The guard is vital: kill with -1 would signal every process it may reach. Waiting
        // afterwards reaps the child before a new Start.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    /// The accepter takes connections (probed with one that closes at once), within ten seconds.
    bool Ready() const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in at {};
            at.sin_family = AF_INET;
            at.sin_port = htons(static_cast<std::uint16_t>(m_port));
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool ok
                = ::connect(probe, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
            ::close(probe);
            if (ok)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::string m_device;
    int m_port;
    pid_t m_pid = -1;
};

} // namespace ombrel::test
