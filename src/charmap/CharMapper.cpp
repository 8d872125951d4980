/*
 * Rewrites strings between byte values and their mapped texts. The constructor turns a table into
 * one finished expansion per byte value, and Apply then replaces each changed byte of a display
 * string by lookup. Expansions that contain a line feed depend on the timestamp prefix, so they
 * are rebuilt for each such call in a local array. The send direction bypasses the expansions and
 * runs ApplyCharMappingByPasses. After construction the mapper is only read, so a changed table
 * needs a new mapper.
 */
#include "CharMapper.h"

namespace ombrel {

namespace {

// Relies on `out` never exceeding the cap, otherwise the subtraction would wrap. With 4090 bytes
// in `out` and a piece of 10, 6 bytes are added and the flag is set. The flag is never cleared
// here, so one variable can collect the outcome of many calls.
void AppendCapped(std::string& out, std::string_view piece, bool& truncated)
{
    if (out.size() + piece.size() > CharMapper::kMaxExpansion) {
        piece = piece.substr(0, CharMapper::kMaxExpansion - out.size());
        truncated = true;
    }
    out.append(piece);
}

/// Non-overlapping replacement of every `from`, scanning from the left.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // Unmapped slots arrive here with an empty text in the send direction. An empty pattern
    // matches everywhere without advancing, so the loop below would not end.
    if (from.empty())
        return;
    std::size_t hit = text.find(from);
    if (hit == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (hit != std::string::npos) {
        out.append(text, pos, hit - pos);
        out.append(to);
        // Searching resumes behind the match in the old string, so a `to` that contains `from` is
        // not replaced again. Replacing "aa" in "aaa" gives `to` followed by "a".
        pos = hit + from.size();
        hit = text.find(from, pos);
    }
    out.append(text, pos, std::string::npos);
    text.swap(out);
}

// Removes one line feed at most: "x\n\n" keeps its first.
bool StripTrailingLf(std::string& text)
{
    if (text.empty() || text.back() != '\n')
        return false;
    text.pop_back();
    return true;
}

// Puts back the line feed that StripTrailingLf took off. It was held out of the rewrite so that no
// timestamp follows it yet; the true result tells the caller that a line start is due. The line
// feed's own text is added as stored, without the rewriting by higher values.
bool FinishTimestamped(std::string& text, bool endedWithLf, const CharTextTable& table)
{
    if (!endedWithLf)
        return false;
    if (table.Active())
        text.append(table.Text('\n'));
    text.push_back('\n');
    return true;
}

} // namespace

CharMapper::CharMapper(const CharTextTable& table)
    : m_table(table)
{
    // The loop below stops at 1, so a NUL expands to itself even when slot 0 has a text.
    m_expansion[0].assign(1, '\0');
    // Characters of a text that are above its own value are rewritten by the later passes, and
    // only those: so the expansions of higher values are needed first.
    for (std::size_t c = CharTextTable::kSlots - 1; c >= 1; --c) {
        const auto value = static_cast<unsigned char>(c);
        std::string& out = m_expansion[c];
        const std::string& text = m_table.Text(value);
        if (text.empty()) {
            out.assign(1, static_cast<char>(value));
            continue;
        }
        m_changes[c] = true;
        m_anyChange = true;
        for (const char ch : text) {
            const auto d = static_cast<unsigned char>(ch);
            // A character at or below c stays as it is, because its pass is already over. With 'A'
            // mapped to "Bz" and 'B' to "A!", 'B' expands to "A!" and 'A' to "A!z".
            if (d > c)
                AppendCapped(out, m_expansion[d], m_truncated);
            else
                AppendCapped(out, std::string_view(&ch, 1), m_truncated);
        }
    }
    // Runs downwards because a value can reach the line feed through a higher one: with 0x03
    // mapped to a tab and the tab to a line feed, the tab must be marked before 0x03 is examined.
    for (std::size_t c = '\n' - 1; c >= 1; --c) {
        for (const char ch : m_table.Text(static_cast<unsigned char>(c))) {
            const auto d = static_cast<unsigned char>(ch);
            if (d > c && (d == '\n' || (d < '\n' && m_reachesLf.test(d))))
                m_reachesLf.set(c);
        }
    }
    m_changesWithTimestamps = m_changes;
    // The line feed changes even when unmapped, since the prefix is inserted there.
    m_changesWithTimestamps['\n'] = true;
    for (std::size_t c = 1; c < '\n'; ++c)
        m_changesWithTimestamps[c] = m_changes[c] || m_reachesLf.test(c);
}

bool CharMapper::Apply(
    std::string& text, bool sendDirection, std::optional<std::string_view> timestampPrefix) const
{
    if (sendDirection)
        return ApplyCharMappingByPasses(text, true, std::nullopt, m_table);
    if (!timestampPrefix) {
        ExpandDisplay(text);
        return false;
    }
    // Must come before the expansion, which would otherwise put a timestamp after the last line
    // feed.
    const bool endedWithLf = StripTrailingLf(text);
    if (m_table.Active())
        ExpandWithTimestamps(text, *timestampPrefix);
    else
        ReplaceAll(text, "\n", *timestampPrefix);
    return FinishTimestamped(text, endedWithLf, m_table);
}

namespace {

/// Copies runs of bytes that stay as they are in one go and appends the expansion of the others.
template <typename Lookup>
void ExpandBytes(std::string& text, const std::array<bool, CharTextTable::kSlots>& changes,
    std::size_t extra, Lookup lookup)
{
    // The unsigned view keeps bytes from 0x80 up from becoming negative indexes.
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && !changes[data[i]])
        ++i;
    // Nothing to rewrite, so the string is left alone without an allocation.
    if (i == size)
        return;
    std::string out;
    out.reserve(size + size / 2 + extra);
    out.append(text, 0, i);
    // At the top of each round data[i] is a byte that changes. `data` points into `text`, which
    // therefore must stay untouched until the swap.
    while (i < size) {
        out.append(lookup(data[i]));
        std::size_t j = ++i;
        while (j < size && !changes[data[j]])
            ++j;
        out.append(text, i, j - i);
        i = j;
    }
    text.swap(out);
}

} // namespace

