/*
 * Checks reading, writing and deleting in INI files against exact file bytes. Most tests put a
 * file in place with WithContent, act through ProfileFile and compare either the returned value or
 * the whole file afterwards. Tables of cases cover the parsing and writing rules, and separate
 * tests cover file rights, links, replacement and changes made by others. Two tests depend on
 * missing rights and run their check through AsOrdinaryUser, since root would not be stopped by
 * the file modes.
 */
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace ombrel {
namespace {

using test::ReadBytes;
using test::WriteBytes;

/// Runs `check` with the rights of an ordinary user: as root (CI), in a child process that hands
/// `dir` to the user "nobody" and drops its rights first, since root may read and write anything.
bool AsOrdinaryUser(const std::string& dir, const std::function<bool()>& check)
{
    // Without root rights the file modes already apply, so the check can run in this process.
    if (::geteuid() != 0)
        return check();
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // Ownership has to change while the child is still root. The iterator does not return the
        // top directory itself, so that is handed over separately.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            (void)::chown(entry.path().c_str(), kNobody, kNobody);
        (void)::chown(dir.c_str(), kNobody, kNobody);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. The child leaves through _exit so that it does not run the parent's exit handlers or
        // remove the shared temp directory.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    // Only the exit status comes back from the child. A failed expectation inside the check would
    // be lost with the child's memory, which is why the check returns a bool.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives each test its own directory. ProfileFile objects are made from the path alone, so several
// of them can work on the same file within one test.
class ProfileFileTest : public ::testing::Test {
protected:
    std::string Ini() const { return m_dir.File("Ombrel.INI"); }
    ProfileFile WithContent(const std::string& bytes) const
    {
        WriteBytes(Ini(), bytes);
        return ProfileFile(Ini());
    }
    /// Bytes of every value, NUL, CR, LF and brackets included, from a fixed generator.
    static std::string Garbage(std::size_t size)
    {
        std::string out(size, '\0');
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        std::uint32_t x = 12345;
        for (char& c : out) {
            x = x * 1103515245u + 12345u;
            // Takes bits 16 to 23, since the lowest bits of such a generator repeat after very few
            // steps.
            c = static_cast<char>(x >> 16);
        }
        return out;
    }

    test::TempDir m_dir;
};

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string def;
    // Counts the closing NUL as the Windows profile calls do, so 255 leaves room for 254
    // characters and 0 gives an empty result.
    std::size_t bufferSize;
    std::string expected;
};

TEST_F(ProfileFileTest, ReadsStringsLikeThePrivateProfileCalls)
{
    const std::string x300(300, 'x');
    const std::string longLine = "[A]\nk=" + std::string(100000, 'L') + "\nnext=ok\n";
    // Names match without regard to case, and the first match wins for sections as well as keys: a
    // key found only in a second section of the same name gives the default. The case with a NUL
    // passes its length of 14, because a plain literal would end at the NUL. The default text is
    // cut to the buffer just like a value from the file.
    const ReadCase cases[] = {
        { "trim-spaces-tabs", "[S]\r\nk = \t v a \t\r\n", "S", "k", "d", 255, "v a" },
        { "double-quotes", "[S]\r\nk= \" x \" \r\n", "S", "k", "d", 255, " x " },
        { "single-quotes", "[S]\r\nk='y'\r\n", "S", "k", "d", 255, "y" },
        { "mismatched-quotes-kept", "[S]\r\nk=\"y'\r\n", "S", "k", "d", 255, "\"y'" },
        { "one-pair-only", "[S]\r\nk=\"\"z\"\"\r\n", "S", "k", "d", 255, "\"z\"" },
        { "lone-quote-kept", "[S]\r\nk=\"\r\n", "S", "k", "d", 255, "\"" },
        { "empty-value", "[S]\r\nk=\r\n", "S", "k", "d", 255, "" },
        { "case-insensitive", "[cOm]\r\nPORT=3\r\n", "Com", "port", "d", 255, "3" },
        { "blank-inside-brackets", "[ Com ]\r\n  Port=4\r\n", "Com", "Port", "d", 255, "4" },
        { "text-after-header", "[A] junk\r\nk=1\r\n", "A", "k", "d", 255, "1" },
        { "missing-key", "[A]\r\nk=1\r\n", "A", "j", "dflt", 255, "dflt" },
        { "missing-section", "[A]\r\nk=1\r\n", "B", "k", "dflt", 255, "dflt" },
        { "key-of-next-section", "[A]\r\n[B]\r\nk=1\r\n", "A", "k", "d", 255, "d" },
        { "key-before-first-section", "k=1\r\n[A]\r\n", "A", "k", "d", 255, "d" },
        { "comment-is-no-key", "[A]\r\n;k=1\r\n", "A", ";k", "d", 255, "d" },
        { "line-without-equals", "[A]\r\nk\r\n", "A", "k", "d", 255, "d" },
        { "first-duplicate-key", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "d", 255, "1" },
        { "first-duplicate-section", "[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "k", "d", 255,
            "1" },
        { "later-duplicate-ignored", "[A]\r\nk=1\r\n[a]\r\nj=3\r\n", "A", "j", "d", 255, "d" },
        { "no-line-end", "[A]\r\nk=last", "A", "k", "d", 255, "last" },
        { "lf-only", "[A]\nk=1\nj=2\n", "A", "j", "d", 255, "2" },
        { "lone-cr", "[A]\rk=1\rj=2", "A", "j", "d", 255, "2" },
        { "nul-ends-value", std::string("[A]\r\nk=ab\0cd\r\n", 14), "A", "k", "d", 255, "ab" },
        { "cut-254", "[A]\r\nk=" + x300 + "\r\n", "A", "k", "d", 255, x300.substr(0, 254) },
        { "cut-30-chartexts", "[A]\r\nk=" + x300 + "\r\n", "A", "k", "d", 31, x300.substr(0, 30) },
        { "default-cut", "", "A", "k", x300, 255, x300.substr(0, 254) },
        { "buffer-of-zero", "[A]\r\nk=1\r\n", "A", "k", "d", 0, "" },
        { "line-of-100000", longLine, "A", "k", "d", 255, std::string(254, 'L') },
        { "after-line-of-100000", longLine, "A", "next", "d", 255, "ok" },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFile ini = WithContent(c.file);
        EXPECT_EQ(ini.GetString(c.section, c.key, c.def, c.bufferSize), c.expected);
    }
}

TEST_F(ProfileFileTest, ReadsLeadingIntegers)
{
    // An empty value counts as missing and gives the default 77, while text without digits gives
    // 0. Values beyond 32 bits wrap, so 4294967295 becomes -1.
    const struct {
        const char* name;
        const char* value; // nullptr: no key at all
        int expected;
    } cases[] = {
        { "plain", "19200", 19200 },
        { "trailing-text", "12abc", 12 },
        { "no-digits", "abc", 0 },
        { "negative", "-5", -5 },
        { "plus", "+7", 7 },
        { "blanks", "  42  ", 42 },
        { "quoted", "\"9\"", 9 },
        { "double-sign", "--5", 0 },
        { "wraps-at-32-bits", "4294967295", -1 },
        { "empty-gives-default", "", 77 },
        { "missing-gives-default", nullptr, 77 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null value leaves the section without the key, which separates a missing key from an
        // empty one.
        ProfileFile ini
            = WithContent(c.value ? std::string("[Com]\r\nBaud=") + c.value + "\r\n" : "[Com]\r\n");
        EXPECT_EQ(ini.GetInt("com", "BAUD", 77), c.expected);
    }
}

TEST_F(ProfileFileTest, MissingOrUnreadableFileGivesDefaults)
{
    ProfileFile missing(m_dir.File("none.ini"));
    EXPECT_EQ(missing.GetString("A", "k", "def"), "def");
    EXPECT_EQ(missing.GetInt("A", "k", 5), 5);
    EXPECT_TRUE(missing.SectionNames().empty());
    EXPECT_FALSE(missing.FindString("A", "k"));

    // A directory stands for a file that exists but cannot be read, even for root.
    ProfileFile directory(m_dir.Path());
    EXPECT_EQ(directory.GetString("A", "k", "def"), "def");
    // A write has to carry over the rest of the file, so it is refused when the existing content
    // cannot be read.
    EXPECT_FALSE(directory.WriteString("A", "k", "v"));
    EXPECT_FALSE(directory.DeleteSection("A"));
}

TEST_F(ProfileFileTest, FileWithoutReadRightIsNeverWritten)
{
    ProfileFile ini = WithContent("[A]\r\nk=1\r\n");
    // Mode 0200 allows writing but not reading. Opening the file for writing would work, and a
    // write that took the failed read for an empty file would lose the old content.
    ASSERT_EQ(::chmod(Ini().c_str(), 0200), 0);
    EXPECT_TRUE(AsOrdinaryUser(m_dir.File(""), [&] {
        return ini.GetString("A", "k", "def") == "def" && !ini.WriteString("A", "k", "2");
    }));
    // Gives the read right back so that the bytes can be compared.
    ASSERT_EQ(::chmod(Ini().c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(Ini()), "[A]\r\nk=1\r\n");
}

struct WriteCase {
    const char* name;
    // Before and after hold the whole file, so a change to a neighbouring line, line end or blank
    // fails the case as well.
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST_F(ProfileFileTest, WritesKeepEveryOtherByte)
{
    // An updated line keeps its key spelling and line end but loses the blanks around the equals
    // sign: port = 1 becomes port=5. A new key goes behind the last non-blank line of the first
    // matching section, and a new section is set off by one blank line unless one is there
    // already. Added lines end in CR LF even in a file that uses LF. Line breaks inside names and
    // values are dropped, so a value cannot start a section of its own.
    const WriteCase cases[] = {
        { "update-in-place-keeps-lf-and-spelling", "; head\r\n[Com]\nport = 1\n\n[Net]\r\nX=2",
            "COM", "Port", "5", "; head\r\n[Com]\nport=5\n\n[Net]\r\nX=2" },
        { "update-last-line-without-end", "[A]\r\nk=1", "A", "k", "22", "[A]\r\nk=22" },
        { "update-first-duplicate", "[A]\r\nk=1\r\nk=2\r\n[A]\r\nk=3\r\n", "a", "K", "9",
            "[A]\r\nk=9\r\nk=2\r\n[A]\r\nk=3\r\n" },
        { "new-key-after-last-non-blank", "[A]\r\na=1\r\n; c\r\n\r\n[B]\r\nb=1\r\n", "A", "c", "3",
            "[A]\r\na=1\r\n; c\r\nc=3\r\n\r\n[B]\r\nb=1\r\n" },
        { "new-key-in-empty-section", "[A]\r\n\r\n[B]\r\n", "A", "c", "3",
            "[A]\r\nc=3\r\n\r\n[B]\r\n" },
        { "new-key-header-without-end", "[A]", "A", "c", "3", "[A]\r\nc=3\r\n" },
        { "new-key-last-line-without-end", "[A]\nk=1", "A", "c", "3", "[A]\nk=1\r\nc=3\r\n" },
        { "new-key-into-first-duplicate", "[A]\r\n[B]\r\n[A]\r\n", "A", "c", "3",
            "[A]\r\nc=3\r\n[B]\r\n[A]\r\n" },
        { "new-section-at-end", "[A]\r\na=1\r\n", "N", "k", "v",
            "[A]\r\na=1\r\n\r\n[N]\r\nk=v\r\n" },
        { "new-section-after-blank", "[A]\r\na=1\r\n\r\n", "N", "k", "v",
            "[A]\r\na=1\r\n\r\n[N]\r\nk=v\r\n" },
        { "new-section-no-line-end", "[A]\r\na=1", "N", "k", "v",
            "[A]\r\na=1\r\n\r\n[N]\r\nk=v\r\n" },
        { "new-section-empty-file", "", "SETS_", "Com_Port", "1", "[SETS_]\r\nCom_Port=1\r\n" },
        { "line-breaks-dropped", "[A]\r\nk=1\r\n", "A", "k", "x\r\n[Com]\r\nPort=9",
            "[A]\r\nk=x[Com]Port=9\r\n" },
        { "line-breaks-in-names-dropped", "", "N\r\new", "k\ney", "v", "[New]\r\nkey=v\r\n" },
        { "value-kept-as-bytes", "[A]\r\n", "A", "k", "\xC4\xB0 \t\x01",
            "[A]\r\nk=\xC4\xB0 \t\x01\r\n" },
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFile ini = WithContent(c.before);
        EXPECT_TRUE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(ReadBytes(Ini()), c.after);
    }
}

TEST_F(ProfileFileTest, WrittenValuesReadBack)
{
    // The file does not exist yet, so the first write has to create it.
    ProfileFile ini(Ini());
    EXPECT_TRUE(ini.WriteInt("Com", "Port", -3));
    EXPECT_TRUE(ini.WriteString("Com", "Sets", "Lab 1"));
    // The name differs only in case, so this updates the existing key, and the file keeps the
    // spelling Port.
    EXPECT_TRUE(ini.WriteString("com", "PORT", "4"));
    EXPECT_EQ(ini.GetInt("Com", "Port", 0), 4);
    // A second object has to get the value from the file, not from anything the first one
    // remembers.
    EXPECT_EQ(ProfileFile(Ini()).GetString("COM", "sets", ""), "Lab 1");
    EXPECT_EQ(ReadBytes(Ini()), "[Com]\r\nPort=4\r\nSets=Lab 1\r\n");
}

TEST_F(ProfileFileTest, RefusesKeysThatWouldNotReadBack)
{
    ProfileFile ini = WithContent("[A]\r\n[x=1\r\n");
    // Read back, [x would be taken for a section header and ;c for a comment, and a=b would be
    // split into key a with a value starting with b. The file already has a line [x=1, which must
    // not be updated as if it were a key.
    for (const char* key : { "", "  ", "[x", ";c", "a=b" }) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(ini.WriteString("A", key, "v]"));
    }
    EXPECT_EQ(ReadBytes(Ini()), "[A]\r\n[x=1\r\n");
}

TEST_F(ProfileFileTest, GarbageIsKeptThroughWrites)
{
    // The long run of g has no line end, so the write must close that line before it can add the
    // section.
    const std::string garbage = Garbage(20000) + std::string(100000, 'g');
    ProfileFile ini = WithContent(garbage);
    // Makes sure the random bytes do not happen to contain the section, which the later
    // comparisons rely on.
    ASSERT_EQ(ini.GetString("Ombrel test", "k", "def"), "def");
    ASSERT_TRUE(ini.WriteString("Ombrel test", "k", "v"));
    const std::string after = ReadBytes(Ini());
    EXPECT_EQ(after.substr(0, garbage.size()), garbage);
    // The first CR LF ends the open last line and the second is the blank line before the new
    // section.
    EXPECT_EQ(after.substr(garbage.size()), "\r\n\r\n[Ombrel test]\r\nk=v\r\n");
    EXPECT_EQ(ini.GetString("ombrel TEST", "K", "def"), "v");

    // Removing what was added gives the garbage back, line end aside.
    ASSERT_TRUE(ini.DeleteSection("Ombrel test"));
    EXPECT_EQ(ReadBytes(Ini()), garbage + "\r\n\r\n");
}

TEST_F(ProfileFileTest, DeletesKeysAndSections)
{
    ProfileFile ini
        = WithContent("[A]\r\na=1\r\nb=2\r\nA=3\r\n\r\n[SETS_x]\nk=1\n[B]\r\nb=2\r\n[a]\r\nc=3");
    // Both a=1 and A=3 go, so a later duplicate does not take the place of the deleted key. The
    // second section named a is left as it is.
    EXPECT_TRUE(ini.DeleteKey("a", "A"));
    EXPECT_EQ(ReadBytes(Ini()), "[A]\r\nb=2\r\n\r\n[SETS_x]\nk=1\n[B]\r\nb=2\r\n[a]\r\nc=3");
    EXPECT_TRUE(ini.DeleteSection("sets_X"));
    EXPECT_EQ(ReadBytes(Ini()), "[A]\r\nb=2\r\n\r\n[B]\r\nb=2\r\n[a]\r\nc=3");
    // Every section of the name goes, so no older copy of it shows up again.
    EXPECT_TRUE(ini.DeleteSection("A"));
    EXPECT_EQ(ReadBytes(Ini()), "[B]\r\nb=2\r\n");
    // Deleting something that is not there counts as success and leaves the bytes unchanged.
    EXPECT_TRUE(ini.DeleteSection("missing"));
    EXPECT_TRUE(ini.DeleteKey("B", "missing"));
    EXPECT_EQ(ReadBytes(Ini()), "[B]\r\nb=2\r\n");
}

TEST_F(ProfileFileTest, ListsSectionsAndKeysInFileOrder)
{
    ProfileFile ini = WithContent("x=0\r\n[Com]\r\nb=1\r\nA=2\r\n;c=3\r\nB=4\r\nnoeq\r\n"
                                  "[SETS_lab]\r\n[Net]\r\n[com]\r\nz=1\r\n[]\r\n[SETS_]\r\n");
    using Names = std::vector<std::string>;
    // A name that occurs again in another case is listed once, in its first spelling, and the
    // header without a name is left out.
    EXPECT_EQ(ini.SectionNames(), (Names { "Com", "SETS_lab", "Net", "SETS_" }));
    // Keys come from the first matching section, so z from the later one is absent, as are
    // comments and lines without an equals sign.
    EXPECT_EQ(ini.KeyNames("COM"), (Names { "b", "A" }));
    EXPECT_TRUE(ini.KeyNames("Net").empty());
    EXPECT_TRUE(ini.KeyNames("none").empty());

    // "Com" "SETS_lab" "Net" "SETS_" take 4 + 9 + 4 + 6 bytes and one closing NUL.
    EXPECT_EQ(ini.SectionNames(24).size(), 4u);
    // A name that does not fit completely is left out, not cut. With 23 bytes the first three
    // names and the closing NUL take 18, and the fourth would need 24.
    EXPECT_EQ(ini.SectionNames(23), (Names { "Com", "SETS_lab", "Net" }));
    // Com with its NUL takes 4 bytes and the closing NUL makes 5, so a size of 4 holds no name at
    // all.
    EXPECT_EQ(ini.SectionNames(5), (Names { "Com" }));
    EXPECT_TRUE(ini.SectionNames(4).empty());
    EXPECT_TRUE(ini.SectionNames(0).empty());
}

TEST_F(ProfileFileTest, ReplacesTheFileSafely)
{
    ProfileFile ini = WithContent("[A]\r\nk=1\r\n");
    // Replacing the file creates a new one, which has to take over these permission bits. The mask
    // below removes the file type from the mode.
    ASSERT_EQ(::chmod(Ini().c_str(), 0640), 0);
    ASSERT_TRUE(ini.WriteString("A", "k", "2"));
    struct stat st { };
    ASSERT_EQ(::stat(Ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link is followed: the file it names changes, the link stays.
    const std::string link = m_dir.File("link.ini");
    std::filesystem::create_symlink(Ini(), link);
    ASSERT_TRUE(ProfileFile(link).WriteString("A", "k", "3"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(Ini()), "[A]\r\nk=3\r\n");

    // No temporary file is left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
        ++entries;
    // The two entries are the INI file and the link to it.
    EXPECT_EQ(entries, 2u);

    // A missing parent directory is not created, so the write fails.
    EXPECT_FALSE(ProfileFile(m_dir.File("no/such/dir.ini")).WriteString("A", "k", "v"));
}

TEST_F(ProfileFileTest, WritesInPlaceWhenNoNewFileCanBeMade)
{
    // A name so long that no longer name fits beside it in the directory.
    const std::string name = m_dir.File(std::string(250, 'n') + ".ini");
    WriteBytes(name, "[A]\r\nk=1\r\n");
    // The name takes 254 bytes of the 255 that Linux file systems usually allow, so no temporary
    // name with a suffix fits and the new content has to go into the existing file.
    EXPECT_TRUE(ProfileFile(name).WriteString("A", "k", "2"));
    EXPECT_EQ(ReadBytes(name), "[A]\r\nk=2\r\n");
}

TEST_F(ProfileFileTest, WritesInPlaceWhenTheDirectoryIsReadOnly)
{
    const std::string sub = m_dir.File("ro");
    std::filesystem::create_directory(sub);
    WriteBytes(sub + "/Ombrel.INI", "[A]\r\nk=1\r\n");
    // Mode 0500 forbids new entries in the directory but not changes to a writable file already in
    // it. The update therefore succeeds through the existing file, while creating new.ini has to
    // fail.
    ASSERT_EQ(::chmod(sub.c_str(), 0500), 0);
    EXPECT_TRUE(AsOrdinaryUser(m_dir.File(""), [&] {
        return ProfileFile(sub + "/Ombrel.INI").WriteString("A", "k", "2")
            && !ProfileFile(sub + "/new.ini").WriteString("A", "k", "2");
    }));
    EXPECT_EQ(ReadBytes(sub + "/Ombrel.INI"), "[A]\r\nk=2\r\n");
}

TEST_F(ProfileFileTest, ReadsFollowTheFileAfterEveryChange)
{
    // One object keeps reading while others, and other programs, change the file.
    ProfileFile reader = WithContent("[A]\r\nk=1\r\n");
    EXPECT_EQ(reader.GetString("A", "k", ""), "1");
    ProfileFile writer(Ini());
    // The new content is as long as the old, so a reader that only compared file sizes would still
    // return 1.
    ASSERT_TRUE(writer.WriteString("A", "k", "2"));
    EXPECT_EQ(reader.GetString("A", "k", ""), "2");
    WriteBytes(Ini(), "[A]\r\nk=333\r\n");
    EXPECT_EQ(reader.GetString("A", "k", ""), "333");
    // Once the file is gone the reader must return the default instead of the last content it saw.
    std::filesystem::remove(Ini());
    EXPECT_EQ(reader.GetString("A", "k", "gone"), "gone");
    // The write starts from an empty file. If the reader had kept the removed content, section A
    // would come back next to B.
    ASSERT_TRUE(reader.WriteString("B", "x", "y"));
    EXPECT_EQ(reader.SectionNames(), std::vector<std::string> { "B" });
}

} // namespace
} // namespace ombrel
