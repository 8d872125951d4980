/*
 * Covers the search for USB printers in sysfs and the channel that opens them. The fixture builds
 * a fake tree and passes its roots to the enumeration, which fills two parallel lists of paths and
 * display names. A name chosen from the list is then turned back into a path, and that path is
 * what the channel opens. For the transfer test a pty takes the place of the printer node.
 */
#include "channels/UsbChannel.h"

#include "ChannelTestSupport.h"
#include "FakeTree.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

using namespace ombrel::testing;

/// sysfs as the usblp driver lays it out: class/usbmisc/lpN/device points at the printer
/// interface, whose parent directory is the USB device with its serial number.
struct ChannelsUsbTree : ::testing::Test {
    FakeTree tree { "usb" };
    UsbDeviceRoots roots { (tree.root() / "sys").string(), (tree.root() / "dev").string() };

    void AddPrinter(const std::string& lp, const std::string& devicePath, const char* serial)
    {
        const std::string device = "sys/devices/pci0000:00/0000:00:14.0/" + devicePath;
        // The interface directory repeats the last part of the device path: "usb2/2-1/2-1.4" gives
        // "2-1.4:1.0".
        const std::string interfaceName = devicePath.substr(devicePath.rfind('/') + 1) + ":1.0";
        tree.Dir(device + "/" + interfaceName);
        // A null serial leaves the file out altogether, which is a different case from a file
        // holding only a line feed. The naming test uses both.
        if (serial)
            tree.File(device + "/serial", serial);
        tree.Dir("sys/class/usbmisc/" + lp);
        tree.Link("sys/class/usbmisc/" + lp + "/device", tree.root() / device / interfaceName);
    }
};

TEST_F(ChannelsUsbTree, NoDevicesGiveOnlyThePlaceholder)
{
    // The lists start with leftovers of different lengths, which shows that the enumeration
    // replaces the old content instead of appending to it.
    std::vector<std::string> paths { "stale" }, names { "stale", "more" };
    EnumerateUsbDevices(paths, names, roots);
    EXPECT_EQ(paths, std::vector<std::string> { "\\\\?\\usb" });
    EXPECT_EQ(names, std::vector<std::string> { "---" });
    tree.Dir("sys/class/usbmisc/hiddev0"); // not a printer
    EnumerateUsbDevices(paths, names, roots);
    EXPECT_EQ(names, std::vector<std::string> { "---" });
}

TEST_F(ChannelsUsbTree, DevicesAreNamedByLocationAndSerialInNumberOrder)
{
    // lp10 is added first and must still come last, because the order goes by number and not by
    // text. The blanks around its serial number are trimmed.
    AddPrinter("lp10", "usb2/2-1/2-1.4", "  X9 \n");
    AddPrinter("lp0", "usb1/1-1", "ABC123\n");
    AddPrinter("lp1", "usb1/1-2", nullptr);
    // A serial number that is blank after trimming gives a name without brackets, the same as no
    // serial number at all.
    AddPrinter("lp2", "usb1/1-3", "\n");
    tree.Dir("sys/class/usbmisc/lp7"); // no device link: named by itself
    tree.Dir("sys/class/usbmisc/hiddev0");
    std::vector<std::string> paths, names;
    EnumerateUsbDevices(paths, names, roots);
    const std::string dev = roots.dev + "/usb/";
    EXPECT_EQ(paths,
        (std::vector<std::string> {
            "\\\\?\\usb", dev + "lp0", dev + "lp1", dev + "lp2", dev + "lp7", dev + "lp10" }));
    EXPECT_EQ(names,
        (std::vector<std::string> { "---", "1-1 [ABC123]", "1-2", "1-3", "lp7", "2-1.4 [X9]" }));
}

