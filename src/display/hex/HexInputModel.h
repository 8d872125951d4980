#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrel {

/// Keys the hex input handles on key-down; everything else arrives as a character.
enum class HexKey { Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Insert, Delete };

/// Scroll requests, from the scroll bar and from the control itself.
enum class HexScroll { LineUp, LineDown, PageUp, PageDown, Thumb };

/// What a character asks the widget to do beyond the model's own change.
enum class HexInputAction { None, Copy };

/// The editing model of the hex input control: buffer, caret, selection, the four edit modes,
/// keys, typing, scrolling and the mouse hit test. Every cell lies on one grid of the font's
/// fractional advance, so caret, hit test and painting agree at any font size and pixel ratio.
///
/// Edit modes: 0 caret in the address column, 1 character column, 2 hex high nibble, 3 hex low
/// nibble. Typing overwrites inside the buffer; typing past the last byte leaves the caret behind
/// it ("at end"), and what is typed there appends. The buffer also grows by Insert (zero bytes),
/// Paste and SetData, and no deletion leaves it below one byte. Until the first SetData there is no
/// buffer and every operation except SetData, SetOptions and SetBytesPerRow does nothing.
///
/// A selection runs from an anchor (start) to a moving end; either may be the lower one, and the
/// upper end is excluded. In the hex modes a selection made towards higher indices ends one past
/// the caret.
class HexInputModel {
public:
    struct Metrics {
        double charWidth = 8; ///< the font's advance, fractional (QFontMetricsF)
        int lineHeight = 16;
        int clientWidth = 0;
        int clientHeight = 0;
    };
    struct ScrollBarState {
        int maximum = 0;
        int page = 2;
        int position = 0;
        bool arrowsEnabled = false;
    };
    /// One row to paint: texts without any prefix processing.
    struct Row {
        int y = 0;
        std::size_t first = 0;
        std::size_t count = 0;
        std::string address; ///< 8 or 4 upper-case hex digits
        std::string hex; ///< "%02X " per byte, a short row padded with blanks
        std::string characters; ///< printable bytes as themselves, the rest as '.'
    };
    struct Clipboard {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };

    // The control's interface.
    void SetData(const std::uint8_t* bytes, std::size_t count);
    void SetData(const std::vector<std::uint8_t>& bytes) { SetData(bytes.data(), bytes.size()); }
    /// Copies at most `capacity` bytes and returns the full length (0 without a buffer).
    int GetData(std::uint8_t* destination, std::size_t capacity) const;
    void SetOptions(bool showAddress, bool showHex, bool showCharacters, bool wideAddress);
    void SetBytesPerRow(int bytesPerRow);

    bool HasBuffer() const { return m_hasBuffer; }
    bool ShowsAddress() const { return m_showAddress; }
    bool ShowsHex() const { return m_showHex; }
    bool ShowsCharacters() const { return m_showCharacters; }
    const std::vector<std::uint8_t>& Data() const { return m_buffer; }
    std::size_t Length() const { return m_buffer.size(); }

    // Geometry. The widget reports its font and client size; layout runs lazily before use.
    void SetMetrics(const Metrics& metrics);
    const Metrics& GetMetrics() const { return m_metrics; }
    void EnsureLayout();
    ScrollBarState ScrollBar();
    std::vector<Row> VisibleRows();
    double HexX() const { return m_hexCells * m_metrics.charWidth; }
    double CharX() const { return m_charCells * m_metrics.charWidth; }
    /// The left edge of a cell counted from the control's left edge.
    double CellX(long long cell) const { return static_cast<double>(cell) * m_metrics.charWidth; }
    int Lines() const { return m_lines; }
    std::size_t Top() const { return m_top; }

    // Caret and selection.
    std::size_t CaretPosition() const { return m_caret; }
    int EditMode() const { return m_mode; }
    double CaretX() const { return CellX(m_caretCell); }
    int CaretY() const { return m_caretY; }
    double CaretWidth() const;
    /// The caret is drawn while the control has the focus, the caret point lies in the client
    /// area and no mouse selection or select-all hides it.
    bool CaretShown() const;
    bool HasSelection() const { return m_selStart >= 0 && m_selEnd >= 0; }
    long long SelectionStart() const { return m_selStart; }
    long long SelectionEnd() const { return m_selEnd; }
    std::size_t SelectionLower() const;
    std::size_t SelectionUpper() const;
    /// 1 = character column, 2 = hex column, 0 = none: the column drawn with the highlight.
    int HighlightColumn() const;

    // Input.
    void KeyDown(HexKey key, bool shift, bool ctrl);
    /// A character message (Windows-1252 code). Enter is stored like any other character in
    /// mode 1; the widget asks for the send (sendHexInputRequested) before passing it here.
    [[nodiscard]] HexInputAction Char(unsigned code, bool ctrl);
    void Scroll(HexScroll code, int thumbRow = 0);
    void MouseDown(double x, int y, bool shift);
    /// The pointer left the press point with the button down (the platform's drag detection).
    void MouseDragStarted();
    void MouseMove(double x, int y);
    /// Returns true when the mouse capture is to be released.
    bool MouseUp();
    bool Selecting() const { return m_selecting; }

    /// The caret stands behind the last byte: the next character typed appends.
    bool AtEnd() const { return m_atEnd; }

    // Commands.
    void ClearSelection(); ///< the clear command: delete the selected range
    /// Inserts bytes at the caret (replacing a selection; the lone 00 of an empty input is
    /// replaced as well); the caret goes behind them. Nothing happens without bytes.
    void Paste(const std::vector<std::uint8_t>& bytes);
    std::optional<Clipboard> Copy() const;
    /// Copy, then delete the selected range; the widget puts the result on the clipboard.
    std::optional<Clipboard> Cut();
    void SelectAll();

private:
    struct Hit {
        std::size_t position;
        int mode;
    };

    void Move(int dx, int dy);
    void Backspace();
    void ScrollBy(HexScroll code, int thumbRow, bool dragCaret);
    void PlaceCaret();
    void Unselect();
    void BeginSelectionIfNone();
    std::optional<Hit> HitTest(double x, int y);
    bool DeleteRange(std::size_t lower, std::size_t upper);
    void InsertZeros(std::size_t position, std::size_t count);
    long long LastIndex() const { return static_cast<long long>(m_buffer.size()) - 1; }
    long long RowBytes() const { return m_bytesPerRow; }

    std::vector<std::uint8_t> m_buffer;
    bool m_hasBuffer = false;
    std::size_t m_top = 0;
    std::size_t m_caret = 0;
    int m_mode = 2;
    long long m_selStart = -1;
    long long m_selEnd = -1;
    int m_bytesPerRow = 8;
    int m_lines = 1;
    bool m_showAddress = true;
    bool m_showCharacters = true;
    bool m_showHex = true;
    bool m_wideAddress = true;
    bool m_partialLastRow = false;
    bool m_layoutDue = true;
    bool m_caretHidden = false;
    bool m_pressPending = false;
    bool m_selecting = false;
    bool m_atEnd = false;
    Metrics m_metrics;
    int m_hexCells = 0; ///< left edge of the hex column, in cells
    int m_charCells = 0; ///< left edge of the character column, in cells
    long long m_caretCell = 0;
    int m_caretY = 0;
};

} // namespace ombrel
