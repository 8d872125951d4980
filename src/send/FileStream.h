#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ombrel {

/// A regular file read on a thread of its own in pieces, a few pieces ahead of the one who takes
/// them, so that sending a file of any size costs the UI thread no reading and bounded memory.
/// With `crcFirst` the thread first reads the file once for its CRC-32 (the printer header), and
/// the pieces follow after Continue().
class FileStream {
public:
    static constexpr std::size_t kPieceSize = 64 * 1024;
    static constexpr std::size_t kPiecesAhead = 4;

    /// Why a path cannot be streamed; Ok when it opened.
    enum class OpenResult { Ok, Missing, Unreadable, NotRegular, Empty, TooLarge };
    /// Opens the path without ever waiting for a writer (a FIFO is refused, as are devices and
    /// directories) and starts the thread.
    static std::unique_ptr<FileStream> Open(
        const std::string& path, bool crcFirst, OpenResult& result);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    [[nodiscard]] std::uint64_t Size() const { return m_size; }
    /// The CRC-32 of the whole file once the first pass is over (crcFirst only).
    [[nodiscard]] std::optional<std::uint32_t> Crc() const;
    /// After the CRC: the pieces may come.
    void Continue();

    struct Piece {
        std::shared_ptr<const std::string> bytes;
        std::uint64_t offset = 0;
        bool last = false;
    };
    /// The next piece when one is ready; empty while the thread is still reading it.
    std::optional<Piece> Take();
    /// The file could not be read to its end (it shrank, or a read failed): no more pieces come.
    [[nodiscard]] bool Failed() const;

private:
    FileStream(int fd, std::uint64_t size, bool crcFirst);
    void Run();

    const int m_fd;
    const std::uint64_t m_size;
    const bool m_crcFirst;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Piece> m_ready;
    std::optional<std::uint32_t> m_crc;
    bool m_continue = false;
    bool m_stop = false;
    bool m_failed = false;
    std::thread m_thread;
};

} // namespace ombrel