TEST_F(ChannelsUsbTree, NamesMapBackToPaths)
{
    AddPrinter("lp0", "usb1/1-1", "SAME\n");
    AddPrinter("lp1", "usb1/1-2", "B\n");
    // A second lp node on the same device has the same name: the first one wins.
    tree.Dir("sys/class/usbmisc/lp3");
    tree.Link("sys/class/usbmisc/lp3/device",
        tree.root() / "sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0");
    const std::string dev = roots.dev + "/usb/";
    EXPECT_EQ(FindUsbDevicePath("1-1 [SAME]", roots), dev + "lp0");
    EXPECT_EQ(FindUsbDevicePath("1-2 [B]", roots), dev + "lp1");
    // A name that is not in the list, the placeholder's own name and an empty name all lead to the
    // placeholder path, so the caller gets no error at this point.
    EXPECT_EQ(FindUsbDevicePath("9-9 [GONE]", roots), "\\\\?\\usb");
    EXPECT_EQ(FindUsbDevicePath("---", roots), "\\\\?\\usb");
    EXPECT_EQ(FindUsbDevicePath("", roots), "\\\\?\\usb");
}

TEST(ChannelsUsb, PlaceholderAndMissingDevicesFailToOpen)
{
    ReceivedBlockQueue queue;
    CUsbChannel channel(queue);
    EXPECT_EQ(channel.DevicePath(), "\\\\?\\usb");
    // One path is the placeholder and the other a node that does not exist. Both must fail in the
    // same way and with the same message.
    for (const std::string& path :
        { std::string("\\\\?\\usb"), std::string("/dev/usb/ombrel-no-lp9") }) {
        SCOPED_TRACE(path);
        DebugCapture debug;
        EXPECT_FALSE(channel.Open(path, 30));
        EXPECT_FALSE(channel.IsOpen());
        EXPECT_EQ(debug.Lines(), std::vector<std::string> { "Open: Bad filehandle\n" });
        // Without an open device there is nothing to read, so the threads must not start.
        EXPECT_FALSE(channel.StartThreads(&queue));
    }
}

/// A pty stands for /dev/usb/lp0: the fake dev tree links to its slave.
TEST_F(ChannelsUsbTree, ReadsAndWritesThroughTheDeviceNode)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    AddPrinter("lp0", "usb1/1-1", "P1\n");
    tree.Link("dev/usb/lp0", pty.path());
    ReceivedBlockQueue queue;
    QueueDrain drain(queue);
    RecordingHost host;
    // Declared after the queue, the drain and the host, so it is destroyed before them.
    CUsbChannel channel(queue);
    channel.SetHost(&host);

    const std::string path = FindUsbDevicePath("1-1 [P1]", roots);
    ASSERT_TRUE(channel.Open(path, 30)) << channel.LastErrorText();
    EXPECT_EQ(channel.ReadSize(), 256U);
    ASSERT_TRUE(channel.StartThreads(&queue));

    CUsbChannel second(queue);
    EXPECT_FALSE(second.Open(path, 30)) << "opened exclusively";

    const auto data = RandomBytes(600, 21);
    std::int32_t accepted = 0;
    EXPECT_EQ(channel.Write(data.data(), 600, accepted), 3);
    EXPECT_EQ(pty.Read(600), data);

    const auto incoming = RandomBytes(1000, 22);
    ASSERT_TRUE(pty.WriteAll(incoming));
    // The reader delivers in its own time, so the comparison has to wait until all 1000 bytes are
    // there.
    ASSERT_TRUE(drain.WaitForBytes(1000));
    EXPECT_EQ(drain.Bytes(), incoming);
    // A read may return less than it asked for, so 256 is only an upper limit. The 1000 bytes
    // arrive in at least four blocks.
    for (auto s : drain.BlockSizes())
        EXPECT_LE(s, 256);

    // Unplugged: the reader says so once and keeps going quietly until Close.
    DebugCapture debug;
    // Closing the master end hangs up the slave that the channel has open, which is how the test
    // imitates a pulled plug.
    pty.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return debug.Count("ERROR: ReadFile") == 1; }));
    EXPECT_TRUE(channel.IsReaderRunning());
    EXPECT_TRUE(channel.Close());
    EXPECT_EQ(channel.DevicePath(), "\\\\?\\usb");
    // Counted again after Close, so that a message repeated by the reader in the meantime would
    // show up.
    EXPECT_EQ(debug.Count("ERROR: ReadFile"), 1);
}

} // namespace
} // namespace ombrel
