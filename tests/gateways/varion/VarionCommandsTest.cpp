/*
 * Runs the gateway command senders against a recording host and compares the exact bytes and their
 * order. Each sender hands its text to the host, which logs a write or an echo as an event and
 * returns a preset chunk count for writes. That count comes back as the sender's result and
 * decides whether a table transfer starts the progress display.
 */
#include <gtest/gtest.h>

#include "RecordingVarionHost.h"
#include "gateways/varion/VarionCommands.h"

namespace ombrel {
namespace {

using test::RecordingVarionHost;
using Events = std::vector<std::string>;

TEST(VarionCommands, OptionsAreElevenLinesInCheckBoxOrder)
{
    // The empty braces set all entries to false, so every option not switched on below must come
    // out with a minus.
    std::array<bool, kVarionOptionCount> options {};
    options[0] = true; // OD
    options[3] = true; // OH
    options[10] = true; // OW
    EXPECT_EQ(BuildVarionOptionsText(options),
        "OD+\r\nOE-\r\nOG-\r\nOH+\r\nON-\r\nOR-\r\nOS-\r\nOV-\r\nOX-\r\nOQ-\r\nOW+\r\n");

    RecordingVarionHost host;
    EXPECT_EQ(SendVarionOptions(host, {}), 1);
    ASSERT_EQ(host.events.size(), 1u) << "one write, echoed by the session alone";
    EXPECT_EQ(host.events[0],
        "write:OD-\r\nOE-\r\nOG-\r\nOH-\r\nON-\r\nOR-\r\nOS-\r\nOV-\r\nOX-\r\nOQ-\r\nOW-\r\n");
}

TEST(VarionCommands, PhysicalAddressIsSentFolded)
{
    // The last part keeps only its low eight bits: 300 - 256 = 44, printed as 044.
    RecordingVarionHost host;
    SendVarionPhysicalAddress(host, PhysicalAddressFromParts(1, 1, 300));
    EXPECT_EQ(host.events, (Events { "write:P:01.01.044\r\n" }));
}

TEST(VarionCommands, ConnectionKindChoosesWhetherAnythingIsWritten)
{
    struct Case {
        const char* name;
        int kind;
        bool written;
    };
    const Case cases[] = {
        { "serial", 1, true },
        { "network", 0, true },
        { "usb", 2, false },
        { "unknown-3", 3, false },
        { "unknown-negative", -1, false },
    };
    for (const auto& c : cases) {
        RecordingVarionHost host;
        host.kind = KindOfUseSerial(c.kind);
        host.chunksPerWrite = 4;
        // Four can only come from Write; a kind that is merely echoed yields 0 chunks.
        const int chunks = SendVarionText(host, "X\r\n");
        EXPECT_EQ(chunks, c.written ? 4 : 0) << c.name;
        const Events expected = c.written ? Events { "write:X\r\n" } : Events { "echo:X\r\n" };
        EXPECT_EQ(host.events, expected) << c.name;
    }
}

TEST(VarionCommands, TableTransferErasesWaitsThenWritesAllRowsOnce)
{
    const std::vector<VarionAddressEntry> rows = {
        VarionAddressEntry::Make(GroupAddressFromParts(1, 2, 3), 1, 5),
        VarionAddressEntry::Make(GroupAddressFromParts(16, 0, 1), 0, 14),
    };
    RecordingVarionHost host;
    // The erase write also returns 2, so a result of 2 rather than 4 shows that only the table's
    // chunks are counted.
    host.chunksPerWrite = 2;
    EXPECT_EQ(SendVarionAddressTable(host, rows), 2);
    const std::string table = "S01/2/003:5,D\r\nS00/0/001:14,E\r\n";
    EXPECT_EQ(
        host.events, (Events { "write:ERASE!\r\n", "wait:1500", "write:" + table, "progress:2" }));
}

TEST(VarionCommands, TableTransferWithoutProgressWhenNothingIsQueued)
{
    // The erase returns 1 chunk here, yet the result is 0 and no progress starts, because no rows
    // means no second write.
    RecordingVarionHost empty;
    EXPECT_EQ(SendVarionAddressTable(empty, {}), 0);
    EXPECT_EQ(empty.events, (Events { "write:ERASE!\r\n", "wait:1500" }));

    // Over USB the erase and its wait still come first, but echoed rows queue no chunks, so no
    // progress event follows.
    RecordingVarionHost usb;
    usb.kind = ConnectionKind::Usb;
    SendVarionAddressTable(usb, { VarionAddressEntry::Make(1, 0, 1) });
    EXPECT_EQ(usb.events, (Events { "echo:ERASE!\r\n", "wait:1500", "echo:S00/0/001:1,E\r\n" }));
}

} // namespace
} // namespace ombrel
