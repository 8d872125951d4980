#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "send/xmodem/SendSource.h"
#include "send/xmodem/XmodemProtocol.h"

namespace ombrel::xmodem {

/// One file to send: the name and modification time the receiver sees (YMODEM only) and its
/// bytes, from `source` when set (a file read ahead), else from `bytes`.
struct SendFile {
    std::string name;
    std::string bytes;
    std::optional<std::int64_t> modified {};
    std::shared_ptr<ISendSource> source {};
};

/// The sending side of XMODEM and YMODEM, fed with the receiver's answers.
///
/// The receiver picks the check: 'C' asks for CRC-16, NAK for the arithmetic checksum (which
/// allows 128-byte blocks only). XMODEM sends the first file; with `oneK` it uses 1024-byte
/// blocks while at least 1 KB is left. YMODEM sends every file behind a header block 0 (name and
/// size) in 1024-byte blocks and ends the batch with an empty block 0. The last block of a file
/// is padded with SUB.
class XmodemSender : public XmodemTransfer {
public:
    XmodemSender(ITransferLink& link, std::vector<SendFile> files, Protocol protocol, bool oneK,
        Timings timings = {});

    void Start(TimePoint now) override;
    void OnBytes(std::string_view bytes, TimePoint now) override;
    void OnTimer(TimePoint now) override;
    /// While a block is in flight the cancel waits for its answer (at most cancelWait): a receiver
    /// may drop what arrives while it checks a block, and would then miss the CANs and wait for the
    /// next block until its own retries run out.
    void Cancel(TimePoint now) override;
    bool CancelPending() const { return m_cancelPending; }

    /// True once the receiver has chosen CRC-16.
    bool UsesCrc() const { return m_crc; }

    /// The YMODEM header block's data: name, NUL, size in decimal, modification time in octal.
    static std::string HeaderData(const SendFile& file);

private:
    enum class Step {
        AwaitStart, ///< the receiver's first 'C' or NAK
        AwaitHeaderAck, ///< YMODEM block 0 sent
        AwaitDataStart, ///< YMODEM: block 0 acknowledged, waiting for the 'C' before block 1
        AwaitBlockAck,
        AwaitEotAck,
        AwaitNextHeader, ///< YMODEM: file done, waiting for the 'C' before the next block 0
        AwaitBatchEndAck, ///< YMODEM: the empty block 0 sent
        AwaitData, ///< the next block's bytes are still being read from the file
    };

    void HandleAnswer(std::uint8_t c, TimePoint now);
    void BeginFile(TimePoint now); // header (YMODEM) or first block (XMODEM)
    void SendNextBlock(TimePoint now); // the next data block, or EOT after the last one
    void Transmit(std::string unit, Step step, TimePoint now);
    // A NAK or a time-out: sends the last unit again, or gives up.
    void Retry(Failure reason, TimePoint now);
    bool IsYmodem() const { return m_protocol == Protocol::Ymodem; }

    std::vector<SendFile> m_files;
    Protocol m_protocol;
    bool m_oneK;
    bool m_crc = true;
    Step m_step = Step::AwaitStart;
    std::size_t m_fileIndex = 0;
    std::uint64_t m_offset = 0; // file bytes acknowledged
    std::size_t m_blockLength = 0; // file bytes in the block awaiting its ACK
    std::string m_chunk; // the bytes of the next block as read from the source
    std::uint8_t m_blockNumber = 1;
    std::string m_lastUnit; // what a retry sends again
    int m_errors = 0;
    bool m_eotRefused = false;
    bool m_cancelPending = false;
};

} // namespace ombrel::xmodem
