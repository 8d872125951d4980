/*
 * Answers block requests from memory at once, or from a FileReader by translating its status.
 */
#include "SendSource.h"

namespace ombrel::xmodem {

ISendSource::Status MemorySource::Get(std::uint64_t offset, std::size_t length, std::string& out)
{
    out.clear();
    // substr would throw for an offset beyond the end; there out stays empty.
    if (offset < m_bytes.size())
        out.assign(std::string_view(m_bytes).substr(static_cast<std::size_t>(offset), length));
    return Status::Ready;
}

ISendSource::Status FileSource::Get(std::uint64_t offset, std::size_t length, std::string& out)
{
    switch (m_reader->Get(offset, length, out)) {
    case FileReader::Status::Ready:
    case FileReader::Status::End:
        return Status::Ready;
    case FileReader::Status::Pending:
        return Status::Pending;
    case FileReader::Status::Failed:
        break;
    }
    // A failed read without an error code means the file ended early.
    return m_reader->Error() == 0 ? Status::Short : Status::Failed;
}

} // namespace ombrel::xmodem
