/*
 * Checks the rewriting of bytes into configured texts for display and of texts back into bytes for
 * sending. CharMapper does it in one pass over the input, while ApplyCharMappingByPasses takes the
 * mapped values one after another and serves as the reference. A table of worked cases runs
 * through both and through the one-off function, and random tables compare the first two. The last
 * two tests use extreme tables to check the limit on nested texts and the size of the output.
 */
#include "charmap/CharMapper.h"

#include <gtest/gtest.h>

#include <random>

using ombrel::ApplyCharMapping;
using ombrel::ApplyCharMappingByPasses;
using ombrel::CharMapper;
using ombrel::CharTextTable;

namespace {

// The prefix brings its own line feed and takes the place of one inside the input. Its digits,
// blanks and punctuation can be mapped too, so a table may change the time stamp itself.
const std::string kPrefix = "\n22.12.2026 03:04:05.006 - ";

struct Slot {
    unsigned char value;
    const char* text;
};

struct Case {
    const char* name;
    std::vector<Slot> slots;
    bool active;
    bool send;
    bool timestamps;
    std::string input;
    std::string expected;
    // What the call must return. In these cases it is true only for display with time stamps when
    // the input ends in a line feed. That last line feed stays a line feed and does not become a
    // prefix.
    bool result;
};

CharTextTable MakeTable(const std::vector<Slot>& slots, bool active)
{
    CharTextTable table;
    table.SetActive(active);
    for (const Slot& slot : slots)
        table.SetText(slot.value, slot.text);
    return table;
}

// The rule behind the cases is that values take effect in ascending order. A text put in for one
// value is open to rewriting by higher values, but not by lower ones, whose turn has passed.
TEST(CharMapper, RewritesInAscendingOrder)
{
    // Carriage return first becomes "<CR>", and 0x3C then turns its "<" into "[", giving "[CR>".
    // In the next case 0x01 has already been handled when 0x41 brings in a new 0x01, so that byte
    // stays. Sending works upwards as well: in "abc" the text "ab" becomes "A", and the resulting
    // "Ac" is the text of 0x42, which leaves "B".
    const std::vector<Case> cases = {
        { "display-plain", { { 0x01, "<SOH>" } }, true, false, false,
            "a\x01"
            "b",
            "a<SOH>b", false },
        { "display-higher-rewrites-lower-text", { { 0x0D, "<CR>" }, { 0x3C, "[" } }, true, false,
            false, "\r", "[CR>", false },
        { "display-lower-not-rewritten-by-later-text", { { 0x01, "X" }, { 0x41, "a\x01" } }, true,
            false, false, "A\x01", "a\x01X", false },
        { "display-ignores-active-flag", { { 0x07, "<BEL>" } }, false, false, false, "\a", "<BEL>",
            false },
        { "display-nul-untouched", { { 0x01, "x" } }, true, false, false, std::string("\0\x01", 2),
            std::string("\0x", 2), false },
        { "ts-off-mapping-letter-lf", { { 0x61, "ZZ" } }, false, false, true, "a\n", "a\n", true },
        { "ts-off-mapping-inner-lf", {}, false, false, true, "a\nb", "a" + kPrefix + "b", false },
        { "ts-blank-mapped-in-prefix", { { 0x20, "_" } }, true, false, true, "x\ny",
            "x\n22.12.2026_03:04:05.006_-_y", false },
        { "ts-crlf-with-cr-text", { { 0x0D, "<CR>" } }, true, false, true, "\r\n", "<CR>\n", true },
        { "ts-lone-cr-with-cr-text", { { 0x0D, "<CR>" } }, true, false, true, "\r", "<CR>", false },
        // The text appended for a final line feed is added after the rewrite and stays as it is.
        { "ts-lf-text-and-final-lf", { { 0x0A, "<LF>" }, { 0x3C, "{" } }, true, false, true,
            "a\nb\n", "a{LF>" + kPrefix + "b<LF>\n", true },
        { "ts-lower-text-meets-lf", { { 0x01, "\n" }, { 0x30, "o" } }, true, false, true, "\x01",
            "\n22.12.2o26 o3:o4:o5.oo6 - ", false },
        { "send-plain", { { 0x01, "<SOH>" } }, true, true, false, "x<SOH>y", "x\x01y", false },
        { "send-matches-after-lower-values", { { 0x41, "ab" }, { 0x42, "Ac" } }, true, true, false,
            "abc", "B", false },
        { "send-left-to-right-no-overlap", { { 0x01, "aa" } }, true, true, false, "aaa",
            "\x01"
            "a",
            false },
        { "send-ignores-prefix", { { 0x01, "x" } }, true, true, true, "x\n", "\x01\n", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CharTextTable table = MakeTable(c.slots, c.active);
        // An empty optional means no time stamps. Without them the display cases rewrite even when
        // the table is inactive, while with them an inactive table leaves just the prefixes.
        std::optional<std::string_view> prefix;
        if (c.timestamps)
            prefix = kPrefix;
        // Each variant rewrites its string in place, so each one needs a fresh copy of the input.
        std::string fast = c.input;
        EXPECT_EQ(CharMapper(table).Apply(fast, c.send, prefix), c.result);
        EXPECT_EQ(fast, c.expected);
        std::string oneOff = c.input;
        EXPECT_EQ(ApplyCharMapping(oneOff, c.send, prefix, table), c.result);
        EXPECT_EQ(oneOff, c.expected);
        std::string reference = c.input;
        EXPECT_EQ(ApplyCharMappingByPasses(reference, c.send, prefix, table), c.result);
        EXPECT_EQ(reference, c.expected);
    }
}

std::string RandomBytes(std::mt19937& rng, std::size_t length, bool withNul)
{
    // Mostly a narrow band of values so that texts meet mapped values often, plus line feeds.
    std::uniform_int_distribution<int> band(1, 24);
    std::uniform_int_distribution<int> any(withNul ? 0 : 1, 255);
    std::uniform_int_distribution<int> pick(0, 9);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        const int kind = pick(rng);
        // Six draws in ten come from the narrow band, two are line feeds and two come from the
        // full range.
        const int value = kind < 6 ? band(rng) : kind < 8 ? '\n' : any(rng);
        out.push_back(static_cast<char>(value));
    }
    return out;
}

TEST(CharMapper, OnePassEqualsPassesOnRandomTables)
{
    // The fixed seed gives the same tables on each run with the same standard library, so the
    // round number in a failure message can be reproduced.
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> slotCount(0, 40);
    std::uniform_int_distribution<int> textLength(0, 6);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> band(1, 24);
    std::bernoulli_distribution coin(0.5);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        CharTextTable table;
        table.SetActive(coin(rng));
        const int slots = slotCount(rng);
        for (int s = 0; s < slots; ++s) {
            // About half of the slots lie in the band that the random texts draw from, which makes
            // texts that contain mapped values common.
            const int v = coin(rng) ? band(rng) : value(rng);
            table.SetText(static_cast<unsigned char>(v),
                RandomBytes(rng, static_cast<std::size_t>(textLength(rng)), false));
        }
        const CharMapper mapper(table);
        // A table that reaches the expansion limit gives shortened output, which cannot match the
        // reference, so it is skipped. The question includes the prefix because its characters are
        // expanded too.
        if (mapper.TruncatedWith(kPrefix))
            continue;
        const std::string input = RandomBytes(rng, 64, true);
        for (const bool timestamps : { false, true }) {
            std::optional<std::string_view> prefix;
            if (timestamps)
                prefix = kPrefix;
            std::string fast = input;
            std::string reference = input;
            const bool fastResult = mapper.Apply(fast, false, prefix);
            const bool referenceResult = ApplyCharMappingByPasses(reference, false, prefix, table);
            ASSERT_EQ(fast, reference) << "round " << round << " timestamps " << timestamps;
            ASSERT_EQ(fastResult, referenceResult);
            ++compared;
        }
    }
    // Each table that is not skipped adds two comparisons, 800 at most. More than 600 means that
    // at least 301 of the 400 tables were really compared, so the test cannot pass by skipping.
    EXPECT_GT(compared, 600);
}

