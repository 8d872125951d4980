// The file reader on real files: what it refuses, the bytes in order within its bound, the
// CRC pass, the call when something came, a file that shrinks and a stop while it waits.
#include "send/FileReader.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "send/Crc32.h"
#include "support/TempDir.h"

using namespace ombrel;
using ombrel::test::TempDir;

namespace {

/// The reader's call: a test waits on it instead of polling.
struct ReadyCall {
    std::mutex mutex;
    std::condition_variable cv;
    bool called = false;

    std::function<void()> Hook()
    {
        return [this] {
            std::lock_guard lock(mutex);
            called = true;
            cv.notify_all();
        };
    }
    void Wait()
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [this] { return called; }))
            << "the reader never called back";
        called = false;
    }
};

/// A sparse file of `size` bytes with marks at the start, across a piece boundary and at the end.
std::string SparseFile(TempDir& dir, std::uint64_t size)
{
    const std::string path = dir.File("big.bin");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    EXPECT_EQ(::pwrite(fd, "first", 5, 0), 5);
    EXPECT_EQ(::pwrite(fd, "cross", 5, FileReader::kPieceSize - 2), 5);
    EXPECT_EQ(::pwrite(fd, "last", 4, static_cast<off_t>(size - 4)), 4);
    ::close(fd);
    return path;
}

std::string Marks(const std::string& bytes)
{
    std::string marks;
    for (char c : bytes)
        if (c != '\0')
            marks.push_back(c);
    return marks;
}

} // namespace

TEST(FileReader, WhatIsNoRegularFileIsRefusedAtOnce)
{
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        FileReader::Refusal refusal;
        int error;
    } cases[] = {
        // A FIFO with no writer would make a plain open wait for ever.
        { fifo, FileReader::Refusal::Fifo, 0 },
        { "/dev/zero", FileReader::Refusal::Device, 0 },
        { dir.Path(), FileReader::Refusal::Folder, 0 },
        { dir.File("missing"), FileReader::Refusal::CannotOpen, ENOENT },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FileReader::Opened opened = FileReader::Open(c.path);
        EXPECT_FALSE(opened.reader);
        EXPECT_EQ(opened.refusal, c.refusal);
        EXPECT_EQ(opened.error, c.error);
    }
}

// Far larger than the bound: every piece comes in order and whole while the taker is slow, and
// no more than the bound is ever held; the CRC pass before sees the same bytes.
TEST(FileReader, PiecesComeInOrderWithinTheBoundAfterTheCrc)
{
    TempDir dir;
    constexpr std::uint64_t Size = 3 * FileReader::kPieceSize * 7 + 5;
    const std::string path = SparseFile(dir, Size);
    std::string whole(Size, '\0');
    std::memcpy(whole.data(), "first", 5);
    std::memcpy(whole.data() + FileReader::kPieceSize - 2, "cross", 5);
    std::memcpy(whole.data() + Size - 4, "last", 4);

    FileReader::Opened opened = FileReader::Open(path, { true, 2 * FileReader::kPieceSize });
    ASSERT_TRUE(opened.reader);
    FileReader& reader = *opened.reader;
    EXPECT_EQ(reader.Size(), Size);
    ReadyCall ready;
    reader.Start(ready.Hook());
    std::uint32_t crc = 0;
    while (reader.Crc(crc) == FileReader::Status::Pending)
        ready.Wait();
    EXPECT_EQ(crc, ComputeCrc32(whole));

    std::string got;
    std::size_t mostHeld = 0;
    bool sawLast = false;
    for (;;) {
        // The taker is slow: the reader fills up to its bound and waits there.
        mostHeld = std::max(mostHeld, reader.Held());
        FileReader::Piece piece;
        const FileReader::Status status = reader.Take(piece);
        if (status == FileReader::Status::Pending) {
            ready.Wait();
            continue;
        }
        if (status == FileReader::Status::End)
            break;
        ASSERT_EQ(status, FileReader::Status::Ready);
        EXPECT_EQ(piece.offset, got.size());
        EXPECT_FALSE(sawLast);
        sawLast = piece.last;
        got += *piece.bytes;
    }
    EXPECT_TRUE(sawLast);
    EXPECT_TRUE(got == whole);
    EXPECT_LE(mostHeld, 2 * FileReader::kPieceSize);
    EXPECT_EQ(reader.Held(), 0u);
}

