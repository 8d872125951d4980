#pragma once

#include <string>
#include <vector>

namespace ombrel {

/// Path of the "no device" entry of the device lists.
inline constexpr const char* kUsbPlaceholderPath = "\\\\?\\usb";
/// Name of the "no device" entry.
inline constexpr const char* kUsbPlaceholderName = "---";

/// Where the printer-class devices are looked up; tests point both at a fake tree.
struct UsbDeviceRoots {
    std::string sysfs = "/sys"; ///< holds class/usbmisc/lp*
    std::string dev = "/dev"; ///< holds usb/lp*
};

/// Fills two lists of equal length: entry 0 is the placeholder ("\\?\usb", "---"), then one entry
/// per printer-class device present (class/usbmisc/lpN, in the order of N): the device node
/// dev/usb/lpN and the name "location [serial]", where location is the USB bus-port path of the
/// device ("1-1.2") and " [serial]" is left out when the device reports no serial number. Built
/// fresh on every call. The settings dialog fills its list with it, through the lister CMainFrame
/// passes in (UI thread).
void EnumerateUsbDevices(std::vector<std::string>& paths, std::vector<std::string>& names,
    const UsbDeviceRoots& roots = {});

/// The path of the first present device whose name equals name; the placeholder path when none
/// does (also for "---").
std::string FindUsbDevicePath(const std::string& name, const UsbDeviceRoots& roots = {});

} // namespace ombrel
