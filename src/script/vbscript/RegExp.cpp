#include "RegExp.h"

#include "Interpreter.h"

#include <regex>

namespace ombrel::vbs {

namespace {

bool Compile(Interpreter& in, const std::string& pattern, bool ignoreCase, bool multiLine, std::regex& out)
{
    auto flags = std::regex::ECMAScript;
    if (ignoreCase)
        flags |= std::regex::icase;
    if (multiLine)
        flags |= std::regex::multiline;
    try {
        out = std::regex(pattern, flags);
    } catch (const std::regex_error&) {
        return in.Raise(5017);
    }
    return true;
}

} // namespace

bool RegExpObject::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    const bool put = kind == InvokeKind::Let;
    if (name == "pattern" || name == "global" || name == "ignorecase" || name == "multiline") {
        if (put) {
            const Value& v = args.back();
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
            result = Value::Bool(name == "global" ? m_global : name == "ignorecase" ? m_ignoreCase : m_multiLine);
        return true;
    }
    if (name == "test" || name == "execute") {
        if (args.size() != 1)
            return in.Raise(450);
        std::string text;
        if (!in.Fail(ToStr(args[0], text)))
            return false;
        std::regex re;
        if (!Compile(in, m_pattern, m_ignoreCase, m_multiLine, re))
            return false;
        try {
            if (name == "test") {
                result = Value::Bool(std::regex_search(text, re));
                return true;
            }
            std::vector<Value> matches;
            for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
                const std::smatch& m = *it;
                std::vector<Value> subs;
                for (std::size_t k = 1; k < m.size(); ++k)
                    subs.push_back(m[k].matched ? Value::Str(m[k].str()) : Value());
                matches.push_back(Value::Obj(std::make_shared<MatchObject>(m.str(0),
                    static_cast<std::int64_t>(m.position(0)), std::move(subs))));
                if (!m_global)
                    break;
            }
            result = Value::Obj(std::make_shared<ValueCollection>("IMatchCollection2", std::move(matches)));
        } catch (const std::regex_error&) {
            return in.Raise(5017);
        }
        return true;
    }
    if (name == "replace") {
        if (args.size() != 2)
            return in.Raise(450);
        std::string text, repl;
        if (!in.Fail(ToStr(args[0], text)) || !in.Fail(ToStr(args[1], repl)))
            return false;
        std::regex re;
        if (!Compile(in, m_pattern, m_ignoreCase, m_multiLine, re))
            return false;
        try {
            auto flags = std::regex_constants::format_default;
            if (!m_global)
                flags |= std::regex_constants::format_first_only;
            result = Value::Str(std::regex_replace(text, re, repl, flags));
        } catch (const std::regex_error&) {
            return in.Raise(5017);
        }
        return true;
    }
    return in.Raise(438, std::string(ErrorDescription(438)) + ": '" + name + "'");
}

bool ValueCollection::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    if (kind == InvokeKind::Let || kind == InvokeKind::Set)
        return in.Raise(438);
    if (name == "count" || name == "length") {
        result = Value::Long(static_cast<std::int64_t>(m_items.size()));
        return true;
    }
    if (name.empty() || name == "item") {
        if (args.size() != 1)
            return in.Raise(450);
        std::int32_t k = 0;
        if (!in.Fail(ToLong(args[0], k)))
            return false;
        if (k < 0 || static_cast<std::size_t>(k) >= m_items.size())
            return in.Raise(5);
        result = m_items[static_cast<std::size_t>(k)];
        return true;
    }
    return in.Raise(438, std::string(ErrorDescription(438)) + ": '" + name + "'");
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
        return in.Raise(438);
    if (name == "submatches" && !args.empty()) {
        ValueCollection subs("ISubMatches", m_subMatches);
        return subs.Invoke(in, "", args, InvokeKind::Get, result);
    }
    if (!args.empty())
        return in.Raise(450);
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
    return in.Raise(438, std::string(ErrorDescription(438)) + ": '" + name + "'");
}

} // namespace ombrel::vbs
