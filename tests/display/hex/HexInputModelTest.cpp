/*
 * Exercises the hex editor's model without a widget: keys, characters, pixel positions and scroll
 * commands go in, and bytes, caret, selection and paint rows are checked. The caret is a byte
 * index plus a mode: 0 is the address, 1 the character column, 2 the high digit and 3 the low
 * digit. A separate end flag marks a caret behind the last byte. Selection start and end keep the
 * direction of the move, while lower and upper are sorted, with upper exclusive. Steps within a
 * test build on this shared state, so their order matters.
 */
#include "display/hex/HexInputModel.h"

#include <gtest/gtest.h>

using ombrel::HexInputAction;
using ombrel::HexInputModel;
using ombrel::HexKey;
using ombrel::HexScroll;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Cell width and line height in pixels; the mouse tests multiply cell numbers by them.
constexpr int kCw = 8;
constexpr int kLh = 16;

// The input bar's configuration: hex column only, 16 bytes per row, four visible rows.
HexInputModel InputBar(const Bytes& data)
{
    HexInputModel m;
    m.SetBytesPerRow(16);
    m.SetOptions(false, true, false, false);
    // Exactly 48 cells wide, which holds 16 bytes of three cells. Four rows make a page of 64
    // bytes, the figure behind the scrolling tests.
    m.SetMetrics({ kCw, kLh, 16 * 3 * kCw, 4 * kLh });
    m.SetData(data);
    return m;
}

// All three columns with the wide address.
HexInputModel FullView(const Bytes& data)
{
    HexInputModel m;
    // The defaults are 8 bytes per row and an eight-digit address. A row takes 9 cells for the
    // address with its blank, 24 for the hex digits and 8 for the characters, 41 of the 60.
    m.SetMetrics({ kCw, kLh, 60 * kCw, 4 * kLh });
    m.SetData(data);
    return m;
}

// Each byte holds its own index, so the bytes that remain or are copied show where they came from.
// Values would repeat beyond 256 bytes.
Bytes Range(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i);
    return b;
}

void Type(HexInputModel& m, const std::string& text)
{
    for (const char ch : text)
        (void)m.Char(static_cast<unsigned char>(ch), false);
}

TEST(HexInputModel, FreshInputBarTypingAndInsert)
{
    HexInputModel m = InputBar({ 0 });
    Type(m, "4");
    // The first digit filled the high half, so the caret now waits on the low digit.
    EXPECT_EQ(m.EditMode(), 3);
    Type(m, "1");
    EXPECT_EQ(m.Data(), Bytes { 0x41 });
    EXPECT_EQ(m.CaretPosition(), 0u); // the caret stands behind the last byte
    EXPECT_TRUE(m.AtEnd());
    EXPECT_EQ(m.EditMode(), 2);
    m.KeyDown(HexKey::Insert, false, false);
    EXPECT_EQ(m.Data(), (Bytes { 0x00, 0x41 }));
}

