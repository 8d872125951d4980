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
///
/// Hex rows are kept as the received bytes themselves and read as their text ("41 42 " with a
/// "\r\n" before each row) when asked for, so a byte shown in hex costs one byte of storage, not
/// three. Offsets, lengths and lines always count the text as shown.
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
    /// Appends the hex rows of `count` bytes: each byte as "%02X ", a "\r\n" before each byte
    /// whose column (counted on from `startColumn`) is a multiple of `valuesPerRow`.
    void AppendHex(const std::uint8_t* bytes, std::size_t count, const TextStyle& style,
        int valuesPerRow, int startColumn);
    void Clear();

    std::size_t Length() const { return m_length; }
    char At(std::size_t offset) const
    {
        if (m_pieces.size() == 1 && !m_pieces.front().hex)
            return StoredAt(offset);
        return PieceAt(offset);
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
    /// A stretch of the shown text: stored as it is shown, or hex rows stored as their bytes.
    struct Piece {
        std::size_t begin; ///< offset in the shown text
        std::size_t stored; ///< offset of its bytes in the storage
        std::size_t count; ///< text: characters; hex: bytes
        std::uint32_t valuesPerRow = 0; ///< hex only
        std::uint32_t firstBreak = 0; ///< hex only: the first byte a row break comes before
        bool hex = false;
        std::size_t Length() const;
    };

    char StoredAt(std::size_t stored) const
    {
        return m_chunks[stored >> kChunkBits][stored & kChunkMask];
    }
    char PieceAt(std::size_t offset) const;
    const Piece& PieceOf(std::size_t offset) const;
    char HexCharAt(const Piece& piece, std::size_t local) const;
    void Store(const char* data, std::size_t n);
    void CopyStored(std::size_t stored, std::size_t n, std::string& out) const;
    void AddLineStart(std::size_t offset);

    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_stored = 0; ///< bytes in the chunks
    std::deque<Piece> m_pieces;
    std::size_t m_length = 0;
    std::deque<Run> m_runs;
    std::deque<std::size_t> m_lineStarts;
    std::size_t m_maxLineLength = 0;
    std::uint64_t m_generation = 0;
};

} // namespace ombrel
