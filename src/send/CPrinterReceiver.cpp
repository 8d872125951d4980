#include "CPrinterReceiver.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/DecimalText.h"
#include "send/Crc32.h"

namespace ombrel {

namespace {

// atoi on the start of the text, with overflow made visible: false when the value does not fit
// a signed 32-bit number.
bool ReadSigned(std::string_view text, std::int32_t& value)
{
    const std::optional<std::int32_t> v = ReadLeadingDecimal(text).Int32();
    if (!v)
        return false;
    value = *v;
    return true;
}

// strtoul on the start of the text: too large a value gives 0xFFFFFFFF, a minus sign negates.
std::uint32_t ReadUnsigned(std::string_view text)
{
    return ReadLeadingDecimal(text).UnsignedSaturated32();
}

// The bytes as a C string would hold them: up to the first NUL.
std::string_view AsText(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

bool AppendToFile(const std::string& path, std::string_view data)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = true;
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

} // namespace

CPrinterReceiver::CPrinterReceiver(IPrinterReceiveHost& host)
    : m_host(host)
{ }

void CPrinterReceiver::Arm(std::string targetPath)
{
    m_active = true;
    m_header.clear();
    m_targetPath = std::move(targetPath);
    m_remaining = 0;
    m_expectedCrc = 0;
}

void CPrinterReceiver::Abandon(bool beep)
{
    m_active = false;
    // A star-less flood may have grown the header text; nothing of it is needed any more.
    std::string().swap(m_header);
    if (beep)
        m_host.Beep();
}

void CPrinterReceiver::ReceivePrinterData(std::string_view bytes)
{
    if (!m_active)
        return;
    if (m_remaining == 0) {
        const std::size_t star = bytes.find('*');
        if (star == std::string_view::npos) {
            if (m_header.size() >= HeaderLimit)
                Abandon(false);
            else
                m_header += AsText(bytes);
            return;
        }
        m_header += AsText(bytes.substr(0, star));
        if (!ParseHeader())
            return;
        bytes.remove_prefix(star + 1);
    }
    ReceiveData(bytes);
}

bool CPrinterReceiver::ParseHeader()
{
    // The part before the first "," (the name) is not interpreted.
    std::size_t comma = m_header.find(',');
    if (comma == std::string::npos) {
        Abandon(true);
        return false;
    }
    m_header.erase(0, comma + 1);
    std::int32_t size = 0;
    if (!ReadSigned(m_header, size) || size < 0) {
        Abandon(true);
        return false;
    }
    comma = m_header.find(',');
    if (comma == std::string::npos) {
        Abandon(true);
        return false;
    }
    m_header.erase(0, comma + 1);
    m_expectedCrc = ReadUnsigned(m_header);
    m_remaining = size;
    m_runningCrc = 0xFFFFFFFFu;
    // Only a regular file or link is removed: unlink never takes a directory away.
    ::unlink(m_targetPath.c_str());
    return true;
}

void CPrinterReceiver::ReceiveData(std::string_view data)
{
    const std::size_t n = std::min(data.size(), static_cast<std::size_t>(m_remaining));
    if (n == 0)
        return;
    data = data.substr(0, n);
    // A failed write is abandoned as well: going on would report a shortened file as received.
    if (!AppendToFile(m_targetPath, data)) {
        Abandon(true);
        return;
    }
    m_runningCrc = UpdateCrc32(m_runningCrc, data.data(), n);
    m_remaining -= static_cast<std::int32_t>(n);
    if (m_remaining == 0) {
        m_active = false;
        m_host.PostPrinterFileDone(m_expectedCrc == (m_runningCrc ^ 0xFFFFFFFFu));
    }
}

} // namespace ombrel
