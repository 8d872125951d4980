/*
 * Lists the tty devices found in sysfs and translates between their kernel names and COM numbers.
 * ListSerialPorts first maps device names to by-id links, then walks the tty class directory,
 * drops entries without hardware, adds the USB strings and sorts the result; EnumerateSerialPorts
 * reduces that list to entry names. ResolveSerialPortPath goes the other way, from a name to a
 * device path, without checking that the device exists. The two directions have to stay inverse:
 * ttyS0 is offered as COM1, and COM1 resolves to /dev/ttyS0 again.
 */
#include "SerialPorts.h"
#include "platform/AsciiText.h"
#include "platform/DecimalText.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/serial.h>
#include <map>
#include <string>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace ombrel {

namespace {
bool IsAllDigits(std::string_view s)
{
    return !s.empty()
        && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && AsciiEqualNoCase(s.substr(0, prefix.size()), prefix);
}

// "ttyUSB10" after "ttyUSB2": compare the text before the trailing number, then the number.
bool NaturalLess(const std::string& a, const std::string& b)
{
    // Leading zeros are dropped, so "ttyS010" splits into "ttyS" and "10"; a lone "0" becomes an
    // empty string, which sorts before "1".
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9')
            --i;
        const std::string digits = s.substr(i);
        const std::size_t significant = digits.find_first_not_of('0');
        return std::make_pair(s.substr(0, i),
            significant == std::string::npos ? std::string() : digits.substr(significant));
    };
    const auto [pa, na] = split(a);
    const auto [pb, nb] = split(b);
    if (pa != pb)
        return pa < pb;
    // Without leading zeros the longer number is the larger one, so "2" comes before "10" by
    // length alone. Nothing is converted, so a long run of digits cannot overflow.
    if (na.size() != nb.size())
        return na.size() < nb.size();
    if (na != nb)
        return na < nb;
    // The same number written differently ("ttyS01" and "ttyS1") still gets a fixed order from the
    // plain text.
    return a < b;
}

// A file that is missing or unreadable gives an empty string, the same as an empty first line.
std::string ReadLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// Only digits may follow the prefix: "ttyS4" ranks 0, but "ttySAC0" falls through to 3. EntryName
// relies on this when it converts what follows "ttyS" to a number.
int KindRank(const std::string& kernelName)
{
    for (const auto& [prefix, rank] :
        { std::pair { "ttyS", 0 }, { "ttyUSB", 1 }, { "ttyACM", 2 } }) {
        const std::string_view p(prefix);
        if (kernelName.size() > p.size() && kernelName.compare(0, p.size(), p) == 0
            && IsAllDigits(std::string_view(kernelName).substr(p.size())))
            return rank;
    }
    return 3;
}

/// An 8250 port the kernel set up without hardware behind it. The serial core shows the port
/// type in sysfs; where it does not, the device is asked (TIOCGSERIAL).
bool IsGhostPort(const std::filesystem::path& classDir, const std::string& devicePath)
{
    std::error_code ec;
    if (std::filesystem::exists(classDir / "type", ec))
        return ReadLine(classDir / "type") == "0";
    if (classDir.filename().string().rfind("ttyS", 0) != 0)
        return false;
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming our controlling terminal. A port that cannot be opened, for lack of permission for
    // instance, counts as real and stays listed.
    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info {};
    const bool ghost = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
    ::close(fd);
    return ghost;
}

/// Product and serial number of the USB device the tty belongs to, found by walking up from
/// the tty's device to the directory that has the USB ids.
void ReadUsbStrings(const std::filesystem::path& deviceLink, SerialPortInfo& info)
{
    std::error_code ec;
    // The link is resolved first because parent_path only shortens the text of a path; unresolved,
    // the walk would climb the class directory instead of the device tree. If no level within the
    // limit has the ids, info keeps its empty strings.
    std::filesystem::path dir = std::filesystem::canonical(deviceLink, ec);
    for (int depth = 0; !ec && depth < 6 && dir.has_relative_path();
         ++depth, dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "idVendor", ec)) {
            info.product = ReadLine(dir / "product");
            info.serialNumber = ReadLine(dir / "serial");
            return;
        }
    }
}
} // namespace

