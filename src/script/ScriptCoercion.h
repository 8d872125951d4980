#pragma once

#include <cstdint>
#include <string>

#include "ScriptEngine.h"

namespace ombrel {

/// The automation coercions the script object's methods apply to their arguments. Each returns
/// false with `error` filled (type mismatch, overflow) when the value does not convert.

/// To ANSI text: strings up to their first NUL, numbers in their shortest form, booleans as
/// "True"/"False", an empty value as "".
bool CoerceToText(const ScriptValue& value, std::string& out, ScriptError& error);

/// To a signed 32-bit integer: doubles rounded half to even, booleans -1/0, numeric strings
/// (decimal or "&H" hexadecimal), an empty value 0.
bool CoerceToLong(const ScriptValue& value, std::int32_t& out, ScriptError& error);

/// To a double: numbers as they are, booleans -1/0, decimal strings in any locale's absence
/// (a point, an optional exponent), an empty value 0.
bool CoerceToDouble(const ScriptValue& value, double& out, ScriptError& error);

/// The text a long becomes with "%02X" (the 32-bit pattern of negative numbers).
std::string FormatHexByte(std::int32_t value);

/// Reads text as a signed 32-bit hexadecimal number as strtol does: leading blanks, an optional
/// sign and "0x", then hex digits up to the first other character; values beyond the range read
/// as its limits.
std::int32_t ParseHexLong(const std::string& text);

} // namespace ombrel
