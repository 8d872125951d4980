/*
 * Gathers debug output in memory through a sink that appends under a lock.
 */
#include "ChannelTestSupport.h"

#include "platform/DebugOutput.h"

#include <algorithm>

namespace ombrel::testing {

DebugCapture::DebugCapture()
{
    SetDebugSink([this](std::string_view text) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(text);
    });
}

DebugCapture::~DebugCapture()
{
    // The sink captured this object, so it is replaced by an empty one before the members go.
    SetDebugSink({});
}

std::vector<std::string> DebugCapture::Lines()
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

int DebugCapture::Count(const std::string& text)
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), text));
}

} // namespace ombrel::testing
