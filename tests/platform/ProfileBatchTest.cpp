#include "platform/FileBytes.h"
#include "platform/ProfileEdit.h"
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace ombrel {
namespace {

using test::ReadBytes;
using test::WriteBytes;

struct Op {
    enum Kind { Write, DeleteKey, DeleteSection } kind;
    std::string section, key, value;
};

void Apply(ProfileEdit& edit, const Op& op)
{
    if (op.kind == Op::Write)
        (void)edit.SetValue(op.section, op.key, op.value);
    else if (op.kind == Op::DeleteKey)
        edit.RemoveKey(op.section, op.key);
    else
        edit.RemoveSection(op.section);
}

/// Each op on the text the one before produced, parsed anew, as separate writes do.
std::string OneByOne(std::string text, const std::vector<Op>& ops)
{
    for (const Op& op : ops) {
        ProfileEdit edit(text);
        Apply(edit, op);
        text = edit.Text();
    }
    return text;
}

std::string InOneEdit(const std::string& text, const std::vector<Op>& ops)
{
    ProfileEdit edit(text);
    for (const Op& op : ops)
        Apply(edit, op);
    return edit.Text();
}

void Apply(ProfileFile& file, const Op& op)
{
    if (op.kind == Op::Write)
        (void)file.WriteString(op.section, op.key, op.value);
    else if (op.kind == Op::DeleteKey)
        (void)file.DeleteKey(op.section, op.key);
    else
        (void)file.DeleteSection(op.section);
}

void Apply(ProfileFile::Batch& batch, const Op& op)
{
    if (op.kind == Op::Write)
        (void)batch.WriteString(op.section, op.key, op.value);
    else if (op.kind == Op::DeleteKey)
        (void)batch.DeleteKey(op.section, op.key);
    else
        (void)batch.DeleteSection(op.section);
}

class ProfileBatchTest : public ::testing::Test {
protected:
    /// The file after `ops` done one by one, and after the same ops in one batch.
    std::pair<std::string, std::string> Both(const std::string& before, const std::vector<Op>& ops)
    {
        const std::string single = m_dir.File("single.ini");
        const std::string batched = m_dir.File("batched.ini");
        WriteBytes(single, before);
        WriteBytes(batched, before);
        ProfileFile one(single);
        for (const Op& op : ops)
            Apply(one, op);
        ProfileFile all(batched);
        {
            ProfileFile::Batch batch(all);
            for (const Op& op : ops)
                Apply(batch, op);
        }
        return { ReadBytes(single), ReadBytes(batched) };
    }

    test::TempDir m_dir;
};

// The edits of a batch work on lines that are never parsed again, while writes one by one parse
// what the write before produced: mixed line ends, missing line ends, duplicates and removals
// are where the two could part.
TEST_F(ProfileBatchTest, BatchGivesTheSameBytesAsWritesOneByOne)
{
    const std::vector<std::string> files = {
        "",
        "\r\n",
        "x=0\r\n[Com]\r\nPort=1\r\n\r\n[Net]\nIPAdr=1.2.3.4\n",
        "[A]\rk=1\r\n\n[a]\rj=2",
        "[A]\rk=1\rj=2\n\n\r[B]\r\n;c\r\nnoeq\r\n  [ C ] tail\r\n k = v \r\n[A]\r\nk=3",
        "[A]\r\nk=1\r\n[A]\r\nk=2\r\n[B]\r\nb=1",
    };
    const std::vector<Op> ops = {
        { Op::Write, "A", "k", "10" },
        { Op::Write, "a", "new", "n" },
        { Op::Write, "Fresh", "f", "1" },
        { Op::DeleteKey, "A", "j", "" },
        { Op::Write, "Fresh", "g", "2" },
        { Op::Write, " c ", "K", "w" },
        { Op::Write, "B", "[bad", "refused" },
        { Op::DeleteSection, "fresh", "", "" },
        { Op::Write, "Fresh", "h", "3" },
        { Op::DeleteKey, "A", "k", "" },
        { Op::Write, "A", "k", "back" },
        { Op::DeleteSection, "A", "", "" },
        { Op::Write, "A", "again", "1" },
        { Op::Write, "Line\r\nBreak", "k\n", "v\r" },
        { Op::Write, "Com", "Port", "" },
    };
    // A lone CR that meets an empty LF line once the key between them goes makes one CR LF
    // line end; the key added next must come after it, not between the two.
    EXPECT_EQ(Both("[A]\r\nx=1\rj=2\n\n[B]\r\n",
                  { { Op::DeleteKey, "A", "j", "" }, { Op::Write, "A", "new", "v" } })
                  .second,
        "[A]\r\nx=1\r\nnew=v\r\n[B]\r\n");
    for (std::size_t f = 0; f < files.size(); ++f) {
        SCOPED_TRACE("file " + std::to_string(f));
        const auto [single, batched] = Both(files[f], ops);
        EXPECT_EQ(batched, single);
        // Every prefix of the list, so that each op also meets the state the ones before left.
        for (std::size_t n = 1; n < ops.size(); ++n) {
            SCOPED_TRACE("first " + std::to_string(n) + " ops");
            const std::vector<Op> prefix(ops.begin(), ops.begin() + static_cast<long>(n));
            ASSERT_EQ(InOneEdit(files[f], prefix), OneByOne(files[f], prefix));
        }
    }
}

TEST_F(ProfileBatchTest, RandomEditsGiveTheSameBytesAsWritesOneByOne)
{
    std::uint32_t x = 2024;
    auto next = [&](std::uint32_t n) {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % n;
    };
    const char* pieces[] = { "[A]", "[b]", "[ B ]", "k=1", "K = 2", "j=3", ";c", "", " ", "noeq",
        "[A] x", "v=\"q\"" };
    const char* ends[] = { "\r\n", "\n", "\r", "" };
    const char* names[] = { "A", "a", "B", "C", "k", "j", "K", "n" };
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (std::uint32_t i = next(12); i > 0; --i)
            text += std::string(pieces[next(12)]) + ends[next(4)];
        std::vector<Op> ops;
        for (std::uint32_t i = next(12) + 1; i > 0; --i) {
            const std::uint32_t kind = next(6);
            ops.push_back({ kind < 4 ? Op::Write : (kind == 4 ? Op::DeleteKey : Op::DeleteSection),
                names[next(4)], names[4 + next(4)], std::to_string(next(100)) });
        }
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(InOneEdit(text, ops), OneByOne(text, ops));
    }
}

TEST_F(ProfileBatchTest, ReplacesTheFileOnceAtTheEnd)
{
    const std::string path = m_dir.File("Ombrel.INI");
    WriteBytes(path, "[GAS]\r\n1=5\r\n");
    ProfileFile file(path);
    struct stat before { };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        ProfileFile::Batch batch(file);
        for (int i = 1; i <= 4096; ++i)
            ASSERT_TRUE(batch.WriteInt("GAS", std::to_string(i), i));
        // Nothing reaches the file before the step ends.
        EXPECT_EQ(ReadBytes(path), "[GAS]\r\n1=5\r\n");
    }
    EXPECT_EQ(file.GetInt("GAS", "4096", 0), 4096);
    EXPECT_EQ(file.GetInt("gas", "1", 0), 1);
    struct stat after { };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino); // replaced, not written in place

    // A step that changes nothing leaves the file alone.
    {
        ProfileFile::Batch batch(file);
        EXPECT_TRUE(batch.WriteString("GAS", "1", "1"));
        EXPECT_TRUE(batch.Commit());
    }
    struct stat same { };
    ASSERT_EQ(::stat(path.c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, after.st_ino);
}

