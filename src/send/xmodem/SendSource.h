#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace ombrel::xmodem {

/// The bytes of one file to send, handed out block by block in ascending order.
class ISendSource {
public:
    enum class Status { Ready, Pending, Failed };

    virtual ~ISendSource() = default;
    virtual std::uint64_t Size() const = 0;
    /// Up to `length` bytes at `offset` into `out` (fewer only at the end). Pending: not read
    /// yet; the source calls its ready hook when they are. Failed: the file could not be read.
    virtual Status Get(std::uint64_t offset, std::size_t length, std::string& out) = 0;
    /// Everything before `offset` has been acknowledged and may be dropped.
    virtual void Release(std::uint64_t offset) = 0;
};

/// A file already in memory (small files, tests).
class MemorySource : public ISendSource {
public:
    explicit MemorySource(std::string bytes)
        : m_bytes(std::move(bytes))
    { }
    std::uint64_t Size() const override { return m_bytes.size(); }
    Status Get(std::uint64_t offset, std::size_t length, std::string& out) override;
    void Release(std::uint64_t) override { }

private:
    std::string m_bytes;
};

/// A regular file read ahead of the sender on a thread of its own, so that a slow disk never
/// holds up the window, and at most `window` bytes beyond the acknowledged offset are held
/// whatever the file's size.
class FileReadAhead : public ISendSource {
public:
    static constexpr std::size_t DefaultWindow = 256 * 1024;

    /// Why a path cannot be sent.
    enum class Refusal { None, CannotOpen, Folder, Fifo, Device, NotRegular };
    struct Opened {
        std::unique_ptr<FileReadAhead> source;
        Refusal refusal = Refusal::None;
        int error = 0; ///< errno of CannotOpen
    };

    /// Opens `path` without waiting for anything: a FIFO, a device, a folder or anything else
    /// that is no regular file is refused, as is a file that cannot be opened. Reading starts
    /// with the first Get.
    static Opened Open(const std::string& path, std::size_t window = DefaultWindow);
    ~FileReadAhead() override;
    FileReadAhead(const FileReadAhead&) = delete;
    FileReadAhead& operator=(const FileReadAhead&) = delete;

    std::uint64_t Size() const override { return m_size; }
    /// Seconds since 1970 of the file's last change.
    std::int64_t Modified() const { return m_modified; }
    Status Get(std::uint64_t offset, std::size_t length, std::string& out) override;
    void Release(std::uint64_t offset) override;
    /// Called on the reading thread after more bytes arrived or the read failed (the sender's
    /// owner posts it to the UI thread). Set before the first Get.
    void SetReadyHook(std::function<void()> hook) { m_ready = std::move(hook); }
    /// Bytes held in memory now (for tests).
    std::size_t Held() const;

private:
    FileReadAhead(int fd, std::uint64_t size, std::int64_t modified, std::size_t window);
    void ReadLoop();

    int m_fd;
    std::uint64_t m_size;
    std::int64_t m_modified;
    std::size_t m_window;
    std::function<void()> m_ready;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_buffer; // the file's bytes from m_start on
    std::uint64_t m_start = 0;
    bool m_failed = false;
    bool m_stop = false;
    bool m_waiting = false; // a Get found nothing: the next bytes call the hook
    std::thread m_thread;
};

} // namespace ombrel::xmodem
