#pragma once

#include "DisplayCharset.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrel {

class DisplayDocument;

/// Finds every occurrence of a byte pattern in the display, a slice at a time, so that a very
/// large display is searched between events instead of in one blocking pass. Data appended
/// while the search runs is searched as well; a cleared display starts the search over.
/// Matches do not overlap and are kept in ascending order.
class DisplaySearch {
public:
    /// More matches than this are not kept (a single common letter in 100 MB would otherwise
    /// take gigabytes): the search stops there and says so.
    static constexpr std::size_t kMaxMatches = 1000000;

    explicit DisplaySearch(const DisplayDocument& document, std::size_t maxMatches = kMaxMatches);

    /// A new search; an empty pattern searches nothing. Without `matchCase` letters compare
    /// regardless of case: ASCII, and the Latin letters of the charset.
    void Start(std::string pattern, bool matchCase, DisplayCharset charset);
    void Stop() { Start({}, true, m_charset); }

    /// Scans about `budget` more bytes; true while the search has not reached the end.
    bool Step(std::size_t budget);
    /// The whole display has been searched (a new append makes this false again).
    bool Done() const;

    bool Active() const { return !m_pattern.empty(); }
    std::size_t PatternLength() const { return m_pattern.size(); }
    const std::vector<std::size_t>& Matches() const { return m_matches; }
    /// The search stopped at the most matches it keeps.
    bool Capped() const { return m_capped; }
    /// Offset up to which the display has been searched.
    std::size_t Scanned() const { return m_next; }

    /// Index of the first match that starts at or after `offset` (Matches().size() if none).
    std::size_t FirstAtOrAfter(std::size_t offset) const;

private:
    void Fold(std::string& bytes, char before) const;
    void SyncWithDocument();

    const DisplayDocument& m_document;
    std::string m_pattern; ///< folded when the case does not matter
    bool m_matchCase = true;
    DisplayCharset m_charset = DisplayCharset::Utf8;
    std::vector<std::size_t> m_matches;
    std::size_t m_next = 0; ///< the first start position not yet tried
    std::size_t m_maxMatches;
    bool m_capped = false;
    std::uint64_t m_generation = 0;
};

} // namespace ombrel
