/*
 * Implements the state behind a hex editor: byte buffer, caret, selection, layout, scrolling and
 * hit testing, with no drawing of its own. Setters only mark the layout as due; EnsureLayout then
 * works out column edges and row count before the next use. Move and ScrollBy change the caret or
 * top index, and PlaceCaret turns these indices into a grid cell and a pixel row. HitTest goes the
 * other way, from a point to a byte index and edit mode. Whoever changes the caret, top or buffer
 * has to run PlaceCaret before the caret's coordinates are read.
 */
#include "HexInputModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ombrel {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";

bool IsPrintable(std::uint8_t b)
{
    return b >= 0x20 && b < 0x7F;
}

// Two upper-case digits, high nibble first: 0xBE appends "BE".
void AppendHex(std::string& out, std::uint8_t b)
{
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
}
} // namespace

// Replaces the content and drops every index that referred to the old bytes. A count of 0 still
// creates a buffer, an empty one, which is a different state from having none.
void HexInputModel::SetData(const std::uint8_t* bytes, std::size_t count)
{
    m_buffer.assign(bytes, bytes + count);
    m_hasBuffer = true;
    m_selStart = m_selEnd = -1;
    m_caret = 0;
    m_caretCell = 0;
    m_caretY = 0;
    m_mode = 2;
    m_top = 0;
    m_caretHidden = false;
    m_selecting = m_pressPending = false;
    m_atEnd = false;
    m_layoutDue = true;
}

int HexInputModel::GetData(std::uint8_t* destination, std::size_t capacity) const
{
    if (!m_hasBuffer)
        return 0;
    // With a capacity of 0 nothing is copied and the destination isn't touched, so a caller can
    // ask for the length first. A result above the capacity tells it that the copy was cut short:
    // 10 bytes into room for 4 copies 4 and returns 10.
    const std::size_t n = std::min(capacity, m_buffer.size());
    if (n > 0)
        std::memcpy(destination, m_buffer.data(), n);
    return static_cast<int>(m_buffer.size());
}

void HexInputModel::SetOptions(
    bool showAddress, bool showHex, bool showCharacters, bool wideAddress)
{
    m_showAddress = showAddress;
    m_showHex = showHex;
    m_showCharacters = showCharacters;
    m_wideAddress = wideAddress;
    m_layoutDue = true;
}

void HexInputModel::SetBytesPerRow(int bytesPerRow)
{
    // Rows are divided by this everywhere; fewer than one byte per row has no meaning.
    m_bytesPerRow = std::max(1, bytesPerRow);
    m_layoutDue = true;
}

void HexInputModel::SetMetrics(const Metrics& metrics)
{
    m_metrics = metrics;
    // Both values serve as divisors in the layout and the hit test, so neither may reach 0.
    m_metrics.charWidth = std::max(1.0, m_metrics.charWidth);
    m_metrics.lineHeight = std::max(1, m_metrics.lineHeight);
    m_layoutDue = true;
}

void HexInputModel::EnsureLayout()
{
    if (!m_layoutDue)
        return;
    // The address takes 8 or 4 digits plus a blank, and each byte takes two digits plus a blank.
    // With a wide address and 8 bytes per row the hex column starts at cell 9 and the character
    // column at 9 + 24 = 33. A hidden column has no width, so the next one moves left.
    m_hexCells = m_showAddress ? (m_wideAddress ? 9 : 5) : 0;
    m_charCells = m_showHex ? m_hexCells + m_bytesPerRow * 3 : m_hexCells;
    // A control lower than one row still pages by one row.
    m_lines = std::max(1, m_metrics.clientHeight / m_metrics.lineHeight);
    m_partialLastRow = false;
    const long long length = static_cast<long long>(m_buffer.size());
    // A buffer that doesn't fill the page gets a row count based on its own length, kept at 1 or
    // more even when it is empty.
    if (length < RowBytes() * m_lines) {
        m_lines = static_cast<int>((length + RowBytes() / 2) / RowBytes());
        if (length % RowBytes() != 0) {
            m_partialLastRow = true;
            ++m_lines;
        }
        m_lines = std::max(1, m_lines);
    }
    m_layoutDue = false;
}

