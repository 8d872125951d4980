/*
 * Searches the document one slice per Step, resuming at m_next. When case is ignored, the pattern
 * and each slice go through the same Fold, so both sides compare alike. The document's generation
 * tells a cleared display from a grown one: growth just leaves more to scan, while a clear drops
 * the matches and restarts at 0. The document is held by reference and must outlive the search.
 */
#include "DisplaySearch.h"

#include "DisplayDocument.h"

#include <algorithm>
#include <functional>

namespace ombrel {

namespace {
// Windows-1252 capitals with a small letter 0x20 (or 0x10 for the three in 8A..8E) above.
std::uint8_t Fold1252(std::uint8_t b)
{
    if (b >= 'A' && b <= 'Z')
        return static_cast<std::uint8_t>(b + 0x20);
    // D7 is the multiplication sign, which has no small form.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<std::uint8_t>(b + 0x20);
    if (b == 0x8A || b == 0x8C || b == 0x8E)
        return static_cast<std::uint8_t>(b + 0x10);
    // The one capital whose small letter is at no fixed distance.
    if (b == 0x9F)
        return 0xFF;
    return b;
}
} // namespace

DisplaySearch::DisplaySearch(const DisplayDocument& document, std::size_t maxMatches)
    : m_document(document)
    , m_maxMatches(maxMatches)
    , m_generation(document.Generation())
{ }

void DisplaySearch::Start(std::string pattern, bool matchCase, DisplayCharset charset)
{
    m_matchCase = matchCase;
    // Must be set before the pattern is folded, because Fold reads it.
    m_charset = charset;
    m_pattern = std::move(pattern);
    if (!m_matchCase)
        Fold(m_pattern, '\0');
    m_matches.clear();
    m_next = 0;
    m_capped = false;
    m_generation = m_document.Generation();
}

// Replaces byte for byte, so positions in a folded slice remain valid document offsets. `before`
// is the byte ahead of the slice: a slice starting with 89 holds half of a capital only if C3 came
// before it, and C3 89 then folds to C3 A9.
void DisplaySearch::Fold(std::string& bytes, char before) const
{
    if (m_charset == DisplayCharset::Windows1252) {
        for (char& c : bytes)
            c = static_cast<char>(Fold1252(static_cast<std::uint8_t>(c)));
        return;
    }
    // UTF-8: ASCII letters, and the Latin-1 capitals U+00C0..U+00DE, whose second byte after
    // C3 is 0x20 below that of the small letter.
    char previous = before;
    for (char& c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        const char original = c;
        if (b >= 'A' && b <= 'Z')
            c = static_cast<char>(b + 0x20);
        else if (static_cast<std::uint8_t>(previous) == 0xC3 && b >= 0x80 && b <= 0x9E && b != 0x97)
            c = static_cast<char>(b + 0x20);
        previous = original;
    }
}

void DisplaySearch::SyncWithDocument()
{
    if (m_generation == m_document.Generation())
        return;
    // The display was emptied: whatever is shown now is new.
    m_generation = m_document.Generation();
    m_matches.clear();
    m_next = 0;
    m_capped = false;
}

bool DisplaySearch::Done() const
{
    if (m_pattern.empty())
        return true;
    // Tested before the cap, so that a clear reopens a capped search.
    if (m_generation != m_document.Generation())
        return false;
    if (m_capped)
        return true;
    const std::size_t length = m_document.Length();
    // The length test comes first because the subtraction is unsigned. With 10 bytes and a pattern
    // of 3 the last start is 7, so the search is done once m_next is 8.
    return length < m_pattern.size() || m_next > length - m_pattern.size();
}

bool DisplaySearch::Step(std::size_t budget)
{
    SyncWithDocument();
    if (Done())
        return false;
    const std::size_t n = m_pattern.size();
    const std::size_t lastStart = m_document.Length() - n; // Done() ensured Length >= n
    // One past the last start position tried in this step; a budget of 0 still tries one.
    const std::size_t limit = std::min(lastStart + 1, m_next + std::max<std::size_t>(budget, 1));
    // The extra n - 1 bytes let a match cross the slice's end: from 0 with limit 100 and n = 3,
    // bytes 0..101 are read, enough for a match at 99.
    std::string slice = m_document.Substr(m_next, limit + n - 1);
    if (!m_matchCase)
        Fold(slice, m_next > 0 ? m_document.At(m_next - 1) : '\0');

    const std::boyer_moore_horspool_searcher searcher(m_pattern.begin(), m_pattern.end());
    auto from = slice.begin();
    std::size_t resume = limit;
    while (true) {
        const auto hit = std::search(from, slice.end(), searcher);
        if (hit == slice.end())
            break;
        const std::size_t offset = m_next + static_cast<std::size_t>(hit - slice.begin());
        m_matches.push_back(offset);
        if (m_matches.size() >= m_maxMatches) {
            m_capped = true;
            return false;
        }
        // Matches do not overlap: the next one starts behind this one, maybe in the next slice.
        resume = std::max(limit, offset + n);
        from = hit + static_cast<std::ptrdiff_t>(n);
        if (static_cast<std::size_t>(slice.end() - from) < n)
            break;
    }
    // A match reaching past limit pushes the next slice back: with limit 100, n = 3 and a match at
    // 99, it starts at 102.
    m_next = resume;
    return !Done();
}

std::size_t DisplaySearch::FirstAtOrAfter(std::size_t offset) const
{
    // Needs the ascending order in which Step adds matches. For matches at 5, 9 and 20, offset 9
    // gives 1 and offset 21 gives 3.
    return static_cast<std::size_t>(
        std::lower_bound(m_matches.begin(), m_matches.end(), offset) - m_matches.begin());
}

} // namespace ombrel
