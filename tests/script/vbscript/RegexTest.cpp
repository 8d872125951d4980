// The regular-expression machine behind RegExp.
#include "script/vbscript/Regex.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrel::vbs {
namespace {

// Runs a pattern over a text and folds the outcome into one string, so that a case is a plain text
// comparison. A non-zero Compile result ends it before Search; after that come "too complex" for a
// spent step budget, "none", or the matched text followed by "|" and the text of each group. The
// vector holds start and end offsets in pairs, with pair 0 for the whole match. A negative start
// means the group took no part and prints "-", unlike an empty capture, which prints nothing.
std::string Found(
    const char* pattern, std::string_view text, bool icase = false, bool multi = false)
{
    Regex re;
    if (int err = re.Compile(pattern, icase, multi))
        return "error " + std::to_string(err);
    std::vector<int> g;
    long budget = Regex::kDefaultBudget;
    const Regex::Result r = re.Search(text, 0, g, budget);
    if (r == Regex::Result::TooComplex)
        return "too complex";
    if (r == Regex::Result::NoMatch)
        return "none";
    // The second offset is one past the end: "bc" in "abcd" gives 1 and 3, so two characters are
    // taken from offset 1.
    std::string out(
        text.substr(static_cast<std::size_t>(g[0]), static_cast<std::size_t>(g[1] - g[0])));
    for (int k = 1; k <= re.GroupCount(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        out += "|";
        // Group k sits at 2k and 2k+1. For "(\+)?(\d+)" on "n=7" group 1 is unset and group 2
        // spans 2 to 3, which gives "7|-|7".
        out += g[2 * i] < 0 ? std::string("-")
                            : std::string(text.substr(static_cast<std::size_t>(g[2 * i]),
                                static_cast<std::size_t>(g[2 * i + 1] - g[2 * i])));
    }
    return out;
}

TEST(VbsRegex, Matching)
{
    struct Case {
        const char* name;
        const char* pattern;
        const char* text;
        const char* expected;
        // Without this flag "[0-9A-F]+" stops before the small "a" in "xx1aF3" and finds "1"; with
        // it the match is "1aF3".
        bool icase = false;
        // Lets "^" match after a line break as well: "^b" finds nothing in "a\nb" until this is
        // set.
        bool multi = false;
    } cases[] = {
        { "literal", "bc", "abcd", "bc" },
        { "dot-not-newline", "a.c", "a\nc abc", "abc" },
        { "class-range", "[0-9A-F]+", "xx1aF3", "1" },
        { "class-icase", "[0-9A-F]+", "xx1aF3", "1aF3", true },
        { "negated-class", "[^,]+", ",,ab,c", "ab" },
        { "shorthands", "\\d+\\s\\w+", "id: 42 volts", "42 volts" },
        { "greedy-vs-lazy", "<.+>|", "<a><b>", "<a><b>" },
        { "lazy", "<.+?>", "<a><b>", "<a>" },
        { "counted", "\\d{2,3}", "1 12345", "123" },
        { "counted-exact", "x{3}", "xxxxx", "xxx" },
        { "optional-group", "(\\+)?(\\d+)", "n=7", "7|-|7" },
        { "alternation", "cat|dog|bird", "hotdog", "dog" },
        { "anchors", "^ab$", "ab", "ab" },
        { "anchor-fails-midline", "^b", "a\nb", "none" },
        { "multiline-anchor", "^b", "a\nb", "b", false, true },
        { "word-boundary", "\\bon\\b", "one on", "on" },
        { "backreference", "(\\w)\\1", "abccd", "cc|c" },
        { "lookahead", "\\d+(?=%)", "10 20%", "20" },
        { "negative-lookahead", "\\d+(?!\\d|%)", "20% 30", "30" },
        { "non-capturing", "(?:ab)+(c)", "ababc", "ababc|c" },
        { "hex-escape", "\\x41\\u0042", "zAB", "AB" },
        { "empty-loop-ends", "(a*)*b", "aaab", "aaab|aaa" },
        { "nested-groups", "((a)(b))", "ab", "ab|ab|a|b" },
        { "escaped-specials", "\\(\\d\\)\\.", "(5).", "(5)." },
        { "brace-literal", "a{x", "a{x", "a{x" },
        { "unclosed-group", "(ab", "ab", "error 5020" },
        { "stray-paren", "ab)", "ab", "error 5017" },
        { "unclosed-class", "[ab", "ab", "error 5019" },
        { "quantifier-first", "*a", "a", "error 5018" },
        { "double-quantifier", "a**", "a", "error 5018" },
        { "bad-range", "[z-a]", "a", "error 5017" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(c.pattern, c.text, c.icase, c.multi), c.expected) << c.name;
}

TEST(VbsRegex, HostileInputEndsInsteadOfHanging)
{
    // Exponential backtracking stops at the step budget.
    EXPECT_EQ(Found("(a+)+b", std::string(40, 'a')), "too complex");
    // No "c" follows, so plain backtracking would try about 2.5 trillion ways to split 60 letters
    // into ones and twos.
    EXPECT_EQ(Found("(a|aa)*c", std::string(60, 'a')), "too complex");
    // Long subjects run on the machine's own stack, not the process stack.
    const std::string big(1'000'000, 'x');
    // The first start already succeeds, so a million characters fit the budget. Comparing sizes
    // keeps a failure message short.
    EXPECT_EQ(Found("x+$", big).size(), big.size());
    EXPECT_EQ(Found("x*y", big), "too complex"); // quadratic: every start scans to the end
    // The prefix is enough to tell a match from "none" or "too complex"; the full result would
    // also carry the group.
    EXPECT_EQ(Found("(x|y)*$", std::string(200000, 'x')).substr(0, 3), "xxx");
    // Huge counted repetitions are refused when the program would grow too large.
    EXPECT_EQ(Found("(a{1000}){1000}", "a"), "error 5017");
}

} // namespace
} // namespace ombrel::vbs
