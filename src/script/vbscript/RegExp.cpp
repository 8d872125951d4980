/*
 * Gives scripts a regular expression object, the match objects it returns and the lists that hold
 * them. RegExpObject stores just the pattern text and three flags; Test, Execute and Replace
 * compile a fresh Regex from them and search through Next. Execute and Replace move a start offset
 * along the text until no match is left, or stop after one match when the global flag is off. Each
 * search fills g with offsets: g[2*k] and g[2*k+1] bound group k, where k = 0 is the whole match.
 * Member names are compared in lower case, and errors are raised on the Interpreter and passed up
 * as the return value.
 */
#include "RegExp.h"

#include "Interpreter.h"

#include "Regex.h"

namespace ombrel::vbs {

namespace {

bool Compile(
    Interpreter& in, const std::string& pattern, bool ignoreCase, bool multiLine, Regex& out)
{
    const int error = out.Compile(pattern, ignoreCase, multiLine);
    return error == 0 || in.Raise(error);
}

// Finds the next match; false at the end or (after raising) when the search is too costly.
bool Next(Interpreter& in, const Regex& re, const std::string& text, std::size_t start,
    std::vector<int>& groups, long& budget, bool& found)
{
    // budget is shared by all searches of one script call, so many cheap matches can use it up
    // just as one costly match can.
    const Regex::Result r = re.Search(text, start, groups, budget);
    if (r == Regex::Result::TooComplex)
        return in.Raise(err::OutOfStackSpace);
    // Finding nothing is not an error: the function still returns true and found is false, so
    // callers have to test both.
    found = r == Regex::Result::Match;
    return true;
}

std::string Group(const std::string& text, const std::vector<int>& g, std::size_t k)
{
    // Gives an empty string for a group number past the vector, for a group that took no part in
    // the match (-1) and for an end before its start. With g = {0, 5, 2, 4}, group 1 is the two
    // characters from offset 2.
    if (2 * k + 1 >= g.size() || g[2 * k] < 0 || g[2 * k + 1] < g[2 * k])
        return {};
    return text.substr(
        static_cast<std::size_t>(g[2 * k]), static_cast<std::size_t>(g[2 * k + 1] - g[2 * k]));
}

void Expand(const std::string& repl, const std::string& text, const std::vector<int>& g, int groups,
    std::string& out)
{
    // g must come from a successful search, because the prefix and suffix forms below use g[0] and
    // g[1] without a test.
    for (std::size_t k = 0; k < repl.size(); ++k) {
        const char c = repl[k];
        if (c != '$' || k + 1 >= repl.size()) {
            out += c;
            continue;
        }
        const char n = repl[k + 1];
        if (n == '$') {
            out += '$';
            ++k;
        } else if (n == '&') {
            out += Group(text, g, 0);
            ++k;
        } else if (n == '`') {
            out += text.substr(0, static_cast<std::size_t>(g[0]));
            ++k;
        } else if (n == '\'') {
            out += text.substr(static_cast<std::size_t>(g[1]));
            ++k;
        } else if (n >= '0' && n <= '9') {
            int num = n - '0';
            std::size_t used = 1;
            // A second digit is taken only if the two-digit number is within the group count. With
            // 3 groups, "$12" gives group 1 followed by a literal 2; with 12 groups it gives group
            // 12.
            if (k + 2 < repl.size() && repl[k + 2] >= '0' && repl[k + 2] <= '9'
                && num * 10 + (repl[k + 2] - '0') <= groups) {
                num = num * 10 + (repl[k + 2] - '0');
                used = 2;
            }
            if (num >= 1 && num <= groups) {
                out += Group(text, g, static_cast<std::size_t>(num));
                // The loop's own ++k accounts for the '$', so just the digits are added here.
                k += used;
            } else {
                // For a number that names no group, such as $4 with 3 groups, the '$' is emitted
                // alone and the digit follows as ordinary text on the next pass.
                out += c;
            }
        } else {
            out += c;
        }
    }
}

} // namespace

bool RegExpObject::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    const bool put = kind == InvokeKind::Let;
    if (name == "pattern" || name == "global" || name == "ignorecase" || name == "multiline") {
        if (put) {
            // The value being assigned is the last argument, so a Let must arrive with args not
            // empty.
            const Value& v = args.back();
            // The pattern is stored without being parsed; a syntax error in it is raised by the
            // next Test, Execute or Replace.
            if (name == "pattern")
                return in.Fail(ToStr(v, m_pattern));
            bool b = false;
            if (!in.Fail(ToBool(v, b)))
                return false;
            (name == "global" ? m_global : name == "ignorecase" ? m_ignoreCase : m_multiLine) = b;
            return true;
        }
        if (name == "pattern")
            result = Value::Str(m_pattern);
        else
            result = Value::Bool(name == "global" ? m_global
                    : name == "ignorecase"        ? m_ignoreCase
                                                  : m_multiLine);
        return true;
    }
    if (name == "test" || name == "execute" || name == "replace") {
        const std::size_t want = name == "replace" ? 2 : 1;
        if (args.size() != want)
            return in.Raise(err::WrongArgumentCount);
        std::string text, repl;
        if (!in.Fail(ToStr(args[0], text)) || (want == 2 && !in.Fail(ToStr(args[1], repl))))
            return false;
        // Compiling on each call means that a changed pattern or flag takes effect at once, with
        // no cached program to invalidate.
        Regex re;
        if (!Compile(in, m_pattern, m_ignoreCase, m_multiLine, re))
            return false;
        std::vector<int> g;
        bool found = false;
        // The machine's steps count against the script's own step limit.
        const long initial = in.RegexBudget();
        long budget = initial;
        struct Charge {
            Interpreter& in;
            const long& initial;
            long& left;
            // Charging in a destructor makes each return below pay for its steps, the error
            // returns included. A budget driven below zero counts as nothing left. One script step
            // is charged per 100 regex steps, rounded down, so 2,550 used cost 25.
            ~Charge()
            {
                in.ChargeSteps(static_cast<std::uint64_t>(initial - std::max(0L, left)) / 100);
            }
        } charge { in, initial, budget };
        if (name == "test") {
            // Test searches from offset 0 whatever the global flag says, and keeps no position
            // between calls.
            if (!Next(in, re, text, 0, g, budget, found))
                return false;
            result = Value::Bool(found);
            return true;
        }
        std::vector<Value> matches;
        std::string out;
        std::size_t start = 0, copied = 0;
        // The bound includes text.size(), so a pattern that can match nothing may also match at
        // the very end.
        while (start <= text.size()) {
            if (!Next(in, re, text, start, g, budget, found))
                return false;
            if (!found)
                break;
            const auto b = static_cast<std::size_t>(g[0]), e = static_cast<std::size_t>(g[1]);
            if (name == "execute") {
                std::vector<Value> subs;
                for (int k = 1; k <= re.GroupCount(); ++k) {
                    const std::size_t i = static_cast<std::size_t>(k);
                    // A group that took no part gives a default Value, which keeps it apart from a
                    // group that matched an empty string.
                    subs.push_back(g[2 * i] >= 0 ? Value::Str(Group(text, g, i)) : Value());
                }
                matches.push_back(Value::Obj(std::make_shared<MatchObject>(
                    text.substr(b, e - b), static_cast<std::int64_t>(b), std::move(subs))));
                if (matches.size() > in.MaxArrayElements())
                    return in.Raise(err::OutOfMemory);
            } else {
                // copied is the end of the previous match and b is at or beyond it, so the
                // subtraction cannot wrap. Replacing "b" with "x" globally in "abcb" appends "a",
                // "x", "c", "x".
                out.append(text, copied, b - copied);
                Expand(repl, text, g, re.GroupCount(), out);
                copied = e;
                if (out.size() > in.MaxStringLength())
                    return in.Raise(err::OutOfStringSpace);
            }
            if (!m_global)
                break;
            // Without the extra step the same empty match would be found again. copied stays at e,
            // so the skipped character is carried over with the next gap: an empty pattern
            // replaced by "-" turns "ab" into "-a-b-".
            start = e == b ? e + 1 : e; // an empty match moves on by one
        }
        if (name == "execute") {
            result = Value::Obj(
                std::make_shared<ValueCollection>("IMatchCollection2", std::move(matches)));
        } else {
            // Adds what follows the last match; if nothing matched, copied is 0 and the result
            // equals the input.
            out.append(text, std::min(copied, text.size()), std::string::npos);
            result = Value::Str(std::move(out));
        }
        return true;
    }
    return in.Raise(
        err::NoSuchMember, std::string(ErrorDescription(err::NoSuchMember)) + ": '" + name + "'");
}

