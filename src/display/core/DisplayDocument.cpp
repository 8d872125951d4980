/*
 * Maps offsets in the shown text to bytes kept in fixed-size chunks, so hex rows can be addressed
 * as text that is never built in storage. Both append paths store the bytes first, then extend the
 * last piece or add one, record line starts and finally advance the shown length. Readers go the
 * other way: a binary search finds the piece, which gives the stored byte and, for hex, the
 * character made from it. Pieces, style runs and line starts are all sorted by shown offset, and
 * the searches depend on that.
 */
#include "DisplayDocument.h"

#include <algorithm>
#include <cstring>

namespace ombrel {

// The start at 0 must exist from the beginning, because the append code calls m_lineStarts.back()
// without a check.
DisplayDocument::DisplayDocument()
    : m_lineStarts { 0 }
{ }

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

/// Row breaks among the first `n` bytes of a hex piece whose first break comes before byte `f`.
std::size_t BreaksIn(std::size_t n, std::size_t f, std::size_t v)
{
    // Counts the breaks at bytes f, f + v, ... that lie below n. With n = 5, f = 1, v = 2 they
    // come before bytes 1 and 3: (5 - 1 - 1) / 2 + 1 = 2. The test for n > f also keeps the
    // unsigned subtraction from wrapping.
    return n > f ? (n - 1 - f) / v + 1 : 0;
}
} // namespace

std::size_t DisplayDocument::Piece::Length() const
{
    // A hex byte shows as two digits and a space, and each row break adds two characters.
    return hex ? 3 * count + 2 * BreaksIn(count, firstBreak, valuesPerRow) : count;
}

void DisplayDocument::Store(const char* data, std::size_t n)
{
    while (n > 0) {
        const std::size_t used = m_stored & kChunkMask;
        // After Clear the kept chunks are filled again, so a chunk boundary allocates only when no
        // chunk exists at that index.
        if (used == 0 && (m_stored >> kChunkBits) == m_chunks.size())
            m_chunks.push_back(std::make_unique_for_overwrite<char[]>(kChunkSize));
        const std::size_t take = std::min(n, kChunkSize - used);
        std::memcpy(m_chunks[m_stored >> kChunkBits].get() + used, data, take);
        m_stored += take;
        data += take;
        n -= take;
    }
}

void DisplayDocument::CopyStored(std::size_t stored, std::size_t n, std::string& out) const
{
    while (n > 0) {
        const std::size_t used = stored & kChunkMask;
        const std::size_t take = std::min(n, kChunkSize - used);
        out.append(m_chunks[stored >> kChunkBits].get() + used, take);
        stored += take;
        n -= take;
    }
}

// Offsets must arrive in ascending order, each at least one past the previous start, or the
// unsigned length below would wrap.
void DisplayDocument::AddLineStart(std::size_t offset)
{
    // The line that ends here ends before its "\n" (the "\r" counts to its text, as LineEnd
    // leaves it to the caller).
    m_maxLineLength = std::max(m_maxLineLength, offset - 1 - m_lineStarts.back());
    m_lineStarts.push_back(offset);
}

void DisplayDocument::Append(std::string_view text, const TextStyle& style)
{
    if (text.empty())
        return;
    // A run has no stored end: it reaches to the next run or to the document's end. Text in the
    // same style therefore needs no new entry.
    if (m_runs.empty() || m_runs.back().style != style)
        m_runs.push_back({ m_length, style });

    const std::size_t stored = m_stored;
    Store(text.data(), text.size());
    // Joining adjacent text keeps a text-only document at one piece, which is what the short path
    // in At relies on.
    if (!m_pieces.empty() && !m_pieces.back().hex
        && m_pieces.back().stored + m_pieces.back().count == stored)
        m_pieces.back().count += text.size();
    else
        m_pieces.push_back({ m_length, stored, text.size() });

    // Index the new line starts; memchr keeps this at memory speed.
    const char* begin = text.data();
    const char* p = begin;
    const char* end = p + text.size();
    while (p < end) {
        const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!hit)
            break;
        const char* nl = static_cast<const char*>(hit);
        AddLineStart(m_length + static_cast<std::size_t>(nl - begin) + 1);
        p = nl + 1;
    }
    // Advanced last, since the run, the piece and the line starts above are all placed relative to
    // the old length.
    m_length += text.size();
    m_maxLineLength = std::max(m_maxLineLength, m_length - m_lineStarts.back());
}