HexInputModel::ScrollBarState HexInputModel::ScrollBar()
{
    EnsureLayout();
    ScrollBarState state;
    // Scroll positions are rows, not bytes: 20 bytes at 8 per row give a maximum of 2, just enough
    // to enable the arrows.
    state.maximum = static_cast<int>(m_buffer.size() / static_cast<std::size_t>(m_bytesPerRow));
    state.position = static_cast<int>(m_top / static_cast<std::size_t>(m_bytesPerRow));
    state.arrowsEnabled = state.maximum >= 2;
    return state;
}

std::vector<HexInputModel::Row> HexInputModel::VisibleRows()
{
    std::vector<Row> rows;
    if (!m_hasBuffer)
        return rows;
    EnsureLayout();
    const int lineHeight = m_metrics.lineHeight;
    // Cut down to whole rows, so no row is clipped at the bottom: a height of 40 with 16-pixel
    // lines paints the rows at 0 and 16.
    const int pageHeight = lineHeight * (m_metrics.clientHeight / lineHeight);
    const std::size_t perRow = static_cast<std::size_t>(m_bytesPerRow);
    std::size_t first = m_top;
    for (int y = 0; y < pageHeight && first < m_buffer.size(); y += lineHeight, first += perRow) {
        Row row;
        row.y = y;
        row.first = first;
        row.count = std::min(perRow, m_buffer.size() - first);
        const int digits = m_wideAddress ? 8 : 4;
        // Digits come out from the highest nibble down. A narrow address shows just the low 16
        // bits, so index 0x10010 reads "0010".
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            row.address.push_back(kDigits[(first >> shift) & 0x0F]);
        for (std::size_t i = 0; i < row.count; ++i) {
            const std::uint8_t b = m_buffer[first + i];
            AppendHex(row.hex, b);
            row.hex.push_back(' ');
            row.characters.push_back(IsPrintable(b) ? static_cast<char>(b) : '.');
        }
        row.hex.resize(perRow * 3, ' ');
        rows.push_back(std::move(row));
    }
    return rows;
}

double HexInputModel::CaretWidth() const
{
    return m_mode == 0 ? (m_wideAddress ? 8 : 4) * m_metrics.charWidth : m_metrics.charWidth;
}

// The hidden flag counts only together with a selection. A caret scrolled above the top has a y of
// -1 from PlaceCaret and fails the test here.
bool HexInputModel::CaretShown() const
{
    if (!m_hasBuffer || (m_caretHidden && HasSelection()))
        return false;
    return m_caretCell >= 0 && m_caretY >= 0 && CaretX() < m_metrics.clientWidth
        && m_caretY < m_metrics.clientHeight;
}

// Without a selection both bounds are 0, which makes an empty range: a test of lower <= index <
// upper then matches no byte.
std::size_t HexInputModel::SelectionLower() const
{
    return HasSelection() ? static_cast<std::size_t>(std::min(m_selStart, m_selEnd)) : 0;
}

std::size_t HexInputModel::SelectionUpper() const
{
    return HasSelection() ? static_cast<std::size_t>(std::max(m_selStart, m_selEnd)) : 0;
}

int HexInputModel::HighlightColumn() const
{
    if (!HasSelection())
        return 0;
    if (m_mode == 1)
        return 1;
    return m_mode >= 2 ? 2 : 0;
}

// Moves the caret by nibbles sideways in the hex column and by bytes in the character column; a
// vertical step is a whole row. In the address column the arrows leave it in place.
void HexInputModel::Move(int dx, int dy)
{
    long long caret = static_cast<long long>(m_caret);
    switch (m_mode) {
    case 1:
        caret += dx + dy * RowBytes();
        break;
    case 2:
        // A sideways step toggles the nibble and changes the byte only when it crosses a byte
        // border. Left from the high nibble of byte 5 lands on the low nibble of byte 4; right
        // from there returns to byte 5.
        if (dx != 0) {
            m_mode = 3;
            if (dx == -1)
                --caret;
        }
        caret += dy * RowBytes();
        break;
    case 3:
        if (dx != 0) {
            m_mode = 2;
            if (dx == 1)
                ++caret;
        }
        caret += dy * RowBytes();
        break;
    default:
        break;
    }
    // An empty buffer has a LastIndex of -1; the inner max keeps the upper bound from falling
    // below the lower one, which std::clamp doesn't allow.
    m_caret = static_cast<std::size_t>(std::clamp(caret, 0LL, std::max(0LL, LastIndex())));
    EnsureLayout();
    // The caret has already moved, so the view follows without dragging it again. LineDown can't
    // refuse here: a caret past the page means that the length exceeds top plus page.
    if (m_caret < m_top)
        ScrollBy(HexScroll::LineUp, 0, false);
    else if (m_caret
        >= m_top + static_cast<std::size_t>(m_lines) * static_cast<std::size_t>(m_bytesPerRow))
        ScrollBy(HexScroll::LineDown, 0, false);
    PlaceCaret();
}

