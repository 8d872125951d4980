/*
 * Runs the gateway protocol without hardware: a simulated device answers the lines that the
 * protocol echoes, and the tests compare the sent text, the rows read back and the closing message
 * box. Harness joins the parts. A timer tick may make the protocol send a line, the host keeps its
 * echo, the device function turns it into an answer, and a Splitter cuts that answer before it is
 * fed back. A sequence has to be started before Run, which stops once the view's timer is off. The
 * later tests call the dump parsers and the number reader directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KnxMbusTestSupport.h"
#include "gateways/knxmbus/KnxMbusLines.h"

using namespace ombrel::knxmbus;
using namespace ombrel::knxmbus::test;

namespace {

// The first word of a TXT line packs three things: 0x40 marks a meter and 0x80 a value, the bits
// below hold the text length, and the low byte is the number. "Water" of meter 1 gives 0x40 + 5
// and 01, so 0x4501; "Volume" of value 1 gives 0x8601.
const char* const kExampleTransfer = "PON\r\n"
                                     "GW:0x11FE;0;100;1;0x0000;0x0000;0;0x0000\r\n"
                                     "DEV01:0x00;0x00;0x00;0x05;0x801;0x00;0x00;15;0;0;0x0009\r\n"
                                     "DEV01CH001:3;0x0802;0x04;0x00;0x00;0x00\r\n"
                                     "TXT:0x4501;Water\r\n"
                                     "TXT:0x8601;Volume\r\n"
                                     "SAVE\r\n"
                                     "POFF\r\n";

// Holds no line ends, since DumpWith appends the one under test. DOFF has to stay last because it
// closes the dump.
const std::vector<std::string> kExampleDump = { "GW:0x11FE;0;100;1;0x0000;0x0000;0;0x0000",
    "DEV01:0x00;0x00;0x00;0x05;0x801;0x00;0x00;15;0;0;0x0009",
    "DEV01CH001:3;0x0802;0x04;0x00;0x00;0x00", "TXT:0x4501;Water", "TXT:0x8601;Volume", "DOFF" };

/// How the device's answers reach ProcessGatewayText.
using Splitter = std::function<std::vector<std::string>(const std::string&)>;

std::vector<std::string> Whole(const std::string& s)
{
    return { s };
}

std::vector<std::string> ByteByByte(const std::string& s)
{
    std::vector<std::string> parts;
    for (char c : s)
        parts.emplace_back(1, c);
    return parts;
}

// The cut is clamped to the length, so a k past the end gives the whole text and an empty second
// part; feeding the empty part must change nothing.
Splitter SplitAt(std::size_t k)
{
    return [k](const std::string& s) {
        const auto at = std::min(k, s.size());
        return std::vector<std::string> { s.substr(0, at), s.substr(at) };
    };
}

/// A device that answers each line the gateway tool sends.
class Harness {
public:
    RecordingHost host;
    FakeView view;
    // Declared after host and view, because members are built in this order and gw takes both.
    CKnxMbusGateway gw { host, view };
    // May stay empty: Run then answers each line with an empty text, which plays a silent device.
    std::function<std::string(const std::string&)> device;
    Splitter split = Whole;

    Harness() { gw.Reset(); }

    void UseExample()
    {
        gw.Config().rows = { ConfigRow::Meter(ExampleMeter()), ConfigRow::Value(ExampleValue()) };
    }

    /// A device that acknowledges every transfer line with `ack`.
    void AcknowledgeWith(std::string ack)
    {
        // POFF gets no answer, because it is the last line and the transfer completes without one.
        device
            = [ack](const std::string& line) { return line == "POFF\r\n" ? std::string() : ack; };
    }

    /// A device that dumps `lines` (each followed by `end`).
    void DumpWith(std::vector<std::string> lines, std::string end = "\r")
    {
        // The lambda is mutable because next, the position in the dump, has to survive from one
        // call to the following one. DUMP rewinds it, so the same device can be read out again.
        device = [lines, end, next = std::size_t { 0 }](
                     const std::string& line) mutable -> std::string {
            if (line == "DUMP\r\n") {
                next = 0;
                return "DON" + end;
            }
            // One line goes out for each DOK. The DOK that acknowledges the last line finds next
            // equal to the size and gets nothing.
            if (line == "DOK\r\n" && next < lines.size())
                return lines[next++] + end;
            return {};
        };
    }

    /// Ticks until the sequence ends; returns the number of ticks.
    int Run(int maxTicks = 2000)
    {
        int ticks = 0;
        // The timer id falls to 0 when the protocol stops its timer, which is the normal exit;
        // maxTicks keeps an endless sequence from hanging the test.
        while (view.timerId != 0 && ticks < maxTicks) {
            gw.Protocol().OnTimerTick();
            ++ticks;
            // Lines are answered in the order of their echo, and m_seen survives between runs so
            // that none is answered twice. The size is read anew on each pass, since feeding an
            // answer may add more lines.
            while (m_seen < host.echoed.size()) {
                const std::string answer = device ? device(host.echoed[m_seen]) : std::string();
                ++m_seen;
                for (const auto& part : split(answer))
                    Feed(part);
            }
        }
        return ticks;
    }

    void Feed(const std::string& s) { gw.Protocol().ProcessGatewayText(s.data(), s.size()); }

    std::string Sent() const
    {
        std::string all;
        for (const auto& l : host.echoed)
            all += l;
        return all;
    }

private:
    std::size_t m_seen = 0;
};

} // namespace

TEST(KnxMbusProtocol, ExampleTransferByteForByte)
{
    Harness h;
    h.UseExample();
    h.AcknowledgeWith("POK\r");
    h.gw.Protocol().StartTransfer();
    EXPECT_EQ(h.gw.Protocol().Countdown(), 20);
    h.Run();
    EXPECT_EQ(h.host.written, kExampleTransfer);
    EXPECT_EQ(h.Sent(), kExampleTransfer);
    ASSERT_EQ(h.host.prompt.boxes.size(), 1u);
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Configuration successful!"));
    EXPECT_EQ(h.host.prompt.boxes[0].icon, ombrel::MsgIcon::Information);
    EXPECT_FALSE(h.gw.Protocol().IsRunning());
}

TEST(KnxMbusProtocol, ExampleReadoutEveryWayTheAnswersAreSplit)
{
    std::vector<std::pair<std::string, Splitter>> ways
        = { { "whole", Whole }, { "bytes", ByteByByte } };
    // The longest answer is the DEV01 line with 55 characters, 57 with CR LF, so cuts from 0 to 60
    // reach each position of each line, also between CR and LF and past the end.
    for (std::size_t k = 0; k <= 60; ++k)
        ways.emplace_back("at-" + std::to_string(k), SplitAt(k));
    for (const char* end : { "\r", "\r\n" }) {
        for (const auto& [name, split] : ways) {
            Harness h;
            h.split = split;
            h.DumpWith(kExampleDump, end);
            h.gw.Protocol().StartReadout();
            h.Run();
            const auto& rows = h.gw.Config().rows;
            ASSERT_EQ(rows.size(), 2u) << name;
            MeterRecord expectedMeter = ExampleMeter();
            // ExampleMeter leaves these fields unset because the readout supplies them: the number
            // comes from DEV01 and firstValue from the DEV01CH001 line behind it.
            expectedMeter.kind = 2;
            expectedMeter.number = 1;
            expectedMeter.pollIntervalCopy = 15;
            expectedMeter.firstValue = 1;
            EXPECT_EQ(h.gw.Config().meterTable[0], expectedMeter) << name;
            ValueRecord expectedValue = ExampleValue();
            expectedValue.kind = 3;
            expectedValue.number = 1;
            expectedValue.meter = 1;
            EXPECT_EQ(h.gw.Config().valueTable[0], expectedValue) << name;
            EXPECT_EQ(h.gw.Config().gateway, GatewayRecord {}) << name;
            EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Operation successful!")) << name;
            EXPECT_TRUE(h.gw.IsUnsaved()) << name;
            // DON and the six dump lines are each acknowledged, which makes seven DOK.
            EXPECT_EQ(h.Sent(), "DUMP\r\nDOK\r\nDOK\r\nDOK\r\nDOK\r\nDOK\r\nDOK\r\nDOK\r\n")
                << name;
        }
    }
}

TEST(KnxMbusProtocol, LineAssemblyIsTheSameForEverySplit)
{
    // Mixes both line ends, whitespace before a line, an empty line and a blank inside a text. The
    // carriage return completes a line; leading whitespace goes, but the blank in "Wa ter" stays.
    std::string recording = "  DON\r\n\tGW:1\rDEV01:2\r\n\r TXT:0x4501;Wa ter\rDOFF";
    std::vector<std::string> whole;
    CGatewayLineAssembler a;
    a.Feed(recording, [&whole](std::string_view l) { whole.emplace_back(l); });
    const std::vector<std::string> expected = { "DON", "GW:1", "DEV01:2", "", "TXT:0x4501;Wa ter" };
    EXPECT_EQ(whole, expected);
    // DOFF has no carriage return yet, so it is held back and not handed to the sink.
    EXPECT_EQ(a.Pending(), "DOFF");
    // Runs up to and including the size, so that each of the two parts is empty once.
    for (std::size_t k = 0; k <= recording.size(); ++k) {
        std::vector<std::string> got;
        CGatewayLineAssembler b;
        auto sink = [&got](std::string_view l) { got.emplace_back(l); };
        b.Feed(recording.substr(0, k), sink);
        b.Feed(recording.substr(k), sink);
        EXPECT_EQ(got, expected) << k;
        EXPECT_EQ(b.Pending(), "DOFF") << k;
    }
    std::vector<std::string> got;
    CGatewayLineAssembler c;
    for (char ch : recording)
        c.Feed(std::string_view(&ch, 1), [&got](std::string_view l) { got.emplace_back(l); });
    EXPECT_EQ(got, expected);
}

TEST(KnxMbusProtocol, OverlongLineIsDroppedWhole)
{
    CGatewayLineAssembler a;
    std::vector<std::string> got;
    auto sink = [&got](std::string_view l) { got.emplace_back(l); };
    const std::string big(1 << 20, 'x');
    a.Feed(big, sink);
    // The first POK still belongs to the overlong line and goes with it, up to the carriage
    // return; the second starts a new line. If the tail were handed on, it could pass for an
    // acknowledgement.
    a.Feed(big.substr(0, 1000) + "POK\rPOK\r", sink);
    EXPECT_EQ(got, std::vector<std::string> { "POK" });
    EXPECT_LE(a.Pending().size(), CGatewayLineAssembler::kMaxLine);
}

TEST(KnxMbusProtocol, MeterWithoutValuesOrTexts)
{
    Harness h;
    MeterRecord m = ExampleMeter();
    m.description = {};
    m.descriptionLength = 0;
    h.gw.Config().rows = { ConfigRow::Meter(m) };
    h.AcknowledgeWith("POK\r\n");
    h.gw.Protocol().StartTransfer();
    h.Run();
    EXPECT_EQ(h.Sent(),
        "PON\r\nGW:0x11FE;0;100;1;0x0000;0x0000;0;0x0000\r\n"
        "DEV01:0x00;0x00;0x00;0x05;0x801;0x00;0x00;15;0;0;0x0009\r\nSAVE\r\nPOFF\r\n");
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Configuration successful!"));
}

TEST(KnxMbusProtocol, FullConfigurationOrderOfLines)
{
    Harness h;
    auto& rows = h.gw.Config().rows;
    for (int m = 0; m < 25; ++m) {
        MeterRecord meter = ExampleMeter();
        meter.address[3] = static_cast<std::uint8_t>(m + 1);
        meter.okGa = static_cast<std::uint16_t>(0x1000 + m);
        // descriptionLength keeps its 5, so the missing TXT line of meter 25 follows from the
        // empty text alone.
        if (m == 24)
            meter.description = {}; // the value texts still follow
        rows.push_back(ConfigRow::Meter(meter));
        for (int v = 0; v < 8; ++v) {
            ValueRecord value = ExampleValue();
            value.dataIndex = static_cast<std::uint8_t>(v + 1);
            value.ga = static_cast<std::uint16_t>(0x2000 + m * 8 + v);
            rows.push_back(ConfigRow::Value(value));
        }
    }
    h.AcknowledgeWith("POK\r");
    h.gw.Protocol().StartTransfer();
    h.Run(5000);
    const auto& lines = h.host.echoed;
    // PON and GW, 25 meters, 200 values, 24 meter texts, 200 value texts, then SAVE and POFF: 453
    // lines.
    ASSERT_EQ(lines.size(), 2u + 25 + 200 + 24 + 200 + 2);
    EXPECT_EQ(lines[2].substr(0, 6), "DEV01:");
    EXPECT_EQ(lines[3].substr(0, 11), "DEV01CH001:");
    EXPECT_EQ(lines[11].substr(0, 6), "DEV02:");
    // Values are numbered through the whole configuration. Meter 1 uses 1 to 8, so the first value
    // of meter 2 is 9.
    EXPECT_EQ(lines[12].substr(0, 11), "DEV02CH009:");
    // The texts begin at index 227, after 2 + 25 + 200 lines. Index 250 is the text of meter 24
    // (0x18), 251 that of value 1, and 450 that of value 200 (0xC8).
    EXPECT_EQ(lines[227 + 23], "TXT:0x4518;Water\r\n");
    EXPECT_EQ(lines[227 + 24], "TXT:0x8601;Volume\r\n");
    EXPECT_EQ(lines[227 + 24 + 199], "TXT:0x86C8;Volume\r\n");
    EXPECT_EQ(lines.back(), "POFF\r\n");
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Configuration successful!"));
}

TEST(KnxMbusProtocol, TwoAcknowledgesInOneBlockCountOnce)
{
    Harness h;
    h.UseExample();
    h.gw.Protocol().StartTransfer();
    h.gw.Protocol().OnTimerTick(); // PON
    ASSERT_EQ(h.gw.Protocol().State(), KnxMbusStep::AwaitPowerOn);
    // The second POK arrives before the GW line has gone out. Counting it would acknowledge a line
    // the device has not seen, and later answers would run one line ahead.
    h.Feed("POK\rPOK\r");
    EXPECT_EQ(h.gw.Protocol().State(), KnxMbusStep::SendGateway);
}

TEST(KnxMbusProtocol, StaleTextOfAnEndedSequenceDoesNotHideTheNextAnswer)
{
    Harness h;
    h.UseExample();
    h.gw.Protocol().StartTransfer();
    h.gw.Protocol().OnTimerTick();
    h.Feed("POK\rP"); // the device repeats its answer; the sequence times out meanwhile
    while (h.gw.Protocol().IsRunning())
        h.gw.Protocol().OnTimerTick();
    // Text that arrives while idle is thrown away, so this OK does not complete the P. If the P
    // were still pending at the next start, DON would be read as PDON.
    h.Feed("OK\r");
    h.DumpWith(kExampleDump);
    h.gw.Protocol().StartReadout();
    // Run also passes the earlier PON to the dump device, which has no answer for it.
    h.Run();
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Operation successful!"));
}

TEST(KnxMbusProtocol, SilenceEndsWithOperationFailed)
{
    Harness h;
    h.UseExample();
    h.gw.Protocol().StartTransfer();
    EXPECT_EQ(h.Run(), 31); // the first line on tick 1, then 30 ticks for its answer
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Operation failed!"));
    EXPECT_EQ(h.host.prompt.boxes[0].icon, ombrel::MsgIcon::None);
    EXPECT_EQ(h.Sent(), "PON\r\n");
    EXPECT_FALSE(h.gw.Protocol().IsRunning());
    EXPECT_TRUE(h.gw.CanClose());
    h.Feed("POK\r"); // discarded when idle
    // State keeps the step at which the sequence ended, so IsRunning has to be asked whether one
    // is active.
    EXPECT_EQ(h.gw.Protocol().State(), KnxMbusStep::AwaitPowerOn);
}

TEST(KnxMbusProtocol, ReadoutWithoutTextLineFails)
{
    Harness h;
    auto dump = kExampleDump;
    // Indexes 3 and 4 are the two TXT lines, so DOFF comes straight after the value line.
    dump.erase(dump.begin() + 3, dump.begin() + 5);
    h.DumpWith(dump);
    const auto rowsBefore = h.gw.Config().rows.size();
    h.gw.Protocol().StartReadout();
    h.Run();
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Operation failed!"));
    EXPECT_EQ(h.gw.Config().rows.size(), rowsBefore);
}

TEST(KnxMbusProtocol, ReadoutChainsConsecutiveValues)
{
    Harness h;
    h.DumpWith({ "GW:0x1203;1;2;0;0x0901;0x0000;5;0x00AB",
        "DEV01:0x12;0x34;0x56;0x78;0x801;0x802;0x00;0;9;3;0x0013",
        "DEV01CH001:3;0x0803;0x04;0x00;0x82;0x01", "DEV01CH002:4;0x0804;0x05;0x02;0x00;0x03",
        "DEV02:0;0;0;7;0x00;0x00;0x00;10;0;0;0x0009", "DEV02CH003:1;0x0805;0x00;0x00;0x00;0x00",
        "TXT:0x4202;Hi", "DOFF" });
    // Unsaved changes make StartReadout ask first, and Yes lets it go on.
    h.gw.SetUnsaved(true);
    h.host.prompt.answer = ombrel::MsgResult::Yes;
    h.gw.Protocol().StartReadout();
    ASSERT_EQ(h.host.prompt.Last(),
        QStringLiteral("Your changes have not yet been saved! Do you really want to continue?"));
    h.Run();
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Operation successful!"));
    const auto& rows = h.gw.Config().rows;
    // The list follows the links from each meter to its values: meter 1, values 1 and 2, meter 2,
    // value 3.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].isMeter);
    EXPECT_EQ(rows[1].value.dataIndex, 3);
    EXPECT_EQ(rows[2].value.dataIndex, 4);
    EXPECT_TRUE(rows[3].isMeter);
    EXPECT_EQ(rows[3].meter.description.Text(), "Hi");
    EXPECT_EQ(rows[4].value.ga, 0x0805);
    EXPECT_EQ(h.view.header.physical, "01.02.003");
    EXPECT_EQ(h.view.header.alive, "01/1/001");
    EXPECT_EQ(h.view.header.interval, "5");
    EXPECT_FALSE(h.view.header.autoAck);
    EXPECT_EQ(h.gw.Config().gateway.parameterWord, 0xAB);
    EXPECT_EQ(h.view.meters, 2);
    EXPECT_EQ(h.view.values, 3);
    // No value has the address 0x0802 here. It is the second group address of meter 1, so the
    // search has to cover the meters too.
    EXPECT_TRUE(h.gw.Config().IsGroupAddressInUse(0x0802, GaExclusion::None()));
    // The readout leaves the configuration unsaved, so closing asks again, and No keeps it open.
    h.host.prompt.answer = ombrel::MsgResult::No;
    EXPECT_FALSE(h.gw.CanClose());
}

TEST(KnxMbusProtocol, StartRefusalsAndRepeatedStarts)
{
    Harness h;
    h.gw.Protocol().StartTransfer();
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("No meter/value defined!"));
    EXPECT_FALSE(h.gw.Protocol().IsRunning());

    h.view.header.physical = "bad";
    h.UseExample();
    h.gw.Protocol().StartTransfer();
    EXPECT_EQ(h.host.prompt.Last(), QStringLiteral("Please insert a valid physical address!"));
    h.view.header.physical = "1.1.254";

    h.gw.SetUnsaved(true);
    h.host.prompt.answer = ombrel::MsgResult::No;
    h.gw.Protocol().StartReadout();
    EXPECT_FALSE(h.gw.Protocol().IsRunning());

    // The changes are still unsaved and the answer is still No, yet the transfer starts: it does
    // not ask.
    h.gw.Protocol().StartTransfer();
    h.gw.Protocol().OnTimerTick();
    const KnxMbusStep state = h.gw.Protocol().State();
    const auto boxes = h.host.prompt.boxes.size();
    // A start during a running sequence is ignored without a message; starting over would lose the
    // step that waits for its answer.
    h.gw.Protocol().StartTransfer();
    h.gw.Protocol().StartReadout();
    EXPECT_EQ(h.gw.Protocol().State(), state);
    EXPECT_TRUE(h.gw.Protocol().IsTransferRunning());
    EXPECT_EQ(h.host.prompt.boxes.size(), boxes);
    EXPECT_FALSE(h.gw.CanClose());
    // Edits would rebuild the tables under the running sequence: refused with a beep.
    const int beeps = h.host.prompt.beeps;
    EXPECT_EQ(h.gw.AddMeter(ExampleMeter()), -1);
    EXPECT_FALSE(h.gw.DeleteMeter(0));
    EXPECT_FALSE(h.gw.PrepareSave());
    EXPECT_EQ(h.gw.Config().rows.size(), 2u);
    EXPECT_EQ(h.host.prompt.beeps, beeps + 3);
}

TEST(KnxMbusProtocol, OtherChannelKindsOnlyEcho)
{
    Harness h;
    h.host.kind = ombrel::ConnectionKind::Network;
    h.UseExample();
    h.AcknowledgeWith("POK\r");
    h.gw.Protocol().StartTransfer();
    // Run answers the echo and not the written bytes, so the sequence completes although nothing
    // goes to the serial port.
    h.Run();
    EXPECT_EQ(h.host.written, "");
    EXPECT_EQ(h.Sent(), kExampleTransfer);
}

TEST(KnxMbusDumpLines, OutsideInputStaysInsideTheTables)
{
    MeterTable meters {};
    ValueTable values {};
    EXPECT_EQ(ClassifyDeviceLine("DEV"), DeviceLine::Meter);
    EXPECT_EQ(ClassifyDeviceLine("DEV01C"), DeviceLine::Meter);
    EXPECT_FALSE(ParseMeterDumpLine("DEV", meters));
    // A meter line needs a two-digit number inside the table, from 01 to 25, and a colon behind
    // it.
    for (const char* line : { "DEV00:1;2;3;4", "DEV99:1;2;3;4", "DEV1:", "DEVxx:1", "DEV05" })
        EXPECT_FALSE(ParseMeterDumpLine(line, meters)) << line;
    for (const char* line :
        { "DEV01CH000:1", "DEV01CH999:1", "DEV00CH001:1", "DEV26CH001:1", "DEV01CH001" })
        EXPECT_FALSE(ParseValueDumpLine(line, meters, values)) << line;
    // A refused line must leave no trace, not even a partly filled record.
    EXPECT_EQ(meters, MeterTable {});
    EXPECT_EQ(values, ValueTable {});

    // A number too large for 64 bits stops at the largest value, whose low byte is 0xFF.
    // 0x1234567890 fits and keeps its low 16 bits, 0x7890.
    ASSERT_TRUE(
        ParseMeterDumpLine("DEV25:0x" + std::string(40, 'F') + ";1;2;3;0x1234567890", meters));
    EXPECT_EQ(meters[24].address[0], 0xFF);
    EXPECT_EQ(meters[24].okGa, 0x7890);
    ASSERT_TRUE(ParseValueDumpLine("DEV25CH200:300;0x0801", meters, values));
    // 300 is 0x12C; the byte keeps 0x2C, which is 44.
    EXPECT_EQ(values[199].dataIndex, 300 & 0xFF);
    EXPECT_EQ(meters[24].firstValue, 200);

    // A meter with values takes no value 1, and no value whose predecessor is someone else's.
    ASSERT_TRUE(ParseValueDumpLine("DEV03CH010:1", meters, values));
    EXPECT_FALSE(ParseValueDumpLine("DEV03CH001:1", meters, values));
    EXPECT_FALSE(ParseValueDumpLine("DEV03CH012:1", meters, values));
    ASSERT_TRUE(ParseValueDumpLine("DEV03CH011:1", meters, values));
    // Links hold numbers that start at 1, while table indexes start at 0: value 10 lies in
    // values[9] and points on to 11.
    EXPECT_EQ(values[9].next, 11);
    EXPECT_EQ(values[10].previous, 10);

    // 0x7F19 announces 0x3F = 63 characters for meter 0x19 = 25. The text is cut to 30, so that
    // byte 30 can hold the terminating zero.
    ParseTextDumpLine("TXT:0x7F19;" + std::string(63, 'a'), meters, values);
    EXPECT_EQ(meters[24].descriptionLength, 30);
    EXPECT_EQ(meters[24].description.bytes[30], '\0');
    ParseTextDumpLine("TXT:0x4F0A;short", meters, values); // announces 15, has 5
    EXPECT_EQ(meters[9].description.Text(), "short");
    EXPECT_EQ(meters[9].descriptionLength, 5);
    ParseTextDumpLine("TXT:0x8532;Value", meters, values); // value 50 is empty
    EXPECT_EQ(values[49], ValueRecord {});
    // Numbers 0 and 255 lie outside the meter table, so neither call may write through them.
    ParseTextDumpLine("TXT:0x4500;Zero", meters, values);
    ParseTextDumpLine("TXT:0x45FF;Big", meters, values);
}

TEST(KnxMbusDumpLines, RepeatedValueLinesNeverChainACycle)
{
    CKnxMbusConfig cfg;
    for (const char* line : { "DEV01:0;0;0;5", "DEV01CH001:1", "DEV01CH002:2", "DEV01CH003:3",
             "DEV01CH001:1", "DEV01CH002:2" })
        ClassifyDeviceLine(line) == DeviceLine::Meter
            ? ParseMeterDumpLine(line, cfg.meterTable)
            : ParseValueDumpLine(line, cfg.meterTable, cfg.valueTable);
    // The repeated value 1 is refused because the meter already has values. The repeated value 2
    // is taken again behind value 1 with next = 0, which cuts value 3 off. The list then ends
    // after the meter and two values.
    EXPECT_EQ(cfg.valueTable[0].next, 2);
    EXPECT_EQ(cfg.valueTable[1].next, 0);
    cfg.FillListFromTables();
    EXPECT_EQ(cfg.rows.size(), 3u);

    MeterRecord m = ExampleMeter();
    m.number = 1;
    // 0xC5 has bits above the length. Only the 5 may reach the TXT word, or its 0x80 would turn
    // the meter mark into that of a value.
    m.descriptionLength = 0xC5; // damaged
    EXPECT_EQ(MeterTextLine(m), "TXT:0x4501;Water\r\n");
}

TEST(KnxMbusDumpLines, NumberFieldsReadLikeStrtoul)
{
    EXPECT_EQ(StrtoulLike("  0x1aF;", 16), 0x1AFu);
    EXPECT_EQ(StrtoulLike("1aF", 16), 0x1AFu);
    // No digit follows the prefix, so only the leading 0 counts.
    EXPECT_EQ(StrtoulLike("0xg", 16), 0u);
    EXPECT_EQ(StrtoulLike("12abc", 10), 12u);
    // The minus sign negates in unsigned arithmetic, so -1 gives all ones. Forty nines exceed 64
    // bits and stop at the largest value.
    EXPECT_EQ(StrtoulLike("-1", 10) & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(StrtoulLike(std::string(40, '9'), 10), ~std::uint64_t { 0 });
    // The two group addresses get at least two hex digits: 0 gives 0x00, while 0x1A03 keeps all
    // four. The last field is padded to four.
    EXPECT_EQ(MeterLine([] {
        MeterRecord m;
        m.number = 1;
        m.okGa = 0;
        m.statusGa = 0x1A03;
        return m;
    }()),
        "DEV01:0x00;0x00;0x00;0x00;0x00;0x1A03;0x00;0;0;0;0x0000\r\n");
}