TEST(CharMapper, NestingTableIsCappedNotExploded)
{
    // Every slot holds 30 copies of the next value: the literal passes would need 30^255 bytes.
    CharTextTable table;
    table.SetActive(true);
    for (int v = 1; v < 255; ++v)
        table.SetText(static_cast<unsigned char>(v), std::string(30, static_cast<char>(v + 1)));
    table.SetText(255, "end");
    const CharMapper mapper(table);
    EXPECT_TRUE(mapper.Truncated());
    std::string block(1000, '\x01');
    block += '\n';
    mapper.Apply(block, false, kPrefix);
    // The block has 1000 bytes plus the line feed, and no input byte may grow beyond the limit.
    EXPECT_LE(block.size(), 1001 * CharMapper::kMaxExpansion);
    EXPECT_EQ(mapper.Expansion(254).size(), 90u); // 30 x "end"
    EXPECT_EQ(mapper.Expansion(253).size(), 2700u);
    // In full this would be 30 x 2700 = 81000 bytes, so here the limit takes hold.
    EXPECT_EQ(mapper.Expansion(252).size(), CharMapper::kMaxExpansion);
}

TEST(CharMapper, EverySlotSetStaysLinear)
{
    CharTextTable table;
    table.SetActive(true);
    table.SetText(0, std::string(30, 'N'));
    // These texts consist of digits and angle brackets, which are mapped themselves. Nesting still
    // ends soon, because a character is rewritten only by values whose turn is yet to come.
    for (int v = 1; v < 256; ++v)
        table.SetText(static_cast<unsigned char>(v), "<" + std::to_string(v) + ">");
    const CharMapper mapper(table);
    EXPECT_FALSE(mapper.Truncated());
    std::string block(65536, '\0');
    mapper.Apply(block, false);
    EXPECT_EQ(block.size(), 65536u); // NUL is never rewritten here; the formatter handles it
    // The mapped 0x05 expands through several slots and the last line feed makes the call return
    // true. The reference must arrive at the same text.
    std::string text = "\x05\n";
    std::string reference = text;
    EXPECT_TRUE(mapper.Apply(text, false, kPrefix));
    ApplyCharMappingByPasses(reference, false, kPrefix, table);
    EXPECT_EQ(text, reference);
}

} // namespace
