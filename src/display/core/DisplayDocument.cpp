#include "DisplayDocument.h"

#include <algorithm>
#include <cstring>

namespace ombrel {

DisplayDocument::DisplayDocument()
    : m_lineStarts { 0 }
{
}

void DisplayDocument::Append(std::string_view text, std::uint32_t rgb)
{
    if (text.empty())
        return;
    const std::size_t base = m_text.size();
    if (m_runs.empty() || m_runs.back().rgb != rgb)
        m_runs.push_back({ base, rgb });
    m_text.append(text);

    // Index the new line starts; memchr keeps this at memory speed.
    const char* data = m_text.data();
    const char* p = data + base;
    const char* end = data + m_text.size();
    while (p < end) {
        const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!hit)
            break;
        const char* nl = static_cast<const char*>(hit);
        const std::size_t lineBegin = m_lineStarts.back();
        m_maxLineLength = std::max(m_maxLineLength, static_cast<std::size_t>(nl - data) - lineBegin);
        m_lineStarts.push_back(static_cast<std::size_t>(nl - data) + 1);
        p = nl + 1;
    }
    m_maxLineLength = std::max(m_maxLineLength, m_text.size() - m_lineStarts.back());
}

void DisplayDocument::Clear()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_runs.clear();
    m_lineStarts.assign(1, 0);
    m_maxLineLength = 0;
    ++m_generation;
}

std::size_t DisplayDocument::LineStart(std::size_t line) const
{
    if (line >= m_lineStarts.size())
        return m_text.size();
    return m_lineStarts[line];
}

std::size_t DisplayDocument::LineEnd(std::size_t line) const
{
    if (line >= m_lineStarts.size())
        return m_text.size();
    std::size_t end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] - 1 : m_text.size();
    if (end > m_lineStarts[line] && line + 1 < m_lineStarts.size() && m_text[end - 1] == '\r')
        --end;
    return end;
}

std::size_t DisplayDocument::LineOfOffset(std::size_t offset) const
{
    auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return static_cast<std::size_t>(it - m_lineStarts.begin()) - 1;
}

std::vector<DisplayDocument::Segment> DisplayDocument::Segments(std::size_t begin,
    std::size_t end) const
{
    std::vector<Segment> out;
    end = std::min(end, m_text.size());
    if (begin >= end || m_runs.empty())
        return out;
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), begin,
        [](std::size_t offset, const Run& run) { return offset < run.begin; });
    if (it != m_runs.begin())
        --it;
    for (; it != m_runs.end() && it->begin < end; ++it) {
        const std::size_t runEnd = (it + 1 != m_runs.end()) ? (it + 1)->begin : m_text.size();
        const std::size_t b = std::max(begin, it->begin);
        const std::size_t e = std::min(end, runEnd);
        if (b < e)
            out.push_back({ b, e, it->rgb });
    }
    return out;
}

} // namespace ombrel
