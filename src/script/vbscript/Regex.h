#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel::vbs {

/// The regular expressions of RegExp, compiled to a small backtracking machine with an
/// explicit stack and a step budget: no pattern and no subject can exhaust the machine
/// stack or run without end. Syntax: literals, . [] [^] \d \w \s \D \W \S \b \B ^ $,
/// groups ( ) (?: ) (?= ) (?! ), | , * + ? {n} {n,} {n,m} and their lazy forms, \1..\9,
/// \n \r \t \f \v \xHH \uHHHH.
class Regex {
public:
    enum class Result { Match, NoMatch, TooComplex };

    /// 0 on success, otherwise the error number (5017 syntax, 5018 quantifier, 5019 ']',
    /// 5020 ')').
    int Compile(std::string_view pattern, bool ignoreCase, bool multiLine);

    /// Finds the first match at or after `start`. `groups` receives begin/end pairs
    /// (-1 when a group did not take part), group 0 first. `budget` is the number of machine
    /// steps left; TooComplex when it runs out.
    Result Search(
        std::string_view text, std::size_t start, std::vector<int>& groups, long& budget) const;
    static constexpr long kDefaultBudget = 20'000'000;
    int GroupCount() const { return m_groups; }

    enum class Op : std::uint8_t {
        Char,
        Any,
        Class,
        Bol,
        Eol,
        WordB,
        NotWordB,
        Split,
        Jmp,
        Save,
        Backref,
        Mark,
        Check,
        Look,
        Match,
    };
    struct Inst {
        Op op = Op::Match;
        int x = 0; ///< target, slot, class or sub-program
        int y = 0; ///< second target; for Look: 1 = negative
        unsigned char c = 0;
    };
    struct Program {
        std::vector<Inst> code;
    };
    struct Node; ///< parsed pattern, private to the implementation file

private:
    friend struct RegexParser;
    Result Run(const Program& prog, std::string_view text, std::size_t pos, std::vector<int>& caps,
        long& budget, int depth) const;
    bool Fold(unsigned char a, unsigned char b) const;

    std::vector<Program> m_programs; ///< 0 is the main program, others are lookaheads
    std::vector<std::vector<bool>> m_classes;
    int m_groups = 0;
    int m_marks = 0;
    bool m_ignoreCase = false;
    bool m_multiLine = false;
};

} // namespace ombrel::vbs