TEST(HexInputModel, TypingRules)
{
    struct Row {
        const char* name;
        int mode; // reached with Tab from mode 2
        std::string typed;
        Bytes expected;
        // Never beyond the last index: after appending, the caret reports the last byte and AtEnd
        // tells the difference.
        std::size_t caret;
    };
    // Each case starts from 12 34. A single a changes only the high digit and gives A2. With abcde
    // the first four digits overwrite both bytes and the e appends E0, whose low digit is still to
    // be typed.
    const Row rows[] = {
        { "uppercase-like-lowercase", 2, "A", { 0xA2, 0x34 }, 0 },
        { "lowercase-high-nibble", 2, "a", { 0xA2, 0x34 }, 0 },
        { "two-digits-move-on", 2, "fE", { 0xFE, 0x34 }, 1 },
        { "letter-beyond-f-ignored", 2, "gG", { 0x12, 0x34 }, 0 },
        { "overwrites-then-appends", 2, "abcdef", { 0xAB, 0xCD, 0xEF }, 2 },
        { "half-appended-byte", 2, "abcde", { 0xAB, 0xCD, 0xE0 }, 2 },
        { "character-column", 1, "Z\r", { 0x5A, 0x0D }, 1 },
        { "character-column-appends", 1, "xyz", { 'x', 'y', 'z' }, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HexInputModel m = FullView({ 0x12, 0x34 });
        if (row.mode == 1)
            m.KeyDown(HexKey::Tab, false, false);
        Type(m, row.typed);
        EXPECT_EQ(m.Data(), row.expected);
        EXPECT_EQ(m.CaretPosition(), row.caret);
    }
}

TEST(HexInputModel, TypingAtTheEndAppends)
{
    HexInputModel m = InputBar({ 0 });
    // The first pair overwrites the initial 00 and the other three pairs append a byte each.
    Type(m, "41420d0A");
    EXPECT_EQ(m.Data(), (Bytes { 0x41, 0x42, 0x0D, 0x0A }));
    EXPECT_TRUE(m.AtEnd());
    EXPECT_EQ(m.CaretX(), 4 * 3 * kCw); // on the cell after the last byte

    (void)m.Char('\b', false); // removes the byte before the caret, the last one
    EXPECT_EQ(m.Data(), (Bytes { 0x41, 0x42, 0x0D }));
    EXPECT_TRUE(m.AtEnd());

    // A move leaves the end; typing there overwrites again.
    m.KeyDown(HexKey::Home, false, false);
    EXPECT_FALSE(m.AtEnd());
    Type(m, "ff");
    EXPECT_EQ(m.Data(), (Bytes { 0xFF, 0x42, 0x0D }));

    HexInputModel one = InputBar({ 0 });
    Type(one, "7");
    Type(one, "e");
    (void)one.Char('\b', false); // the only byte goes back to the empty 00
    EXPECT_EQ(one.Data(), Bytes { 0 });
    // With the end flag cleared, the next digit overwrites this 00 and does not append behind it.
    EXPECT_FALSE(one.AtEnd());
}

TEST(HexInputModel, PasteInsertsAtTheCaret)
{
    struct Row {
        const char* name;
        Bytes data;
        int rights; // Right presses from the first high nibble
        bool selectAll;
        Bytes pasted;
        Bytes expected;
        bool atEnd;
    };
    // Two different carets give 1 9 2: two Rights stand on the high digit of byte 1 and insert
    // before it, one Right stands on the low digit of byte 0 and inserts after it. Replacing a
    // full selection is allowed here, since the pasted bytes keep the buffer from becoming empty.
    const Row rows[] = {
        { "empty-input-replaced", { 0 }, 0, false, { 0x41, 0x42 }, { 0x41, 0x42 }, true },
        { "before-the-caret-byte", { 1, 2 }, 2, false, { 9 }, { 1, 9, 2 }, false },
        { "low-nibble-after-the-byte", { 1, 2 }, 1, false, { 9 }, { 1, 9, 2 }, false },
        { "selection-replaced", { 1, 2, 3 }, 0, true, { 7 }, { 7 }, true },
        { "nothing-to-paste", { 1, 2 }, 0, false, {}, { 1, 2 }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HexInputModel m = InputBar(row.data);
        for (int i = 0; i < row.rights; ++i)
            m.KeyDown(HexKey::Right, false, false);
        if (row.selectAll)
            m.SelectAll();
        m.Paste(row.pasted);
        EXPECT_EQ(m.Data(), row.expected);
        EXPECT_EQ(m.AtEnd(), row.atEnd);
        EXPECT_FALSE(m.HasSelection());
    }
    HexInputModel m = InputBar({ 0 });
    m.Paste({ 1, 2 });
    Type(m, "3");
    EXPECT_EQ(m.Data(), (Bytes { 1, 2, 0x30 })); // typing goes on behind the pasted bytes
}

TEST(HexInputModel, DeletionNeverEmptiesTheBuffer)
{
    HexInputModel one = InputBar({ 7 });
    // Neither Delete nor Backspace may remove the only byte, and its value 7 stays too.
    one.KeyDown(HexKey::Delete, false, false);
    (void)one.Char('\b', false);
    EXPECT_EQ(one.Data(), Bytes { 7 });

    HexInputModel three = InputBar({ 1, 2, 3 });
    three.SelectAll();
    three.KeyDown(HexKey::Delete, false, false);
    EXPECT_EQ(three.Data(), (Bytes { 1, 2, 3 }));
    // A cut of everything still hands out the bytes for the clipboard, but leaves the data as it
    // is.
    EXPECT_FALSE(three.Cut()->bytes.empty());
    EXPECT_EQ(three.Data(), (Bytes { 1, 2, 3 }));

    three.KeyDown(HexKey::Right, false, false);
    three.KeyDown(HexKey::Right, false, false); // high nibble of byte 1
    (void)three.Char('\b', false);
    EXPECT_EQ(three.Data(), (Bytes { 2, 3 }));
    // Backspace on byte 1 removes byte 0, and the caret moves down with the byte it stood on.
    EXPECT_EQ(three.CaretPosition(), 0u);
    three.KeyDown(HexKey::End, false, false);
    three.KeyDown(HexKey::Delete, false, false);
    EXPECT_EQ(three.Data(), Bytes { 2 });
    // Deleting the last byte leaves the caret index without a byte, so it falls back to the new
    // last one.
    EXPECT_EQ(three.CaretPosition(), 0u);
}

TEST(HexInputModel, ShiftLeftSelectionAndCopy)
{
    HexInputModel m = InputBar(Range(8));
    for (int i = 0; i < 10; ++i)
        m.KeyDown(HexKey::Right, false, false); // high nibble of byte 5
    ASSERT_EQ(m.CaretPosition(), 5u);
    ASSERT_EQ(m.EditMode(), 2);
    // The first step reaches the low digit of byte 4, the second its high digit. Byte 5, where the
    // selection began, is not part of it.
    m.KeyDown(HexKey::Left, true, false);
    m.KeyDown(HexKey::Left, true, false);
    EXPECT_EQ(m.SelectionLower(), 4u);
    EXPECT_EQ(m.SelectionUpper(), 5u);
    const auto clip = m.Copy();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->bytes, Bytes { 4 });
    EXPECT_EQ(clip->text, "04 ");
    // 3 is the control code of Ctrl+C. The model only reports the action; putting the data on the
    // clipboard is left to the caller.
    EXPECT_EQ(m.Char(3, true), HexInputAction::Copy);
    m.KeyDown(HexKey::Left, false, false);
    EXPECT_FALSE(m.HasSelection());
    EXPECT_EQ(m.Char(3, true), HexInputAction::None); // nothing to copy
}

TEST(HexInputModel, CopyTextPerMode)
{
    HexInputModel m = FullView({ 0x0A, 0x41 });
    m.SelectAll();
    EXPECT_EQ(m.Copy()->text, "0A 41 ");
    m.KeyDown(HexKey::Tab, false, false); // character column
    m.SelectAll();
    // The mode changes the text alone: 0A shows as a dot, while the copied bytes are the same as
    // in the hex column.
    EXPECT_EQ(m.Copy()->text, ".A");
    EXPECT_EQ(m.Copy()->bytes, (Bytes { 0x0A, 0x41 }));
}

TEST(HexInputModel, ShiftRightInHexModesEndsPastTheCaret)
{
    HexInputModel m = InputBar(Range(4));
    m.KeyDown(HexKey::Right, true, false); // low nibble of byte 0
    EXPECT_EQ(m.SelectionStart(), 0);
    // Moving from one digit to the other within byte 0 already selects the whole byte.
    EXPECT_EQ(m.SelectionEnd(), 1);
    m.KeyDown(HexKey::Down, true, false); // clamped to the last byte
    EXPECT_EQ(m.CaretPosition(), 3u);
    // Down would lead to byte 16 and stops at byte 3. The end is one past it, so all four bytes
    // are selected and Insert adds four zeros to make 8.
    EXPECT_EQ(m.SelectionEnd(), 4);
    m.KeyDown(HexKey::Insert, false, false); // as many zeros as selected
    EXPECT_EQ(m.Length(), 8u);
    EXPECT_FALSE(m.HasSelection());
}

TEST(HexInputModel, NavigationKeys)
{
    struct Step {
        HexKey key;
        bool shift;
        bool ctrl;
        std::size_t caret;
        int mode;
    };
    // 40 bytes, 16 per row, four client rows.
    const std::vector<Step> steps = {
        { HexKey::Right, false, false, 0, 3 },
        { HexKey::Right, false, false, 1, 2 },
        { HexKey::Left, false, false, 0, 3 },
        { HexKey::Left, false, false, 0, 2 },
        { HexKey::Left, false, false, 0, 3 }, // clamped at the first byte, the nibble still changes
        { HexKey::Down, false, false, 16, 3 },
        { HexKey::Down, false, false, 32, 3 },
        { HexKey::Down, false, false, 39, 3 },
        { HexKey::Home, false, false, 32, 3 },
        { HexKey::End, false, false, 39, 3 },
        { HexKey::Up, false, false, 23, 3 },
        { HexKey::End, false, false, 31, 3 },
        { HexKey::Home, false, true, 0, 3 },
        { HexKey::End, false, true, 39, 3 },
        { HexKey::Tab, false, false, 39, 1 },
        { HexKey::Left, false, false, 38, 1 },
        { HexKey::Tab, false, false, 38, 2 },
    };
    // One model runs through all steps, so each row starts where the previous one ended. Down from
    // 32 would reach 48 and is limited to 39, and Up from there gives 23 with the same digit. Left
    // moves by a whole byte in the character column. The second Tab returns to the high digit,
    // although the low one was active before the first.
    HexInputModel m = InputBar(Range(40));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        m.KeyDown(steps[i].key, steps[i].shift, steps[i].ctrl);
        EXPECT_EQ(m.CaretPosition(), steps[i].caret);
        EXPECT_EQ(m.EditMode(), steps[i].mode);
    }
}

