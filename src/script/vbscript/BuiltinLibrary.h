#pragma once

#include "Value.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace ombrel::vbs {

class Interpreter;

/// A callable built into the language.
using BuiltinFn = bool (*)(Interpreter& in, std::vector<Value>& args, Value& result);
struct Builtin {
    BuiltinFn fn = nullptr;
    int minArgs = 0;
    int maxArgs = 0;
    bool rawArgs = false; ///< objects are passed as they are, not read through their default
};

/// The built-in functions and constants (vbCrLf ...) by lower-case name.
class BuiltinLibrary {
public:
    BuiltinLibrary();
    const Builtin* Find(const std::string& name) const;
    const Value* Constant(const std::string& name) const;

private:
    std::unordered_map<std::string, Builtin> m_functions;
    std::unordered_map<std::string, Value> m_constants;
};

void RegisterStringBuiltins(std::unordered_map<std::string, Builtin>& table);
void RegisterConvertBuiltins(std::unordered_map<std::string, Builtin>& table);
void RegisterMathBuiltins(std::unordered_map<std::string, Builtin>& table);
void RegisterDateBuiltins(std::unordered_map<std::string, Builtin>& table);
void RegisterObjectBuiltins(std::unordered_map<std::string, Builtin>& table);
void RegisterConstants(std::unordered_map<std::string, Value>& table);

} // namespace ombrel::vbs