bool ValueCollection::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    if (kind == InvokeKind::Let || kind == InvokeKind::Set)
        return in.Raise(err::NoSuchMember);
    if (name == "count" || name == "length") {
        result = Value::Long(static_cast<std::int64_t>(m_items.size()));
        return true;
    }
    if (name.empty() || name == "item") {
        if (args.size() != 1)
            return in.Raise(err::WrongArgumentCount);
        std::int32_t k = 0;
        if (!in.Fail(ToLong(args[0], k)))
            return false;
        // Indexes start at 0. The sign is tested first because a negative k would turn into a huge
        // size_t.
        if (k < 0 || static_cast<std::size_t>(k) >= m_items.size())
            return in.Raise(err::InvalidCall);
        result = m_items[static_cast<std::size_t>(k)];
        return true;
    }
    return in.Raise(
        err::NoSuchMember, std::string(ErrorDescription(err::NoSuchMember)) + ": '" + name + "'");
}

bool ValueCollection::Enumerate(Interpreter&, std::vector<Value>& items)
{
    items = m_items;
    return true;
}

bool MatchObject::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    if (kind == InvokeKind::Let || kind == InvokeKind::Set)
        return in.Raise(err::NoSuchMember);
    // SubMatches(k) is answered by a temporary collection, whose Item checks the argument count
    // and range. This must come before the general refusal of arguments below.
    if (name == "submatches" && !args.empty()) {
        ValueCollection subs("ISubMatches", m_subMatches);
        return subs.Invoke(in, "", args, InvokeKind::Get, result);
    }
    if (!args.empty())
        return in.Raise(err::WrongArgumentCount);
    if (name.empty() || name == "value") {
        result = Value::Str(m_value);
        return true;
    }
    if (name == "firstindex") {
        result = Value::Long(m_firstIndex);
        return true;
    }
    if (name == "length") {
        result = Value::Long(static_cast<std::int64_t>(m_value.size()));
        return true;
    }
    if (name == "submatches") {
        result = Value::Obj(std::make_shared<ValueCollection>("ISubMatches", m_subMatches));
        return true;
    }
    return in.Raise(
        err::NoSuchMember, std::string(ErrorDescription(err::NoSuchMember)) + ": '" + name + "'");
}

} // namespace ombrel::vbs
