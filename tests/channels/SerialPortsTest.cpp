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

    TEST(ChannelsSerialPorts, TheListOffersComPortsThenEveryDevicePresent)
    {
        testing::FakeTree dev("dev");
        for (const char* f : { "ttyS1", "ttyS0", "ttyS10", "ttyS2", "ttyUSB10", "ttyUSB2", "ttyACM0", "tty0",
                 "ttyprintk", "ttyUSB", "null" })
            dev.File(f, "");
        dev.File("serial/by-id/usb-FTDI_X-if00-port0", "");
        const std::string root = dev.root().string();
        const std::vector<std::string> expected = { "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
            "COM8", root + "/ttyS0", root + "/ttyS1", root + "/ttyS2", root + "/ttyS10", root + "/ttyUSB2",
            root + "/ttyUSB10", root + "/ttyACM0", root + "/serial/by-id/usb-FTDI_X-if00-port0" };
        EXPECT_EQ(EnumerateSerialPorts(root), expected);

        testing::FakeTree empty("dev-empty");
        EXPECT_EQ(EnumerateSerialPorts(empty.root().string()).size(), 8U);
    }

} // namespace
} // namespace ombrel
