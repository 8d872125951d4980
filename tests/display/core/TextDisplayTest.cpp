/*
 * Feeds blocks of bytes to a text display and checks the resulting document, its colours and its
 * log file. A block passes through line-end, NUL, mapping, timestamp, hex or ANSI handling,
 * depending on the options, and the document then serves the text by offset, line and coloured
 * segment. The display keeps state between calls, such as a pending carriage return, a line start
 * that is due or the current ANSI colour, so how the bytes are cut into blocks matters. Two tests
 * therefore compare two displays over the same random input. The last tests use the document
 * alone.
 */
#include "display/core/TextDisplay.h"
#include "charmap/CharMapper.h"
#include "display/core/DisplayDocument.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace ombrel;

namespace {

// The display is built on the other members, so they are declared before it. Tests change the
// options between calls, and the next block follows the new values.
struct Fixture {
    DisplayDocument doc;
    DisplayOptions options;
    CharTextTable table;
    CharMapper mapper;
    TextDisplay display { doc, options, mapper };
    Fixture()
    {
        // A fixed time makes stamps predictable: these numbers print as 03.04.2026 05:06:07.089,
        // day first and milliseconds padded to three digits.
        display.SetClock([] { return LocalTime { 3, 4, 2026, 5, 6, 7, 89 }; });
    }
    // Received bytes use origin 1; the tests pass 0 for a local echo and 2 for a third source.
    void Rx(std::string_view bytes) { display.DisplayText(bytes, true, 1); }
    /// Maps one byte value and turns the mapping on; the display sees the rebuilt mapper.
    void Map(std::uint8_t value, const char* text)
    {
        table.SetText(value, text);
        // The text takes effect only with an active table, and the mapper is rebuilt after both
        // changes because it is made from the table.
        table.SetActive(true);
        mapper = CharMapper(table);
    }
    /// Everything the log file holds once the display's collection is written.
    std::string Logged()
    {
        display.Log().Flush();
        std::ifstream in(options.logFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

/// A small repeatable random source for the tests that cut random text into blocks.
struct Random {
    std::uint32_t seed;
    std::uint32_t operator()()
    {
        // Unsigned arithmetic wraps at 32 bits by definition, so a given seed yields the same
        // blocks on each run. The result uses the higher bits, as the low bits of such a generator
        // repeat quickly, and lies between 0 and 32767.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    }
};

} // namespace

TEST(TextDisplay, LineEndsAndNulAcrossBlocks)
{
    struct Case {
        const char* name;
        std::vector<std::string> blocks; // "E:" prefix = local echo
        std::string shown;
    };
    // A CR LF pair split between blocks shows one line feed, but an echo between its halves leaves
    // two. Within one block the pair is kept as it is, while a lone CR becomes a line feed. The
    // explicit length 3 is needed because a C string would end at the NUL.
    const Case cases[] = {
        { "crlf-split", { "AB\r", "\nCD" }, "AB\nCD" },
        { "echo-between", { "AB\r", "E:x", "\nCD" }, "AB\nx\nCD" },
        { "crlf-kept", { std::string("A\r\nB") }, "A\r\nB" },
        { "nul-dot", { std::string("A\0B", 3) }, "A.B" },
        { "lone-cr-middle", { "A\rB" }, "A\nB" },
    };
    for (const auto& c : cases) {
        // A new fixture per case, so that no pending CR or text carries over.
        Fixture f;
        for (const auto& b : c.blocks) {
            if (b.rfind("E:", 0) == 0)
                f.display.DisplayText(b.substr(2), false, 0);
            else
                f.Rx(b);
        }
        EXPECT_EQ(f.doc.Text(), c.shown) << c.name;
    }
}

TEST(TextDisplay, MappingRulesForNulAndCr)
{
    Fixture f;
    // A mapped text takes precedence over the dot that an unmapped NUL shows.
    f.Map(0, "<0>");
    f.Rx(std::string("A\0B", 3));
    EXPECT_EQ(f.doc.Text(), "A<0>B");

    Fixture g;
    // A mapped CR is only text: it breaks no line, so the document still has one.
    g.Map(13, "<CR>");
    g.Rx("A\rB");
    EXPECT_EQ(g.doc.Text(), "A<CR>B");
    EXPECT_EQ(g.doc.LineCount(), 1u);
}

TEST(TextDisplay, TimestampsStartEveryLine)
{
    Fixture f;
    f.options.timestamps = true;
    f.Rx("abc\n");
    EXPECT_EQ(f.doc.Text(), "03.04.2026 05:06:07.089 - abc\n");
    // The finished line makes a stamp due, but none is written until more bytes arrive, so the
    // text does not end in a stamp without content.
    EXPECT_TRUE(f.display.LineStartDue());
    // Two stamps come from this one block: the one that was due, before a, and another before b.
    // The last line is then open, so nothing is due.
    f.Rx("a\nb");
    EXPECT_EQ(f.doc.Text(),
        "03.04.2026 05:06:07.089 - abc\n03.04.2026 05:06:07.089 - a\n"
        "03.04.2026 05:06:07.089 - b");
    EXPECT_FALSE(f.display.LineStartDue());
}

TEST(TextDisplay, WithoutMappingTheShownAndLoggedTextIsThatOfTheMappingRoad)
{
    // Without mapping the text is built in one pass. An active table without texts takes the
    // mapping road and must give the same display, log, line-start and pending-CR state over
    // random blocks of line ends, NUL bytes and echoes, with and without timestamps. (Without
    // timestamps the mapping road clears the line-start flag and the plain one keeps it, as
    // the formatter's rules say; it matters only once timestamps are switched on.)
    const test::TempDir dir;
    Random next { 12345 };
    for (int round = 0; round < 40; ++round) {
        Fixture plain;
        Fixture mapped;
        // Active but empty: this selects the mapping road without changing a character.
        mapped.table.SetActive(true);
        mapped.mapper = CharMapper(mapped.table);
        int tick = 0;
        for (Fixture* f : { &plain, &mapped }) {
            f->options.useLogging = true;
            f->options.logFile
                = dir.File((f == &plain ? "plain" : "mapped") + std::to_string(round));
            // Both clocks read the same counter, so differing stamps cannot make the two displays
            // differ. The counter moves by 0 or 1 per call, so neighbouring calls sometimes share
            // a time.
            f->display.SetClock([&tick] { return LocalTime { 3, 4, 2026, 5, 6, 7, tick % 1000 }; });
            f->options.timestamps = round % 2 == 1;
        }
        for (int call = 0; call < 60; ++call) {
            static constexpr char kAlphabet[] = { 'a', 'b', '\r', '\n', '\0', ' ' };
            // Lengths run from 0 to 5, so empty blocks are tried as well.
            std::string block(next() % 6, '\0');
            for (char& c : block)
                c = kAlphabet[next() % sizeof kAlphabet];
            const bool echo = next() % 5 == 0;
            tick += static_cast<int>(next() % 2);
            for (Fixture* f : { &plain, &mapped })
                f->display.DisplayText(block, !echo, echo ? 0 : 1);
            if (plain.options.timestamps) {
                ASSERT_EQ(plain.display.LineStartDue(), mapped.display.LineStartDue()) << round;
            }
            ASSERT_EQ(plain.display.PendingCr(), mapped.display.PendingCr()) << round;
        }
        ASSERT_EQ(plain.doc.Text(), mapped.doc.Text()) << round;
        // Equal text on screen does not prove equal logs: without timestamps the log takes the raw
        // bytes.
        ASSERT_EQ(plain.Logged(), mapped.Logged()) << round;
    }
}

TEST(TextDisplay, NeighbouringBlocksShownAtOnceShowAndLogWhatTheyShowOneByOne)
{
    // The receive road hands neighbouring blocks to the display in one call where it says that
    // shows the same. Random reads of line ends, NUL bytes, escape sequences and text cut into
    // blocks, in every form that joins them: the same display (a CR LF split between two
    // blocks is kept whole, where one call each shows its line feed alone) and the same log.
    const test::TempDir dir;
    Random next { 777 };
    // Drops a CR that stands directly before an LF and keeps a lone one: "a\r\nb\rc" becomes
    // "a\nb\rc". This evens out the one difference allowed between the two displays.
    auto crLfAsLf = [](std::string text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
                out.push_back(text[i]);
        return out;
    };
    struct Form {
        const char* name;
        bool hex, timestamps, ansi;
    };
    const Form forms[] = { { "text", false, false, false }, { "timestamps", false, true, false },
        { "ansi", false, false, true }, { "hex", true, false, false } };
    for (const Form& form : forms) {
        Fixture apart;
        Fixture joined;
        for (Fixture* f : { &apart, &joined }) {
            f->options.useLogging = true;
            f->options.logFile = dir.File(std::string(form.name) + (f == &apart ? "1" : "2"));
            f->options.hexMode = form.hex;
            f->options.timestamps = form.timestamps;
            f->options.ansi = form.ansi;
        }
        // The comparison has meaning only for forms in which the display itself says that joining
        // is harmless.
        ASSERT_TRUE(joined.display.ShowsJoinedBlocksAlike()) << form.name;
        for (int read = 0; read < 200; ++read) {
            // Lone CR and LF pieces and an unfinished escape introducer let line ends and
            // sequences run across block edges.
            static constexpr const char* kPieces[]
                = { "ab", "\r", "\n", "\r\n", "\x1b[31m", "\x1b[0m", " x ", "\x1b[" };
            std::string bytes;
            std::vector<std::size_t> cuts;
            for (int block = 1 + static_cast<int>(next() % 4); block > 0; --block) {
                for (int piece = 1 + static_cast<int>(next() % 4); piece > 0; --piece)
                    bytes += kPieces[next() % std::size(kPieces)];
                if (next() % 7 == 0)
                    bytes.push_back('\0');
                // Each cut is the end offset of a block in bytes. Cuts 3 and 5, for example, give
                // the blocks [0, 3) and [3, 5).
                cuts.push_back(bytes.size());
            }
            std::size_t at = 0;
            for (const std::size_t cut : cuts) {
                apart.Rx(std::string_view(bytes).substr(at, cut - at));
                at = cut;
            }
            joined.Rx(bytes);
            // The echo reaches both displays after the same read, so its place among the received
            // bytes is the same.
            if (next() % 6 == 0) {
                apart.display.DisplayText("echo\r\n", false, 0);
                joined.display.DisplayText("echo\r\n", false, 0);
            }
        }
        EXPECT_EQ(crLfAsLf(apart.doc.Text()), crLfAsLf(joined.doc.Text())) << form.name;
        EXPECT_EQ(crLfAsLf(apart.Logged()), crLfAsLf(joined.Logged())) << form.name;
    }

    // Each hex block has its own stamp, and a mapped sequence may span two blocks: one by one.
    Fixture stamped;
    stamped.options.hexMode = true;
    stamped.options.timestamps = true;
    EXPECT_FALSE(stamped.display.ShowsJoinedBlocksAlike());
    Fixture mapped;
    mapped.Map('a', "A");
    EXPECT_FALSE(mapped.display.ShowsJoinedBlocksAlike());
}

TEST(TextDisplay, LimitEmptiesBeforeInsertingOnlyWhenExceeded)
{
    Fixture f;
    f.options.useLimit = true;
    f.options.limit = 1024;
    f.Rx(std::string(1024, 'x'));
    // The limit is checked against the length before inserting. At 1024 it is not exceeded, so y
    // is added and makes 1025; z then finds 1025 above 1024 and the document is emptied first.
    f.Rx("y");
    EXPECT_EQ(f.doc.Length(), 1025u) << "exactly the limit is not emptied";
    f.Rx("z");
    EXPECT_EQ(f.doc.Text(), "z");
}

TEST(TextDisplay, HexRowsPerDirection)
{
    Fixture f;
    f.options.hexMode = true;
    f.options.valuesPerRow = 8;
    f.Rx("\x01\x02\x03");
    // The second block goes on in the row the first one began, since 3 + 2 values fit in 8.
    f.Rx("\x04\x05");
    EXPECT_EQ(f.doc.Text(), "\r\n01 02 03 04 05 ");
    // The echo opens a row of its own, and the received byte after it opens another instead of
    // returning to the old row. CR and LF are shown as values here and break no line.
    f.display.DisplayText("\r\n", false, 0);
    f.Rx("\x03");
    EXPECT_EQ(f.doc.Text(), "\r\n01 02 03 04 05 \r\n0D 0A \r\n03 ");
    f.options.timestamps = true;
    f.Rx("\x07");
    // Only the end is compared: with timestamps on, a hex block gets a stamp ending in = and a new
    // row, although the earlier row was not full.
    const std::string tail = "\n03.04.2026 05:06:07.089 =\r\n07 ";
    EXPECT_EQ(f.doc.Text().substr(f.doc.Text().size() - tail.size()), tail);
}

TEST(TextDisplay, ColoursFollowTheOrigin)
{
    Fixture f;
    f.Rx("rx");
    f.display.DisplayText("tx", false, 0);
    f.display.DisplayText("js", false, 2);
    const auto segs = f.doc.Segments(0, f.doc.Length());
    ASSERT_EQ(segs.size(), 3u);
    // Origin 1 is blue, 0 red and 2 green, with the values written as RRGGBB.
    EXPECT_EQ(segs[0].rgb, 0x0000FFu);
    EXPECT_EQ(segs[1].rgb, 0xFF0000u);
    EXPECT_EQ(segs[2].rgb, 0x008000u);
}

TEST(TextDisplay, AConnectionNoteHasALineAndAColourOfItsOwnAndIsNotLogged)
{
    const test::TempDir dir;
    Fixture f;
    f.options.useLogging = true;
    f.options.logFile = dir.File("display.log");
    f.options.timestamps = true;
    f.Rx("half a line");
    // The note closes the half-finished line and ends its own, so the next received bytes count as
    // a line start and get a new stamp.
    f.display.ShowNote("Connection closed by 127.0.0.1:9100");
    f.Rx("next");
    EXPECT_EQ(f.doc.Text(),
        "03.04.2026 05:06:07.089 - half a line\r\nConnection closed by 127.0.0.1:9100\r\n"
        "03.04.2026 05:06:07.089 - next");
    bool noteColoured = false;
    // The note's position among the segments is left open; one segment in its colour is enough.
    for (const auto& seg : f.doc.Segments(0, f.doc.Length()))
        noteColoured = noteColoured || seg.rgb == kNoteColour;
    EXPECT_TRUE(noteColoured);
    std::ifstream in(f.options.logFile, std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(logged.find("Connection"), std::string::npos);
}

TEST(TextDisplay, LogFileHoldsRawBytesWithoutTimestampsAndShownTextWithThem)
{
    const test::TempDir dir;
    const auto log = dir.File("display.log");

    Fixture f;
    f.options.useLogging = true;
    f.options.logFile = log;
    std::string all;
    // Each byte value occurs once, NUL and line ends included, so a change made for the display
    // would show up in the log.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    f.Rx(all);
    f.Rx("\r");
    f.Rx("\n");
    // From here on the log takes the shown text with its stamp, after the raw bytes already in the
    // file.
    f.options.timestamps = true;
    f.Rx("t\n");

    std::ifstream in(log, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, all + "\r\n" + "03.04.2026 05:06:07.089 - t\n");

    // A log that cannot be opened is skipped without affecting the display.
    f.options.logFile = dir.File("no-such-dir/x.log");
    f.Rx("still shown");
    EXPECT_NE(f.doc.Text().find("still shown"), std::string::npos);
}

TEST(TextDisplay, AnsiColoursAndHiddenSequences)
{
    struct Case {
        const char* name;
        std::vector<std::string> blocks; // "E:" prefix = local echo
        // Plain received text is 0000FF without a background. Inverse then treats the missing
        // background as white, giving FFFFFF on 0000FF; with 31;43 set it swaps B00000 and 808000,
        // and 27 swaps them back.
        std::string shown; // the runs as "text=RRGGBB[/bg RRGGBB][ bold][ underline]|..."
    };
    // Some literals are cut in two because a hex escape takes in each hex digit that follows: the
    // e of "end" would join \x07, and the 7 would join \x1b. Palette index 196 is 16 + 36 * 5,
    // full red, and 21 is 16 + 5, full blue. The colon form of 48:2 has an empty field before its
    // three colour values. A colour code that lacks values is ignored, so x and y stay one run.
    const Case cases[] = {
        { "sgr-red-then-reset", { "\x1b[31mred\x1b[0m plain" }, "red=B00000| plain=0000FF|" },
        { "split-sequence", { "\x1b[3", "2mgreen" }, "green=008000|" },
        { "others-hidden",
            { "\x1b[2J\x1b[Hhome\x1b]0;title\x07"
              "end\x1b(B!\x1b"
              "7" },
            "homeend!=0000FF|" },
        { "bold-brightens", { "\x1b[1;34mB\x1b[22mb" }, "B=4040FF bold|b=0000C0|" },
        { "256-and-true-colour", { "\x1b[38;5;196mX\x1b[38;2;1;2;3mY\x1b[39mZ" },
            "X=FF0000|Y=010203|Z=0000FF|" },
        { "background-basic-and-bright", { "\x1b[44ma\x1b[101mb\x1b[49mc" },
            "a=0000FF/bg 0000C0|b=0000FF/bg FF0000|c=0000FF|" },
        { "background-256-and-true-colour",
            { "\x1b[48;5;21ma\x1b[48;2;10;20;30mb\x1b[48:2::1:2:3mc\x1b[38:5:196md" },
            "a=0000FF/bg 0000FF|b=0000FF/bg 0A141E|c=0000FF/bg 010203|d=FF0000/bg 010203|" },
        { "bright-foreground", { "\x1b[92mg\x1b[39mn" }, "g=00B000|n=0000FF|" },
        { "bold-underline-and-off", { "\x1b[1;4mx\x1b[22my\x1b[24mz" },
            "x=0000FF bold underline|y=0000FF underline|z=0000FF|" },
        { "inverse-swaps-on-white", { "\x1b[7ma\x1b[31;43mb\x1b[27mc" },
            "a=FFFFFF/bg 0000FF|b=808000/bg B00000|c=B00000/bg 808000|" },
        { "reset-clears-everything", { "\x1b[1;4;7;31;42mx\x1b[my\x1b[0;35mz" },
            "x=008000/bg FF0000 bold underline|y=0000FF|z=A000A0|" },
        { "incomplete-extended-colour-ignored", { "\x1b[38;5mx\x1b[48;2;1;2my" }, "xy=0000FF|" },
        { "echo-untouched", { "E:\x1b[31mx" }, "\x1b[31mx=FF0000|" },
        { "colour-kept-across-lines", { "\x1b[32ma\r\n", "b" }, "a\r\nb=008000|" },
    };
    for (const auto& c : cases) {
        // Colours and unfinished sequences outlive a block, so each case starts with a fresh
        // display.
        Fixture f;
        f.options.ansi = true;
        for (const auto& b : c.blocks) {
            if (b.rfind("E:", 0) == 0)
                f.display.DisplayText(b.substr(2), false, 0);
            else
                f.Rx(b);
        }
        std::string shown;
        // Neighbouring text of equal style counts as one run even when a hidden sequence stood
        // between, as in "homeend!".
        for (const auto& seg : f.doc.Segments(0, f.doc.Length())) {
            char rgb[32];
            std::snprintf(rgb, sizeof rgb, "%06X", seg.rgb);
            shown += f.doc.Substr(seg.begin, seg.end) + "=" + rgb;
            // The background is printed only when one is set; kNoBackground marks its absence.
            if (seg.background != TextStyle::kNoBackground) {
                std::snprintf(rgb, sizeof rgb, "/bg %06X", seg.background);
                shown += rgb;
            }
            if (seg.flags & TextStyle::kBold)
                shown += " bold";
            if (seg.flags & TextStyle::kUnderline)
                shown += " underline";
            shown += "|";
        }
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST(TextDisplay, AnsiOffShowsTheBytesAndTheLogKeepsThem)
{
    const test::TempDir dir;
    Fixture f;
    f.options.useLogging = true;
    f.options.logFile = dir.File("ansi.log");
    f.Rx("\x1b[31mx");
    EXPECT_EQ(f.doc.Text(), "\x1b[31mx");
    // The switch affects later bytes only. The sequence already shown stays in the document, and
    // the second one is hidden there but still logged.
    f.options.ansi = true;
    f.Rx("\x1b[32my");
    EXPECT_EQ(f.doc.Text(), "\x1b[31mxy");
    std::ifstream in(dir.File("ansi.log"), std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, "\x1b[31mx\x1b[32my");
}

TEST(DisplayDocument, LineIndexAndSegments)
{
    DisplayDocument doc;
    doc.Append("ab\r\ncd", 1);
    doc.Append("e\nf", 2);
    ASSERT_EQ(doc.LineCount(), 3u);
    EXPECT_EQ(doc.Text().substr(doc.LineStart(0), doc.LineEnd(0) - doc.LineStart(0)), "ab");
    EXPECT_EQ(doc.Text().substr(doc.LineStart(1), doc.LineEnd(1) - doc.LineStart(1)), "cde");
    // The offset just past the last character belongs to the last line.
    EXPECT_EQ(doc.LineOfOffset(doc.Length()), 2u);
    const auto segs = doc.Segments(doc.LineStart(1), doc.LineEnd(1));
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ(segs[0].rgb, 1u);
    EXPECT_EQ(segs[1].rgb, 2u);
    EXPECT_EQ(doc.MaxLineLength(), 3u);
    doc.Clear();
    // An empty document still has one line, which is empty.
    EXPECT_EQ(doc.LineCount(), 1u);
    EXPECT_EQ(doc.Length(), 0u);
}

TEST(DisplayDocument, TextAcrossChunkBoundaries)
{
    // Pieces of odd sizes with line ends on both sides of the 1 MiB chunk edges.
    DisplayDocument doc;
    std::string all;
    std::uint32_t seed = 7;
    // A little over 3 MiB, so the text crosses three chunk edges.
    while (all.size() < 3 * 1024 * 1024 + 123) {
        seed = seed * 1103515245u + 12345u;
        // Lengths run from 1 to 70000. The last character is then replaced by a newline, so a
        // piece of length 1 is an empty line.
        std::string piece((seed >> 8) % 70000 + 1, static_cast<char>('a' + seed % 26));
        piece.back() = '\n';
        doc.Append(piece, seed & 0xFFFFFF);
        all += piece;
    }
    // Asserted first, because the slices and offsets below rely on both texts having the same
    // length.
    ASSERT_EQ(doc.Length(), all.size());
    EXPECT_EQ(doc.Text(), all);
    const std::size_t edge = 1024 * 1024;
    // Ten characters, five on each side of the first edge, must be joined from two chunks.
    EXPECT_EQ(doc.Substr(edge - 5, edge + 5), all.substr(edge - 5, 10));
    EXPECT_EQ(doc.At(2 * edge), all[2 * edge]);
    // Counting starts at 1 because the text after the last newline is a line too, even when it is
    // empty.
    std::size_t lines = 1;
    for (char c : all)
        lines += c == '\n';
    EXPECT_EQ(doc.LineCount(), lines);
    const std::size_t line = doc.LineOfOffset(edge);
    // The line that contains the edge is read whole. Its end is the offset of the newline, so + 1
    // takes that in as well.
    EXPECT_EQ(doc.Substr(doc.LineStart(line), doc.LineEnd(line) + 1),
        all.substr(doc.LineStart(line), doc.LineEnd(line) + 1 - doc.LineStart(line)));
}
