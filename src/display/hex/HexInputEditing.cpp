// Keys, characters, mouse and edit commands of the hex input model.
#include "HexInputModel.h"

#include <algorithm>

namespace ombrel {

namespace {
// Gives -1 for a character that is no hex digit; Char relies on that to refuse it in the nibble
// modes.
int HexValue(unsigned code)
{
    if (code >= '0' && code <= '9')
        return static_cast<int>(code - '0');
    if (code >= 'a' && code <= 'f')
        return static_cast<int>(code - 'a' + 10);
    if (code >= 'A' && code <= 'F')
        return static_cast<int>(code - 'A' + 10);
    return -1;
}
} // namespace

// Handles the keys that move, select, insert or delete. With shift the selection is begun before
// the caret moves, so that it starts from the old position, and its end is set afterwards from the
// new one. Without shift the movement keys drop the selection first.
void HexInputModel::KeyDown(HexKey key, bool shift, bool ctrl)
{
    if (!m_hasBuffer)
        return;
    m_atEnd = false;
    EnsureLayout();
    const std::size_t perRow = static_cast<std::size_t>(m_bytesPerRow);
    // The selection end is exclusive: caret 5 with extra 1 gives end 6, so byte 5 is included.
    const auto selectToCaret
        = [this](std::size_t extra) { m_selEnd = static_cast<long long>(m_caret + extra); };

    switch (key) {
    case HexKey::Tab:
        // Modes 0 and 1 go to 2, the high nibble; modes 2 and 3 go to 1, the characters.
        m_mode = m_mode <= 1 ? 2 : 1;
        Move(0, 0);
        return;
    case HexKey::Left:
    case HexKey::Right:
    case HexKey::Up:
    case HexKey::Down: {
        const int dx = key == HexKey::Left ? -1 : key == HexKey::Right ? 1 : 0;
        const int dy = key == HexKey::Up ? -1 : key == HexKey::Down ? 1 : 0;
        if (!shift) {
            Unselect();
            Move(dx, dy);
            return;
        }
        BeginSelectionIfNone();
        Move(dx, dy);
        const bool forward = key == HexKey::Right || key == HexKey::Down;
        // Going forward in a nibble mode takes in the byte under the caret; in character mode, or
        // going back, the selection stops before it.
        selectToCaret(forward && (m_mode == 2 || m_mode == 3) ? 1 : 0);
        return;
    }
    case HexKey::PageUp:
    case HexKey::PageDown:
        if (shift)
            BeginSelectionIfNone();
        else
            Unselect();
        // The caret goes along with the page, keeping its screen row.
        ScrollBy(key == HexKey::PageUp ? HexScroll::PageUp : HexScroll::PageDown, 0, true);
        Move(0, 0);
        if (shift)
            selectToCaret(0);
        return;
    case HexKey::Home:
        if (shift)
            BeginSelectionIfNone();
        else
            Unselect();
        if (ctrl) {
            ScrollBy(HexScroll::Thumb, 0, false);
            if (!shift)
                m_caret = 0;
        } else {
            // Back to the first byte of the row: caret 37 at 16 per row becomes 37 - 5 = 32.
            m_caret -= m_caret % perRow;
        }
        Move(0, 0);
        if (shift)
            selectToCaret(0);
        return;
    case HexKey::End: {
        if (shift)
            BeginSelectionIfNone();
        else
            Unselect();
        // Needs at least one byte in the buffer, as size() - 1 would wrap around on an empty one.
        const std::size_t last = m_buffer.size() - 1;
        if (ctrl) {
            m_caret = last;
            const long long rows = static_cast<long long>((m_buffer.size() + perRow / 2) / perRow);
            const long long row = (!shift && m_partialLastRow) ? 0 : rows - m_lines;
            ScrollBy(HexScroll::Thumb, static_cast<int>(std::max(0LL, row)), false);
        } else {
            // The last byte of the row, or of the buffer when that ends sooner: caret 37 at 16 per
            // row gives 47, but 40 when the buffer holds 41 bytes.
            m_caret = std::min(m_caret - m_caret % perRow + perRow - 1, last);
        }
        Move(0, 0);
        if (shift)
            selectToCaret(0);
        return;
    }
    case HexKey::Insert: {
        // As many zero bytes go in as are selected; without a selection, or with a length below
        // one, it is a single byte.
        const long long selected = HasSelection() ? m_selEnd - m_selStart : 0;
        InsertZeros(m_caret, selected >= 1 ? static_cast<std::size_t>(selected) : 1);
        PlaceCaret();
        return;
    }
    case HexKey::Delete:
        if (HasSelection())
            ClearSelection();
        else
            DeleteRange(m_caret, m_caret + 1);
        PlaceCaret();
        return;
    }
}

// Writes one typed character at the caret: mode 1 stores the low eight bits of the code as a byte,
// mode 2 replaces the high nibble and mode 3 the low one. Mode 0 takes no typing. Copying is left
// to the caller, who learns of it from the returned action.
HexInputAction HexInputModel::Char(unsigned code, bool ctrl)
{
    if (!m_hasBuffer || code == '\t')
        return HexInputAction::None;
    if (ctrl) {
        // Ctrl+C arrives as character code 3. Other control characters are swallowed here, or
        // character mode would store them as bytes.
        if (code == 3 && HasSelection())
            return HexInputAction::Copy;
        return HexInputAction::None;
    }
    if (code == '\b') {
        Backspace();
        return HexInputAction::None;
    }
    // Typing overwrites at the caret and does not replace the selected bytes. The selection goes
    // even when the character is then refused.
    Unselect();
    const int nibble = HexValue(code);
    if (m_mode == 0 || (m_mode != 1 && nibble < 0))
        return HexInputAction::None;
    const std::size_t last = m_buffer.size() - 1;
    if (m_atEnd) {
        // Behind the last byte typing appends: a whole character, or a high nibble whose low
        // nibble comes next.
        m_buffer.push_back(
            m_mode == 1 ? static_cast<std::uint8_t>(code) : static_cast<std::uint8_t>(nibble << 4));
        m_layoutDue = true;
        m_caret = m_buffer.size() - 1;
        // Character mode stays behind the end, so the next character appends too. A nibble mode
        // goes back onto the new byte: typing 4 appends 40, and a following 1 in mode 3 makes it
        // 41.
        m_atEnd = m_mode == 1;
        if (m_mode == 2)
            m_mode = 3;
        Move(0, 0);
        return HexInputAction::None;
    }
    std::uint8_t& b = m_buffer[m_caret];
    // With 4A under the caret, typing 7 gives 7A in mode 2 and 47 in mode 3.
    if (m_mode == 1)
        b = static_cast<std::uint8_t>(code);
    else
        b = m_mode == 2 ? static_cast<std::uint8_t>((b & 0x0F) | (nibble << 4))
                        : static_cast<std::uint8_t>((b & 0xF0) | nibble);
    // Completing the last byte puts the caret behind it.
    const bool reachesEnd = m_caret == last && (m_mode == 1 || m_mode == 3);
    // reachesEnd is worked out before this step, from the caret and mode the character was typed
    // with.
    Move(1, 0);
    if (reachesEnd) {
        m_atEnd = true;
        PlaceCaret();
    }
    return HexInputAction::None;
}

// Deletes the byte before the caret. Behind the end that is the last byte, otherwise the one at
// m_caret - 1; at position 0 nothing happens.
void HexInputModel::Backspace()
{
    if (m_atEnd) {
        // The byte before the caret is the last one; the lone byte of the input becomes 00.
        if (m_buffer.size() > 1) {
            DeleteRange(m_buffer.size() - 1, m_buffer.size());
            m_caret = m_buffer.size() - 1;
        } else {
            m_buffer[0] = 0;
            m_atEnd = false;
            Unselect();
        }
        // The next digit typed is a high nibble again.
        if (m_mode == 3)
            m_mode = 2;
        PlaceCaret();
        return;
    }
    if (m_caret > 0) {
        --m_caret;
        DeleteRange(m_caret, m_caret + 1);
        PlaceCaret();
    }
}

// Inserts the bytes in place of the selection if there is one, otherwise at the caret, and leaves
// the caret behind them. Existing bytes are moved up, not overwritten.
void HexInputModel::Paste(const std::vector<std::uint8_t>& bytes)
{
    if (!m_hasBuffer || bytes.empty())
        return;
    // In mode 3 the caret is inside a byte, so the insertion goes after it: caret 4 inserts at 5.
    std::size_t at = m_atEnd ? m_buffer.size() : m_caret + (m_mode == 3 ? 1 : 0);
    if (HasSelection()) {
        // Both ends are held to the buffer size, since erasing past the end would be undefined.
        const std::size_t lower = std::min(SelectionLower(), m_buffer.size());
        const std::size_t upper = std::min(SelectionUpper(), m_buffer.size());
        m_buffer.erase(m_buffer.begin() + static_cast<std::ptrdiff_t>(lower),
            m_buffer.begin() + static_cast<std::ptrdiff_t>(upper));
        at = lower;
    } else if (m_buffer.size() == 1 && m_buffer[0] == 0) {
        m_buffer.clear(); // the lone 00 stands for an empty input
        at = 0;
    }
    at = std::min(at, m_buffer.size());
    m_buffer.insert(m_buffer.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
    Unselect();
    m_layoutDue = true;
    const std::size_t behind = at + bytes.size();
    // Three bytes put at 2 into a buffer of four give behind 5 of 7, a real position. Put at 4
    // they give 7 of 7, so the caret stays on byte 6 with m_atEnd set.
    m_atEnd = behind >= m_buffer.size();
    m_caret = m_atEnd ? m_buffer.size() - 1 : behind;
    if (m_mode == 3 || m_mode == 0)
        m_mode = 2;
    Move(0, 0);
}

void HexInputModel::MouseDown(double x, int y, bool shift)
{
    if (!m_hasBuffer)
        return;
    m_atEnd = false;
    // The anchor has to be taken before the hit test moves the caret.
    if (shift)
        m_selStart = static_cast<long long>(m_caret);
    // A press that hits no byte leaves caret and mode as they were.
    if (const std::optional<Hit> hit = HitTest(x, y)) {
        m_caret = hit->position;
        m_mode = hit->mode;
    }
    if (shift) {
        m_selEnd = static_cast<long long>(m_caret) + ((m_mode == 2 || m_mode == 3) ? 1 : 0);
        m_pressPending = false;
        m_selecting = true; // dragging on extends this selection
    } else {
        // A plain press decides nothing about the selection yet: MouseDragStarted turns it into
        // one, MouseUp into a click.
        m_pressPending = true;
    }
    PlaceCaret();
}

void HexInputModel::MouseDragStarted()
{
    if (!m_hasBuffer || !m_pressPending)
        return;
    m_pressPending = false;
    // Both ends start at the pressed byte; MouseMove then moves only m_selEnd, so dragging back
    // past the start puts the end below it.
    m_selStart = m_selEnd = static_cast<long long>(m_caret);
    m_selecting = true;
    m_caretHidden = true;
}

// Extends the selection to the byte under the pointer. A pointer above or below the area scrolls
// one line per call and is then treated as being on the first or last visible row.
void HexInputModel::MouseMove(double x, int y)
{
    if (!m_hasBuffer || !m_selecting || !HasSelection())
        return;
    m_caretHidden = true;
    EnsureLayout();
    const int lineHeight = m_metrics.lineHeight;
    if (y < 0) {
        ScrollBy(HexScroll::LineUp, 0, false);
        y = 0;
    } else if (y >= m_metrics.clientHeight) {
        ScrollBy(HexScroll::LineDown, 0, false);
        // The top of the last row: 8 lines of height 16 give 7 * 16 = 112. The max keeps y from
        // going negative when no line fits.
        y = (std::max(1, m_lines) - 1) * lineHeight;
    }
    // Beside the columns the pointer counts as on the nearest byte of its row.
    const double right = m_showCharacters ? CellX(m_charCells + m_bytesPerRow)
        : m_showHex                       ? CellX(m_hexCells + 3 * m_bytesPerRow - 1)
                                          : CellX(m_hexCells);
    // Half a unit keeps x inside the last cell rather than on its far edge. The max keeps the
    // upper bound from falling below 0, which std::clamp does not allow.
    x = std::clamp(x, 0.0, std::max(0.0, right - 0.5));
    if (const std::optional<Hit> hit = HitTest(x, y)) {
        m_caret = hit->position;
        m_mode = hit->mode;
        m_selEnd = static_cast<long long>(m_caret) + ((m_mode == 2 || m_mode == 3) ? 1 : 0);
    }
    PlaceCaret();
}

// Returns true when a selection made by dragging or by a shift press ends here, false after a
// plain click.
bool HexInputModel::MouseUp()
{
    if (m_pressPending) {
        // A click without a drag: it only placed the caret.
        m_pressPending = false;
        Unselect();
        return false;
    }
    const bool release = m_selecting && HasSelection();
    m_selecting = false;
    return release;
}

void HexInputModel::ClearSelection()
{
    if (!m_hasBuffer || !HasSelection())
        return;
    m_atEnd = false;
    // The caret goes to where the removed bytes began, held to the last byte, while the selection
    // bounds can still be read.
    m_caret = std::min(SelectionLower(), m_buffer.size() - 1);
    DeleteRange(SelectionLower(), SelectionUpper());
    PlaceCaret();
}

std::optional<HexInputModel::Clipboard> HexInputModel::Cut()
{
    // Copied before deleting, as the bytes are gone afterwards; when Copy gives nothing, the
    // buffer is left alone.
    std::optional<Clipboard> clip = Copy();
    if (clip) {
        m_atEnd = false;
        DeleteRange(SelectionLower(), SelectionUpper());
        PlaceCaret();
    }
    return clip;
}

void HexInputModel::SelectAll()
{
    if (!m_hasBuffer)
        return;
    m_atEnd = false;
    m_selStart = 0;
    // The end is exclusive, so five bytes are selected as 0 to 5. m_caret itself stays where it
    // was and is only hidden.
    m_selEnd = static_cast<long long>(m_buffer.size());
    m_caretHidden = true;
}

} // namespace ombrel
