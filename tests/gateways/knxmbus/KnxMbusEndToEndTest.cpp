/*
 * Drives the gateway dialog's protocol against a simulated device on a pseudo-terminal, with no
 * real window or event loop. A Session joins the simulator, a host on its descriptor, a fake view
 * and the gateway object. Each test fills the configuration and the view's header, starts a
 * transfer or a read-out, and calls Run to pump ticks and incoming bytes until the protocol stops
 * its timer. The outcome is then read from the last prompt, the rows and the simulator's store
 * file. Rows have to be copied before a read-out, because that replaces them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KnxMbusSimulator.h"
#include "support/TempDir.h"

using namespace ombrel::knxmbus;
using namespace ombrel::knxmbus::test;

namespace {

/// The dialog's logic driven the way the dialog drives it: a tick, then whatever the channel
/// delivered until the next tick.
class Session {
public:
    explicit Session(const std::vector<std::string>& options = {})
        : sim(options)
        , host(sim.Fd())
    {
        gw.Reset();
    }

    // Ends when the protocol clears the view's timer id, which covers success and failure alike.
    // The limit of 5000 ticks only keeps a stuck protocol from hanging the test, so callers must
    // check the last prompt to learn how the run ended.
    void Run()
    {
        for (int ticks = 0; view.timerId != 0 && ticks < 5000; ++ticks) {
            gw.Protocol().OnTimerTick();
            pollfd p { sim.Fd(), POLLIN, 0 };
            // A quiet period is no error here: the next tick lets the protocol count it towards
            // its own timeout.
            if (poll(&p, 1, kTransferTimerPeriodMs) <= 0)
                continue;
            char buf[512];
            // Drains what has arrived before the next tick, in pieces of at most 512 bytes. The
            // loop leaves only when read returns nothing or fails, so it needs a descriptor that
            // does not block.
            for (;;) {
                const ssize_t n = read(sim.Fd(), buf, sizeof buf);
                if (n <= 0)
                    break;
                gw.Protocol().ProcessGatewayText(buf, static_cast<std::size_t>(n));
            }
        }
    }

    // The order of these members matters, since C++ constructs them as declared: host takes the
    // descriptor of sim, and gw is built on host and view.
    SimulatedGateway sim;
    PtyHost host;
    FakeView view;
    CKnxMbusGateway gw { host, view };
};

// Builds the largest configuration the tables hold: 25 meters with 8 values each, so 225 rows. The
// group addresses lie in separate ranges and never meet; the last value of the last meter gets
// 0x2000 + 24 * 8 + 7 = 0x20C7.
CKnxMbusConfig FullConfiguration()
{
    CKnxMbusConfig cfg;
    for (int m = 0; m < 25; ++m) {
        MeterRecord meter = ExampleMeter();
        // Odd m gives a secondary address and even m a primary one. The primary addresses run from
        // 1 to 25, because 0 would not be valid.
        if (m % 2) {
            meter.flags = kMeterInUse | kMeterSecondary | kMeterSndNke;
            meter.address = { 0x12, 0x34, 0x56, static_cast<std::uint8_t>(m) };
        } else {
            meter.address[3] = static_cast<std::uint8_t>(m + 1);
        }
        meter.okGa = static_cast<std::uint16_t>(0x1000 + m);
        meter.statusGa = static_cast<std::uint16_t>(0x1100 + m);
        meter.readoutGa = static_cast<std::uint16_t>(0x1200 + m);
        meter.mbusPause = static_cast<std::uint8_t>(m);
        meter.extendedTimeout = 9;
        meter.descriptionLength
            = meter.description.Set("Meter number " + std::to_string(m + 1) + " of 25 ....");
        cfg.rows.push_back(ConfigRow::Meter(meter));
        for (int v = 0; v < 8; ++v) {
            ValueRecord value = ExampleValue();
            value.dataIndex = static_cast<std::uint8_t>(v + 1);
            value.ga = static_cast<std::uint16_t>(0x2000 + m * 8 + v);
            // The eight values run through formats 0 to 5 and then 0 and 1 again. Only v = 5
            // carries a format option, and v = 0 is the one without scaling.
            value.dataFormat = static_cast<std::uint8_t>(v % 6);
            value.formatOption = v % 6 == 5 ? 2 : 0;
            value.scaling = static_cast<std::uint8_t>(v ? 0x80 + v : 0);
            value.sendFlags = static_cast<std::uint8_t>(v & 3);
            value.descriptionLength = value.description.Set("Value " + std::to_string(v)
                + " of meter " + std::to_string(m) + " (thirty characters)");
            cfg.rows.push_back(ConfigRow::Value(value));
        }
    }
    return cfg;
}

/// Field by field, ignoring what a read-out sets by itself (kind, poll interval copy).
void ExpectSameRows(const std::vector<ConfigRow>& got, const std::vector<ConfigRow>& want)
{
    // A fatal assertion leaves only this helper, not the calling test. It has to come first, as
    // the loop indexes both lists by the size of got.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].isMeter, want[i].isMeter) << i;
        if (got[i].isMeter) {
            MeterRecord a = got[i].meter;
            MeterRecord b = want[i].meter;
            a.kind = b.kind = 0;
            a.pollIntervalCopy = b.pollIntervalCopy = 0;
            // Numbers and links are given out when the tables are built, so rows typed in by a
            // test don't have them yet. They are cleared on copies, which leaves both lists
            // unchanged.
            a.number = b.number = 0;
            a.firstValue = b.firstValue = 0;
            EXPECT_EQ(a, b) << "meter row " << i;
        } else {
            ValueRecord a = got[i].value;
            ValueRecord b = want[i].value;
            a.kind = b.kind = 0;
            a.number = b.number = a.meter = b.meter = a.next = b.next = a.previous = b.previous = 0;
            EXPECT_EQ(a, b) << "value row " << i;
        }
    }
}

std::string ReadText(const std::filesystem::path& p)
{
    // A file that can't be opened gives an empty string, so a missing store shows up as a text
    // mismatch.
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(KnxMbusEndToEnd, ExampleTransferAndReadBack)
{
    const ombrel::test::TempDir dir;
    const std::filesystem::path store = dir.File("store");
    // Each acknowledge comes twice in one write: the second one must be ignored.
    Session s({ "--store", store.string(), "--double" });
    ASSERT_TRUE(s.sim.Ok());
    s.gw.Config().rows = { ConfigRow::Meter(ExampleMeter()), ConfigRow::Value(ExampleValue()) };
    // A copy, because the rows are cleared before the read-out and filled again by it.
    const auto want = s.gw.Config().rows;
    // This is 0x11FE, the address a default GatewayRecord also holds, so the comparison with a
    // fresh record at the end can succeed.
    s.view.header.physical = "1.1.254";
    s.gw.Protocol().StartTransfer();
    s.Run();
    ASSERT_EQ(s.host.prompt.Last(), QStringLiteral("Configuration successful!"));
    EXPECT_EQ(ReadText(store),
        "PON\nGW:0x11FE;0;100;1;0x0000;0x0000;0;0x0000\n"
        "DEV01:0x00;0x00;0x00;0x05;0x801;0x00;0x00;15;0;0;0x0009\n"
        "DEV01CH001:3;0x0802;0x04;0x00;0x00;0x00\nTXT:0x4501;Water\nTXT:0x8601;"
        "Volume\nSAVE\nPOFF\n");

    s.gw.Config().rows.clear();
    s.gw.Protocol().StartReadout();
    s.Run();
    ASSERT_EQ(s.host.prompt.Last(), QStringLiteral("Operation successful!"));
    ExpectSameRows(s.gw.Config().rows, want);
    EXPECT_EQ(s.gw.Config().gateway, GatewayRecord {});
}

TEST(KnxMbusEndToEnd, FullConfigurationBothWaysOverAnAwkwardLink)
{
    Session s({ "--fragment", "5", "--crlf" });
    ASSERT_TRUE(s.sim.Ok());
    const CKnxMbusConfig full = FullConfiguration();
    s.gw.Config().rows = full.rows;
    s.view.header = { "3.4.5", "", "", "17", false };
    s.gw.Config().gateway.aliveGa = 0x0F01;
    s.gw.Protocol().StartTransfer();
    s.Run();
    ASSERT_EQ(s.host.prompt.Last(), QStringLiteral("Configuration successful!"));
    // Four lines frame the transfer (PON, GW, SAVE, POFF), and each of the 225 rows takes two, its
    // definition and its text: 4 + 2 * 225 = 454.
    EXPECT_EQ(s.host.echoed.size(), 454u);

    // Taken after the transfer, when the header fields are already in the record, and before the
    // read-out can change it.
    const GatewayRecord sentGateway = s.gw.Config().gateway;
    s.gw.Config().rows.clear();
    s.gw.Protocol().StartReadout();
    s.Run();
    ASSERT_EQ(s.host.prompt.Last(), QStringLiteral("Operation successful!"));
    ExpectSameRows(s.gw.Config().rows, full.rows);
    GatewayRecord got = s.gw.Config().gateway;
    EXPECT_EQ(got, sentGateway);
    EXPECT_EQ(s.view.header.physical, "03.04.005");
    EXPECT_EQ(s.view.meters, 25);
    EXPECT_EQ(s.view.values, 200);
}

TEST(KnxMbusEndToEnd, DevicesThatStopAnsweringFail)
{
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool readout;
    };
    const Case cases[] = {
        { "silent-transfer", { "--silent-after", "3" }, false },
        { "dump-without-texts", { "--no-txt" }, true },
    };
    for (const auto& c : cases) {
        Session s(c.options);
        ASSERT_TRUE(s.sim.Ok()) << c.name;
        s.gw.Config().rows = { ConfigRow::Meter(ExampleMeter()), ConfigRow::Value(ExampleValue()) };
        s.view.header.physical = "1.1.254";
        s.gw.Protocol().StartTransfer();
        s.Run();
        // Without texts the transfer still succeeds; only the read-out that follows has to fail.
        if (c.readout) {
            ASSERT_EQ(s.host.prompt.Last(), QStringLiteral("Configuration successful!")) << c.name;
            s.gw.SetUnsaved(false);
            s.gw.Protocol().StartReadout();
            s.Run();
        }
        EXPECT_EQ(s.host.prompt.Last(), QStringLiteral("Operation failed!")) << c.name;
        // Tells a protocol that gave up by itself from one that was cut off by the tick limit in
        // Run.
        EXPECT_FALSE(s.gw.Protocol().IsRunning()) << c.name;
        // The rows were not cleared before the read-out, so two rows mean that a failed one leaves
        // the present configuration in place.
        EXPECT_EQ(s.gw.Config().rows.size(), 2u) << c.name;
    }
}