void HexInputModel::Scroll(HexScroll code, int thumbRow)
{
    if (m_hasBuffer)
        ScrollBy(code, thumbRow, true);
}

void HexInputModel::ScrollBy(HexScroll code, int thumbRow, bool dragCaret)
{
    EnsureLayout();
    const long long length = static_cast<long long>(m_buffer.size());
    const long long page = static_cast<long long>(m_lines) * RowBytes();
    const long long oldTop = static_cast<long long>(m_top);
    long long top = oldTop;
    switch (code) {
    case HexScroll::LineUp:
        if (top > 0)
            top = std::max(0LL, top - RowBytes());
        break;
    case HexScroll::PageUp:
        if (top > 0)
            top = std::max(0LL, top - page);
        break;
    case HexScroll::LineDown:
        if (top < length - page)
            top += RowBytes();
        break;
    case HexScroll::PageDown:
        if (top < length - page)
            top = std::min(top + page, length - page);
        break;
    case HexScroll::Thumb:
        top = std::max(0LL, static_cast<long long>(thumbRow) * RowBytes());
        break;
    }
    m_top = static_cast<std::size_t>(top);
    // The caret shifts by as many bytes as the top did and so keeps its place on the screen,
    // unless the buffer's ends stop it.
    if (dragCaret && !m_buffer.empty()) {
        const long long caret = static_cast<long long>(m_caret) + (top - oldTop);
        m_caret = static_cast<std::size_t>(std::clamp(caret, 0LL, LastIndex()));
    }
    PlaceCaret();
}

// Derives the caret's cell and y from index, top and mode. Caret 21 with top 8, 8 bytes per row
// and mode 3 has offset 13, so row 1 and column 5; with the hex column at cell 9 the cell is 9 +
// 15 + 1 = 25.
void HexInputModel::PlaceCaret()
{
    EnsureLayout();
    // At the end the caret stands on the cell after the last byte.
    const long long offset
        = static_cast<long long>(m_caret) - static_cast<long long>(m_top) + (m_atEnd ? 1 : 0);
    // Division toward zero as the row of a caret above the top: it then lies outside the client.
    const long long row = offset >= 0 ? offset / RowBytes() : -1 - (-offset - 1) / RowBytes();
    // The row is rounded down, so the column stays within 0 to RowBytes() - 1 even above the top:
    // offset -3 at 8 per row is row -1, column 5.
    const long long column = offset - row * RowBytes();
    long long cell = 0;
    switch (m_mode) {
    case 1:
        cell = m_charCells + column;
        break;
    case 2:
        cell = m_hexCells + 3 * column;
        break;
    case 3:
        cell = m_hexCells + 3 * column + 1;
        break;
    default:
        break;
    }
    const long long y = row * m_metrics.lineHeight;
    m_caretCell = std::clamp(cell, -1LL, 1LL << 24);
    m_caretY = static_cast<int>(std::clamp(y, -1LL, 1LL << 30));
}

