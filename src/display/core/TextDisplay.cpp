#include "TextDisplay.h"

#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ombrel {

LocalTime CurrentLocalTime()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm tm {};
    localtime_r(&secs, &tm);
    // Taken from the same instant as the seconds, so the two cannot disagree when a second rolls
    // over.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return { tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec,
        static_cast<int>(ms) };
}

std::uint32_t DisplayColour(int colourIndex)
{
    switch (colourIndex) {
    case 0:
        return 0xFF0000;
    case 2:
        return 0x008000;
    default:
        return 0x0000FF;
    }
}

std::string FormatTimestamp(const LocalTime& t)
{
    return FormatDisplayTime(t, " - ");
}

TextStyle StyleOf(const AnsiFilter::Run& run, std::uint32_t originColour)
{
    TextStyle style;
    style.rgb = run.rgb.value_or(originColour);
    style.background = run.background.value_or(TextStyle::kNoBackground);
    if (run.inverse) {
        // The display's own background is white.
        const std::uint32_t fg = style.rgb;
        style.rgb = run.background.value_or(0xFFFFFF);
        style.background = fg;
    }
    style.flags = static_cast<std::uint8_t>(
        (run.bold ? TextStyle::kBold : 0) | (run.underline ? TextStyle::kUnderline : 0));
    return style;
}

namespace {

/// The first byte from p on that is a NUL, a CR or, with `lineFeeds`, an LF; end when none is.
/// Sixteen bytes at a time (eight without SSE2): received text is mostly plain.
const char* NextSpecial(const char* p, const char* end, bool lineFeeds)
{
#if defined(__SSE2__)
    const __m128i nul = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r');
    // Without line feeds the third test looks for NUL again.
    const __m128i lf = lineFeeds ? _mm_set1_epi8('\n') : nul;
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, lf));
        if (const int mask = _mm_movemask_epi8(hits); mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    // The high bit of every byte that equals c; exact up to the first such byte, which is all
    // that is used (a byte above it may be marked wrongly by the borrow).
    const auto matches = [](std::uint64_t word, char c) {
        const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
        return (x - kOnes) & ~x & kHigh;
    };
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        std::uint64_t hits = matches(word, '\0') | matches(word, '\r');
        if (lineFeeds)
            hits |= matches(word, '\n');
        if (hits != 0)
            return p + (__builtin_ctzll(hits) >> 3);
    }
#endif
    for (; p != end; ++p)
        if (*p == '\0' || *p == '\r' || (lineFeeds && *p == '\n'))
            return p;
    return end;
}

} // namespace

TextDisplay::TextDisplay(
    DisplayDocument& document, DisplayOptions& options, const CharMapper& mapper)
    : m_document(document)
    , m_options(options)
    , m_mapper(mapper)
    , m_clock(CurrentLocalTime)
{ }