void DisplayDocument::AppendHex(const std::uint8_t* bytes, std::size_t count,
    const TextStyle& style, int valuesPerRow, int startColumn)
{
    if (count == 0)
        return;
    if (m_runs.empty() || m_runs.back().style != style)
        m_runs.push_back({ m_length, style });
    // At least 1, because the row arithmetic divides by it.
    const std::size_t v = static_cast<std::size_t>(std::max(1, valuesPerRow));
    const std::size_t column = static_cast<std::size_t>(std::max(0, startColumn)) % v;

    const std::size_t stored = m_stored;
    Store(reinterpret_cast<const char*>(bytes), count);
    // Rows that go on where the last hex piece stopped extend it.
    Piece* piece = nullptr;
    if (!m_pieces.empty()) {
        Piece& last = m_pieces.back();
        if (last.hex && last.valuesPerRow == v && last.stored + last.count == stored
            && last.begin + last.Length() == m_length
            && ((v - last.firstBreak) % v + last.count) % v == column)
            piece = &last;
    }
    if (!piece) {
        // Starts with count 0 so that the code below handles new and extended pieces alike.
        m_pieces.push_back({ m_length, stored, 0, static_cast<std::uint32_t>(v),
            static_cast<std::uint32_t>((v - column) % v), true });
        piece = &m_pieces.back();
    }
    const std::size_t first = piece->count; // index of the first new byte in the piece
    piece->count += count;
    const std::size_t f = piece->firstBreak;
    // The breaks before the new bytes: at f, f + v, ...
    std::size_t j = first <= f ? f : f + ((first - f + v - 1) / v) * v;
    for (; j < piece->count; j += v)
        AddLineStart(piece->begin + 3 * j + 2 * ((j - f) / v + 1));
    m_length = piece->begin + piece->Length();
    m_maxLineLength = std::max(m_maxLineLength, m_length - m_lineStarts.back());
}

// Needs at least one piece. An offset past the end yields the last piece, so callers check the
// range themselves.
const DisplayDocument::Piece& DisplayDocument::PieceOf(std::size_t offset) const
{
    auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
        [](std::size_t o, const Piece& p) { return o < p.begin; });
    return *(it - 1);
}

char DisplayDocument::HexCharAt(const Piece& piece, std::size_t local) const
{
    const std::size_t v = piece.valuesPerRow;
    const std::size_t f = piece.firstBreak;
    std::size_t index;
    std::size_t k;
    // The bytes before the first break form a plain run of triples; after them every full row
    // takes 2 + 3 * v characters, break first.
    if (local < 3 * f) {
        index = local / 3;
        k = local % 3;
    } else {
        const std::size_t o = local - 3 * f;
        const std::size_t row = o / (2 + 3 * v);
        const std::size_t w = o % (2 + 3 * v);
        if (w < 2)
            return w == 0 ? '\r' : '\n';
        // With f = 11, v = 16, local 85 gives o = 52, row 1 and w = 2, hence byte 27, first digit.
        index = f + row * v + (w - 2) / 3;
        k = (w - 2) % 3;
    }
    // Unsigned, as a negative char would shift to a negative table index.
    const auto b = static_cast<std::uint8_t>(StoredAt(piece.stored + index));
    return k == 0 ? kHexDigits[b >> 4] : k == 1 ? kHexDigits[b & 0x0F] : ' ';
}

char DisplayDocument::PieceAt(std::size_t offset) const
{
    const Piece& piece = PieceOf(offset);
    if (!piece.hex)
        return StoredAt(piece.stored + (offset - piece.begin));
    return HexCharAt(piece, offset - piece.begin);
}

void DisplayDocument::Clear()
{
    // A few chunks are kept: a display limit empties the display again and again, and fresh
    // megabytes each time would cost their page faults each time.
    constexpr std::size_t kKeptChunks = 4;
    if (m_chunks.size() > kKeptChunks)
        m_chunks.resize(kKeptChunks);
    // Rewinds the storage; the kept chunks are simply overwritten by later appends.
    m_stored = 0;
    m_pieces.clear();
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
        const Piece& piece = PieceOf(begin);
        // Stops at the piece's end, because the next piece may be of the other kind.
        const std::size_t n = std::min(end, piece.begin + piece.Length()) - begin;
        if (!piece.hex) {
            CopyStored(piece.stored + (begin - piece.begin), n, out);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(HexCharAt(piece, begin - piece.begin + i));
        }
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
    // The last line has no "\n" yet, so it runs to the document's end and a trailing '\r' still
    // counts as its text.
    std::size_t end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] - 1 : m_length;
    // For "abc\r\n" the end goes from 4 to 3. The first test keeps an empty line from looking
    // before its own start.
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
    // The run holding `begin` is the one before the first run that starts after it.
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), begin,
        [](std::size_t offset, const Run& run) { return offset < run.begin; });
    if (it != m_runs.begin())
        --it;
    for (; it != m_runs.end() && it->begin < end; ++it) {
        const std::size_t runEnd = (it + 1 != m_runs.end()) ? (it + 1)->begin : m_length;
        // Clips the run to the range: runs at 0 and 10 asked for [5, 12) give [5, 10) and [10,
        // 12).
        const std::size_t b = std::max(begin, it->begin);
        const std::size_t e = std::min(end, runEnd);
        if (b < e)
            out.push_back({ b, e, it->style.rgb, it->style.background, it->style.flags });
    }
    return out;
}

} // namespace ombrel