// Maps a point to a byte and the edit mode of the column it lies in. Points left of or above the
// control, and the blank behind the address, give no hit.
std::optional<HexInputModel::Hit> HexInputModel::HitTest(double x, int y)
{
    EnsureLayout();
    if (y < 0 || x < 0)
        return std::nullopt;
    const long long row = y / m_metrics.lineHeight;
    const long long rowFirst = static_cast<long long>(m_top) + row * RowBytes();
    if (row > m_lines || rowFirst > static_cast<long long>(m_buffer.size()))
        return std::nullopt;
    // The cell under the point on the font's own grid, counted from 1.
    const long long column = static_cast<long long>(std::floor(x / m_metrics.charWidth)) + 1;
    std::optional<Hit> hit;
    const long long hexColumn = m_hexCells;
    const long long charColumn = m_charCells;
    if (m_showAddress && column <= (m_wideAddress ? 8 : 4)) {
        hit = Hit { static_cast<std::size_t>(rowFirst), 0 };
    } else if (m_showHex && column > hexColumn && column < hexColumn + 3 * RowBytes()) {
        // Counted from the hex column's own left edge: first digit high nibble, second digit
        // low nibble, the blank the next byte's high nibble.
        long long c = column - hexColumn;
        // After this step c / 3 is the byte and c % 3 tells the digit. At 8-pixel cells and a hex
        // column at 9, x = 100 is column 13, so c goes from 4 to 3: byte 1, high nibble. A blank
        // has c = 3 and stays there, giving the same result.
        if (c % 3 != 0)
            --c;
        hit = Hit { static_cast<std::size_t>(rowFirst + c / 3), c % 3 == 1 ? 3 : 2 };
    } else if (m_showCharacters && column > charColumn && column <= charColumn + RowBytes()) {
        hit = Hit { static_cast<std::size_t>(rowFirst + column - charColumn - 1), 1 };
    }
    // A click behind the last byte of a short row selects that last byte.
    if (hit && !m_buffer.empty())
        hit->position = std::min(hit->position, m_buffer.size() - 1);
    return hit;
}

// The mode decides the text form, while the bytes are the same in all modes: 41 0A becomes "A."
// from the character column and "41 0A " otherwise. A selection whose ends meet copies nothing.
std::optional<HexInputModel::Clipboard> HexInputModel::Copy() const
{
    if (!m_hasBuffer || !HasSelection())
        return std::nullopt;
    const std::size_t lower = std::min(SelectionLower(), m_buffer.size());
    const std::size_t upper = std::min(SelectionUpper(), m_buffer.size());
    if (upper <= lower)
        return std::nullopt;
    Clipboard clip;
    clip.bytes.assign(m_buffer.begin() + static_cast<std::ptrdiff_t>(lower),
        m_buffer.begin() + static_cast<std::ptrdiff_t>(upper));
    for (const std::uint8_t b : clip.bytes) {
        if (m_mode == 1) {
            clip.text.push_back(IsPrintable(b) ? static_cast<char>(b) : '.');
        } else {
            AppendHex(clip.text, b);
            clip.text.push_back(' ');
        }
    }
    return clip;
}

// Removes [lower, upper) but refuses, returning false, when no byte would remain. Testing lower >=
// upper first keeps the unsigned subtraction from wrapping.
bool HexInputModel::DeleteRange(std::size_t lower, std::size_t upper)
{
    upper = std::min(upper, m_buffer.size());
    if (lower >= upper || m_buffer.size() - (upper - lower) < 1)
        return false;
    m_buffer.erase(m_buffer.begin() + static_cast<std::ptrdiff_t>(lower),
        m_buffer.begin() + static_cast<std::ptrdiff_t>(upper));
    Unselect();
    if (m_caret > m_buffer.size() - 1)
        m_caret = m_buffer.size() - 1;
    // Brings the top back to the start of the caret's row: caret 13 at 8 per row gives top 8.
    if (m_top > m_caret)
        m_top = m_caret - m_caret % static_cast<std::size_t>(m_bytesPerRow);
    m_layoutDue = true;
    return true;
}

// A position equal to the length appends. The caret keeps its index, so zeros inserted at the
// caret push its byte away and it stands on the first zero.
void HexInputModel::InsertZeros(std::size_t position, std::size_t count)
{
    position = std::min(position, m_buffer.size());
    m_buffer.insert(m_buffer.begin() + static_cast<std::ptrdiff_t>(position), count, 0);
    Unselect();
    m_layoutDue = true;
}

void HexInputModel::Unselect()
{
    m_selStart = m_selEnd = -1;
    m_caretHidden = false;
}

// An existing anchor is kept, so repeated extending moves grow the selection from the same byte. A
// new one starts empty, with both ends on the caret.
void HexInputModel::BeginSelectionIfNone()
{
    if (!HasSelection()) {
        m_selStart = static_cast<long long>(m_caret);
        m_selEnd = m_selStart;
    }
}

} // namespace ombrel
