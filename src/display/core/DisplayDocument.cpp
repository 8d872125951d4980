#include "DisplayDocument.h"

#include <algorithm>
#include <cstring>

namespace ombrel {

DisplayDocument::DisplayDocument()
    : m_lineStarts { 0 }
{ }

void DisplayDocument::Append(std::string_view text, const TextStyle& style)
{
    if (text.empty())
        return;
    if (m_runs.empty() || m_runs.back().style != style)
        m_runs.push_back({ m_length, style });

    while (!text.empty()) {
        const std::size_t used = m_length & kChunkMask;
        if (used == 0 && (m_length >> kChunkBits) == m_chunks.size())
            m_chunks.push_back(std::make_unique<char[]>(kChunkSize));
        char* chunk = m_chunks[m_length >> kChunkBits].get();
        const std::size_t n = std::min(text.size(), kChunkSize - used);
        std::memcpy(chunk + used, text.data(), n);

        // Index the new line starts; memchr keeps this at memory speed.
        const char* p = chunk + used;
        const char* end = p + n;
        while (p < end) {
            const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (!hit)
                break;
            const char* nl = static_cast<const char*>(hit);
            const std::size_t offset = m_length + static_cast<std::size_t>(nl - (chunk + used));
            m_maxLineLength = std::max(m_maxLineLength, offset - m_lineStarts.back());
            m_lineStarts.push_back(offset + 1);
            p = nl + 1;
        }
        m_length += n;
        text.remove_prefix(n);
    }
    m_maxLineLength = std::max(m_maxLineLength, m_length - m_lineStarts.back());
}

void DisplayDocument::Clear()
{
    m_chunks.clear();
    m_length = 0;
    m_runs.clear();
    m_lineStarts.assign(1, 0);
    m_maxLineLength = 0;
    ++m_generation;
}

std::string DisplayDocument::Substr(std::size_t begin, std::size_t end) const
{
    end = std::min(end, m_length);
    std::string out;
    if (begin >= end)
        return out;
    out.reserve(end - begin);
    while (begin < end) {
        const std::size_t used = begin & kChunkMask;
        const std::size_t n = std::min(end - begin, kChunkSize - used);
        out.append(m_chunks[begin >> kChunkBits].get() + used, n);
        begin += n;
    }
    return out;
}

std::size_t DisplayDocument::LineStart(std::size_t line) const
{
    if (line >= m_lineStarts.size())
        return m_length;
    return m_lineStarts[line];
}

std::size_t DisplayDocument::LineEnd(std::size_t line) const
{
    if (line >= m_lineStarts.size())
        return m_length;
    std::size_t end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] - 1 : m_length;
    if (end > m_lineStarts[line] && line + 1 < m_lineStarts.size() && At(end - 1) == '\r')
        --end;
    return end;
}

std::size_t DisplayDocument::LineOfOffset(std::size_t offset) const
{
    auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return static_cast<std::size_t>(it - m_lineStarts.begin()) - 1;
}

std::vector<DisplayDocument::Segment> DisplayDocument::Segments(
    std::size_t begin, std::size_t end) const
{
    std::vector<Segment> out;
    end = std::min(end, m_length);
    if (begin >= end || m_runs.empty())
        return out;
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), begin,
        [](std::size_t offset, const Run& run) { return offset < run.begin; });
    if (it != m_runs.begin())
        --it;
    for (; it != m_runs.end() && it->begin < end; ++it) {
        const std::size_t runEnd = (it + 1 != m_runs.end()) ? (it + 1)->begin : m_length;
        const std::size_t b = std::max(begin, it->begin);
        const std::size_t e = std::min(end, runEnd);
        if (b < e)
            out.push_back({ b, e, it->style.rgb, it->style.background, it->style.flags });
    }
    return out;
}

} // namespace ombrel