// A sender that repeats a block until it is acknowledged reads by offset and releases behind it.
TEST(FileReader, BlocksByOffsetAcrossPiecesUntilReleased)
{
    TempDir dir;
    constexpr std::uint64_t Size = 40u << 20;
    const std::string path = SparseFile(dir, Size);
    FileReader::Opened opened = FileReader::Open(path, { false, 2 * FileReader::kPieceSize });
    ASSERT_TRUE(opened.reader);
    FileReader& reader = *opened.reader;
    ReadyCall ready;
    reader.Start(ready.Hook());
    std::string block, again, marks;
    std::size_t mostHeld = 0;
    for (std::uint64_t offset = 0; offset < Size;) {
        const FileReader::Status status = reader.Get(offset, 1024, block);
        if (status == FileReader::Status::Pending) {
            ready.Wait();
            continue;
        }
        ASSERT_EQ(status, FileReader::Status::Ready);
        ASSERT_EQ(block.size(), std::min<std::uint64_t>(1024, Size - offset));
        // Not acknowledged yet: the same block once more.
        ASSERT_EQ(reader.Get(offset, 1024, again), FileReader::Status::Ready);
        ASSERT_TRUE(again == block);
        marks += Marks(block);
        offset += block.size();
        mostHeld = std::max(mostHeld, reader.Held());
        reader.Release(offset);
    }
    EXPECT_EQ(marks, "firstcrosslast");
    EXPECT_LE(mostHeld, 2 * FileReader::kPieceSize);
    EXPECT_EQ(reader.Get(Size, 1024, block), FileReader::Status::Ready);
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(reader.Get(0, 1024, block), FileReader::Status::Failed) << "released already";
}

TEST(FileReader, AnEmptyFileEndsAtOnce)
{
    TempDir dir;
    const std::string path = dir.File("empty");
    test::WriteBytes(path, "");
    FileReader::Opened opened = FileReader::Open(path, { true, FileReader::kDefaultAhead });
    ASSERT_TRUE(opened.reader);
    FileReader& reader = *opened.reader;
    ReadyCall ready;
    reader.Start(ready.Hook());
    std::uint32_t crc = 1;
    while (reader.Crc(crc) == FileReader::Status::Pending)
        ready.Wait();
    EXPECT_EQ(crc, ComputeCrc32("", 0));
    FileReader::Piece piece;
    EXPECT_EQ(reader.Take(piece), FileReader::Status::End);
    std::string block = "x";
    EXPECT_EQ(reader.Get(0, 128, block), FileReader::Status::Ready);
    EXPECT_TRUE(block.empty());
}

// The size announced cannot be kept: what was read comes out, then the failure, with how far
// the reading got; never a short or padded piece.
TEST(FileReader, AFileThatShrinksFailsAfterWhatWasRead)
{
    TempDir dir;
    const std::string path = SparseFile(dir, 4 * FileReader::kPieceSize);
    FileReader::Opened opened = FileReader::Open(path, { false, FileReader::kPieceSize });
    ASSERT_TRUE(opened.reader);
    FileReader& reader = *opened.reader;
    ReadyCall ready;
    reader.Start(ready.Hook());
    std::string first;
    while (reader.Get(0, FileReader::kPieceSize, first) == FileReader::Status::Pending)
        ready.Wait();
    EXPECT_EQ(Marks(first), "firstcr");
    // The bound holds the reader before the second piece until the first is released.
    ASSERT_EQ(::truncate(path.c_str(), FileReader::kPieceSize + 100), 0);
    reader.Release(FileReader::kPieceSize);
    FileReader::Piece piece;
    FileReader::Status status;
    while ((status = reader.Take(piece)) == FileReader::Status::Pending)
        ready.Wait();
    EXPECT_EQ(status, FileReader::Status::Failed);
    EXPECT_EQ(reader.Error(), 0);
    EXPECT_EQ(reader.ReadSoFar(), FileReader::kPieceSize);
}

// The files of a batch are read one after the other: nothing is read before it is asked for.
// Destroyed while it waits for room, and before it ever started: neither waits for anything.
TEST(FileReader, ReadsOnlyOnceAskedAndEndsWhileItWaitsForRoom)
{
    TempDir dir;
    const std::string path = SparseFile(dir, 8 * FileReader::kPieceSize);
    {
        FileReader::Opened opened = FileReader::Open(path, { false, FileReader::kPieceSize });
        ASSERT_TRUE(opened.reader);
        ReadyCall ready;
        opened.reader->Start(ready.Hook());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(opened.reader->Held(), 0u);
        FileReader::Piece piece;
        while (opened.reader->Take(piece) == FileReader::Status::Pending)
            ready.Wait();
        // The second piece fills the bound; nobody takes it.
    }
    FileReader::Opened never = FileReader::Open(path);
    EXPECT_TRUE(never.reader);
}
