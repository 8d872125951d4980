// Our sender and receiver against lrzsz (sx, rx, sb, rb) over socat ptys: every size, both
// directions, both protocols, a link that damages bytes now and then, and cancel from either
// side. Each test is its own ctest entry with its own temp dir and ptys, so they run in parallel.
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "LrzszPeer.h"
#include "XmodemTestSupport.h"
#include "send/xmodem/XmodemReceiver.h"
#include "send/xmodem/XmodemSender.h"
#include "support/TempDir.h"

using namespace ombrel::xmodem;
using namespace ombrel::xmodem::test;
using ombrel::test::ReadBytes;
using ombrel::test::TempDir;
using ombrel::test::WriteBytes;

namespace {

// Empty, a single byte, and one below, at and above both block sizes, 128 and 1024, where padding
// and the switch to another block go wrong first.
constexpr std::size_t Sizes[] = { 0, 1, 127, 128, 129, 1023, 1024, 1025 };
constexpr std::size_t OneMegabyte = 1 << 20;
constexpr auto Limit = std::chrono::seconds(60);

// One way of running the protocol. oneK and crc shape the lrzsz command line as well as our side,
// so that both ends agree on the mode.
struct Variant {
    const char* name;
    Protocol protocol;
    bool oneK;
    bool crc;
};

constexpr Variant XmodemChecksum { "xmodem_checksum", Protocol::Xmodem, false, false };
constexpr Variant XmodemCrc { "xmodem_crc", Protocol::Xmodem, false, true };
constexpr Variant Xmodem1k { "xmodem_1k", Protocol::Xmodem, true, true };
constexpr Variant Ymodem { "ymodem", Protocol::Ymodem, true, true };

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const Variant& v, std::ostream* os)
{
    *os << v.name;
}

// The lrzsz side of each variant.
std::vector<std::string> SenderCommand(const Variant& v, const std::vector<SendFile>& files)
{
    std::vector<std::string> argv { v.protocol == Protocol::Ymodem ? "sb" : "sx", "-q", "-b" };
    if (v.protocol == Protocol::Xmodem && v.oneK)
        argv.push_back("-k");
    // Bare names are enough, because the program is started in the folder that holds the files.
    for (const SendFile& f : files)
        argv.push_back(f.name);
    return argv;
}

std::vector<std::string> ReceiverCommand(
    const Variant& v, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> argv { v.protocol == Protocol::Ymodem ? "rb" : "rx", "-q", "-b" };
    // The XMODEM receiver picks the check: with -c it asks for CRC, without it for the checksum.
    if (v.protocol == Protocol::Xmodem && v.crc)
        argv.push_back("-c");
    // Extra options go in before the file name that may follow.
    argv.insert(argv.end(), extra.begin(), extra.end());
    // XMODEM sends no name, so rx must be told one; rb takes the names from the headers.
    if (v.protocol == Protocol::Xmodem)
        argv.push_back("got.bin");
    return argv;
}

