/*
 * Checks the search over a display document and the decoding of displayed bytes. A search is
 * started with a pattern and then driven by calling Step with a slice size until it returns false,
 * so long texts can be searched in portions. Matches are byte offsets into the document. The
 * search follows its document: appended data gives it more work, and a clear makes it begin again.
 * The decoding test walks byte strings one character at a time.
 */
#include "display/core/DisplaySearch.h"
#include "display/core/DisplayCharset.h"
#include "display/core/DisplayDocument.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ombrel;
using Offsets = std::vector<std::size_t>;

namespace {

Offsets SearchAll(const DisplayDocument& doc, const std::string& pattern, bool matchCase,
    DisplayCharset charset, std::size_t slice)
{
    DisplaySearch search(doc);
    search.Start(pattern, matchCase, charset);
    int steps = 0;
    // Step returns true while work is left, so this loop ends only once the present text has been
    // searched.
    while (search.Step(slice))
        ++steps;
    EXPECT_TRUE(search.Done());
    return search.Matches();
}

} // namespace

TEST(DisplaySearch, MatchesInEverySliceSize)
{
    struct Row {
        const char* name;
        std::string text;
        std::string pattern;
        bool matchCase;
        DisplayCharset charset;
        Offsets expected;
    };
    // Offsets count bytes, not characters: the second umlaut word starts at 7 in UTF-8, where the
    // umlaut takes two bytes, and at 6 in Windows-1252. After a match the search goes on behind
    // it, so "aa" in "aaaa" is found at 0 and 2, not at 1.
    const Row rows[] = {
        { "plain", "OK\r\nERROR\r\nOK\r\n", "OK", true, DisplayCharset::Utf8, { 0, 11 } },
        { "case-matters", "ok OK Ok", "OK", true, DisplayCharset::Utf8, { 3 } },
        { "case-ignored", "ok OK Ok", "oK", false, DisplayCharset::Utf8, { 0, 3, 6 } },
        { "no-overlap", "aaaa", "aa", true, DisplayCharset::Utf8, { 0, 2 } },
        { "line-end-bytes", "a\r\nb\r\n", "\r\n", true, DisplayCharset::Utf8, { 1, 4 } },
        { "utf8-umlaut-any-case", "\xC3\x84rger \xC3\xA4rger", "\xC3\xA4rger", false,
            DisplayCharset::Utf8, { 0, 7 } },
        { "1252-umlaut-any-case", "\xC4rger \xE4rger", "\xE4RGER", false,
            DisplayCharset::Windows1252, { 0, 6 } },
        { "pattern-longer-than-text", "ab", "abc", true, DisplayCharset::Utf8, {} },
        { "not-there", "abcabc", "x", true, DisplayCharset::Utf8, {} },
    };
    for (const Row& row : rows) {
        DisplayDocument doc;
        // Colour runs do not split matches.
        doc.Append(row.text.substr(0, row.text.size() / 2), 1);
        // The cut can fall inside a match: "ok OK Ok" is split after 4 bytes, between the O and
        // the K of the match at 3.
        doc.Append(row.text.substr(row.text.size() / 2), 2);
        // A slice of 1 is shorter than most of the patterns, so matches must also be found across
        // slice borders; the last size takes a whole text in one step.
        for (const std::size_t slice :
            { std::size_t { 1 }, std::size_t { 2 }, std::size_t { 3 }, std::size_t { 1 } << 20 }) {
            SCOPED_TRACE(std::string(row.name) + " slice " + std::to_string(slice));
            EXPECT_EQ(SearchAll(doc, row.pattern, row.matchCase, row.charset, slice), row.expected);
        }
    }
}