std::string TextDisplay::BuildDisplayText(std::string_view bytes, bool savedPendingCr)
{
    const CharTextTable& table = m_mapper.Table();
    const bool mapping = table.Active();
    const std::string_view nulText = mapping ? table.Text(0) : std::string_view {};
    const bool crStays = mapping && (!table.Text(13).empty() || !table.Text(10).empty());

    std::string out;
    out.reserve(bytes.size() + 16);
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\0') {
            if (!nulText.empty())
                out.append(nulText);
            else
                out.push_back('.');
        } else if (c == '\n' && i == 0 && savedPendingCr) {
            // completes a CR LF pair split across two blocks
        } else if (c == '\r' && (i + 1 == n || bytes[i + 1] != '\n')) {
            if (crStays) {
                out.push_back('\r');
            } else {
                out.push_back('\n');
                if (i + 1 == n)
                    m_pendingCr = true;
            }
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string_view TextDisplay::BuildPlainText(
    std::string_view bytes, bool savedPendingCr, std::string_view stamp)
{
    // What BuildDisplayText and the mapper's timestamp step make together without mapping: a NUL
    // is a period, a lone CR a line end, and with a stamp every line end but a last one is
    // followed by the stamp.
    const bool stamps = m_options.timestamps;
    if (!stamps && !(savedPendingCr && !bytes.empty() && bytes.front() == '\n')) {
        // Most text has no NUL and only CR LF pairs: then it is shown as it came.
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        while (
            (p = NextSpecial(p, end, false)) != end && *p == '\r' && p + 1 != end && p[1] == '\n')
            p += 2;
        if (p == end)
            return bytes;
    }
    std::string& out = m_text;
    out.clear();
    if (stamps && m_lineStartDue)
        out.append(stamp);
    bool stampDue = false; // a line end was written; its stamp goes in before what follows it
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (p != end && *p == '\n' && savedPendingCr)
        ++p; // completes a CR LF pair split across two blocks
    while (p != end) {
        // The run up to the next byte that is not copied as it is.
        const char* q = NextSpecial(p, end, stamps);
        if (q != p) {
            if (stampDue)
                out.append(stamp);
            stampDue = false;
            out.append(p, static_cast<std::size_t>(q - p));
            p = q;
            if (p == end)
                break;
        }
        char c = *p++;
        if (c == '\0') {
            c = '.';
        } else if (c == '\r' && (p == end || *p != '\n')) {
            c = '\n';
            if (p == end)
                m_pendingCr = true;
        }
        if (stampDue)
            out.append(stamp);
        out.push_back(c);
        stampDue = stamps && c == '\n';
    }
    if (stamps)
        m_lineStartDue = stampDue;
    return out;
}

const std::string& TextDisplay::Timestamp(const LocalTime& time, bool hexForm)
{
    CachedStamp& cached = hexForm ? m_hexStamp : m_stamp;
    if (cached.time != time) {
        cached.time = time;
        cached.text = hexForm ? FormatHexTimestamp(time) : FormatTimestamp(time);
    }
    return cached.text;
}

void TextDisplay::DisplayText(std::string_view bytes, bool received, int colourIndex)
{
    if (m_options.hexMode) {
        DisplayHex(bytes, received, colourIndex);
        return;
    }

    const std::uint32_t rgb = DisplayColour(colourIndex);
    static const std::string kNoStamp;
    const std::string& timestamp = m_options.timestamps ? Timestamp(Now(), false) : kNoStamp;
    if (!m_options.timestamps && m_options.useLogging)
        AppendToLogFile(bytes); // the exact bytes, escape sequences included

    ApplyLimit();
    if (m_options.ansi && received) {
        for (const AnsiFilter::Run& run : m_ansi.Filter(bytes))
            ShowText(run.text, StyleOf(run, rgb), timestamp);
    } else {
        ShowText(bytes, TextStyle { rgb }, timestamp);
    }

    if (m_options.autoScroll && m_autoScroll)
        m_autoScroll();
}

void TextDisplay::ShowText(
    std::string_view bytes, const TextStyle& style, const std::string& timestamp)
{
    const bool savedPendingCr = m_pendingCr;
    m_pendingCr = false;
    const bool mapping = m_mapper.Table().Active();
    if (!mapping) {
        const std::string_view text = BuildPlainText(bytes, savedPendingCr,
            m_options.timestamps ? std::string_view(timestamp).substr(1) : std::string_view {});
        if (m_options.timestamps && m_options.useLogging)
            AppendToLogFile(text);
        m_document.Append(text, style);
        return;
    }
    std::string text = BuildDisplayText(bytes, savedPendingCr);
    if (m_options.timestamps && m_lineStartDue)
        text.insert(0, timestamp, 1, std::string::npos);
    m_lineStartDue = m_mapper.Apply(text, false,
        m_options.timestamps ? std::optional<std::string_view>(timestamp) : std::nullopt);
    if (m_options.timestamps && m_options.useLogging)
        AppendToLogFile(text);
    m_document.Append(text, style);
}

bool TextDisplay::ShowsJoinedBlocksAlike() const
{
    return !m_mapper.Table().Active() && !(m_options.hexMode && m_options.timestamps);
}

void TextDisplay::DisplayHex(std::string_view bytes, bool received, int colourIndex)
{
    const std::uint32_t rgb = DisplayColour(colourIndex);
    const std::string* timestamp = m_options.timestamps ? &Timestamp(Now(), true) : nullptr;
    if (m_options.useLogging)
        AppendToLogFile(bytes);
    // The rows are kept as the bytes themselves; the document reads them as their hex text.
    const int column
        = m_hex.Advance(bytes.size(), received, m_options.valuesPerRow, timestamp != nullptr);
    ApplyLimit();
    if (timestamp)
        m_document.Append(*timestamp, rgb);
    m_document.AppendHex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
        TextStyle { rgb }, HexValuesPerRow(m_options.valuesPerRow), column);
    if (m_options.autoScroll && m_autoScroll)
        m_autoScroll();
}

void TextDisplay::OnFormChanged(bool hexForm)
{
    // A CR held from before the switch must not swallow the first LF of later text.
    m_pendingCr = false;
    m_hex.Reset();
    if (hexForm)
        return;
    m_lineStartDue = true;
    const std::size_t length = m_document.Length();
    if (length != 0 && m_document.At(length - 1) != '\n')
        m_document.Append("\r\n", DisplayColour(1));
}

void TextDisplay::ShowNote(std::string_view text)
{
    ApplyLimit();
    const std::size_t length = m_document.Length();
    if (length != 0 && m_document.At(length - 1) != '\n')
        m_document.Append("\r\n", kNoteColour);
    m_document.Append(std::string(text) + "\r\n", kNoteColour);
    m_pendingCr = false;
    m_lineStartDue = true;
    if (m_options.autoScroll && m_autoScroll)
        m_autoScroll();
}

// At a limit of 1024, a length of 1024 stays and 1025 is cleared. The text just inserted can
// exceed the limit until the next call.
void TextDisplay::ApplyLimit()
{
    // The limit empties the display rather than trimming it, and is checked before inserting.
    if (m_options.useLimit && m_options.limit != 0
        && m_document.Length() > static_cast<std::size_t>(m_options.limit))
        m_document.Clear();
}

} // namespace ombrel
