// Sender and receiver against each other on a virtual clock: every size, both protocols and
// checks, a damaging link, and cancel from either side.
#include <gtest/gtest.h>

#include "XmodemTestSupport.h"
#include "send/xmodem/XmodemReceiver.h"
#include "send/xmodem/XmodemSender.h"
#include "support/TempDir.h"

using namespace ombrel::xmodem;
using ombrel::test::ReadBytes;
using ombrel::test::TempDir;
using ombrel::xmodem::test::Loopback;
using ombrel::xmodem::test::RandomBytes;

namespace {

struct Variant {
    // Shown in the failure trace, so it should stay distinct for each row.
    const char* name;
    Protocol protocol;
    bool oneK;
    // Goes into the Timings of both ends; tests also expect `UsesCrc` to be true exactly when this
    // is above 0.
    int crcSignals; // 0: the receiver asks for checksum blocks
};

// Tests pick rows by index (0, 1 and 3), so a new row belongs at the end.
constexpr Variant Variants[] = {
    { "xmodem-crc", Protocol::Xmodem, false, 3 },
    { "xmodem-checksum", Protocol::Xmodem, false, 0 },
    { "xmodem-1k", Protocol::Xmodem, true, 3 },
    { "ymodem", Protocol::Ymodem, true, 3 },
};

// Values just below, at and above the 128 and 1024 block limits, an empty file, and one of several
// blocks: 5000 = 4 * 1024 + 904.
constexpr std::size_t Sizes[] = { 0, 1, 127, 128, 129, 1023, 1024, 1025, 5000 };

// XMODEM cannot tell the receiver the size: the file comes padded with SUB to whole blocks.
void ExpectReceived(const Variant& v, const std::string& sent, const std::string& got)
{
    if (v.protocol == Protocol::Ymodem) {
        EXPECT_EQ(got, sent);
        return;
    }
    // Has to come first and stop the function: with a shorter `got` the unsigned subtraction below
    // would wrap round.
    ASSERT_GE(got.size(), sent.size());
    EXPECT_EQ(got.size() % 128, 0u);
    // Holds for 1K too, as a short rest goes in small blocks: 1025 bytes arrive as 1024 + 128 =
    // 1152, with 127 of padding.
    EXPECT_LT(got.size() - sent.size(), 128u);
    EXPECT_EQ(got.substr(0, sent.size()), sent);
    EXPECT_EQ(got.find_first_not_of('\x1A', sent.size()), std::string::npos);
}

// Member order matters: members are destroyed in reverse, so both machines go before the store and
// the wires they were given, and the directory goes last.
struct Pair {
    TempDir dir;
    Loopback loop;
    std::unique_ptr<IReceiveStore> store;
    std::unique_ptr<XmodemSender> sender;
    std::unique_ptr<XmodemReceiver> receiver;

