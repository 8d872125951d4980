#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrel::testing {

/// An openpty() pair: the channel opens the slave by its path, the test plays the peer on the
/// master. The test keeps its own slave descriptor so that the line settings can be read back and
/// the pty stays alive across the channel's Close.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_master >= 0 && m_slave >= 0; }
    int master() const { return m_master; }
    int slave() const { return m_slave; }
    const std::string& path() const { return m_path; }

    /// Writes everything to the master (blocking).
    bool WriteAll(const std::vector<std::uint8_t>& bytes) const;
    /// Reads from the master until n bytes arrived or nothing came for idleMs.
    std::vector<std::uint8_t> Read(std::size_t n, int idleMs = 2000) const;
    /// Reads whatever is waiting on the master without blocking.
    std::vector<std::uint8_t> Drain() const;
    void CloseMaster();
    void CloseSlave();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed);

} // namespace ombrel::testing