TEST_F(ProfileBatchTest, UnreadableFileTakesNoWrites)
{
    ProfileFile directory(m_dir.Path());
    ProfileFile::Batch batch(directory);
    EXPECT_FALSE(batch.WriteString("A", "k", "v"));
    EXPECT_FALSE(batch.DeleteSection("A"));
    EXPECT_FALSE(batch.Commit());
}

TEST_F(ProfileBatchTest, NonRegularFilesAreRefusedWithoutWaiting)
{
    const std::string fifo = m_dir.File("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // In a child with an alarm: a read that waits for a writer would hang the test otherwise.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(10);
        for (const char* path : { fifo.c_str(), "/dev/zero", "/dev/null" }) {
            ProfileFile file(path);
            if (file.GetString("Display", "FontSize", "def") != "def"
                || file.WriteString("Display", "FontSize", "9"))
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(KindOfPath(fifo), PathKind::NotRegular);
    EXPECT_EQ(KindOfPath(m_dir.Path()), PathKind::NotRegular);
    EXPECT_EQ(KindOfPath(m_dir.File("none")), PathKind::Missing);
}

TEST_F(ProfileBatchTest, TemporaryFilesOfKilledWritesAreRemoved)
{
    const std::string path = m_dir.File("Ombrel.INI");
    WriteBytes(path, "[A]\r\n");
    // A process that has ended: its pid is free.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
        ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string stale = path + ".~" + std::to_string(dead) + "-3.tmp";
    const std::string live = path + ".~" + std::to_string(::getpid()) + "-0.tmp";
    const std::string other = m_dir.File("Other.INI.~" + std::to_string(dead) + "-0.tmp");
    const std::string odd = path + ".~x-0.tmp";
    for (const std::string& name : { stale, live, other, odd })
        WriteBytes(name, "half");
    ProfileFile(path).RemoveStaleTemporaryFiles();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_TRUE(std::filesystem::exists(odd));
    EXPECT_EQ(ReadBytes(path), "[A]\r\n");
}

} // namespace
} // namespace ombrel
