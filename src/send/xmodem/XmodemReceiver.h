#pragma once

#include <optional>
#include <vector>

#include "send/xmodem/ReceiveStore.h"
#include "send/xmodem/XmodemProtocol.h"

namespace ombrel::xmodem {

/// The receiving side of XMODEM and YMODEM, fed with the sender's bytes.
///
/// It starts the transfer by sending 'C' (CRC-16) every few seconds; XMODEM falls back to NAK
/// (checksum) after a few unanswered signals. Blocks of 128 and 1024 bytes are taken in either
/// check. A damaged block is answered with NAK once the line is quiet, a repeated block is
/// acknowledged and dropped, and any other block number ends the transfer. The first EOT is
/// refused once so that a damaged byte cannot end a file early. XMODEM keeps the padding of the
/// last block (its size is unknown); YMODEM trims each file to the size in its header and gives
/// it the header's modification time. Once done
/// it still acknowledges a repeated end, since its last ACK may have been lost.
class XmodemReceiver : public XmodemTransfer {
public:
    XmodemReceiver(
        ITransferLink& link, IReceiveStore& store, Protocol protocol, Timings timings = {});

    void Start(TimePoint now) override;
    void OnBytes(std::string_view bytes, TimePoint now) override;
    void OnTimer(TimePoint now) override;

    bool UsesCrc() const { return m_crc; }
    /// Paths of the files received completely.
    const std::vector<std::string>& Files() const { return m_files; }

private:
    enum class Step {
        Starting, ///< sending start signals, no block seen yet
        AwaitBlock, ///< between blocks: a header byte, EOT or CAN is expected
        InBlock, ///< collecting the bytes of one block
        Purging, ///< after a damaged block: dropping bytes until the line is quiet
        Settling, ///< the first block is good: dropping its repeats until the line is quiet
    };

    void AnswerRepeatedEnd(std::string_view bytes);
    void HeaderByte(std::uint8_t c, TimePoint now);
    void HandleBlock(TimePoint now);
    void HandleEot(TimePoint now);
    bool AcceptFileHeader(std::string_view payload, TimePoint now);
    bool StoreData(std::string_view payload);
    void Damaged(TimePoint now);
    void Await(std::uint8_t kick, TimePoint now);
    void OnFailed() override;
    bool IsYmodem() const { return m_protocol == Protocol::Ymodem; }

    IReceiveStore& m_store;
    Protocol m_protocol;
    Step m_step = Step::Starting;
    bool m_crc = true;
    int m_signals = 0;
    bool m_firstBlock = true; // no block of this session taken yet
    std::string m_settled; // the first block, answered once the line is quiet
    std::string m_block;
    std::size_t m_blockTotal = 0;
    std::uint8_t m_expected = 1;
    bool m_awaitingHeader = false; // YMODEM: block 0 of the next file is due
    bool m_haveLast = false; // a block of this file was taken, so its repeat is a duplicate
    bool m_fileOpen = false;
    bool m_eotSeen = false;
    bool m_sizeKnown = false;
    std::uint64_t m_size = 0;
    std::optional<std::int64_t> m_modified; // from the YMODEM header, given to the stored file
    std::uint64_t m_written = 0;
    std::uint8_t m_kick = CrcRequest; // sent again when the sender stays silent
    int m_errors = 0;
    std::vector<std::string> m_files;
};

} // namespace ombrel::xmodem
