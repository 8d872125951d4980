/*
 * Checks how stored port settings turn into device paths and how the ports present are listed. The
 * first test is a plain table of names and numbers. The second builds a small /sys and /dev in a
 * temporary directory and passes their roots to both listing functions, so the result does not
 * depend on the machine's own hardware.
 */
#include "channels/SerialPorts.h"

#include "FakeTree.h"

#include <gtest/gtest.h>

namespace ombrel {
namespace {

TEST(ChannelsSerialPorts, PortSettingsNameTheirDevice)
{
    struct Case {
        const char* name;
        int number;
        const char* path;
    };
    // A name takes precedence over the number, as the row with /dev/ttyUSB0 and 5 shows. COM names
    // and numbers count from 1 while ttyS counts from 0, so COM3 is ttyS2. Zero, negative and
    // overflowing numbers give an empty path.
    const Case cases[] = {
        { "", 1, "/dev/ttyS0" },
        { "", 8, "/dev/ttyS7" },
        { "COM3", 0, "/dev/ttyS2" },
        { "com12", 0, "/dev/ttyS11" },
        { "/dev/ttyUSB0", 5, "/dev/ttyUSB0" },
        { "/dev/serial/by-id/usb-FTDI_X-if00-port0", 0, "/dev/serial/by-id/usb-FTDI_X-if00-port0" },
        { "ttyACM1", 0, "/dev/ttyACM1" },
        { "COM0", 0, "" },
        { "", 0, "" },
        { "", -4, "" },
        { "COM99999999999", 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSerialPortPath(c.name, c.number), c.path) << c.name << " " << c.number;
}

/// A /sys and /dev as the kernel shows two UARTs (one of them a ghost), two USB adapters and a
/// modem, next to virtual terminals that are no serial ports.
struct FakeSystem {
    testing::FakeTree tree { "ports" };
    // The roots are built from the tree, so the tree has to be declared first.
    DeviceTreeRoots roots { (tree.root() / "sys").string(), (tree.root() / "dev").string() };

    // The type is the literal content of the file, line feed included. In the test below "0" marks
    // a port registered without hardware.
    void Uart(const std::string& name, const char* type)
    {
        tree.Dir("sys/devices/platform/serial8250/tty/" + name);
        tree.Link(
            "sys/class/tty/" + name + "/device", tree.root() / "sys/devices/platform/serial8250");
        tree.File("sys/class/tty/" + name + "/type", type);
    }
    void Usb(
        const std::string& name, const std::string& usbDir, const char* product, const char* serial)
    {
        // This is the directory of the USB device, whatever the variable's name says. The
        // interface is the ":1.0" directory below it, and the tty links to that one. For "1-2" the
        // link ends in 1-2/1-2:1.0, so product and serial number are found one level above the
        // link's target.
        const std::string iface = "sys/devices/pci0000:00/usb1/" + usbDir;
        tree.File(iface + "/idVendor", "0403\n");
        tree.File(iface + "/product", std::string(product) + "\n");
        if (serial)
            tree.File(iface + "/serial", std::string(serial) + "\n");
        tree.Dir(iface + "/" + usbDir + ":1.0/" + name);
        tree.Link(
            "sys/class/tty/" + name + "/device", tree.root() / (iface + "/" + usbDir + ":1.0"));
    }
    std::string Dev(const std::string& name) const { return roots.dev + "/" + name; }
};

TEST(ChannelsSerialPorts, TheListShowsEachDevicePresentOnceWithItsNames)
{
    FakeSystem sys;
    // The ports are added out of order. A plain text sort would put ttyS10 before ttyS2, but the
    // list has to go by number.
    sys.Uart("ttyS0", "4\n");
    sys.Uart("ttyS1", "0\n"); // registered without hardware
    sys.Uart("ttyS10", "4\n");
    sys.Uart("ttyS2", "4\n");
    sys.Usb("ttyUSB10", "1-3", "USB-Serial Controller", nullptr);
    sys.Usb("ttyUSB2", "1-2", "FT232R USB UART", "A600XYZ");
    sys.Usb("ttyACM0", "1-4", "Board", "0042");
    // These two entries get no device link and must not appear in the list.
    sys.tree.Dir("sys/class/tty/tty0");
    sys.tree.Dir("sys/class/tty/ptmx");
    // Seen from dev/serial/by-id, the relative target leads to dev/ttyUSB2, which ties this name
    // to the port.
    sys.tree.Link("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600XYZ-if00-port0", "../../ttyUSB2");
    sys.tree.Link("dev/serial/by-id/usb-Board_0042-if00", "../../ttyACM0");

    const auto ports = ListSerialPorts(sys.roots);
    std::vector<std::string> lines;
    for (const auto& p : ports)
        lines.push_back(p.ListLine());
    const std::string byId = sys.roots.dev + "/serial/by-id/";
    // Tabs separate the path, the by-id name and the description. A part that is missing takes its
    // tab with it: ttyUSB10 has no by-id name, so its description follows the path directly.
    EXPECT_EQ(lines,
        (std::vector<std::string> { sys.Dev("ttyS0"), sys.Dev("ttyS2"), sys.Dev("ttyS10"),
            sys.Dev("ttyUSB2") + "\t" + byId
                + "usb-FTDI_FT232R_USB_UART_A600XYZ-if00-port0\tFT232R USB UART [A600XYZ]",
            sys.Dev("ttyUSB10") + "\tUSB-Serial Controller",
            sys.Dev("ttyACM0") + "\t" + byId + "usb-Board_0042-if00\tBoard [0042]" }));
    // The UARTs keep the names stored sets know them by.
    EXPECT_EQ(EnumerateSerialPorts(sys.roots),
        (std::vector<std::string> { "COM1", "COM3", "COM11", sys.Dev("ttyUSB2"),
            sys.Dev("ttyUSB10"), sys.Dev("ttyACM0") }));

    // Nothing was added to this tree, and that has to give an empty list rather than an error.
    FakeSystem empty;
    EXPECT_TRUE(ListSerialPorts(empty.roots).empty());
}

} // namespace
} // namespace ombrel
