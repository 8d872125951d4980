#pragma once

#include "channels/ChannelBase.h"
#include "channels/UsbDevices.h"

#include <string>

namespace ombrel {

/// A USB printer-class device through the usblp driver (/dev/usb/lpN), opened exclusively; reads
/// of up to 256 bytes as they come, chunks written like the serial channel's (no purge).
///
/// What the terminal session does (UI thread): at Start, Open(the "Usb"/"DeviceName" path, 30);
/// false: beep and string 130 "Failure starting the communication!" (LastErrorText() to stderr).
/// Then StartThreads(&queue); false: string 131 "Failed to alloc the necessary resources!". At
/// Stop, Close() when IsOpen(). Received blocks go to the hand-off queue given to StartThreads.
/// Write failures arrive through IChannelHost::ShowWriteFailure on the writer thread.
class CUsbChannel : public CChannelBase {
public:
    CUsbChannel();
    explicit CUsbChannel(ReceivedBlockQueue& handOffQueue);
    ~CUsbChannel() override;

    /// writeTimeout in seconds. The placeholder path or a device that is gone fail with
    /// "Open: Bad filehandle\n" on the debug output.
    bool Open(const std::string& devicePath, int writeTimeout);
    [[nodiscard]] bool IsOpen() const override { return m_fd >= 0; }
    /// The path being used; the placeholder after construction and after Close.
    [[nodiscard]] const std::string& DevicePath() const { return m_devicePath; }

protected:
    void ReaderLoop() override;
    bool WriteChunk(const std::uint8_t* data, std::int32_t length) override;
    void ReleaseDevice() override;
    void ResetAfterClose() override;

private:
    std::string m_devicePath = kUsbPlaceholderPath;
    int m_fd = -1;
};

} // namespace ombrel
