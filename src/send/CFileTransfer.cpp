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

// The whole file, or false when it cannot be opened, is empty, is too large for the 32-bit
// sizes of the transfer, or does not read completely.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 1
        && st.st_size <= INT32_MAX;
    if (ok) {
        const auto size = static_cast<std::size_t>(st.st_size);
        bytes.reserve(size);
        // A large file fills many pages: asking for huge pages saves most of the page faults,
        // which cost more than the reading itself.
        constexpr std::uintptr_t kHuge = 2u << 20;
        const auto begin
            = (reinterpret_cast<std::uintptr_t>(bytes.data()) + kHuge - 1) & ~(kHuge - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + size) & ~(kHuge - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        bytes.resize(size);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ok = done == bytes.size();
    }
    ::close(fd);
    return ok;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

CFileTransfer::CFileTransfer(
    ISendHost& host, CInputLine& input, ITransferUi& ui, IUserPrompt& prompt)
    : m_host(host)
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
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return;

    if (m_printerSend) {
        const std::uint32_t crc = ComputeCrc32(bytes);
        const auto name = m_ui.AskPrinterFileName(BaseName(path));
        if (!name)
            return;
        SendHeaderLine(FormatTransferHeader(*name, static_cast<std::uint32_t>(bytes.size()), crc));
    }

    // The write queue keeps the file itself, and so does the echo: no copy per chunk. The
    // session echoes it as it goes out.
    const auto file = std::make_shared<const std::string>(std::move(bytes));
    const EchoForm echo = !m_input.LocalEcho() ? EchoForm::None
        : m_input.HexMode()                    ? EchoForm::Plain
                                               : EchoForm::File;
    const ISendHost::SendResult sent = m_host.SendBytes(file, echo);
    if (sent.refused)
        return;
    m_host.SetSendIndicator(CInputLine::SendIndicatorPosition);
    StartSendProgress(sent.chunks);
    if (!m_input.HexMode() && !m_input.LocalEcho())
        m_host.DisplayText("-> [" + path + "]\n", 0, false);
}

void CFileTransfer::SendHeaderLine(const std::string& text)
{
    m_host.SetInputText(text, CaretPlace::End);
    m_input.SendTextPath(false);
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
    if (m_ui.IsChannelBusy()) {
        const int written = m_ui.GetChunksWritten();
        const auto percent = static_cast<long long>(written) * 100 / m_fileSendTotal;
        m_ui.SetSendProgress(written, std::to_string(percent) + "%");
    } else {
        HideSendProgress(); // the echo of a file that has gone out ends by itself
    }
}

void CFileTransfer::StopSendProgress()
{
    HideSendProgress();
}

void CFileTransfer::HideSendProgress()
{
    m_ui.HideSendProgress();
    m_fileSendTotal = 0;
}

} // namespace ombrel