TEST(HexInputModel, HitTest)
{
    struct Row {
        const char* name;
        bool inputBar;
        bool narrowAddress;
        int column; // character cell, from 0
        int row;
        std::size_t caret;
        int mode;
    };
    // In the bar, cell 4 of row 1 is byte 16 + 1 with remainder 1, the low digit of byte 17. The
    // blank after a pair belongs to the next byte, so cell 44 there would mean byte 31 and is
    // limited to 19. The hex column starts at cell 9 behind the wide address and at cell 5 behind
    // the narrow one. A click on the address selects the first byte of its row.
    const Row rows[] = {
        { "bar-first-digit", true, false, 0, 0, 0, 2 },
        { "bar-second-digit", true, false, 1, 0, 0, 3 },
        { "bar-blank-is-next-high", true, false, 2, 0, 1, 2 },
        { "bar-second-row", true, false, 4, 1, 17, 3 },
        { "bar-last-blank-limited", true, false, 44, 1, 19, 2 },
        { "bar-below-data-keeps-caret", true, false, 1, 3, 0, 2 },
        { "full-address", false, false, 3, 1, 8, 0 },
        { "full-hex-first", false, false, 9, 0, 0, 2 },
        { "full-hex-low", false, false, 13, 0, 1, 3 },
        { "full-char-first", false, false, 9 + 24, 0, 0, 1 },
        { "full-char-last", false, false, 9 + 24 + 7, 1, 15, 1 },
        { "narrow-hex-first", false, true, 5, 0, 0, 2 },
        { "narrow-hex-low", false, true, 6, 0, 0, 3 },
        { "narrow-hex-blank", false, true, 7, 0, 1, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HexInputModel m = row.inputBar ? InputBar(Range(20)) : FullView(Range(20));
        if (row.narrowAddress)
            m.SetOptions(true, true, true, false);
        // The extra pixels put the point inside the cell, so the model has to round down to find
        // it.
        m.MouseDown(row.column * kCw + 3, row.row * kLh + 5, false);
        EXPECT_EQ(m.CaretPosition(), row.caret);
        EXPECT_EQ(m.EditMode(), row.mode);
        EXPECT_FALSE(m.MouseUp());
    }
}

TEST(HexInputModel, MouseDragSelectsAndClickClears)
{
    HexInputModel m = InputBar(Range(40));
    m.MouseDown(3 * kCw + 1, 1, false); // byte 1
    // Tells the model that the pressed button has become a drag; the caret stays hidden while it
    // lasts.
    m.MouseDragStarted();
    EXPECT_FALSE(m.CaretShown());
    m.MouseMove(9 * kCw + 1, 1); // byte 3
    EXPECT_EQ(m.SelectionLower(), 1u);
    // The byte under the pointer is included, hence 3 + 1.
    EXPECT_EQ(m.SelectionUpper(), 4u);
    EXPECT_TRUE(m.MouseUp());
    ASSERT_TRUE(m.Copy());
    EXPECT_EQ(m.Copy()->bytes, (Bytes { 1, 2, 3 }));

    m.MouseDown(0, 1, true); // shift-click extends from the caret
    // The selection now starts at byte 3, where the drag left the caret, and not at byte 1, where
    // the drag began. Start may be greater than end.
    EXPECT_EQ(m.SelectionStart(), 3);
    EXPECT_EQ(m.SelectionEnd(), 1);
    m.MouseMove(15 * kCw + 1, 1); // and dragging on moves its end: byte 5, inclusive
    EXPECT_EQ(m.SelectionEnd(), 6);
    EXPECT_TRUE(m.MouseUp());

    m.MouseDown(1, 1, false);
    // MouseUp reports whether a selection remains; a plain click leaves none.
    EXPECT_FALSE(m.MouseUp());
    EXPECT_FALSE(m.HasSelection());
    EXPECT_TRUE(m.CaretShown());
}

TEST(HexInputModel, DragFarOutsideScrollsWithinBounds)
{
    HexInputModel m = InputBar(Range(200));
    m.MouseDown(1, 1, false);
    m.MouseDragStarted();
    // Nine rows of scrolling are needed to reach the final position; the further moves show that
    // it stays there.
    for (int i = 0; i < 50; ++i)
        m.MouseMove(100000, 100000);
    // Line down stops once top has passed length - one page.
    EXPECT_EQ(m.Top(), 144u);
    EXPECT_EQ(m.SelectionUpper(), 200u);
    for (int i = 0; i < 50; ++i)
        m.MouseMove(-100000, -100000);
    EXPECT_EQ(m.Top(), 0u);
    EXPECT_EQ(m.SelectionLower(), 0u);
    // Byte 0, where the button went down, stays selected after the pointer has returned past it.
    EXPECT_EQ(m.SelectionUpper(), 1u);
}

TEST(HexInputModel, ScrollingAndPaging)
{
    HexInputModel m = InputBar(Range(200));
    auto bar = m.ScrollBar();
    // The last row index: 199 / 16 = 12.
    EXPECT_EQ(bar.maximum, 12);
    EXPECT_TRUE(bar.arrowsEnabled);
    m.KeyDown(HexKey::Down, false, false);
    m.KeyDown(HexKey::PageDown, false, false); // the caret keeps its screen row
    // Down put the caret on byte 16. A page is 64 bytes, and top and caret both move by it, to 64
    // and 80.
    EXPECT_EQ(m.Top(), 64u);
    EXPECT_EQ(m.CaretPosition(), 80u);
    m.KeyDown(HexKey::PageDown, false, true);
    m.KeyDown(HexKey::PageDown, false, false);
    m.KeyDown(HexKey::PageDown, false, false);
    // Paging stops exactly at 136, which is not a multiple of 16, unlike the 144 reached by
    // dragging. LineDown then finds the limit already reached and does nothing.
    EXPECT_EQ(m.Top(), 200u - 64);
    m.Scroll(HexScroll::LineDown);
    EXPECT_EQ(m.Top(), 200u - 64);
    // The thumb position is a row number: row 2 starts at byte 32.
    m.Scroll(HexScroll::Thumb, 2);
    EXPECT_EQ(m.Top(), 32u);
    EXPECT_EQ(m.ScrollBar().position, 2);
    m.Scroll(HexScroll::PageUp);
    // A full page up from 32 would pass the start, so it ends at 0.
    EXPECT_EQ(m.Top(), 0u);
    m.KeyDown(HexKey::Down, true, false);
    m.KeyDown(HexKey::PageDown, true, false);
    EXPECT_TRUE(m.HasSelection());
    // After Shift+PageDown the end is the caret byte itself, not one past it as after Shift+Right.
    EXPECT_EQ(static_cast<std::size_t>(m.SelectionEnd()), m.CaretPosition());

    HexInputModel one = InputBar({ 0 });
    EXPECT_EQ(one.ScrollBar().maximum, 0);
    EXPECT_FALSE(one.ScrollBar().arrowsEnabled);
    EXPECT_EQ(one.Lines(), 1);
}

TEST(HexInputModel, LargeBufferKeyRepeatAndWholeInsert)
{
    HexInputModel m = InputBar(Bytes(65536, 0));
    // 140000 digits make 70000 bytes: 65536 overwritten and 4464 appended.
    for (int i = 0; i < 140000; ++i)
        (void)m.Char('f', false); // overwrites the 65536 bytes, then appends
    EXPECT_EQ(m.Length(), 70000u);
    EXPECT_EQ(m.CaretPosition(), 69999u);
    EXPECT_EQ(m.Data()[69999], 0xFF);
    // One step for each digit of the 70000 bytes, enough to get from the end to byte 0.
    for (int i = 0; i < 140000; ++i)
        m.KeyDown(HexKey::Left, false, false);
    EXPECT_EQ(m.CaretPosition(), 0u);
    m.SelectAll();
    m.KeyDown(HexKey::Insert, false, false);
    // Insert adds as many zeros as bytes are selected, which doubles the length.
    EXPECT_EQ(m.Length(), 140000u);
    m.KeyDown(HexKey::End, false, true);
    EXPECT_EQ(m.CaretPosition(), 139999u);
    EXPECT_FALSE(m.VisibleRows().empty());
}

TEST(HexInputModel, EditCommands)
{
    HexInputModel m = InputBar(Range(6));
    m.KeyDown(HexKey::Right, false, false);
    m.KeyDown(HexKey::Right, false, false);
    m.KeyDown(HexKey::Right, true, false);
    m.KeyDown(HexKey::Right, true, false); // high nibble of byte 2: bytes 1 and 2
    // The selection runs from byte 1 to one past the caret on byte 2, so bytes 1 and 2 go and the
    // caret stays where the gap closed.
    m.ClearSelection();
    EXPECT_EQ(m.Data(), (Bytes { 0, 3, 4, 5 }));
    EXPECT_EQ(m.CaretPosition(), 1u);
    m.KeyDown(HexKey::Right, true, false);
    const auto cut = m.Cut();
    ASSERT_TRUE(cut);
    // Byte 1 now holds the value 3, since the earlier deletion moved it down.
    EXPECT_EQ(cut->bytes, Bytes { 3 });
    EXPECT_EQ(m.Data(), (Bytes { 0, 4, 5 }));
    // The first cut took the selection with it, so a second one has nothing to return.
    EXPECT_FALSE(m.Cut());
}

TEST(HexInputModel, NothingHappensWithoutBuffer)
{
    // SetData is never called, which differs from a buffer holding a single 00: keys, clicks and
    // SelectAll must do nothing here, and the getters report no data.
    HexInputModel m;
    m.SetMetrics({ kCw, kLh, 400, 64 });
    m.KeyDown(HexKey::Insert, false, false);
    m.KeyDown(HexKey::Delete, false, false);
    EXPECT_EQ(m.Char('a', false), HexInputAction::None);
    m.MouseDown(1, 1, false);
    m.SelectAll();
    EXPECT_FALSE(m.HasBuffer());
    EXPECT_FALSE(m.Copy());
    std::uint8_t out[4];
    EXPECT_EQ(m.GetData(out, sizeof out), 0);
    EXPECT_TRUE(m.VisibleRows().empty());
}

TEST(HexInputModel, GetDataCopiesAtMostCapacity)
{
    HexInputModel m = InputBar({ 1, 2, 3 });
    std::uint8_t out[2] = {};
    // Returns the full length of 3 although only 2 bytes fit, so a caller can tell that the copy
    // was cut short.
    EXPECT_EQ(m.GetData(out, 2), 3);
    EXPECT_EQ(out[1], 2);
}

TEST(HexInputModel, RowsToPaint)
{
    HexInputModel m = FullView({ 0x41, 0x00, 0x7F, 0x20, 1, 2, 3, 4, 5 });
    const auto rows = m.VisibleRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].address, "00000000");
    EXPECT_EQ(rows[0].hex, "41 00 7F 20 01 02 03 04 ");
    // 00, 7F and the control codes 01 to 04 become dots, while 20 stays a real blank.
    EXPECT_EQ(rows[0].characters, "A.. ....");
    EXPECT_EQ(rows[1].address, "00000008");
    // A short row is filled up to the 24 characters of a full one: 2 digits and 22 blanks.
    EXPECT_EQ(rows[1].hex, "05" + std::string(22, ' '));
    EXPECT_EQ(rows[1].y, kLh);
    m.SetOptions(true, true, true, false);
    EXPECT_EQ(m.VisibleRows()[1].address, "0008");
}

} // namespace
