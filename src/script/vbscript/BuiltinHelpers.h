#pragma once

#include "Interpreter.h"

#include <string>
#include <vector>

namespace ombrel::vbs::builtin {

/// Argument readers for the built-in functions; each raises the conversion error itself.
inline bool Str(Interpreter& in, const std::vector<Value>& a, std::size_t i, std::string& out)
{
    return in.Fail(ToStr(a[i], out));
}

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
