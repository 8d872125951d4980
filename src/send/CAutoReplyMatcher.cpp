/*
 * Watches a byte stream for several patterns at once and calls back with the index of each enabled
 * one that completes. Positions survive between calls to Match, so a pattern may be split across
 * blocks of bytes.
 */
#include "CAutoReplyMatcher.h"

namespace ombrel {

void CAutoReplyMatcher::SetPattern(int i, std::string_view pattern)
{
    // The patterns are zero-terminated texts: a NUL ends them.
    const std::size_t nul = pattern.find('\0');
    if (nul != std::string_view::npos)
        pattern = pattern.substr(0, nul);
    m_patterns[Index(i)] = std::string(pattern.substr(0, MaxPatternLength));
    // Progress made in the old pattern means nothing in the new one.
    m_positions[Index(i)] = 0;
}

void CAutoReplyMatcher::Match(std::string_view bytes, const std::function<void(int)>& fire)
{
    for (char b : bytes) {
        for (int i = 0; i < HotkeyCount; ++i) {
            if ((m_mask & (1u << i)) == 0)
                continue;
            const std::string& pattern = m_patterns[Index(i)];
            std::size_t& pos = m_positions[Index(i)];
            if (pattern.empty() || pos >= pattern.size() || pattern[pos] != b) {
                pos = 0;
                continue;
            }
            if (++pos == pattern.size()) {
                // Cleared before the callback, so the next match starts from the first byte.
                pos = 0;
                if (fire)
                    fire(i);
            }
        }
    }
}

} // namespace ombrel
