#pragma once

#include "channels/ChannelBase.h"
#include "channels/IModemLines.h"
#include "channels/SerialLineDriver.h"
#include "channels/SerialPortLock.h"

#include <atomic>

#include <cstdint>
#include <string>

namespace ombrel {

/// A serial port through termios: raw 8-bit line, the connection set's baud rate, parity, data
/// and stop bits and one of five flow-control protocols; reads of at most 64 bytes that end when
/// the line has been quiet for 1 ms; chunks written within the write timeout.
///
/// What the terminal session does (UI thread): at Start, Open(the "Com"/"PortName" setting when it
/// is not empty, else the port number, baud, parity, data bits, stop bits, protocol, 30); on false
/// beep, show string 130 ("Failure starting the communication!") and print LastErrorText() to
/// stderr (the reason: path and system error). Then StartThreads(the queue it was given); on
/// false show string 131 ("Failed to alloc the necessary resources!"). At Stop, Close() when
/// IsOpen(). Write failures arrive through IChannelHost::ShowWriteFailure on the writer thread (see
/// IChannelHost.h).
///
/// The port is opened exclusively (the lock files other serial programs use, TIOCEXCL and an
/// flock), so a second Open of the same device,
/// from this or another program, fails while the first is open. Devices without modem lines (ptys,
/// some USB adapters) work with every protocol: the DTR/RTS raise and the DSR wait are skipped,
/// and ReadModemLines() reports the lines as unavailable.
///
/// DTR handshake (protocols 2 and 4) is done here, as Linux has none: DTR drops while the reader is
/// held because the receive queue is at its bound, and rises again when it drains.
class CSerialChannel : public CChannelBase, public IModemLines {
public:
    CSerialChannel();
    explicit CSerialChannel(ReceivedBlockQueue& handOffQueue);
    ~CSerialChannel() override;

    /// port: "COMn", a device path or a name under /dev (see ResolveSerialPortPath). parity 1 even,
    /// 2 odd, anything else none; protocol 0 none, 1 XOn/XOff, 2 RTS/CTS + DSR, 3 RTS/CTS, 4 DSR;
    /// writeTimeout in seconds. Diagnostics ("Open: ...") go to the debug output.
    bool Open(const std::string& port, int baudRate, int parity, int dataBits, int stopBits,
        int protocol, int writeTimeout);
    /// The same for the port number of the settings ("COM%d").
    bool Open(int portNumber, int baudRate, int parity, int dataBits, int stopBits, int protocol,
        int writeTimeout);

    [[nodiscard]] bool IsOpen() const override { return m_fd >= 0; }

    /// Where the lock files go (default SerialPortLock::DefaultDirectory()).
    void SetLockDirectory(std::string directory) { m_lock.SetDirectory(std::move(directory)); }
    [[nodiscard]] const SerialPortLock& Lock() const { return m_lock; }

    /// DTR and RTS right after Open (for the lines the flow control does not drive). Both on by
    /// default; off keeps a board that resets on DTR from being reset by the terminal's open
    /// (as far as the kernel, which raises both when the device opens, allows). Set before Open.
    void SetOutputLinesOnOpen(bool dtr, bool rts)
    {
        m_dtrOnOpen = dtr;
        m_rtsOnOpen = rts;
    }
    /// The modem-line controls (tests stand in for lines a pty lacks); null restores the system's.
    /// Set before Open.
    void SetLineDriver(ISerialLineDriver* driver)
    {
        m_driver = driver ? driver : &ISerialLineDriver::System();
    }

    IModemLines* ModemLineControl() override { return this; }
    [[nodiscard]] ModemLineState ReadModemLines() override;
    bool SetDtr(bool on) override;
    bool SetRts(bool on) override;
    bool SendBreak(int milliseconds) override;
    [[nodiscard]] bool DtrUsedByFlowControl() const override { return m_dtrHandshake; }
    [[nodiscard]] bool RtsUsedByFlowControl() const override { return m_rtsHandshake; }

    /// The device path of the open port (empty when closed).
    [[nodiscard]] const std::string& DevicePath() const { return m_devicePath; }
    /// The line reports no modem lines (pty): DTR/RTS and DSR are not used.
    [[nodiscard]] bool HasModemLines() const { return m_hasModemLines; }

    /// The letter of the settings text for a parity value: 'e' for 1, 'o' for 2, else 'n'.
    static char ParityLetter(int parity);

protected:
    void ReaderLoop() override;
    bool WriteChunk(const std::uint8_t* data, std::int32_t length) override;
    void AfterFailedPass() override;
    void WaitOutputDrained() override;
    void ReleaseDevice() override;
    void ResetAfterClose() override;
    void ReceiveHeld(bool held) override;

private:
    bool FailOpen(const char* diagnostic, const std::string& reason);
    bool LockDevice();
    bool ApplyLineSettings(int baudRate, char parity, int dataBits, int stopBits, int protocol);
    std::string LossText(int err) const;
    bool WaitForDsr(std::chrono::steady_clock::time_point deadline, bool& stopped);
    void SetUpOutputLines(int protocol);

    int m_fd = -1;
    std::string m_devicePath;
    SerialPortLock m_lock;
    bool m_hasModemLines = false;
    bool m_dsrFlow = false;
    bool m_dtrHandshake = false; ///< protocols 2 and 4: DTR follows the receive queue
    bool m_rtsHandshake = false; ///< protocols 2 and 3: the kernel drives RTS (CRTSCTS)
    bool m_dtrOnOpen = true;
    bool m_rtsOnOpen = true;
    ISerialLineDriver* m_driver = &ISerialLineDriver::System();
};

} // namespace ombrel
