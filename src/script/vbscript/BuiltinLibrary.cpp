/*
 * Fills the function and constant tables once, in the constructor, and then only answers lookups:
 * names must match exactly, so they come in lower case, and an unknown one gives null, not an
 * error.
 */
#include "BuiltinLibrary.h"

namespace ombrel::vbs {

BuiltinLibrary::BuiltinLibrary()
{
    RegisterStringBuiltins(m_functions);
    RegisterConvertBuiltins(m_functions);
    RegisterMathBuiltins(m_functions);
    RegisterDateBuiltins(m_functions);
    RegisterObjectBuiltins(m_functions);
    RegisterConstants(m_constants);
}

const Builtin* BuiltinLibrary::Find(const std::string& name) const
{
    auto it = m_functions.find(name);
    return it == m_functions.end() ? nullptr : &it->second;
}

const Value* BuiltinLibrary::Constant(const std::string& name) const
{
    auto it = m_constants.find(name);
    return it == m_constants.end() ? nullptr : &it->second;
}

} // namespace ombrel::vbs
