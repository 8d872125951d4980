/*
 * Finds USB printer devices in sysfs and gives each a readable name and a device node path.
 * EnumerateUsbDevices collects the lpN entries, sorts them by number and fills two parallel lists,
 * in which the same index means the same device. FindUsbDevicePath rebuilds those lists on each
 * call and searches the names, so its answer reflects the devices present at that moment.
 */
#include "UsbDevices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ombrel {

namespace {
namespace fs = std::filesystem;

// Device texts come from the device itself: keep them to one line of bounded length.
constexpr std::size_t kMaxText = 255;

// Trims spaces and control characters at both ends, then cuts to kMaxText. A missing, empty or
// blank file gives an empty string, which the caller treats as no serial number.
std::string ReadLineOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return {};
    const auto notBlank = [](unsigned char c) { return c > ' '; };
    const auto first = std::find_if(line.begin(), line.end(), notBlank);
    const auto last = std::find_if(line.rbegin(), line.rend(), notBlank).base();
    if (first >= last)
        return {};
    std::string text(first, last);
    if (text.size() > kMaxText)
        text.resize(kMaxText);
    return text;
}

// Accepts "lp" followed by one to ten digits; number is left untouched when the name is refused.
bool LpNumber(const std::string& name, unsigned long& number)
{
    if (name.size() < 3 || name.size() > 12 || name.compare(0, 2, "lp") != 0)
        return false;
    if (!std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    number = std::stoul(name.substr(2));
    return true;
}
} // namespace

void EnumerateUsbDevices(
    std::vector<std::string>& paths, std::vector<std::string>& names, const UsbDeviceRoots& roots)
{
    paths.assign(1, kUsbPlaceholderPath);
    names.assign(1, kUsbPlaceholderName);

    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code ec;
    const fs::path classDir = fs::path(roots.sysfs) / "class" / "usbmisc";
    for (fs::directory_iterator it(classDir, ec), end; !ec && it != end; it.increment(ec)) {
        unsigned long number = 0;
        const std::string name = it->path().filename().string();
        if (LpNumber(name, number))
            found.emplace_back(number, name);
    }
    // Pairs compare by number first, so lp2 comes before lp10, which sorting by name would
    // reverse.
    std::sort(found.begin(), found.end());

    for (const auto& [number, lp] : found) {
        // class/usbmisc/lpN/device is the printer interface ("1-1.2:1.0"); its parent is the USB
        // device, whose directory name is the bus-port path and which holds the serial number.
        std::string location = lp;
        std::string serial;
        // canonical clears ec when it succeeds, so one unresolvable device does not affect the
        // next. Such a device is still listed, under its lp name and without a serial number.
        const fs::path interfaceDir = fs::canonical(classDir / lp / "device", ec);
        if (!ec) {
            const fs::path deviceDir = interfaceDir.parent_path();
            location = deviceDir.filename().string();
            serial = ReadLineOf(deviceDir / "serial");
        }
        if (location.size() > kMaxText)
            location.resize(kMaxText);
        paths.push_back((fs::path(roots.dev) / "usb" / lp).string());
        names.push_back(serial.empty() ? location : location + " [" + serial + "]");
    }
}

std::string FindUsbDevicePath(const std::string& name, const UsbDeviceRoots& roots)
{
    std::vector<std::string> paths;
    std::vector<std::string> names;
    EnumerateUsbDevices(paths, names, roots);
    // Starts at 1 to pass over the placeholder. The location is part of the name, so a device
    // moved from port 1-1.2 to 1-1.3 no longer matches its old name, even with the same serial
    // number.
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i] == name)
            return paths[i];
    }
    return kUsbPlaceholderPath;
}

} // namespace ombrel
