#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// The content of the terminal display: bytes (Windows-1252) with a colour per run and an index of
/// line starts. Appending costs time linear in the appended text only, whatever the display holds,
/// which keeps the receive path flat over long sessions. A line ends at '\n'; a '\r' right before
/// it belongs to the line end.
class DisplayDocument {
public:
    struct Segment {
        std::size_t begin;
        std::size_t end;
        std::uint32_t rgb;
    };

    DisplayDocument();

    void Append(std::string_view text, std::uint32_t rgb);
    void Clear();

    std::size_t Length() const { return m_text.size(); }
    const std::string& Text() const { return m_text; }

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
    struct Run {
        std::size_t begin;
        std::uint32_t rgb;
    };

    std::string m_text;
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_lineStarts;
    std::size_t m_maxLineLength = 0;
    std::uint64_t m_generation = 0;
};

} // namespace ombrel
