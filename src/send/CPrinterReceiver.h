#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel {

/// What the printer receiver needs of the window (FrameSendHost implements it).
class IPrinterReceiveHost {
public:
    virtual ~IPrinterReceiveHost() = default;
    /// The simple beep of an abandoned transfer.
    virtual void Beep() = 0;
    /// Queues CFileTransfer::OnPrinterFileDone(crcOk) for the UI thread (true = CRC correct), so
    /// that it runs after the current block has been handled.
    virtual void PostPrinterFileDone(bool crcOk) = 0;
};

/// Receives a file from the printer device: a header "#T=name,size,crc*" and then exactly size
/// bytes, appended to the target file the user chose. The name in the header is not interpreted
/// and never becomes a path: only the chosen target file is written. Blocks may split the
/// reply anywhere.
class CPrinterReceiver {
public:
    /// Header text beyond this without a "*" abandons the transfer silently.
    static constexpr std::size_t HeaderLimit = 512;

    explicit CPrinterReceiver(IPrinterReceiveHost& host);

    /// Starts (or restarts) a reception into `targetPath`, awaiting the header.
    void Arm(std::string targetPath);
    /// The printer receive flag: the receive pipeline passes blocks on only while it is set.
    bool IsActive() const { return m_active; }
    /// Feeds one received block.
    void ReceivePrinterData(std::string_view bytes);

    std::int32_t Remaining() const { return m_remaining; }
    std::uint32_t ExpectedCrc() const { return m_expectedCrc; }
    const std::string& HeaderBuffer() const { return m_header; }
    const std::string& TargetPath() const { return m_targetPath; }

private:
    void Abandon(bool beep);
    // Parses the completed header text; false when the transfer was abandoned.
    bool ParseHeader();
    void ReceiveData(std::string_view data);

    IPrinterReceiveHost& m_host;
    bool m_active = false;
    std::int32_t m_remaining = 0;
    std::uint32_t m_expectedCrc = 0;
    std::uint32_t m_runningCrc = 0xFFFFFFFFu;
    std::string m_header;
    std::string m_targetPath;
};

} // namespace ombrel
