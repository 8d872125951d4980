/*
 * Runs the receiving end of a transfer as a state machine that is handed the time with each call.
 * Start sends the first start signal, OnBytes feeds in what arrived, and OnTimer acts once
 * m_deadline has passed. m_step decides how bytes are read: HeaderByte opens a block, OnBytes
 * gathers it in m_block, and HandleBlock checks it and passes it to AcceptFileHeader or StoreData.
 * Answers that expect more from the sender end in Await, which sets the deadline and the byte to
 * repeat on silence.
 */
#include "XmodemReceiver.h"

#include "send/xmodem/YmodemHeader.h"

namespace ombrel::xmodem {

namespace {

std::size_t CheckLength(bool crc)
{
    return crc ? 2 : 1;
}

bool CheckMatches(std::string_view payload, std::string_view check, bool crc)
{
    if (!crc)
        return static_cast<std::uint8_t>(check[0]) == Checksum(payload);
    // The CRC travels high byte first: 0x1234 arrives as 0x12, 0x34. The casts matter because char
    // may be signed, and 0xFF would then compare as -1.
    const std::uint16_t sum = Crc16(payload);
    return static_cast<std::uint8_t>(check[0]) == (sum >> 8)
        && static_cast<std::uint8_t>(check[1]) == (sum & 0xFF);
}

} // namespace

XmodemReceiver::XmodemReceiver(
    ITransferLink& link, IReceiveStore& store, Protocol protocol, Timings timings)
    : XmodemTransfer(link, timings)
    , m_store(store)
    , m_protocol(protocol)
{ }

void XmodemReceiver::Start(TimePoint now)
{
    m_state = State::Running;
    m_step = Step::Starting;
    // YMODEM opens with header block 0, while XMODEM data starts at block 1.
    m_expected = IsYmodem() ? 0 : 1;
    m_awaitingHeader = IsYmodem();
    m_crc = IsYmodem() || m_timings.crcSignals > 0;
    // Counts the signal sent just below, so a value above 1 means that at least one repeat went
    // out. HandleBlock relies on this to decide whether to settle.
    m_signals = 1;
    m_firstBlock = true;
    SendByte(m_crc ? CrcRequest : NAK);
    m_deadline = now + m_timings.startInterval;
}

void XmodemReceiver::OnBytes(std::string_view bytes, TimePoint now)
{
    if (GetState() == State::Done) {
        AnswerRepeatedEnd(bytes);
        return;
    }
    while (!bytes.empty() && IsRunning()) {
        switch (m_step) {
        case Step::Starting:
        case Step::AwaitBlock:
            HeaderByte(static_cast<std::uint8_t>(bytes.front()), now);
            bytes.remove_prefix(1);
            break;
        case Step::InBlock: {
            // Never takes more than the block still lacks. With 100 of 133 bytes held and 50
            // arriving, 33 are taken and the other 17 go round the loop again under whatever step
            // HandleBlock has set.
            const std::size_t take = std::min(bytes.size(), m_blockTotal - m_block.size());
            m_block.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (m_block.size() == m_blockTotal)
                HandleBlock(now);
            else
                m_deadline = now + m_timings.charTimeout;
            break;
        }
        case Step::Purging:
            // Bytes from inside a damaged block could pass for a block start, so all are dropped.
            // Each arrival moves the deadline on, and the NAK goes out only after purgeQuiet of
            // silence.
            bytes = {};
            m_deadline = now + m_timings.purgeQuiet;
            break;
        case Step::Settling:
            for (const char c : bytes)
                if (PeerCancelled(static_cast<std::uint8_t>(c)))
                    return;
            bytes = {};
            m_deadline = now + m_timings.settleQuiet;
            break;
        }
    }
}

void XmodemReceiver::AnswerRepeatedEnd(std::string_view bytes)
{
    // The sender repeats its EOT (or the empty header ending a batch, which begins with SOH and
    // holds no other SOH or EOT) when our last ACK was lost.
    for (const char c : bytes)
        if (c == static_cast<char>(EOT) || c == static_cast<char>(SOH))
            SendByte(ACK);
}

void XmodemReceiver::HeaderByte(std::uint8_t c, TimePoint now)
{
    // A cancel is looked for between blocks and not while one is being collected, where the same
    // byte values can be ordinary data.
    if (PeerCancelled(c))
        return;
    if (c == SOH || c == STX) {
        m_block.assign(1, static_cast<char>(c));
        // The 3 covers the start byte, the block number and its complement. With CRC a short block
        // is 3 + 128 + 2 = 133 bytes and a long one 1029; with the checksum a short one is 132.
        m_blockTotal = 3 + (c == STX ? 1024 : 128) + CheckLength(m_crc);
        m_step = Step::InBlock;
        m_deadline = now + m_timings.charTimeout;
    } else if (c == EOT) {
        HandleEot(now);
    }
    // Anything else is line noise between blocks.
}

void XmodemReceiver::HandleBlock(TimePoint now)
{
    const auto number = static_cast<std::uint8_t>(m_block[1]);
    const auto complement = static_cast<std::uint8_t>(m_block[2]);
    const std::size_t check = CheckLength(m_crc);
    const std::string_view payload = std::string_view(m_block).substr(3, m_blockTotal - 3 - check);
    const std::string_view sum = std::string_view(m_block).substr(m_blockTotal - check);
    // Number and complement must add up to 255, so block 5 carries 250. Both this and the check
    // have to hold before the number is trusted for ordering.
    if (complement != 0xFF - number || !CheckMatches(payload, sum, m_crc)) {
        Damaged(now);
        return;
    }
    if (m_firstBlock && m_signals > 1) {
        // Start signals may have piled up at a sender that started late, and it answers each
        // with this block again: take them all before the one answer.
        m_settled = m_block;
        m_step = Step::Settling;
        m_deadline = now + m_timings.settleQuiet;
        return;
    }
    m_firstBlock = false;
    if (number == m_expected) {
        // The flag decides, not the number: in a long file m_expected wraps from 255 to 0, and a
        // data block then carries 0 as well.
        if (m_awaitingHeader) {
            AcceptFileHeader(payload, now);
            return;
        }
        if (!StoreData(payload))
            return;
        ++m_expected;
        m_errors = 0;
        // Data after a refused EOT shows that the EOT was not the end, so the next one is refused
        // afresh.
        m_eotSeen = false;
        m_haveLast = true;
        SendByte(ACK);
        Await(NAK, now);
        return;
    }
    // The subtraction is done in int, so the cast is needed for the wrap: with m_expected at 0 it
    // gives 255 rather than -1.
    if (m_haveLast && number == static_cast<std::uint8_t>(m_expected - 1)) {
        // Our ACK was lost and the sender repeats the block. A repeated YMODEM header also
        // needs the 'C' again before the data starts.
        SendByte(ACK);
        const bool header = IsYmodem() && number == 0;
        if (header)
            SendByte(CrcRequest);
        Await(header ? CrcRequest : NAK, now);
        return;
    }
    // Neither the next block nor a repeat of the last: a block is missing, and a NAK would only
    // bring this one again.
    Fail(Failure::OutOfSequence, true);
}

bool XmodemReceiver::AcceptFileHeader(std::string_view payload, TimePoint now)
{
    const std::optional<FileHeader> header = ParseFileHeader(payload);
    if (header && header->name.empty()) {
        // The empty header ends the batch.
        SendByte(ACK);
        Finish();
        return true;
    }
    if (!header) {
        Fail(Failure::BadHeader, true);
        return false;
    }
    const std::string& name = header->name;
    m_sizeKnown = header->size.has_value();
    m_size = header->size.value_or(0);
    m_modified = header->modified;
    if (!m_store.BeginFile(name)) {
        Fail(Failure::FileError, true);
        return false;
    }
    m_fileOpen = true;
    m_written = 0;
    const std::string& path = m_store.Path();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path.
    m_progress.fileName = path.substr(path.find_last_of('/') + 1);
    m_progress.bytes = 0;
    m_progress.total = m_size;
    m_progress.totalKnown = m_sizeKnown;
    m_awaitingHeader = false;
    m_expected = 1;
    m_haveLast = true;
    m_errors = 0;
    m_eotSeen = false;
    // Two answers in this order: the ACK settles the header, then 'C' asks for the data. 'C' also
    // stays the byte to repeat, since a sender that missed it is waiting for it and has nothing to
    // resend.
    SendByte(ACK);
    SendByte(CrcRequest);
    Await(CrcRequest, now);
    return true;
}

bool XmodemReceiver::StoreData(std::string_view payload)
{
    // XMODEM has no header to open the file, so the first data block does, with an empty name
    // passed to the store.
    if (!m_fileOpen) {
        if (!m_store.BeginFile({})) {
            Fail(Failure::FileError, true);
            return false;
        }
        m_fileOpen = true;
        const std::string& path = m_store.Path();
        m_progress.fileName = path.substr(path.find_last_of('/') + 1);
    }
    // Cuts the padding off. For a size of 1000 sent in 128-byte blocks, 896 bytes are written
    // after seven blocks and the eighth gives 104. m_written thus never passes m_size, which keeps
    // the subtraction from wrapping.
    if (m_sizeKnown)
        payload = payload.substr(0,
            static_cast<std::size_t>(std::min<std::uint64_t>(payload.size(), m_size - m_written)));
    if (!m_store.Append(payload)) {
        Fail(Failure::FileError, true);
        return false;
    }
    m_written += payload.size();
    m_progress.bytes = m_written;
    return true;
}

void XmodemReceiver::HandleEot(TimePoint now)
{
    if (m_awaitingHeader) {
        // The sender repeats the EOT of the last file: our ACK did not reach it.
        if (m_progress.filesDone > 0) {
            SendByte(ACK);
            SendByte(CrcRequest);
            Await(CrcRequest, now);
        }
        return;
    }
    if (!m_eotSeen) {
        m_eotSeen = true;
        SendByte(NAK);
        Await(NAK, now);
        return;
    }
    // An XMODEM sender with an empty file sends EOT and no block. Storing nothing still opens the
    // file, so that it exists and has a path.
    if (!m_fileOpen && !StoreData({}))
        return;
    if (m_sizeKnown && m_written < m_size) {
        Fail(Failure::ShortFile, true);
        return;
    }
    if (m_modified)
        m_store.SetModified(*m_modified);
    m_store.EndFile();
    m_fileOpen = false;
    SendByte(ACK);
    m_files.push_back(m_store.Path());
    ++m_progress.filesDone;
    m_progress.doneBytes += m_written;
    if (!IsYmodem()) {
        Finish();
        return;
    }
    m_awaitingHeader = true;
    m_expected = 0;
    // The next header is expected as 0, and 0 - 1 gives 255: with the flag left set, a stray block
    // 255 would be acknowledged as a repeat.
    m_haveLast = false;
    m_sizeKnown = false;
    m_modified.reset();
    m_errors = 0;
    SendByte(CrcRequest);
    Await(CrcRequest, now);
}

// Sends no NAK itself; OnTimer does that when the purge has been quiet. m_errors goes back to 0
// with each block accepted, so the limit is on errors in a row, while m_progress.retries keeps the
// total.
void XmodemReceiver::Damaged(TimePoint now)
{
    ++m_progress.retries;
    if (++m_errors >= MaxRetries) {
        Fail(Failure::TooManyRetries, true);
        return;
    }
    m_step = Step::Purging;
    m_deadline = now + m_timings.purgeQuiet;
}

void XmodemReceiver::Await(std::uint8_t kick, TimePoint now)
{
    m_kick = kick;
    m_step = Step::AwaitBlock;
    m_deadline = now + m_timings.answerTimeout;
}

void XmodemReceiver::OnTimer(TimePoint now)
{
    if (!IsRunning() || now < m_deadline)
        return;
    switch (m_step) {
    case Step::Starting:
        if (m_signals >= m_timings.startSignals) {
            Fail(Failure::NoStart, true);
            return;
        }
        // With crcSignals at 3, signals one to three are 'C' and the fourth is NAK. The switch
        // also changes the block length HeaderByte will expect.
        if (!IsYmodem() && m_signals >= m_timings.crcSignals)
            m_crc = false;
        ++m_signals;
        SendByte(m_crc ? CrcRequest : NAK);
        m_deadline = now
            + (m_signals < m_timings.quickStartSignals ? m_timings.startInterval
                                                       : m_timings.lateStartInterval);
        return;
    case Step::InBlock:
        // The rest of the block never came; the line has been quiet long enough for the NAK.
        ++m_progress.retries;
        if (++m_errors >= MaxRetries) {
            Fail(Failure::Timeout, true);
            return;
        }
        SendByte(NAK);
        Await(m_kick, now);
        return;
    case Step::Purging:
        SendByte(NAK);
        Await(m_kick, now);
        return;
    case Step::Settling:
        // Cleared before the block is handed back, or HandleBlock would see the repeated start
        // signals again and settle without end. m_blockTotal still fits, as no other block is
        // begun while settling.
        m_firstBlock = false;
        m_block = std::move(m_settled);
        HandleBlock(now);
        return;
    case Step::AwaitBlock:
        ++m_progress.retries;
        if (++m_errors >= MaxRetries) {
            Fail(Failure::Timeout, true);
            return;
        }
        SendByte(m_kick);
        m_deadline = now + m_timings.answerTimeout;
        return;
    }
}

void XmodemReceiver::OnFailed()
{
    // Closes a partly received file. Its path is not added to m_files, which HandleEot fills only
    // after a complete one.
    if (m_fileOpen)
        m_store.EndFile();
    m_fileOpen = false;
}

} // namespace ombrel::xmodem