// XMODEM carries no size: what arrives may be padded with SUB up to the next whole block.
::testing::AssertionResult SameFile(
    const Variant& v, const std::string& sent, const std::string& got)
{
    if (got == sent)
        return ::testing::AssertionSuccess();
    // For example, 129 bytes in 128-byte blocks arrive as 256, the last 127 of them SUB. A full
    // 1024 extra bytes would be a surplus block and fails, as does a YMODEM file of another
    // length.
    if (v.protocol == Protocol::Xmodem && got.size() > sent.size()
        && got.size() - sent.size() < 1024 && got.compare(0, sent.size(), sent) == 0
        && got.find_first_not_of('\x1A', sent.size()) == std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sent " << sent.size() << " bytes, got " << got.size();
}

// Our end of a socat pty pair; lrzsz sits behind the other end.
struct Link {
    // The order carries the setup: the folder, the ptys in it, then their descriptors. Teardown
    // runs backwards: the destructor closes the descriptors, then socat is stopped, then the
    // folder goes. A Peer must be declared after its Link, so that its relay has ended before
    // peerFd is closed.
    TempDir dir;
    SocatPair pty { dir.Path(), "tty" };
    int fd = OpenRaw(pty.a);
    int peerFd = OpenRaw(pty.b);
    FdLink link { fd };
    bool Ok() const { return pty.Ok() && fd >= 0 && peerFd >= 0; }
    ~Link()
    {
        ::close(fd);
        ::close(peerFd);
    }
};

// The time lrzsz's files carry, and ours where a file names one: 2001-09-09.
constexpr std::int64_t Stamp = 1000000000;

std::int64_t ModifiedOf(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : -1;
}

// The files where the receiving side put them: XMODEM names one file got.bin, YMODEM keeps
// the names and the modification times.
void ExpectArrived(
    const Variant& v, const std::vector<SendFile>& files, const std::filesystem::path& dir)
{
    for (const SendFile& f : files) {
        SCOPED_TRACE(f.name);
        const std::string name = v.protocol == Protocol::Ymodem ? f.name : "got.bin";
        EXPECT_TRUE(SameFile(v, f.bytes, ReadBytes((dir / name).string())));
        if (v.protocol == Protocol::Ymodem && f.modified) {
            EXPECT_EQ(ModifiedOf((dir / name).string()), *f.modified);
        }
    }
}

void StampFile(const std::string& path)
{
    const timespec times[2] = { { Stamp, 0 }, { Stamp, 0 } };
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// One session from lrzsz to our receiver; `damage` acts on what lrzsz sends.
void ReceiveFromLrzsz(
    const Variant& v, const std::vector<SendFile>& files, Timings timings = {}, Damage damage = {})
{
    Link l;
    ASSERT_TRUE(l.Ok());
    std::filesystem::create_directory(std::filesystem::path(l.dir.Path()) / "in");
    std::vector<SendFile> expected = files;
    for (SendFile& f : expected) {
        WriteBytes(l.dir.File(f.name), f.bytes);
        StampFile(l.dir.File(f.name));
        f.modified = Stamp;
    }
    Peer peer(l.dir.Path(), l.peerFd, SenderCommand(v, files), {}, damage);
    if (!v.crc)
        timings.crcSignals = 0;
    std::unique_ptr<IReceiveStore> store;
    if (v.protocol == Protocol::Ymodem)
        store
            = std::make_unique<FolderStore>((std::filesystem::path(l.dir.Path()) / "in").string());
    else
        store = std::make_unique<TargetFileStore>(l.dir.File("in/got.bin"));
    XmodemReceiver receiver(l.link, *store, v.protocol, timings);
    receiver.Start(Clock::now());
    ASSERT_TRUE(Drive(receiver, l.fd, peer, Limit)) << peer.Log();
    ASSERT_EQ(receiver.GetState(), XmodemTransfer::State::Done) << FailureText(
        receiver.GetFailure()) << "\n" << peer.Log();
    EXPECT_EQ(peer.Poll(), 0) << peer.Log();
    EXPECT_EQ(receiver.Files().size(), files.size());
    ExpectArrived(v, expected, std::filesystem::path(l.dir.Path()) / "in");
}

// One session from our sender to lrzsz; `damage` acts on both directions.
void SendToLrzsz(const Variant& v, const std::vector<SendFile>& files, Timings timings = {},
    Damage damage = {}, const std::vector<std::string>& peerOptions = {})
{
    Link l;
    ASSERT_TRUE(l.Ok());
    std::filesystem::create_directory(std::filesystem::path(l.dir.Path()) / "out");
    // rb and rx write into their working directory, so the program is started in "out"; our files
    // come from memory and need no copy on disk.
    Peer peer(std::filesystem::path(l.dir.Path()) / "out", l.peerFd,
        ReceiverCommand(v, peerOptions), damage, damage);
    XmodemSender sender(l.link, files, v.protocol, v.oneK, timings);
    sender.Start(Clock::now());
    ASSERT_TRUE(Drive(sender, l.fd, peer, Limit)) << peer.Log();
    ASSERT_EQ(sender.GetState(), XmodemTransfer::State::Done) << FailureText(
        sender.GetFailure()) << "\n" << peer.Log();
    // The peer's request decides this, so the check proves that the session ran in the mode the
    // variant names.
    EXPECT_EQ(sender.UsesCrc(), v.crc);
    EXPECT_EQ(peer.Poll(), 0) << peer.Log();
    ExpectArrived(v, files, std::filesystem::path(l.dir.Path()) / "out");
}

std::vector<SendFile> OneFile(std::size_t size, unsigned seed)
{
    return { { "f" + std::to_string(size) + ".bin", RandomBytes(size, seed), Stamp } };
}

// XMODEM: one session per size. YMODEM: all sizes in one batch.
std::vector<std::vector<SendFile>> Sessions(const Variant& v)
{
    std::vector<std::vector<SendFile>> sessions;
    for (const std::size_t size : Sizes) {
        std::vector<SendFile> one = OneFile(size, static_cast<unsigned>(size) + 1);
        // The first size opens a session and YMODEM appends the rest to it: one session of eight
        // files, against eight sessions of one for XMODEM.
        if (v.protocol == Protocol::Ymodem && !sessions.empty())
            sessions.back().push_back(one.front());
        else
            sessions.push_back(one);
    }
    return sessions;
}

class FromLrzsz : public ::testing::TestWithParam<Variant> { };
class ToLrzsz : public ::testing::TestWithParam<Variant> { };

TEST_P(FromLrzsz, EverySize)
{
    for (const auto& files : Sessions(GetParam())) {
        SCOPED_TRACE(files.front().name);
        // A fatal assertion in the helper leaves just the helper, so the remaining sessions still
        // run.
        ReceiveFromLrzsz(GetParam(), files);
    }
}

TEST_P(ToLrzsz, EverySize)
{
    for (const auto& files : Sessions(GetParam())) {
        SCOPED_TRACE(files.front().name);
        SendToLrzsz(GetParam(), files);
    }
}

// Yields test names such as Lrzsz/FromLrzsz.EverySize/xmodem_1k. GoogleTest takes only letters,
// digits and underscores here, which limits the spelling of Variant names.
const auto VariantName
    = [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(
    Lrzsz, FromLrzsz, ::testing::Values(XmodemChecksum, XmodemCrc, Xmodem1k, Ymodem), VariantName);
INSTANTIATE_TEST_SUITE_P(
    Lrzsz, ToLrzsz, ::testing::Values(XmodemChecksum, XmodemCrc, Xmodem1k, Ymodem), VariantName);

TEST(Lrzsz, OneMegabyteBothWays)
{
    // In blocks of 1024 bytes this is 1024 blocks, so the one-byte block number wraps several
    // times, which the small sizes never reach.
    const std::vector<SendFile> files = OneFile(OneMegabyte, 99);
    for (const Variant& v : { Xmodem1k, Ymodem }) {
        SCOPED_TRACE(v.name);
        ReceiveFromLrzsz(v, files);
        SendToLrzsz(v, files);
    }
}

// Our receiver opened first, the sender started long after: the invitations queued meanwhile
// must not throw the batch out of step.
TEST(Lrzsz, SenderStartedLateGetsTheWholeBatch)
{
    const std::vector<SendFile> files
        = { { "one.bin", RandomBytes(70000, 11) }, { "two.bin", RandomBytes(5000, 12) } };
    Link l;
    ASSERT_TRUE(l.Ok());
    const std::filesystem::path in = std::filesystem::path(l.dir.Path()) / "in";
    std::filesystem::create_directory(in);
    for (const SendFile& f : files)
        WriteBytes(l.dir.File(f.name), f.bytes);
    Timings t;
    t.startInterval = Millis(300);
    t.lateStartInterval = Millis(1000);
    FolderStore store(in.string());
    XmodemReceiver receiver(l.link, store, Protocol::Ymodem, t);
    receiver.Start(Clock::now());
    // Nobody answers for a while: the receiver keeps inviting (eight signals by then).
    const TimePoint late = Clock::now() + Millis(4500);
    while (Clock::now() < late) {
        ::usleep(10000);
        if (Clock::now() >= receiver.NextDeadline())
            receiver.OnTimer(Clock::now());
    }
    ASSERT_TRUE(receiver.IsRunning());
    Peer peer(l.dir.Path(), l.peerFd, SenderCommand(Ymodem, files));
    ASSERT_TRUE(Drive(receiver, l.fd, peer, Limit)) << peer.Log();
    ASSERT_EQ(receiver.GetState(), XmodemTransfer::State::Done) << FailureText(
        receiver.GetFailure()) << "\n" << peer.Log();
    EXPECT_EQ(peer.Poll(), 0) << peer.Log();
    EXPECT_EQ(receiver.GetProgress().filesDone, 2);
    EXPECT_EQ(receiver.GetProgress().doneBytes, 75000u);
    ExpectArrived(Ymodem, files, in);
}

// A byte changed or lost now and then. Toward us only the data direction is damaged, since the
// lrzsz sender waits long for a lost answer; toward lrzsz both directions, with its time-out cut.
Damage Damager(unsigned seed, int oneIn)
{
    // Shared, because copies of a std::function copy what it holds: with a generator by value both
    // directions would repeat the same sequence. It has no lock, as both are called from the one
    // relay thread.
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng, oneIn](std::string bytes) {
        std::string out;
        out.reserve(bytes.size());
        for (char c : bytes) {
            // One draw per byte, so how the reads split the stream does not matter. With oneIn
            // 12000, one byte in 12000 is lost and one changed on average, about ten faults in
            // 60000 bytes. oneIn must be at least 2 for changes to occur.
            const unsigned r = (*rng)() % static_cast<unsigned>(oneIn);
            if (r == 0)
                continue; // dropped
            if (r == 1)
                c = static_cast<char>(c ^ 0x21);
            out.push_back(c);
        }
        return out;
    };
}

Timings Quick()
{
    // Each lost byte costs a wait, so the waits are cut to let a session with several faults
    // finish within Limit.
    Timings t;
    t.answerTimeout = Millis(2000);
    t.senderAnswerTimeout = Millis(3000);
    t.charTimeout = Millis(300);
    t.purgeQuiet = Millis(300);
    return t;
}

TEST(Lrzsz, DamagedLinkFromLrzsz)
{
    for (const Variant& v : { XmodemCrc, Ymodem }) {
        SCOPED_TRACE(v.name);
        ReceiveFromLrzsz(v, OneFile(60000, 5), Quick(), Damager(7, 12000));
    }
}

TEST(Lrzsz, DamagedLinkToLrzsz)
{
    for (const Variant& v : { XmodemCrc, Ymodem }) {
        SCOPED_TRACE(v.name);
        // lrzsz counts this time-out in tenths of a second, so 10 means one second.
        SendToLrzsz(v, OneFile(60000, 6), Quick(), Damager(8, 12000), { "-t", "10" });
    }
}

// Cancel from our side: the peer stops and reports the abort; cancel from lrzsz (interrupted,
// it sends its cancel sequence): our side names it.
TEST(Lrzsz, CancelFromEitherSide)
{
    // Large enough that much of the file is still to come when the cancel strikes at 64 KiB.
    const std::string data = RandomBytes(OneMegabyte, 3);
    for (const Variant& v : { Xmodem1k, Ymodem }) {
        for (const bool weCancel : { true, false }) {
            for (const bool weSend : { true, false }) {
                SCOPED_TRACE(std::string(v.name) + (weCancel ? " we cancel" : " peer cancels")
                    + (weSend ? " while we send" : " while we receive"));
                Link l;
                ASSERT_TRUE(l.Ok());
                WriteBytes(l.dir.File("send.bin"), data);
                std::filesystem::create_directory(std::filesystem::path(l.dir.Path()) / "in");
                FolderStore folder((std::filesystem::path(l.dir.Path()) / "in").string());
                TargetFileStore target(l.dir.File("in/got.bin"));
                // The cast is needed because the two stores are different types and the
                // conditional needs one common type.
                IReceiveStore& store
                    = v.protocol == Protocol::Ymodem ? static_cast<IReceiveStore&>(folder) : target;
                // A receiving peer runs in "in", a sending one beside send.bin. The command uses
                // just the name, so the entry's bytes can stay empty.
                Peer peer(std::filesystem::path(l.dir.Path()) / (weSend ? "in" : ""), l.peerFd,
                    weSend ? ReceiverCommand(v) : SenderCommand(v, { { "send.bin", {} } }));
                std::unique_ptr<XmodemTransfer> m;
                if (weSend)
                    m = std::make_unique<XmodemSender>(
                        l.link, std::vector<SendFile> { { "s.bin", data } }, v.protocol, v.oneK);
                else
                    m = std::make_unique<XmodemReceiver>(l.link, store, v.protocol);
                m->Start(Clock::now());
                bool triggered = false;
                ASSERT_TRUE(Drive(*m, l.fd, peer, Limit, [&] {
                    // Drive calls this every round; the flag makes the cancel happen once, and the
                    // threshold puts it in the middle of the data.
                    if (triggered || m->GetProgress().bytes < 64 * 1024)
                        return;
                    triggered = true;
                    if (weCancel)
                        m->Cancel(Clock::now());
                    else
                        peer.Signal(SIGINT);
                })) << peer.Log();
                // Without this, a session that finished before the threshold would fail below with
                // a misleading reason.
                ASSERT_TRUE(triggered);
                EXPECT_EQ(
                    m->GetFailure(), weCancel ? Failure::CancelledByUser : Failure::CancelledByPeer)
                    << FailureText(m->GetFailure());
                // Drive has returned true, so the peer has ended and this is its real status, not
                // the -1 of a running program.
                EXPECT_NE(peer.Poll(), 0) << "the peer must not report success";
                EXPECT_LT(m->GetProgress().bytes, data.size());
            }
        }
    }
}

} // namespace
