#pragma once

#include "Interpreter.h"

#include <string>
#include <string_view>
#include <vector>

namespace ombrel::vbs::builtin {

/// Argument readers for the built-in functions; each raises the conversion error itself.
inline bool Str(Interpreter& in, const std::vector<Value>& a, std::size_t i, std::string& out)
{
    return in.Fail(ToStr(a[i], out));
}

/// A text argument read where it stands, without a copy: a string argument is borrowed, any
/// other value is converted into the reader's own buffer. Lives no longer than the arguments.
class TextArg {
public:
    TextArg() = default;
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;
    bool Read(Interpreter& in, const std::vector<Value>& a, std::size_t i)
    {
        if (a[i].type == VType::String) {
            m_view = a[i].s.str();
            return true;
        }
        if (!in.Fail(ToStr(a[i], m_own)))
            return false;
        m_view = m_own;
        return true;
    }
    operator std::string_view() const { return m_view; }
    std::string_view view() const { return m_view; }
    std::size_t size() const { return m_view.size(); }
    bool empty() const { return m_view.empty(); }

private:
    std::string_view m_view;
    std::string m_own;
};

inline bool Lng(Interpreter& in, const std::vector<Value>& a, std::size_t i, std::int32_t& out)
{
    return in.Fail(ToLong(a[i], out));
}

inline bool Dbl(Interpreter& in, const std::vector<Value>& a, std::size_t i, double& out)
{
    return in.Fail(ToDouble(a[i], out));
}

/// A date argument as a serial day number: a date text, a number text or a number; Null is
/// error 94, other text 13, a value outside the years 100-9999 `rangeError` (CDate 6, the date
/// functions 5).
bool DateSerialArg(Interpreter& in, const Value& v, double& serial, int rangeError);

inline bool Present(const std::vector<Value>& a, std::size_t i)
{
    return i < a.size() && a[i].type != VType::Empty;
}

/// Error 94 when any argument from `first` on is Null: numbers and modes cannot be Null.
inline bool NoNullFrom(Interpreter& in, const std::vector<Value>& a, std::size_t first)
{
    for (std::size_t k = first; k < a.size(); ++k)
        if (a[k].type == VType::Null)
            return in.Raise(err::InvalidUseOfNull);
    return true;
}

inline bool AnyNull(const std::vector<Value>& a)
{
    for (const Value& v : a)
        if (v.type == VType::Null)
            return true;
    return false;
}

inline void Add(std::unordered_map<std::string, Builtin>& t, const char* name, BuiltinFn fn,
    int minArgs, int maxArgs, bool raw = false)
{
    t[name] = Builtin { fn, minArgs, maxArgs, raw };
}

} // namespace ombrel::vbs::builtin
