#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ombrel {

/// A regular file read in pieces on a thread of its own, a bounded amount ahead of the one who
/// takes them: whatever the file's size, reading costs the UI thread nothing and memory stays
/// within `ahead` bytes. The bytes are taken in order, either piece by piece (Take, the file
/// send) or by offset out of what is still held (Get, for a sender that may repeat a block until
/// it is acknowledged, then Release). Whoever found nothing ready is called back once something
/// came, so nobody polls.
class FileReader {
public:
    static constexpr std::size_t kPieceSize = 64 * 1024;
    static constexpr std::size_t kDefaultAhead = 4 * kPieceSize;

    /// Why a path cannot be read.
    enum class Refusal { None, CannotOpen, Folder, Fifo, Device, NotRegular };
    struct Options {
        /// Read the file once for its CRC-32 (the printer header) before the pieces.
        bool crcFirst = false;
        /// At most this many bytes held at once (at least one piece).
        std::size_t ahead = kDefaultAhead;
    };
    struct Opened {
        std::unique_ptr<FileReader> reader;
        Refusal refusal = Refusal::None;
        int error = 0; ///< errno of CannotOpen
    };
    /// Opens `path` without waiting for anything: a FIFO, a device, a folder or anything else
    /// that is no regular file is refused at once, as is a file that cannot be opened. Nothing is
    /// read before Start.
    static Opened Open(const std::string& path, Options options);
    static Opened Open(const std::string& path) { return Open(path, Options {}); }
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    /// Lets the reading begin: the thread starts with the first Take, Get or Crc from now on (so
    /// that the files of a batch are read one after the other, not all at once). `ready` is
    /// called on that thread after a Take, Get or Crc found nothing and something came since
    /// (bytes, the CRC, or the failure).
    void Start(std::function<void()> ready);

    [[nodiscard]] std::uint64_t Size() const { return m_size; }
    /// Seconds since 1970 of the file's last change.
    [[nodiscard]] std::int64_t Modified() const { return m_modified; }

    enum class Status {
        Ready,
        Pending, ///< not read yet: the ready call follows
        End, ///< Take: every piece was taken
        Failed, ///< the file could not be read this far (Error says why)
    };
    struct Piece {
        std::shared_ptr<const std::string> bytes;
        std::uint64_t offset = 0;
        bool last = false;
    };
    /// The next piece in the file's order; it is no longer held.
    Status Take(Piece& out);
    /// `length` bytes at `offset` (fewer only at the end of the file, none past it) out of what
    /// is held: `offset` must not lie before the last Release.
    Status Get(std::uint64_t offset, std::size_t length, std::string& out);
    /// Everything before `offset` is done with and may be dropped.
    void Release(std::uint64_t offset);
    /// The CRC-32 of the whole file (crcFirst only).
    Status Crc(std::uint32_t& out);

    /// Why the reading failed: an errno, or 0 when the file ended before its size (it shrank).
    [[nodiscard]] int Error() const;
    /// The bytes read before the failure (or all of them).
    [[nodiscard]] std::uint64_t ReadSoFar() const;
    /// Bytes held in memory now.
    [[nodiscard]] std::size_t Held() const;

private:
    FileReader(int fd, std::uint64_t size, std::int64_t modified, Options options);
    /// The first Take, Get or Crc after Start starts the thread.
    void RunOnFirstUse();
    void Run();
    bool ReadCrc();
    void ReadPieces();
    /// Marks the reading failed with `error` (under the lock).
    void FailLocked(int error);
    /// Calls the ready hook when somebody waits (not under the lock).
    void Notify();
    /// Status for "nothing held here" (under the lock).
    Status MissingLocked();

    const int m_fd;
    const std::uint64_t m_size;
    const std::int64_t m_modified;
    const Options m_options;
    std::function<void()> m_ready;
    bool m_started = false; ///< Start was called (the thread is the caller's, unlocked)

    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<Piece> m_pieces; ///< read and not yet released, in order
    std::size_t m_held = 0; ///< their bytes
    std::uint64_t m_read = 0; ///< the file offset of the next read
    std::uint64_t m_released = 0;
    std::uint32_t m_crc = 0;
    bool m_crcDone = false;
    bool m_failed = false;
    int m_error = 0;
    bool m_waiting = false; ///< a caller found nothing: the next news calls m_ready
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace ombrel
