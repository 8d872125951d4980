#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// How a run of text is drawn: its colour, an optional background and the attributes that
/// colour sequences of received text may set.
struct TextStyle {
    static constexpr std::uint32_t kNoBackground = 0xFFFFFFFFu;
    static constexpr std::uint8_t kBold = 1;
    static constexpr std::uint8_t kUnderline = 2;

    std::uint32_t rgb = 0;
    std::uint32_t background = kNoBackground;
    std::uint8_t flags = 0;
    bool operator==(const TextStyle&) const = default;
};

/// The content of the terminal display: bytes (Windows-1252) with a colour per run and an index of
/// line starts. Appending costs time linear in the appended text only, whatever the display holds:
/// the bytes live in fixed chunks and the indexes in deques, so growing never copies what is
/// already shown. A line ends at '\n'; a '\r' right before it belongs to the line end.
class DisplayDocument {
public:
    struct Segment {
        std::size_t begin;
        std::size_t end;
        std::uint32_t rgb;
        std::uint32_t background = TextStyle::kNoBackground;
        std::uint8_t flags = 0;
    };

    DisplayDocument();

    void Append(std::string_view text, std::uint32_t rgb) { Append(text, TextStyle { rgb }); }
    void Append(std::string_view text, const TextStyle& style);
    void Clear();

    std::size_t Length() const { return m_length; }
    char At(std::size_t offset) const
    {
        return m_chunks[offset >> kChunkBits][offset & kChunkMask];
    }
    /// The bytes of [begin, end), clipped to the length.
    std::string Substr(std::size_t begin, std::size_t end) const;
    /// All bytes (a copy).
    std::string Text() const { return Substr(0, m_length); }

    /// At least 1: an empty document has one empty line.
    std::size_t LineCount() const { return m_lineStarts.size(); }
    std::size_t LineStart(std::size_t line) const;
    /// End of the line's visible text (before "\n" or "\r\n").
    std::size_t LineEnd(std::size_t line) const;
    std::size_t LineOfOffset(std::size_t offset) const;
    /// The longest line so far, in bytes (for the horizontal scroll range).
    std::size_t MaxLineLength() const { return m_maxLineLength; }

    /// Colour segments covering [begin, end).
    std::vector<Segment> Segments(std::size_t begin, std::size_t end) const;

    /// Increases with every Clear, so views can tell a new content from an extended one.
    std::uint64_t Generation() const { return m_generation; }

private:
    static constexpr unsigned kChunkBits = 20; // 1 MiB
    static constexpr std::size_t kChunkSize = std::size_t { 1 } << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;

    struct Run {
        std::size_t begin;
        TextStyle style;
    };

    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_length = 0;
    std::deque<Run> m_runs;
    std::deque<std::size_t> m_lineStarts;
    std::size_t m_maxLineLength = 0;
    std::uint64_t m_generation = 0;
};

} // namespace ombrel
