#include "CFileTransfer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include "platform/UserPrompt.h"
#include "send/CInputLine.h"
#include "send/Crc32.h"
#include "send/ISendHost.h"
#include "send/ITransferUi.h"

namespace ombrel {

namespace {

/// The channel's chunk size: a file of n bytes goes out as chunks of 255 bytes from its front.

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
    FileStream::OpenResult result = FileStream::OpenResult::Ok;
    auto stream = FileStream::Open(path, m_printerSend, result);
    if (result == FileStream::OpenResult::NotRegular) {
        // Reading it could wait for ever (a FIFO) or never end (a device).
        m_ui.Beep();
        m_prompt.MessageBox(
            Tr("%1 cannot be sent: it is not a regular file.").arg(QString::fromStdString(path)),
            QString(), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    if (!stream)
        return;
    m_stream = std::move(stream);
    m_streamPath = path;
    m_streamPrinter = m_printerSend;
    m_streamStarted = false;
    m_streamQueued = 0;
    m_streamEcho = !m_input.LocalEcho() ? EchoForm::None
        : m_input.HexMode()             ? EchoForm::Plain
                                        : EchoForm::File;
    Pump();
}

void CFileTransfer::Pump()
{
    if (!m_stream)
        return;
    constexpr int kStepMs = 5;
    // Enough waiting in the write queue to keep the device busy between two steps.
    constexpr std::uint64_t kAhead = 4 * FileStream::kPieceSize;
    if (!m_host.IsTerminalRunning() || m_stream->Failed()) {
        EndStream();
        return;
    }
    if (m_streamPrinter && !m_streamStarted) {
        const auto crc = m_stream->Crc();
        if (!crc) {
            m_ui.SchedulePump(kStepMs);
            return;
        }
        const auto name = m_ui.AskPrinterFileName(BaseName(m_streamPath));
        if (!name || !m_stream || !m_host.IsTerminalRunning()) {
            EndStream();
            return;
        }
        SendHeaderLine(
            FormatTransferHeader(*name, static_cast<std::uint32_t>(m_stream->Size()), *crc));
        m_stream->Continue();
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
    while (auto piece = m_stream->Take()) {
        const bool first = piece->offset == 0;
        EchoForm echo = m_streamEcho;
        if (echo == EchoForm::File && !(first && piece->last))
            echo = first      ? EchoForm::FileOpen
                : piece->last ? EchoForm::FileClose
                              : EchoForm::FileMiddle;
        const ISendRoad::SendResult sent
            = m_road.SendBytes(piece->bytes, echo, { piece->offset, m_stream->Size() });
        if (sent.refused || sent.to == sent.from) {
            EndStream();
            return;
        }
        if (first) {
            m_streamStarted = true;
            m_streamFrom = sent.from;
            m_host.SetSendIndicator(CInputLine::SendIndicatorPosition);
            StartSendProgress(static_cast<int>((m_stream->Size() + 254) / 255));
            if (m_streamEcho == EchoForm::None && !m_input.HexMode())
                m_host.DisplayText("-> [" + m_streamPath + "]\n", 0, false);
        }
        m_streamTo = sent.to;
        m_streamQueued += piece->bytes->size();
        if (piece->last) {
            // The rest is the writer's; the progress display follows it out.
            m_stream.reset();
            return;
        }
        if (m_streamTo - m_streamFrom
            > kAhead + m_road.ProgressOf(m_streamFrom, m_streamTo).written)
            break;
    }
    m_ui.SchedulePump(kStepMs);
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