    Pair(const Variant& v, std::vector<SendFile> files)
    {
        Timings t;
        t.crcSignals = v.crcSignals;
        // YMODEM sends file names, so a folder is enough; XMODEM has none and needs a fixed target
        // file.
        if (v.protocol == Protocol::Ymodem)
            store = std::make_unique<FolderStore>(dir.Path());
        else
            store = std::make_unique<TargetFileStore>(dir.File("x.bin"));
        // Each machine writes to the wire named after the other end; Loopback delivers from there.
        sender = std::make_unique<XmodemSender>(
            loop.toReceiver, std::move(files), v.protocol, v.oneK, t);
        receiver = std::make_unique<XmodemReceiver>(loop.toSender, *store, v.protocol, t);
    }
    void Run() { loop.Run(*sender, *receiver); }
    std::string Received(const std::string& name = "f.bin") const
    {
        // Uses the store's own path when it reports one, otherwise `name` in the temporary
        // directory.
        return ReadBytes(store->Path().empty() ? dir.File(name) : store->Path());
    }
};

TEST(XmodemTransfer, EverySizeInEveryVariant)
{
    for (const Variant& v : Variants) {
        for (const std::size_t size : Sizes) {
            SCOPED_TRACE(std::string(v.name) + " size " + std::to_string(size));
            // The size doubles as the seed, so a failing case has the same data on each run.
            const std::string data = RandomBytes(size, static_cast<unsigned>(size));
            Pair p(v, { { "f.bin", data } });
            p.Run();
            ASSERT_EQ(p.sender->GetState(), XmodemTransfer::State::Done)
                << FailureText(p.sender->GetFailure());
            ASSERT_EQ(p.receiver->GetState(), XmodemTransfer::State::Done)
                << FailureText(p.receiver->GetFailure());
            EXPECT_EQ(p.sender->UsesCrc(), v.crcSignals > 0);
            EXPECT_EQ(p.receiver->UsesCrc(), v.crcSignals > 0);
            // The link is undamaged here, so even one retry means that the two ends misunderstood
            // each other.
            EXPECT_EQ(p.sender->GetProgress().retries, 0);
            // XMODEM counts the padding as well, so the size is rounded up to whole blocks: 129
            // gives 256 / 128 * 128 = 256, and 0 stays 0.
            EXPECT_EQ(p.receiver->GetProgress().bytes,
                v.protocol == Protocol::Ymodem ? size : (size + 127) / 128 * 128);
            ExpectReceived(v, data, p.Received());
        }
    }
}

TEST(XmodemTransfer, YmodemBatchOfSeveralFiles)
{
    // `b` is empty on purpose of position: a file without data blocks sits between two others.
    const std::string a = RandomBytes(3000, 1), b, c = RandomBytes(1, 3);
    Pair p(Variants[3], { { "a.bin", a }, { "b.bin", b }, { "c.bin", c } });
    p.Run();
    ASSERT_EQ(p.receiver->GetState(), XmodemTransfer::State::Done);
    ASSERT_EQ(p.sender->GetState(), XmodemTransfer::State::Done);
    ASSERT_EQ(p.receiver->Files().size(), 3u);
    EXPECT_EQ(ReadBytes(p.dir.File("a.bin")), a);
    EXPECT_EQ(ReadBytes(p.dir.File("b.bin")), b);
    EXPECT_EQ(ReadBytes(p.dir.File("c.bin")), c);
    EXPECT_EQ(p.sender->GetProgress().filesDone, 3);
}

// Damage now and then in both directions: a changed byte, a lost byte. Retries recover and the
// file arrives exact.
TEST(XmodemTransfer, DamagingLinkRecovers)
{
    struct Case {
        const char* name;
        unsigned seed;
        int corruptOneIn; // per byte, 0 = never
        int dropOneIn;
    };
    const Case cases[] = {
        { "corrupt", 11, 1500, 0 },
        { "drop", 12, 0, 1500 },
        { "both", 13, 2500, 2500 },
    };
    for (const Variant& v : { Variants[0], Variants[1], Variants[3] }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(v.name) + " " + c.name);
            const std::string data = RandomBytes(40000, c.seed);
            Pair p(v, { { "f.bin", data } });
            // Both directions draw from this one generator. With a fixed seed and a virtual clock
            // the same bytes are hit on each run.
            std::mt19937 rng(c.seed);
            p.loop.filter = [&](std::string bytes, bool) {
                std::string out;
                for (char ch : bytes) {
                    // The zero test comes first because `rng() % 0` would be undefined. A dropped
                    // byte skips the corruption draw.
                    if (c.dropOneIn && rng() % c.dropOneIn == 0)
                        continue;
                    if (c.corruptOneIn && rng() % c.corruptOneIn == 0)
                        ch = static_cast<char>(ch ^ 0x5A);
                    out.push_back(ch);
                }
                return out;
            };
            p.Run();
            ASSERT_EQ(p.receiver->GetState(), XmodemTransfer::State::Done)
                << FailureText(p.receiver->GetFailure());
            ASSERT_EQ(p.sender->GetState(), XmodemTransfer::State::Done)
                << FailureText(p.sender->GetFailure());
            // Proves that the damage really hit something; otherwise the case could pass without
            // any recovery.
            EXPECT_GT(p.sender->GetProgress().retries + p.receiver->GetProgress().retries, 0);
            ExpectReceived(v, data, p.Received());
        }
    }
}

TEST(XmodemTransfer, CancelFromEitherSide)
{
    for (const Variant& v : { Variants[0], Variants[3] }) {
        for (const bool senderCancels : { true, false }) {
            SCOPED_TRACE(std::string(v.name) + (senderCancels ? " sender" : " receiver"));
            Pair p(v, { { "f.bin", RandomBytes(50000, 5) } });
            // The two operands have unrelated types as far as `?:` can tell, so one is cast to the
            // shared base to get a reference to it.
            XmodemTransfer& canceller
                = senderCancels ? static_cast<XmodemTransfer&>(*p.sender) : *p.receiver;
            XmodemTransfer& other
                = senderCancels ? static_cast<XmodemTransfer&>(*p.receiver) : *p.sender;
            // Both cases wait for 4096 received bytes, so the cancel falls in mid-transfer. Cancel
            // may be called again in later rounds until the canceller has stopped.
            p.loop.afterRound = [&] {
                if (canceller.IsRunning() && p.receiver->GetProgress().bytes >= 4096)
                    canceller.Cancel(p.loop.now);
            };
            p.Run();
            EXPECT_EQ(canceller.GetFailure(), Failure::CancelledByUser);
            EXPECT_EQ(other.GetFailure(), Failure::CancelledByPeer);
            EXPECT_LT(p.receiver->GetProgress().bytes, 50000u);
        }
    }
}

} // namespace
