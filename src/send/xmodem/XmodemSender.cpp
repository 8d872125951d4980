/*
 * Runs the sending end as a state machine driven by the receiver's one-byte answers, which
 * HandleAnswer reads according to m_step. BeginFile resets the state of a file, and SendNextBlock
 * builds the block at m_offset or sends the EOT. Both send through Transmit, which keeps the unit
 * in m_lastUnit so that Retry can repeat it unchanged. m_offset moves forward only on an ACK.
 * OnTimer deals with silence and also resumes a file whose bytes were not ready.
 */
#include "XmodemSender.h"

#include "send/xmodem/YmodemHeader.h"

namespace ombrel::xmodem {

XmodemSender::XmodemSender(
    ITransferLink& link, std::vector<SendFile> files, Protocol protocol, bool oneK, Timings timings)
    : XmodemTransfer(link, timings)
    , m_files(std::move(files))
    , m_protocol(protocol)
    , m_oneK(oneK)
{
    // XMODEM carries exactly one file; with none it sends an empty one.
    if (!IsYmodem() && m_files.empty())
        m_files.push_back({});
    if (!IsYmodem())
        m_files.resize(1);
    // From here on each file has a source, so the other methods use it without a null check. The
    // bytes are moved into it and file.bytes is not read again.
    for (SendFile& file : m_files)
        if (!file.source)
            file.source = std::make_shared<MemorySource>(std::move(file.bytes));
}

std::string XmodemSender::HeaderData(const SendFile& file)
{
    // This is static and may get a SendFile that no constructor has given a source, hence the
    // fallback to the size of bytes.
    return BuildFileHeader(
        { file.name, file.source ? file.source->Size() : file.bytes.size(), file.modified });
}

void XmodemSender::Start(TimePoint now)
{
    m_state = State::Running;
    m_step = Step::AwaitStart;
    m_deadline = now + m_timings.senderStartTimeout;
    // An empty YMODEM list is allowed: BeginFile then goes straight to the block that ends the
    // batch.
    if (!m_files.empty()) {
        m_progress.fileName = m_files.front().name;
        m_progress.total = m_files.front().source->Size();
        m_progress.totalKnown = true;
    }
}

void XmodemSender::OnBytes(std::string_view bytes, TimePoint now)
{
    for (const char ch : bytes) {
        // Checked for each byte, because an answer earlier in the same chunk may have finished or
        // failed the transfer.
        if (!IsRunning())
            return;
        const auto c = static_cast<std::uint8_t>(ch);
        if (PeerCancelled(c))
            return;
        HandleAnswer(c, now);
    }
}

void XmodemSender::Cancel(TimePoint now)
{
    if (!IsRunning())
        return;
    switch (m_step) {
    case Step::AwaitHeaderAck:
    case Step::AwaitBlockAck:
    case Step::AwaitEotAck:
    case Step::AwaitBatchEndAck:
        if (!m_cancelPending) {
            m_cancelPending = true;
            // The deadline can only come nearer. With 10 s left and a cancelWait of, say, 2 s it
            // becomes 2 s; with 1 s left it stays. Further calls change nothing, so pressing
            // cancel again does not prolong the wait.
            m_deadline = std::min(m_deadline, now + m_timings.cancelWait);
        }
        return;
    default:
        XmodemTransfer::Cancel(now);
        return;
    }
}

void XmodemSender::HandleAnswer(std::uint8_t c, TimePoint now)
{
    if (m_cancelPending) {
        // Any real answer shows that the receiver is listening again. It is not acted on
        // otherwise: an ACK here no longer advances the file.
        if (c == ACK || c == NAK || c == CrcRequest)
            XmodemTransfer::Cancel(now);
        return;
    }
    switch (m_step) {
    case Step::AwaitStart:
        if (c != CrcRequest && c != NAK)
            return;
        // The first answer fixes the check for the whole session; a 'C' or NAK that later asks for
        // data or a header leaves it alone.
        m_crc = c == CrcRequest;
        BeginFile(now);
        return;
    case Step::AwaitHeaderAck:
        if (c == ACK) {
            m_errors = 0;
            m_step = Step::AwaitDataStart;
            m_deadline = now + m_timings.senderAnswerTimeout;
        } else if (c == NAK) {
            Retry(Failure::TooManyRetries, now);
        }
        return;
    case Step::AwaitDataStart:
        if (c == CrcRequest || c == NAK) {
            m_errors = 0;
            SendNextBlock(now);
        }
        return;
    case Step::AwaitBlockAck:
        if (c == ACK) {
            m_errors = 0;
            // m_blockLength counts file bytes without padding, so the last block brings m_offset
            // exactly to the file's size. The source may then drop what lies before it, since a
            // retry uses m_lastUnit and not the source.
            m_offset += m_blockLength;
            m_progress.bytes = m_offset;
            m_files[m_fileIndex].source->Release(m_offset);
            ++m_blockNumber;
            SendNextBlock(now);
        } else if (c == NAK) {
            Retry(Failure::TooManyRetries, now);
        }
        return;
    case Step::AwaitEotAck:
        if (c == ACK) {
            m_errors = 0;
            ++m_progress.filesDone;
            m_progress.doneBytes += m_offset;
            if (!IsYmodem()) {
                Finish();
                return;
            }
            ++m_fileIndex;
            m_step = Step::AwaitNextHeader;
            m_deadline = now + m_timings.senderAnswerTimeout;
        } else if (c == NAK) {
            // Receivers refuse the first EOT on purpose, to be sure it was no damaged byte.
            if (!m_eotRefused) {
                // The first refusal of each file is not counted as a retry; BeginFile clears the
                // flag for the next one.
                m_eotRefused = true;
                Transmit(m_lastUnit, Step::AwaitEotAck, now);
            } else {
                Retry(Failure::TooManyRetries, now);
            }
        }
        return;
    case Step::AwaitNextHeader:
        if (c == CrcRequest || c == NAK) {
            m_errors = 0;
            BeginFile(now);
        }
        return;
    case Step::AwaitBatchEndAck:
        if (c == ACK)
            Finish();
        else if (c == NAK)
            Retry(Failure::TooManyRetries, now);
        return;
    case Step::AwaitData:
        return;
    }
}

void XmodemSender::BeginFile(TimePoint now)
{
    m_offset = 0;
    m_blockLength = 0;
    m_blockNumber = 1;
    m_eotRefused = false;
    if (!IsYmodem()) {
        SendNextBlock(now);
        return;
    }
    if (m_fileIndex >= m_files.size()) {
        // The empty block 0 ends the batch.
        Transmit(BuildBlock(0, {}, 128, m_crc, '\0'), Step::AwaitBatchEndAck, now);
        // Replaces the deadline that Transmit has just set, so it must come after it.
        m_deadline = now + m_timings.batchEndWait;
        return;
    }
    const SendFile& file = m_files[m_fileIndex];
    m_progress.fileName = file.name;
    m_progress.bytes = 0;
    m_progress.total = file.source->Size();
    const std::string data = HeaderData(file);
    // A header that fits goes in a short block; one of 130 bytes takes 1024, but only under CRC,
    // as the checksum is used with 128-byte blocks.
    const std::size_t size = data.size() <= 128 || !m_crc ? 128 : 1024;
    Transmit(BuildBlock(0, data, size, m_crc, '\0'), Step::AwaitHeaderAck, now);
}

void XmodemSender::SendNextBlock(TimePoint now)
{
    ISendSource& source = *m_files[m_fileIndex].source;
    // Also true at once for an empty file, which is sent as an EOT with no data block.
    if (m_offset >= source.Size()) {
        Transmit(std::string(1, static_cast<char>(EOT)), Step::AwaitEotAck, now);
        return;
    }
    const std::uint64_t left = source.Size() - m_offset;
    // Long blocks are used only while they can be filled. With CRC and long blocks in use, 2500
    // bytes go as two of 1024, three of 128 and a last one holding 68 bytes plus padding.
    const bool large = m_crc && (IsYmodem() || m_oneK) && left >= 1024;
    const std::size_t size = large ? 1024 : 128;
    m_blockLength = static_cast<std::size_t>(std::min<std::uint64_t>(left, size));
    switch (source.Get(m_offset, m_blockLength, m_chunk)) {
    case ISendSource::Status::Ready:
        break;
    case ISendSource::Status::Pending:
        // The source calls back when the bytes are there (the owner then calls OnTimer); until
        // then nothing is looked at but the usual deadline.
        m_step = Step::AwaitData;
        // Neither m_offset nor m_blockNumber has changed, so OnTimer can simply call this method
        // again for the same block.
        m_deadline = now + m_timings.senderAnswerTimeout;
        return;
    case ISendSource::Status::Failed:
        Fail(Failure::FileError, true);
        return;
    case ISendSource::Status::Short:
        Fail(Failure::ShortFile, true);
        return;
    }
    // m_offset will advance by m_blockLength on the ACK, so a chunk of another size would shift
    // the rest of the file.
    if (m_chunk.size() != m_blockLength) {
        Fail(Failure::FileError, true);
        return;
    }
    Transmit(BuildBlock(m_blockNumber, m_chunk, size, m_crc), Step::AwaitBlockAck, now);
}

void XmodemSender::Transmit(std::string unit, Step step, TimePoint now)
{
    m_lastUnit = std::move(unit);
    m_step = step;
    Send(m_lastUnit);
    m_deadline = now + m_timings.senderAnswerTimeout;
}

void XmodemSender::Retry(Failure reason, TimePoint now)
{
    ++m_progress.retries;
    if (++m_errors >= MaxRetries) {
        Fail(reason, true);
        return;
    }
    // The unit is passed by value, so Transmit gets its own copy and can move it back into
    // m_lastUnit.
    Transmit(m_lastUnit, m_step, now);
}

void XmodemSender::OnTimer(TimePoint now)
{
    // Comes before the deadline test because a source may be ready long before it. A cancel cannot
    // be pending here, since Cancel acts at once in this step.
    if (IsRunning() && m_step == Step::AwaitData) {
        SendNextBlock(now);
        return;
    }
    if (!IsRunning() || now < m_deadline)
        return;
    if (m_cancelPending) {
        XmodemTransfer::Cancel(now);
        return;
    }
    switch (m_step) {
    case Step::AwaitStart:
        Fail(Failure::NoStart, true);
        return;
    // Each file has had its ACK by now, so silence after the closing block counts as success.
    case Step::AwaitBatchEndAck:
        Finish();
        return;
    case Step::AwaitDataStart:
    case Step::AwaitNextHeader:
        // Nothing to repeat: the receiver repeats its own 'C'.
        ++m_progress.retries;
        if (++m_errors >= MaxRetries)
            Fail(Failure::Timeout, true);
        else
            m_deadline = now + m_timings.senderAnswerTimeout;
        return;
    default:
        Retry(Failure::Timeout, now);
        return;
    }
}

} // namespace ombrel::xmodem