std::string SerialPortInfo::EntryName() const
{
    if (KindRank(kernelName) == 0)
        return "COM" + std::to_string(std::stoi(kernelName.substr(4)) + 1);
    return path;
}

std::string SerialPortInfo::Description() const
{
    if (serialNumber.empty())
        return product;
    return product.empty() ? "[" + serialNumber + "]" : product + " [" + serialNumber + "]";
}

std::string SerialPortInfo::ListLine() const
{
    std::string line = path;
    for (const std::string& field : { byIdPath, Description() }) {
        if (!field.empty())
            line += "\t" + field;
    }
    return line;
}

std::vector<SerialPortInfo> ListSerialPorts(const DeviceTreeRoots& roots)
{
    namespace fs = std::filesystem;
    const fs::path classRoot = fs::path(roots.sys) / "class" / "tty";
    const fs::path devRoot(roots.dev);

    // by-id links name their device relative to themselves ("../../ttyUSB0").
    std::map<std::string, std::string> byId;
    std::error_code ec;
    std::vector<fs::path> links;
    for (fs::directory_iterator it(devRoot / "serial" / "by-id", ec), end; !ec && it != end;
         it.increment(ec))
        links.push_back(it->path());
    // emplace keeps the first link seen for a device, so sorting makes the choice between several
    // links independent of directory order.
    std::sort(links.begin(), links.end());
    for (const auto& link : links) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(link, linkError);
        if (!linkError)
            byId.emplace(target.filename().string(), link.string());
    }

    std::vector<SerialPortInfo> ports;
    // Constructing the iterator resets ec, so a missing by-id directory does not stop this walk.
    for (fs::directory_iterator it(classRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path classDir = it->path();
        std::error_code entryError;
        if (!fs::exists(classDir / "device", entryError))
            continue; // no hardware behind it: a virtual terminal, the console, ptmx
        SerialPortInfo info;
        info.kernelName = classDir.filename().string();
        info.path = (devRoot / info.kernelName).string();
        if (IsGhostPort(classDir, info.path))
            continue;
        if (const auto found = byId.find(info.kernelName); found != byId.end())
            info.byIdPath = found->second;
        ReadUsbStrings(classDir / "device", info);
        ports.push_back(std::move(info));
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        const int ra = KindRank(a.kernelName);
        const int rb = KindRank(b.kernelName);
        return ra != rb ? ra < rb : NaturalLess(a.kernelName, b.kernelName);
    });
    return ports;
}

std::vector<std::string> EnumerateSerialPorts(const DeviceTreeRoots& roots)
{
    std::vector<std::string> out;
    for (const auto& port : ListSerialPorts(roots))
        out.push_back(port.EntryName());
    return out;
}
std::string ResolveSerialPortPath(std::string_view portName, int portNumber)
{
    std::string name(portName);
    if (name.empty()) {
        if (portNumber < 1)
            return {};
        name = "COM" + std::to_string(portNumber);
    }
    // "com3" gives /dev/ttyS2. A bare "COM" has no digits, so it is treated as an ordinary name
    // and becomes /dev/COM.
    if (StartsWithNoCase(name, "COM") && IsAllDigits(std::string_view(name).substr(3))) {
        const std::string_view digits = std::string_view(name).substr(3);
        // Leading zeros count towards the limit, so "COM0000001" is refused although its value is
        // 1.
        if (digits.size() > 6)
            return {};
        const std::optional<std::int32_t> n
            = ReadLeadingDecimal(digits, { LeadingSpace::None, false }).Int32();
        if (!n || *n < 1)
            return {};
        return "/dev/ttyS" + std::to_string(*n - 1);
    }
    if (name.front() == '/')
        return name;
    return "/dev/" + name;
}

} // namespace ombrel
