#include "CFileTransfer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include <QCoreApplication>

#include "platform/UserPrompt.h"
#include "send/CInputLine.h"
#include "send/ISendHost.h"
#include "send/ITransferUi.h"

namespace ombrel {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("CFileTransfer", text);
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CFileTransfer::CFileTransfer(
    ISendRoad& road, ISendHost& host, CInputLine& input, ITransferUi& ui, IUserPrompt& prompt)
    : m_road(road)
    , m_host(host)
    , m_input(input)
    , m_ui(ui)
    , m_prompt(prompt)
    , m_receiver(ui)
{ }

std::string CFileTransfer::FormatTransferHeader(
    std::string_view name, std::uint32_t size, std::uint32_t crc)
{
    return "#T=" + std::string(name) + "," + std::to_string(size) + "," + std::to_string(crc) + "*";
}

std::string CFileTransfer::FormatRequest(std::string_view name)
{
    return "#G=" + std::string(name) + "*";
}

void CFileTransfer::OnSendFile()
{
    if (!m_host.HasActiveView())
        return;
    const auto path = m_ui.AskOpenFileName(
        Tr("Send file..."), Tr("All Files (*)") + QStringLiteral(";;") + Tr("TXT Files (*.TXT)"));
    if (!path)
        return;
    SendFile(*path);
}

void CFileTransfer::OnPrinterSendFile()
{
    m_printerSend = true;
    OnSendFile();
    m_printerSend = false;
}

void CFileTransfer::SendFile(const std::string& path)
{
    EndStream();
    FileReader::Opened opened
        = FileReader::Open(path, { m_printerSend, FileReader::kDefaultAhead });
    if (opened.refusal != FileReader::Refusal::None
        && opened.refusal != FileReader::Refusal::CannotOpen) {
        // Reading it could wait for ever (a FIFO) or never end (a device).
        m_ui.Beep();
        m_prompt.MessageBox(
            Tr("%1 cannot be sent: it is not a regular file.").arg(QString::fromStdString(path)),
            QString(), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // A file that cannot be opened or is empty ends the command silently; the printer header
    // and the progress count 32 bits.
    if (!opened.reader || opened.reader->Size() == 0 || opened.reader->Size() > INT32_MAX)
        return;
    m_stream = std::move(opened.reader);
    m_streamPath = path;
    m_streamPrinter = m_printerSend;
    m_streamStarted = false;
    m_streamSentAny = false;
    m_streamEcho = !m_input.LocalEcho() ? EchoForm::None
        : m_input.HexMode()             ? EchoForm::Plain
                                        : EchoForm::File;
    m_stream->Start([this] { m_ui.PumpFromAnyThread(); });
    Pump();
}

void CFileTransfer::Pump()
{
    // The printer name dialog runs an event loop of its own: a step asked for meanwhile would
    // hand on pieces behind the header's back.
    if (!m_stream || m_pumping)
        return;
    m_pumping = true;
    Step();
    m_pumping = false;
}

void CFileTransfer::Step()
{
    // The writer says nothing when it has taken bytes, so it is looked at in steps; the reader
    // calls back when it has what was missing.
    constexpr int kStepMs = 5;
    // Enough waiting in the write queue to keep the device busy between two steps.
    constexpr std::uint64_t kAhead = FileReader::kDefaultAhead;
    if (!m_host.IsTerminalRunning()) {
        EndStream();
        return;
    }
    if (m_streamPrinter && !m_streamStarted) {
        std::uint32_t crc = 0;
        switch (m_stream->Crc(crc)) {
        case FileReader::Status::Pending:
            return;
        case FileReader::Status::Ready:
            break;
        default:
            EndOnReadFailure();
            return;
        }
        const auto name = m_ui.AskPrinterFileName(BaseName(m_streamPath));
        if (!name || !m_stream || !m_host.IsTerminalRunning()) {
            EndStream();
            return;
        }
        SendHeaderLine(
            FormatTransferHeader(*name, static_cast<std::uint32_t>(m_stream->Size()), crc));
        m_streamSentAny = true;
        m_streamPrinter = false;
    }
    if (m_streamStarted) {
        const ISendRoad::SendProgress p = m_road.ProgressOf(m_streamFrom, m_streamTo);
        // A piece cut short ends the file: the rest must not follow a gap.
        if (p.done && p.written < m_streamTo - m_streamFrom) {
            EndStream();
            return;
        }
        if (m_streamTo - m_streamFrom - p.written > kAhead) {
            m_ui.SchedulePump(kStepMs);
            return;
        }
    }
    for (;;) {
        FileReader::Piece piece;
        switch (m_stream->Take(piece)) {
        case FileReader::Status::Ready:
            break;
        case FileReader::Status::Pending:
            return;
        case FileReader::Status::End:
            EndStream();
            return;
        case FileReader::Status::Failed:
            EndOnReadFailure();
            return;
        }
        const bool first = piece.offset == 0;
        EchoForm echo = m_streamEcho;
        if (echo == EchoForm::File && !(first && piece.last))
            echo = first     ? EchoForm::FileOpen
                : piece.last ? EchoForm::FileClose
                             : EchoForm::FileMiddle;
        const ISendRoad::SendResult sent
            = m_road.SendBytes(piece.bytes, echo, { piece.offset, m_stream->Size() });
        if (sent.refused || sent.to == sent.from) {
            EndStream();
            return;
        }
        m_streamSentAny = true;
        if (first) {
            m_streamStarted = true;
            m_streamFrom = sent.from;
            m_host.SetSendIndicator(CInputLine::SendIndicatorPosition);
            StartSendProgress(static_cast<int>((m_stream->Size() + 254) / 255));
            if (m_streamEcho == EchoForm::None && !m_input.HexMode())
                m_host.DisplayText("-> [" + m_streamPath + "]\n", 0, false);
        }
        m_streamTo = sent.to;
        if (piece.last) {
            // The rest is the writer's; the progress display follows it out.
            EndStream();
            return;
        }
        if (m_streamTo - m_streamFrom
            > kAhead + m_road.ProgressOf(m_streamFrom, m_streamTo).written)
            break;
    }
    m_ui.SchedulePump(kStepMs);
}

void CFileTransfer::EndOnReadFailure()
{
    const std::uint64_t read = m_stream->ReadSoFar();
    const std::uint64_t size = m_stream->Size();
    const int error = m_stream->Error();
    const bool sentAny = m_streamSentAny;
    const std::string path = m_streamPath;
    EndStream();
    // Before the first byte went out the command ends silently, as any other problem then; after
    // it the device has part of the file, which the user must learn.
    if (!sentAny)
        return;
    const QString reason = error == 0 ? Tr("the file became shorter while it was sent")
                                      : QString::fromLocal8Bit(std::strerror(error));
    m_ui.Beep();
    m_prompt.MessageBox(Tr("%1 could not be read to its end: %2. Only its first %3 of %4 bytes "
                           "were sent.")
                            .arg(QString::fromStdString(path), reason, QString::number(read),
                                QString::number(size)),
        QString(), MsgButtons::Ok, MsgIcon::Warning);
}

void CFileTransfer::EndStream()
{
    m_stream.reset();
}

void CFileTransfer::SendHeaderLine(const std::string& text)
{
    m_input.SendTextContent(text, false);
}

void CFileTransfer::OnPrinterReceiveFile()
{
    const auto name = m_ui.AskPrinterFileName(std::string());
    if (!name)
        return;
    const std::size_t backslash = name->find_last_of('\\');
    const std::string proposal
        = backslash == std::string::npos ? *name : name->substr(backslash + 1);
    const auto target = m_ui.AskSaveFileName(Tr("Receive file..."), Tr("All Files (*)"), proposal);
    if (!target)
        return;
    m_receiver.Arm(*target);
    SendHeaderLine(FormatRequest(*name));
}

void CFileTransfer::OnPrinterFileDone(bool crcOk)
{
    QString text = crcOk ? Tr("File [%s] has been received successfully!")
                         : Tr("Bad CRC checksum while transferring file [%s]!");
    text.replace(QStringLiteral("%s"), QString::fromStdString(m_receiver.TargetPath()));
    m_prompt.MessageBox(text, QString(), MsgButtons::Ok, MsgIcon::None);
}

void CFileTransfer::StartSendProgress(int chunks)
{
    if (chunks == 0)
        return;
    m_ui.ShowSendProgress(chunks);
    m_fileSendTotal = chunks;
}

void CFileTransfer::TickSendProgress()
{
    if (m_fileSendTotal == 0)
        return;
    if (m_streamStarted) {
        // A file sent in pieces counts its own chunks, not those since the last piece.
        const ISendRoad::SendProgress p = m_road.ProgressOf(m_streamFrom, m_streamTo);
        const bool more = m_stream != nullptr || !p.done;
        if (more) {
            const auto written = static_cast<int>((p.written + 254) / 255);
            const auto percent = static_cast<long long>(written) * 100 / m_fileSendTotal;
            m_ui.SetSendProgress(written, std::to_string(percent) + "%");
            return;
        }
        m_streamStarted = false;
        HideSendProgress();
        return;
    }
    if (m_road.IsChannelBusy()) {
        const int written = m_road.GetChunksWritten();
        const auto percent = static_cast<long long>(written) * 100 / m_fileSendTotal;
        m_ui.SetSendProgress(written, std::to_string(percent) + "%");
    } else {
        HideSendProgress(); // the echo of a file that has gone out ends by itself
    }
}

void CFileTransfer::StopSendProgress()
{
    EndStream();
    m_streamStarted = false;
    HideSendProgress();
}

void CFileTransfer::HideSendProgress()
{
    m_ui.HideSendProgress();
    m_fileSendTotal = 0;
}

} // namespace ombrel
