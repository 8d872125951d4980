/*
 * Runs a Knuth-Morris-Pratt search for several patterns side by side over a stream of bytes.
 * SetPattern works out where a match continues after a mismatch, and Match follows that table from
 * the stored positions, so a pattern split over two blocks is still found.
 */
#include "CAutoReplyMatcher.h"

#include <algorithm>

namespace ombrel {

void CAutoReplyMatcher::SetPattern(int i, std::string_view pattern)
{
    // The patterns are zero-terminated texts: a NUL ends them.
    const std::size_t nul = pattern.find('\0');
    if (nul != std::string_view::npos)
        pattern = pattern.substr(0, nul);
    pattern = pattern.substr(0, std::min(pattern.size(), MaxPatternLength));
    m_patterns[Index(i)] = std::string(pattern);
    m_positions[Index(i)] = 0;
    std::vector<std::size_t>& fallback = m_fallback[Index(i)];
    fallback.assign(pattern.size() + 1, 0);
    // For "aab" the table becomes 0, 0, 1, 0: after "aa" one byte still counts as matched.
    for (std::size_t n = 2, k = 0; n <= pattern.size(); ++n) {
        while (k > 0 && pattern[k] != pattern[n - 1])
            k = fallback[k];
        if (pattern[k] == pattern[n - 1])
            ++k;
        fallback[n] = k;
    }
}

void CAutoReplyMatcher::Match(std::string_view bytes, const std::function<void(int)>& fire)
{
    for (char b : bytes) {
        for (int i = 0; i < HotkeyCount; ++i) {
            if ((m_mask & (1u << i)) == 0)
                continue;
            const std::string& pattern = m_patterns[Index(i)];
            if (pattern.empty())
                continue;
            const std::vector<std::size_t>& fallback = m_fallback[Index(i)];
            std::size_t& pos = m_positions[Index(i)];
            while (pos > 0 && pattern[pos] != b)
                pos = fallback[pos];
            if (pattern[pos] != b)
                continue;
            if (++pos == pattern.size()) {
                // Moved back before the callback, so the position never rests at pattern.size(),
                // and a SetPattern made inside fire keeps its reset.
                pos = fallback[pos];
                if (fire)
                    fire(i);
            }
        }
    }
}

} // namespace ombrel
