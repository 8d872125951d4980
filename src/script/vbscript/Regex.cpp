/*
 * A backtracking regular expression engine over single bytes. Regex::Compile lets RegexParser turn
 * the pattern into a tree of Nodes, then Compiler flattens the tree into instruction lists:
 * program 0 is the pattern itself and each lookahead gets a further one. Search tries Run at one
 * start offset after another, and Run steps through the instructions, keeping its choices on an
 * explicit stack that it unwinds on failure. Capture numbers, class indexes and mark numbers given
 * out while compiling are the slots that Run uses, so the tree, the programs and the class table
 * must come from the same Compile call.
 */
#include "Regex.h"
#include "platform/AsciiText.h"

#include <memory>

namespace ombrel::vbs {

namespace {

// Limit for each instruction list. Counted repeats copy their body, so a short pattern such as
// a{70000} would pass it, and Compile then returns an error.
constexpr std::size_t kMaxProgram = 60000;
// Parentheses are parsed by recursion, as are the compile steps for them, so this bounds the
// native call depth.
constexpr int kMaxNesting = 200;
// Counted in stack entries of four ints each, which is about 128 MB with 4-byte ints.
constexpr std::size_t kMaxBacktrack = 8'000'000;

unsigned char AsciiLower(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    // Bytes 0xC0 to 0xDE other than 0xD7 fold by the same offset of 32, so 0xC9 becomes 0xE9.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    return c;
}

unsigned char Upper(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    // Mirror of the upper range in AsciiLower: 0xE0 to 0xFE without 0xF7. The two must stay in
    // step, because classes are widened with both while single characters are compared with
    // AsciiLower alone.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    return c;
}

bool IsWord(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// One node of the syntax tree. The kind decides which fields count: c for Char, cls (an index into
// m_classes) for Class, min, max and greedy for Repeat, negate for Look, and group for both Group
// and Backref. Group, Repeat and Look have exactly one kid; Concat may have none, which matches
// the empty string.
struct Regex::Node {
    enum class Kind {
        Empty,
        Char,
        Any,
        Class,
        Bol,
        Eol,
        WordB,
        NotWordB,
        Group,
        Concat,
        Alt,
        Repeat,
        Backref,
        Look
    };
    Kind kind = Kind::Empty;
    unsigned char c = 0;
    int cls = 0;
    int group = -1; ///< capture number, -1 for (?: )
    int min = 0, max = 0; ///< max -1: unbounded
    bool greedy = true;
    bool negate = false;
    std::vector<std::unique_ptr<Node>> kids;
};

using NodePtr = std::unique_ptr<Regex::Node>;

// Recursive descent parser: ParseAlt calls ParseConcat, which calls ParseRepeat, which calls
// ParseAtom, which returns to ParseAlt inside parentheses. A null result means that parsing failed
// and error is set, and each level passes it straight up. Captures are counted and classes stored
// in re as they are met.
struct RegexParser {
    Regex& re;
    std::string_view p;
    std::size_t pos = 0;
    int depth = 0;
    int error = 0;

    bool AtEnd() const { return pos >= p.size(); }
    // The end reads as '\0', the same as a real zero byte in the pattern, so loops that accept
    // arbitrary characters test AtEnd as well.
    char Peek() const { return AtEnd() ? '\0' : p[pos]; }

    NodePtr Make(Regex::Node::Kind k)
    {
        auto n = std::make_unique<Regex::Node>();
        n->kind = k;
        return n;
    }

    int NewClass(std::vector<bool> set)
    {
        // Widening the set with both cases once, here, lets Run test the raw byte with a single
        // lookup. For [a-c] the bytes A to C are added.
        if (re.m_ignoreCase) {
            // Works on a copy, so the loop reads the original members and not the ones it has just
            // added.
            std::vector<bool> folded = set;
            for (int c = 0; c < 256; ++c)
                if (set[static_cast<std::size_t>(c)]) {
                    folded[AsciiLower(static_cast<unsigned char>(c))] = true;
                    folded[Upper(static_cast<unsigned char>(c))] = true;
                }
            set = std::move(folded);
        }
        re.m_classes.push_back(std::move(set));
        return static_cast<int>(re.m_classes.size()) - 1;
    }

    static void AddShorthand(std::vector<bool>& set, char kind)
    {
        for (int c = 0; c < 256; ++c) {
            const auto u = static_cast<unsigned char>(c);
            bool in = false;
            switch (kind) {
            case 'd':
                in = u >= '0' && u <= '9';
                break;
            case 'D':
                in = !(u >= '0' && u <= '9');
                break;
            case 'w':
                in = IsWord(u);
                break;
            case 'W':
                in = !IsWord(u);
                break;
            case 's':
                in = IsSpace(u);
                break;
            case 'S':
                in = !IsSpace(u);
                break;
            default:
                break;
            }
            if (in)
                set[static_cast<std::size_t>(c)] = true;
        }
    }

    // A character escape after '\\' (already consumed); false for shorthand classes.
    bool EscapedChar(unsigned char& out, bool inClass)
    {
        const char e = Peek();
        ++pos;
        switch (e) {
        case 'n':
            out = '\n';
            return true;
        case 'r':
            out = '\r';
            return true;
        case 't':
            out = '\t';
            return true;
        case 'f':
            out = '\f';
            return true;
        case 'v':
            out = '\v';
            return true;
        case '0':
            out = 0;
            return true;
        // Outside a class ParseAtom has already taken \b as a word boundary, so the backspace
        // meaning is left to classes.
        case 'b':
            if (inClass) {
                out = '\b';
                return true;
            }
            break;
        case 'x':
        case 'u': {
            const int digits = e == 'x' ? 2 : 4;
            int v = 0;
            // All the digits must be present and valid before pos moves on. "\x4" followed by the
            // end therefore yields a plain 'x', and the 4 is parsed next as its own character.
            bool ok = pos + static_cast<std::size_t>(digits) <= p.size();
            for (int k = 0; ok && k < digits; ++k) {
                const int h = HexDigitValue(p[pos + static_cast<std::size_t>(k)]);
                ok = h >= 0;
                v = v * 16 + h;
            }
            if (!ok) {
                out = static_cast<unsigned char>(e);
                return true;
            }
            pos += static_cast<std::size_t>(digits);
            out = v < 256 ? static_cast<unsigned char>(v) : '?';
            return true;
        }
        default:
            break;
        }
        out = static_cast<unsigned char>(e);
        return true;
    }

    NodePtr ParseClass()
    {
        // At the character after '['.
        std::vector<bool> set(256, false);
        bool negate = false;
        if (Peek() == '^') {
            negate = true;
            ++pos;
        }
        bool first = true;
        // A ']' directly after '[' or '[^' is a member, not the end: "[]a]" holds ']' and 'a'.
        while (!AtEnd() && (Peek() != ']' || first)) {
            first = false;
            unsigned char lo = 0;
            if (Peek() == '\\') {
                ++pos;
                // Leaves the loop at the end of the pattern, where the test below reports the
                // missing ']'.
                if (AtEnd())
                    break;
                const char e = Peek();
                if (e == 'd' || e == 'D' || e == 'w' || e == 'W' || e == 's' || e == 'S') {
                    ++pos;
                    AddShorthand(set, e);
                    continue;
                }
                EscapedChar(lo, true);
            } else {
                lo = static_cast<unsigned char>(Peek());
                ++pos;
            }
            unsigned char hi = lo;
            // A '-' forms a range only if something other than ']' follows it. In "[a-]" it is an
            // ordinary member.
            if (Peek() == '-' && pos + 1 < p.size() && p[pos + 1] != ']') {
                ++pos;
                if (Peek() == '\\') {
                    ++pos;
                    if (AtEnd())
                        break;
                    EscapedChar(hi, true);
                } else {
                    hi = static_cast<unsigned char>(Peek());
                    ++pos;
                }
                if (hi < lo) {
                    error = 5017;
                    return nullptr;
                }
            }
            // The counter is an int because an unsigned char would wrap at 255 and a range ending
            // there would never finish.
            for (int c = lo; c <= hi; ++c)
                set[static_cast<std::size_t>(c)] = true;
        }
        if (AtEnd()) {
            error = 5019; // "Expected ']' in regular expression"
            return nullptr;
        }
        ++pos; // ']'
        if (negate)
            set.flip();
        auto n = Make(Regex::Node::Kind::Class);
        n->cls = NewClass(std::move(set));
        return n;
    }

    bool QuantifierAhead() const
    {
        // "{n}", "{n,}" or "{n,m}" at pos.
        std::size_t k = pos + 1;
        bool digits = false;
        while (k < p.size() && p[k] >= '0' && p[k] <= '9')
            ++k, digits = true;
        if (!digits)
            return false;
        if (k < p.size() && p[k] == ',') {
            ++k;
            while (k < p.size() && p[k] >= '0' && p[k] <= '9')
                ++k;
        }
        return k < p.size() && p[k] == '}';
    }

    NodePtr ParseAtom()
    {
        const char c = Peek();
        switch (c) {
        case '(': {
            ++pos;
            if (++depth > kMaxNesting) {
                error = 5017;
                return nullptr;
            }
            NodePtr n;
            // Other forms after "(?" are not recognised. They fall into the capture branch, where
            // the '?' is met as an atom and gives error 5018.
            if (Peek() == '?' && pos + 1 < p.size()
                && (p[pos + 1] == ':' || p[pos + 1] == '=' || p[pos + 1] == '!')) {
                const char kind = p[pos + 1];
                pos += 2;
                n = Make(kind == ':' ? Regex::Node::Kind::Group : Regex::Node::Kind::Look);
                n->negate = kind == '!';
            } else {
                n = Make(Regex::Node::Kind::Group);
                // Numbered before the contents are parsed, so groups count by their opening
                // parenthesis: in "((a)b)" the outer one is 1 and the inner one is 2.
                n->group = ++re.m_groups;
            }
            NodePtr inner = ParseAlt();
            if (!inner)
                return nullptr;
            if (Peek() != ')') {
                error = 5020; // "Expected ')' in regular expression"
                return nullptr;
            }
            ++pos;
            --depth;
            n->kids.push_back(std::move(inner));
            return n;
        }
        case '[':
            ++pos;
            return ParseClass();
        case '.':
            ++pos;
            return Make(Regex::Node::Kind::Any);
        case '^':
            ++pos;
            return Make(Regex::Node::Kind::Bol);
        case '$':
            ++pos;
            return Make(Regex::Node::Kind::Eol);
        case '*':
        case '+':
        case '?':
            error = 5018; // "Unexpected quantifier"
            return nullptr;
        case '{':
            if (QuantifierAhead()) {
                error = 5018;
                return nullptr;
            }
            break;
        case '\\': {
            ++pos;
            if (AtEnd()) {
                error = 5017;
                return nullptr;
            }
            const char e = Peek();
            if (e == 'd' || e == 'D' || e == 'w' || e == 'W' || e == 's' || e == 'S') {
                ++pos;
                std::vector<bool> set(256, false);
                AddShorthand(set, e);
                auto n = Make(Regex::Node::Kind::Class);
                n->cls = NewClass(std::move(set));
                return n;
            }
            if (e == 'b' || e == 'B') {
                ++pos;
                return Make(e == 'b' ? Regex::Node::Kind::WordB : Regex::Node::Kind::NotWordB);
            }
            // Takes one digit, so \12 is group 1 followed by a literal 2. The group need not exist
            // yet, as Run handles numbers without a capture.
            if (e >= '1' && e <= '9') {
                ++pos;
                auto n = Make(Regex::Node::Kind::Backref);
                n->group = e - '0';
                return n;
            }
            unsigned char ch = 0;
            EscapedChar(ch, false);
            auto n = Make(Regex::Node::Kind::Char);
            n->c = ch;
            return n;
        }
        default:
            break;
        }
        ++pos;
        auto n = Make(Regex::Node::Kind::Char);
        n->c = static_cast<unsigned char>(c);
        return n;
    }

    NodePtr ParseRepeat()
    {
        NodePtr atom = ParseAtom();
        if (!atom)
            return nullptr;
        int min = -1, max = -1;
        const char c = Peek();
        if (c == '*') {
            min = 0, max = -1, ++pos;
        } else if (c == '+') {
            min = 1, max = -1, ++pos;
        } else if (c == '?') {
            min = 0, max = 1, ++pos;
        } else if (c == '{' && QuantifierAhead()) {
            ++pos;
            long lo = 0, hi = -1;
            // Capping at 100000 on each digit keeps long digit strings from overflowing.
            // QuantifierAhead has already checked the form, so these loops stop at the comma or
            // the brace.
            while (Peek() >= '0' && Peek() <= '9')
                lo = std::min(lo * 10 + (Peek() - '0'), 100000L), ++pos;
            hi = lo;
            if (Peek() == ',') {
                ++pos;
                hi = -1;
                if (Peek() >= '0' && Peek() <= '9') {
                    hi = 0;
                    while (Peek() >= '0' && Peek() <= '9')
                        hi = std::min(hi * 10 + (Peek() - '0'), 100000L), ++pos;
                }
            }
            ++pos; // '}'
            // hi is -1 for an open range such as {2,}, and that must not be taken for a reversed
            // one such as {3,2}.
            if (hi >= 0 && hi < lo) {
                error = 5017;
                return nullptr;
            }
            min = static_cast<int>(lo);
            max = static_cast<int>(hi);
        } else {
            return atom;
        }
        auto n = Make(Regex::Node::Kind::Repeat);
        n->min = min;
        n->max = max;
        // A '?' after a quantifier makes it lazy. "a{2,4}?" ends up with min 2, max 4 and greedy
        // false.
        if (Peek() == '?') {
            n->greedy = false;
            ++pos;
        }
        // A second quantifier, as in "a**", has no atom of its own and is refused here.
        if (Peek() == '*' || Peek() == '+' || Peek() == '?'
            || (Peek() == '{' && QuantifierAhead())) {
            error = 5018;
            return nullptr;
        }
        n->kids.push_back(std::move(atom));
        return n;
    }

    NodePtr ParseConcat()
    {
        auto n = Make(Regex::Node::Kind::Concat);
        // Stops before '|' or ')' and leaves it to the caller. With nothing before it the result
        // is an empty Concat and not null, so "a|" and "()" are valid.
        while (!AtEnd() && Peek() != '|' && Peek() != ')') {
            NodePtr r = ParseRepeat();
            if (!r)
                return nullptr;
            n->kids.push_back(std::move(r));
        }
        return n;
    }

    NodePtr ParseAlt()
    {
        NodePtr first = ParseConcat();
        if (!first)
            return nullptr;
        if (Peek() != '|')
            return first;
        // Branches are collected in one flat node: "a|b|c" gives three kids, tried in that order
        // by Run.
        auto n = Make(Regex::Node::Kind::Alt);
        n->kids.push_back(std::move(first));
        while (Peek() == '|') {
            ++pos;
            NodePtr next = ParseConcat();
            if (!next)
                return nullptr;
            n->kids.push_back(std::move(next));
        }
        return n;
    }
};

namespace {

// Turns the tree into instructions. Jump targets are indexes in the same program, so forward ones
// are filled in after the code they skip has been emitted. Once overflow is set the output is
// unusable and Regex::Compile discards it.
struct Compiler {
    std::vector<Regex::Program>& programs;
    int& marks;
    bool overflow = false;

    int Emit(Regex::Program& prog, Regex::Op op, int x = 0, int y = 0, unsigned char c = 0)
    {
        if (prog.code.size() >= kMaxProgram) {
            overflow = true;
            // The index returned here belongs to an older instruction, so callers must check
            // overflow before they patch a target through it.
            return static_cast<int>(prog.code.size()) - 1;
        }
        prog.code.push_back({ op, x, y, c });
        return static_cast<int>(prog.code.size()) - 1;
    }
    int Here(const Regex::Program& prog) const { return static_cast<int>(prog.code.size()); }

    void Compile(const Regex::Node& n, std::size_t progIndex)
    {
        using K = Regex::Node::Kind;
        using Op = Regex::Op;
        if (overflow)
            return;
        // Valid only until programs grows: a lookahead appends to that vector and may move its
        // elements. The cases that recurse therefore index programs afresh instead of using this
        // pointer.
        Regex::Program* prog = &programs[progIndex];
        switch (n.kind) {
        case K::Empty:
            break;
        case K::Char:
            Emit(*prog, Op::Char, 0, 0, n.c);
            break;
        case K::Any:
            Emit(*prog, Op::Any);
            break;
        case K::Class:
            Emit(*prog, Op::Class, n.cls);
            break;
        case K::Bol:
            Emit(*prog, Op::Bol);
            break;
        case K::Eol:
            Emit(*prog, Op::Eol);
            break;
        case K::WordB:
            Emit(*prog, Op::WordB);
            break;
        case K::NotWordB:
            Emit(*prog, Op::NotWordB);
            break;
        case K::Backref:
            Emit(*prog, Op::Backref, n.group);
            break;
        case K::Concat:
            for (const auto& k : n.kids)
                Compile(*k, progIndex);
            break;
        case K::Group:
            // Group n records its start in slot 2n and its end in slot 2n+1. Slots 0 and 1 belong
            // to the whole match and are set by Search and Run.
            if (n.group >= 0)
                Emit(programs[progIndex], Op::Save, 2 * n.group);
            Compile(*n.kids[0], progIndex);
            if (n.group >= 0)
                Emit(programs[progIndex], Op::Save, 2 * n.group + 1);
            break;
        case K::Alt: {
            // "a|b" becomes 0 Split(1,3), 1 Char a, 2 Jmp 4, 3 Char b. Each branch but the last
            // has a Split in front and a Jmp behind; the jumps are gathered here because the
            // common exit is known only at the end.
            std::vector<int> jumps;
            for (std::size_t i = 0; i < n.kids.size(); ++i) {
                if (i + 1 < n.kids.size()) {
                    const int split
                        = Emit(programs[progIndex], Op::Split, Here(programs[progIndex]) + 1);
                    Compile(*n.kids[i], progIndex);
                    jumps.push_back(Emit(programs[progIndex], Op::Jmp));
                    if (!overflow)
                        programs[progIndex].code[static_cast<std::size_t>(split)].y
                            = Here(programs[progIndex]);
                } else {
                    Compile(*n.kids[i], progIndex);
                }
            }
            if (!overflow)
                for (int j : jumps)
                    programs[progIndex].code[static_cast<std::size_t>(j)].x
                        = Here(programs[progIndex]);
            break;
        }
        case K::Repeat: {
            // Required rounds are plain copies of the body. Copies of a capturing group share its
            // slots, so the last round decides what is captured.
            for (int i = 0; i < n.min && !overflow; ++i)
                Compile(*n.kids[0], progIndex);
            if (n.max < 0) {
                // Loop; an iteration that consumed nothing ends it.
                const int mark = marks++;
                // For "a+" the code is 0 Char a, 1 Mark, 2 Split(3,6), 3 Char a, 4 Check, 5 Jmp 1.
                // The jump returns to the Mark, not the Split, so that each round records its own
                // start position for Check.
                const int top = Emit(programs[progIndex], Op::Mark, mark);
                const int split = Emit(programs[progIndex], Op::Split);
                const int body = Here(programs[progIndex]);
                Compile(*n.kids[0], progIndex);
                Emit(programs[progIndex], Op::Check, mark);
                Emit(programs[progIndex], Op::Jmp, top);
                if (!overflow) {
                    auto& s = programs[progIndex].code[static_cast<std::size_t>(split)];
                    const int exit = Here(programs[progIndex]);
                    s.x = n.greedy ? body : exit;
                    s.y = n.greedy ? exit : body;
                }
            } else {
                std::vector<int> splits;
                // Each optional round gets its own Split, and all of them leave at the same exit.
                // "a{1,3}" is Char, Split, Char, Split, Char, where either Split can skip to the
                // end.
                for (int i = n.min; i < n.max && !overflow; ++i) {
                    splits.push_back(Emit(programs[progIndex], Op::Split));
                    const int body = Here(programs[progIndex]);
                    programs[progIndex].code.back().x = body;
                    Compile(*n.kids[0], progIndex);
                }
                if (!overflow) {
                    const int exit = Here(programs[progIndex]);
                    for (int s : splits) {
                        auto& in = programs[progIndex].code[static_cast<std::size_t>(s)];
                        const int body = s + 1;
                        // Run tries x first and keeps y for later, so swapping the two is all that
                        // separates greedy from lazy.
                        in.x = n.greedy ? body : exit;
                        in.y = n.greedy ? exit : body;
                    }
                }
            }
            break;
        }
        case K::Look: {
            // The lookahead body becomes a program of its own, closed by its own Match, so that
            // Run can call itself on it. If it stands in a counted repeat, each copy gets another
            // program.
            programs.emplace_back();
            const std::size_t sub = programs.size() - 1;
            Compile(*n.kids[0], sub);
            Emit(programs[sub], Op::Match);
            Emit(programs[progIndex], Op::Look, static_cast<int>(sub), n.negate ? 1 : 0);
            break;
        }
        }
    }
};

} // namespace

int Regex::Compile(std::string_view pattern, bool ignoreCase, bool multiLine)
{
    // With the programs emptied first, a Regex whose pattern fails to parse makes Search report no
    // match instead of running old code.
    m_programs.clear();
    m_classes.clear();
    m_groups = 0;
    m_marks = 0;
    // Must be set before parsing, because NewClass reads it while the classes are built.
    m_ignoreCase = ignoreCase;
    m_multiLine = multiLine;
    RegexParser parser { *this, pattern };
    NodePtr root = parser.ParseAlt();
    if (!root)
        return parser.error ? parser.error : 5017;
    if (!parser.AtEnd())
        return 5017; // an unmatched ')'
    m_programs.emplace_back();
    Compiler compiler { m_programs, m_marks };
    compiler.Compile(*root, 0);
    // The final Match counts towards the size limit too, so overflow is tested after it has been
    // emitted.
    compiler.Emit(m_programs[0], Op::Match);
    if (compiler.overflow) {
        // A truncated program has unset jump targets and no Match at its end, so it must not stay
        // behind for Search.
        m_programs.clear();
        return 5017;
    }
    return 0;
}

bool Regex::Fold(unsigned char a, unsigned char b) const
{
    return a == b || (m_ignoreCase && AsciiLower(a) == AsciiLower(b));
}

// Runs one program from one start offset. caps holds the capture slots and is changed in place,
// each change being recorded on the stack so that it can be undone. budget falls by one per
// instruction and is shared with nested runs, which bounds the total work even for patterns that
// backtrack exponentially.
Regex::Result Regex::Run(const Program& prog, std::string_view text, std::size_t start,
    std::vector<int>& caps, long& budget, int depth) const
{
    // For kinds 1 and 2 the pc field holds the slot number to restore from old; for kind 0 it is
    // the instruction to resume at with text position pos.
    struct Entry {
        int kind; // 0 alternative, 1 restore capture, 2 restore mark
        int pc;
        int pos;
        int old;
    };
    std::vector<Entry> stack;
    // Each run, nested ones included, has its own marks, sized for the mark numbers of all
    // programs together.
    std::vector<int> marks(static_cast<std::size_t>(m_marks), -1);
    const int n = static_cast<int>(text.size());
    int pc = 0;
    int sp = static_cast<int>(start);
    auto at = [&](int i) { return static_cast<unsigned char>(text[static_cast<std::size_t>(i)]); };
    while (true) {
        if (--budget < 0)
            return Result::TooComplex;
        const Inst& in = prog.code[static_cast<std::size_t>(pc)];
        bool ok = true;
        switch (in.op) {
        case Op::Char:
            ok = sp < n && Fold(at(sp), in.c);
            if (ok)
                ++sp, ++pc;
            break;
        case Op::Any:
            ok = sp < n && at(sp) != '\n';
            if (ok)
                ++sp, ++pc;
            break;
        case Op::Class:
            ok = sp < n && m_classes[static_cast<std::size_t>(in.x)][at(sp)];
            if (ok)
                ++sp, ++pc;
            break;
        case Op::Bol:
            // sp == 0 is tested first, so at(sp - 1) is not read before the text. Positions are
            // absolute, so a search that starts later in the text does not make '^' match there.
            ok = sp == 0 || (m_multiLine && at(sp - 1) == '\n');
            // Advancing after a failed test does no harm, since backtracking replaces pc.
            ++pc;
            break;
        case Op::Eol:
            // sp == n is tested first, so at(sp) stays inside the text. In multi-line mode '$'
            // also matches before '\r', so it finds the line end in front of "\r\n".
            ok = sp == n || (m_multiLine && (at(sp) == '\n' || at(sp) == '\r'));
            ++pc;
            break;
        case Op::WordB:
        case Op::NotWordB: {
            // Both ends of the text count as non-word. In "cat" the offsets 0 and 3 are
            // boundaries, while 1 and 2 are not.
            const bool before = sp > 0 && IsWord(at(sp - 1));
            const bool after = sp < n && IsWord(at(sp));
            ok = (before != after) == (in.op == Op::WordB);
            ++pc;
            break;
        }
        case Op::Split:
            // Each loop passes through a Split, so a test here also limits the entries that Save
            // and Mark add in between.
            if (stack.size() >= kMaxBacktrack)
                return Result::TooComplex;
            stack.push_back({ 0, in.y, sp, 0 });
            pc = in.x;
            break;
        case Op::Jmp:
            pc = in.x;
            break;
        case Op::Save:
            // The old offset goes on the stack before it is overwritten, so giving up this path
            // brings back the capture of an earlier round.
            stack.push_back({ 1, in.x, 0, caps[static_cast<std::size_t>(in.x)] });
            caps[static_cast<std::size_t>(in.x)] = sp;
            ++pc;
            break;
        case Op::Mark:
            stack.push_back({ 2, in.x, 0, marks[static_cast<std::size_t>(in.x)] });
            marks[static_cast<std::size_t>(in.x)] = sp;
            ++pc;
            break;
        case Op::Check:
            // Fails if the round has not moved since its Mark, which falls back to the loop's
            // exit. For "(?:a*)*" on "b" the inner loop takes nothing, sp is still 0 and the outer
            // loop ends instead of spinning.
            ok = sp != marks[static_cast<std::size_t>(in.x)];
            ++pc;
            break;
        case Op::Backref: {
            const std::size_t g = static_cast<std::size_t>(in.x) * 2;
            // A group number that doesn't exist, or a group without a completed capture, skips the
            // comparison and matches the empty string.
            if (g + 1 < caps.size() && caps[g] >= 0 && caps[g + 1] >= caps[g]) {
                const int len = caps[g + 1] - caps[g];
                ok = sp + len <= n;
                for (int k = 0; ok && k < len; ++k)
                    ok = Fold(at(caps[g] + k), at(sp + k));
                if (ok)
                    sp += len;
            }
            ++pc;
            break;
        }
        case Op::Look: {
            // Only lookaheads make Run call itself, so this bounds native recursion when they are
            // nested.
            if (depth > 40)
                return Result::TooComplex;
            // Works on a copy, because the nested program's Match writes slot 1, which would
            // otherwise change the outer captures. sp isn't moved either, so a lookahead consumes
            // no text.
            std::vector<int> sub = caps;
            const Result r = Run(m_programs[static_cast<std::size_t>(in.x)], text,
                static_cast<std::size_t>(sp), sub, budget, depth + 1);
            if (r == Result::TooComplex)
                return r;
            // y is 1 for a negative lookahead. A match gives true for (?=...) and false for
            // (?!...), and no match gives the reverse.
            ok = (r == Result::Match) != (in.y == 1);
            ++pc;
            break;
        }
        case Op::Match:
            if (caps.size() > 1)
                caps[1] = sp;
            return Result::Match;
        }
        if (ok)
            continue;
        // Undoes captures and marks in reverse order until an alternative turns up, so that path
        // resumes with the state it had at its Split. An empty stack means that no choices are
        // left from this start offset.
        while (true) {
            if (stack.empty())
                return Result::NoMatch;
            const Entry e = stack.back();
            stack.pop_back();
            if (e.kind == 1) {
                caps[static_cast<std::size_t>(e.pc)] = e.old;
            } else if (e.kind == 2) {
                marks[static_cast<std::size_t>(e.pc)] = e.old;
            } else {
                pc = e.pc;
                sp = e.pos;
                break;
            }
        }
    }
}

Regex::Result Regex::Search(
    std::string_view text, std::size_t start, std::vector<int>& groups, long& budget) const
{
    if (m_programs.empty())
        return Result::NoMatch;
    const std::size_t slots = 2 * static_cast<std::size_t>(m_groups + 1);
    // The earliest start offset that matches wins, even if a later one would give a longer match.
    // The end of the text is tried too, so empty matches are found there; a start beyond it gives
    // no match.
    for (std::size_t s = start; s <= text.size(); ++s) {
        // Reset for each attempt, so that no capture carries over from an earlier start offset.
        groups.assign(slots, -1);
        groups[0] = static_cast<int>(s);
        const Result r = Run(m_programs[0], text, s, groups, budget, 0);
        // TooComplex ends the search as well, since the budget is shared and a later start offset
        // would have no more of it.
        if (r != Result::NoMatch)
            return r;
    }
    groups.clear();
    return Result::NoMatch;
}

} // namespace ombrel::vbs