TEST(DisplaySearch, FollowsAppendsAndClears)
{
    DisplayDocument doc;
    DisplaySearch search(doc);
    doc.Append("xx A", 1);
    search.Start("AB", true, DisplayCharset::Utf8);
    while (search.Step(2)) { }
    EXPECT_TRUE(search.Matches().empty());
    // The match that an append completes is found: the half at the end was not given up.
    doc.Append("B yy AB", 1);
    EXPECT_FALSE(search.Done());
    while (search.Step(2)) { }
    // The text is now "xx AB yy AB". FirstAtOrAfter returns an index into Matches, and 2, the
    // number of matches, means that none follows.
    EXPECT_EQ(search.Matches(), (Offsets { 3, 9 }));
    EXPECT_EQ(search.FirstAtOrAfter(4), 1u);
    EXPECT_EQ(search.FirstAtOrAfter(10), 2u);

    // No Step runs between the clear and the append, so the search must notice the clear although
    // the document holds text again; otherwise the old offsets 3 and 9 would remain.
    doc.Clear();
    doc.Append("AB", 1);
    while (search.Step(2)) { }
    EXPECT_EQ(search.Matches(), (Offsets { 0 }));

    search.Stop();
    EXPECT_FALSE(search.Active());
    EXPECT_FALSE(search.Step(100));
    EXPECT_TRUE(search.Matches().empty());
}

TEST(DisplayCharset, DecodingHidesNoByte)
{
    struct Row {
        const char* name;
        std::string bytes;
        DisplayCharset charset;
        std::u32string shown;
    };
    // Bytes that do not form valid UTF-8 are shown singly as Windows-1252: the cut sequence E2 82
    // becomes two characters. Overlong forms, surrogates and codes beyond U+10FFFF count as
    // invalid too.
    const Row rows[] = {
        { "utf8-text", "\xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC", DisplayCharset::Utf8, U"äöü €" },
        { "four-byte", "\xF0\x9F\x98\x80", DisplayCharset::Utf8, U"\U0001F600" },
        { "lone-1252-bytes", "\xE4 \x80", DisplayCharset::Utf8, U"ä €" },
        { "cut-sequence", "\xE2\x82", DisplayCharset::Utf8, U"â\u201A" },
        { "overlong", "\xC0\xAF", DisplayCharset::Utf8, U"À¯" },
        { "surrogate", "\xED\xA0\x80", DisplayCharset::Utf8, U"í\u00A0\u20AC" },
        { "beyond-unicode", "\xF4\x90\x80\x80", DisplayCharset::Utf8, U"ô\u0090\u20AC\u20AC" },
        { "1252-set", "\xC3\xA4", DisplayCharset::Windows1252, U"Ã¤" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::u32string shown;
        std::size_t bytes = 0;
        for (std::string_view rest = row.bytes; !rest.empty();) {
            const DecodedChar c = DecodeDisplayChar(rest, row.charset);
            shown.push_back(c.code);
            bytes += c.length;
            // The loop relies on a length of at least 1; the sum checked below proves that no byte
            // was skipped or read twice.
            rest.remove_prefix(c.length);
        }
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(bytes, row.bytes.size());
    }
    EXPECT_EQ(DisplayBytesToUtf8("\xE4\xC3\xA4", DisplayCharset::Utf8), "\xC3\xA4\xC3\xA4");
    EXPECT_EQ(Utf8ToDisplayBytes("\xC3\xA4\xE2\x82\xAC", DisplayCharset::Windows1252), "\xE4\x80");
    EXPECT_EQ(ParseDisplayCharset("windows-1252"), DisplayCharset::Windows1252);
    EXPECT_EQ(ParseDisplayCharset(""), DisplayCharset::Utf8);
    EXPECT_EQ(ParseDisplayCharset("latin1"), DisplayCharset::Utf8);
}

TEST(DisplaySearch, StopsAtItsMostMatches)
{
    DisplayDocument doc;
    doc.Append(std::string(100, 'x'), 1);
    // The second argument caps the number of matches. The search counts as done at 10, with 90
    // characters still unsearched, and only a new Start lifts the cap state.
    DisplaySearch search(doc, 10);
    search.Start("x", true, DisplayCharset::Utf8);
    while (search.Step(7)) { }
    EXPECT_TRUE(search.Done());
    EXPECT_TRUE(search.Capped());
    EXPECT_EQ(search.Matches().size(), 10u);
    doc.Append("x", 1); // more data does not start it again
    EXPECT_TRUE(search.Done());
    search.Start("y", true, DisplayCharset::Utf8);
    EXPECT_FALSE(search.Capped());
}
