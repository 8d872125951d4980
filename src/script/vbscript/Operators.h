#pragma once

#include "Value.h"

#include <string_view>

namespace ombrel::vbs {

enum class BinaryOp {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

/// Applies an arithmetic, concatenation or logical operator. Operands must not be objects
/// (the interpreter reads default members first). Returns 0 or a run-time error number.
int ApplyBinary(BinaryOp op, const Value& a, const Value& b, Value& out);
int ApplyNegate(const Value& a, Value& out);
int ApplyNot(const Value& a, Value& out);

/// Compares as the language does: numbers numerically, strings by bytes (or without regard to
/// case when `textCompare`), a number below any string unless one side is a literal, in which
/// case the string is read as a number. `result` is -1, 0 or 1, or 2 when either side is Null.
int CompareValues(
    const Value& a, const Value& b, bool aLiteral, bool bLiteral, bool textCompare, int& result);

/// Byte-wise (or case-blind) string comparison: -1, 0, 1.
/// Case of the Windows-1252 letters, accented ones included.
char Upper1252(char c);
char Lower1252(char c);
int CompareStrings(std::string_view a, std::string_view b, bool textCompare);

} // namespace ombrel::vbs
