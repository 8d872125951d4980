#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "send/FileReader.h"

namespace ombrel::xmodem {

/// The bytes of one file to send, handed out block by block in ascending order.
class ISendSource {
public:
    enum class Status {
        Ready,
        Pending,
        Failed,
        Short, ///< the file ended before its size (it shrank while it was sent)
    };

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

/// A file on disk, read ahead of the sender by a FileReader: at most the reader's `ahead` bytes
/// beyond the acknowledged offset are held whatever the file's size.
class FileSource : public ISendSource {
public:
    explicit FileSource(std::unique_ptr<FileReader> reader)
        : m_reader(std::move(reader))
    { }
    std::uint64_t Size() const override { return m_reader->Size(); }
    Status Get(std::uint64_t offset, std::size_t length, std::string& out) override;
    void Release(std::uint64_t offset) override { m_reader->Release(offset); }
    FileReader& Reader() { return *m_reader; }

private:
    std::unique_ptr<FileReader> m_reader;
};

} // namespace ombrel::xmodem