void CharMapper::ExpandDisplay(std::string& text) const
{
    if (!m_anyChange)
        return;
    ExpandBytes(text, m_changes, 0,
        [this](unsigned char b) -> const std::string& { return m_expansion[b]; });
}

// Appends to `local`, so the caller must pass empty strings. Returns true when an expansion was
// cut.
bool CharMapper::BuildLocalExpansions(std::string_view prefix, LocalExpansions& local) const
{
    // With timestamps the line feed always expands (to its text and the prefix), and so does
    // every lower value whose expansion meets a line feed. Those depend on this call's prefix.
    bool truncated = false;
    std::string replacement = m_table.Text('\n');
    replacement.append(prefix);
    // The prefix is rewritten by higher values too: with ':' mapped to "=", the prefix "\n[12:00]
    // " becomes "\n[12=00] ". Its own line feed is copied as it is, so it does not expand again.
    for (const char ch : replacement) {
        const auto d = static_cast<unsigned char>(ch);
        AppendCapped(local['\n'],
            d > '\n' ? std::string_view(m_expansion[d]) : std::string_view(&ch, 1), truncated);
    }
    // Descending order again, so that local[d] is complete before a lower value uses it.
    for (std::size_t c = '\n' - 1; c >= 1; --c) {
        if (!m_reachesLf.test(c))
            continue;
        for (const char ch : m_table.Text(static_cast<unsigned char>(c))) {
            const auto d = static_cast<unsigned char>(ch);
            std::string_view piece(&ch, 1);
            if (d > c)
                piece = d <= '\n' && (d == '\n' || m_reachesLf.test(d)) ? local[d] : m_expansion[d];
            AppendCapped(local[c], piece, truncated);
        }
    }
    return truncated;
}

bool CharMapper::TruncatedWith(std::string_view timestampPrefix) const
{
    if (m_truncated)
        return true;
    LocalExpansions local;
    // With an inactive table the prefix is inserted by plain replacement, which has no cap.
    return m_table.Active() && BuildLocalExpansions(timestampPrefix, local);
}

void CharMapper::ExpandWithTimestamps(std::string& text, std::string_view prefix) const
{
    LocalExpansions local;
    (void)BuildLocalExpansions(prefix, local);

    ExpandBytes(text, m_changesWithTimestamps, prefix.size(),
        [this, &local](unsigned char b) -> const std::string& {
            // Entries of `local` are filled only for the line feed and the values that reach it;
            // for the others the precomputed expansion holds.
            return b <= '\n' && m_changesWithTimestamps[b] && (b == '\n' || m_reachesLf.test(b))
                ? local[b]
                : m_expansion[b];
        });
}

bool ApplyCharMapping(std::string& text, bool sendDirection,
    std::optional<std::string_view> timestampPrefix, const CharTextTable& table)
{
    // The passes need only the table, so the cost of building a mapper is avoided.
    if (sendDirection)
        return ApplyCharMappingByPasses(text, true, std::nullopt, table);
    return CharMapper(table).Apply(text, false, timestampPrefix);
}

bool ApplyCharMappingByPasses(std::string& text, bool sendDirection,
    std::optional<std::string_view> timestampPrefix, const CharTextTable& table)
{
    if (sendDirection) {
        // Each pass sees the output of the earlier ones. With "<a>" as the text of 0x41 and "A!"
        // as that of 0x42, "<a>!" becomes "A!" and then "B".
        for (std::size_t i = 1; i < CharTextTable::kSlots; ++i) {
            const auto value = static_cast<char>(i);
            ReplaceAll(
                text, table.Text(static_cast<unsigned char>(i)), std::string_view(&value, 1));
        }
        return false;
    }
    const bool timestamps = timestampPrefix.has_value();
    const bool endedWithLf = timestamps && StripTrailingLf(text);
    if (timestamps && !table.Active()) {
        ReplaceAll(text, "\n", *timestampPrefix);
        return FinishTimestamped(text, endedWithLf, table);
    }
    for (std::size_t i = 1; i < CharTextTable::kSlots; ++i) {
        const auto value = static_cast<char>(i);
        // This pass runs even for an unmapped line feed, and the later passes rewrite the inserted
        // prefix.
        if (timestamps && i == '\n') {
            std::string replacement = table.Text('\n');
            replacement.append(*timestampPrefix);
            ReplaceAll(text, "\n", replacement);
        } else if (table.IsMapped(static_cast<unsigned char>(i))) {
            ReplaceAll(
                text, std::string_view(&value, 1), table.Text(static_cast<unsigned char>(i)));
        }
    }
    return timestamps && FinishTimestamped(text, endedWithLf, table);
}

} // namespace ombrel
