/*
 * Converts loosely typed script values to text, 32-bit integers and doubles, and reads and writes
 * hexadecimal text. The coercions switch on the value's type and either store a result and return
 * true or fill in the error and return false. Null, arrays and objects are refused as a type
 * mismatch. The hexadecimal helpers have no error path: odd input still gives a result.
 */
#include "ScriptCoercion.h"
#include "platform/AsciiText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ombrel {

namespace {

// Returns false so that callers can fail in one statement. The number goes into the low bits of
// the code: 13 gives 0x800A000D.
bool Fail(ScriptError& error, const char* text, int number)
{
    error.description = text;
    error.errorNumber = number;
    error.scode = 0x800A0000U | static_cast<std::uint32_t>(number);
    return false;
}

bool TypeMismatch(ScriptError& error)
{
    return Fail(error, "Type mismatch", 13);
}

bool DoubleToLong(double d, std::int32_t& out, ScriptError& error)
{
    // NaN needs this test, because it would pass both range comparisons below.
    if (!std::isfinite(d))
        return Fail(error, "Overflow", 6);
    // Rounding comes before the range check: 2.5 gives 2 and 3.5 gives 4, while 2147483647.5
    // rounds up to 2147483648 and overflows.
    const double r = std::nearbyint(d); // the default rounding mode rounds half to even
    if (r < std::numeric_limits<std::int32_t>::min()
        || r > std::numeric_limits<std::int32_t>::max())
        return Fail(error, "Overflow", 6);
    out = static_cast<std::int32_t>(r);
    return true;
}

} // namespace

bool CoerceToText(const ScriptValue& value, std::string& out, ScriptError& error)
{
    switch (value.type) {
    case ScriptValue::Type::Empty:
        out.clear();
        return true;
    case ScriptValue::Type::String:
        // Going through c_str ends the text at the first NUL byte.
        out.assign(value.stringValue.c_str());
        return true;
    case ScriptValue::Type::Int:
        out = std::to_string(value.intValue);
        return true;
    case ScriptValue::Type::Double: {
        char buf[40];
        // Up to 15 significant digits without trailing zeros: 0.5 gives "0.5" and 1e20 gives
        // "1E+20".
        std::snprintf(buf, sizeof buf, "%.15G", value.doubleValue);
        out = buf;
        return true;
    }
    case ScriptValue::Type::Bool:
        out = value.boolValue ? "True" : "False";
        return true;
    default:
        return TypeMismatch(error);
    }
}

bool CoerceToLong(const ScriptValue& value, std::int32_t& out, ScriptError& error)
{
    switch (value.type) {
    case ScriptValue::Type::Empty:
        out = 0;
        return true;
    case ScriptValue::Type::Int:
        out = value.intValue;
        return true;
    case ScriptValue::Type::Bool:
        // True is -1, not 1, and CoerceToDouble follows the same rule.
        out = value.boolValue ? -1 : 0;
        return true;
    case ScriptValue::Type::Double:
        return DoubleToLong(value.doubleValue, out, error);
    case ScriptValue::Type::String: {
        const std::string text(value.stringValue.c_str());
        std::size_t start = 0;
        while (start < text.size() && AsciiIsSpace(text[start]))
            ++start;
        // At least one character must follow the prefix. A bare "&H" goes on to strtod, which
        // reads nothing, and ends as a type mismatch.
        if (text.size() > start + 2 && text[start] == '&'
            && (text[start + 1] == 'H' || text[start + 1] == 'h')) {
            char* end = nullptr;
            const unsigned long long v = std::strtoull(text.c_str() + start + 2, &end, 16);
            if (end == text.c_str() + start + 2 || *end != '\0' || v > 0xFFFFFFFFULL)
                return TypeMismatch(error);
            // Keeps the bit pattern, so "&HFFFFFFFF" gives -1. Values wider than 32 bits were
            // refused above.
            out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
            return true;
        }
        char* end = nullptr;
        const double d = std::strtod(text.c_str() + start, &end);
        // Empty or blank text is a type mismatch, although an Empty value converts to 0.
        if (end == text.c_str() + start)
            return TypeMismatch(error);
        while (*end != '\0' && AsciiIsSpace(*end))
            ++end;
        if (*end != '\0')
            return TypeMismatch(error);
        // Text is rounded like a Double, so " 12.5 " gives 12, and "1e400" is read as infinity and
        // reported as an overflow.
        return DoubleToLong(d, out, error);
    }
    default:
        return TypeMismatch(error);
    }
}

bool CoerceToDouble(const ScriptValue& value, double& out, ScriptError& error)
{
    switch (value.type) {
    case ScriptValue::Type::Empty:
        out = 0;
        return true;
    case ScriptValue::Type::Int:
        out = value.intValue;
        return true;
    case ScriptValue::Type::Bool:
        out = value.boolValue ? -1 : 0;
        return true;
    case ScriptValue::Type::Double:
        out = value.doubleValue;
        return true;
    case ScriptValue::Type::String: {
        // from_chars reads the point whatever the program's locale says.
        std::string_view text(value.stringValue.c_str());
        while (!text.empty() && AsciiIsSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && AsciiIsSpace(text.back()))
            text.remove_suffix(1);
        // from_chars doesn't accept a leading plus sign.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The whole text must be consumed. For "1.5x" `out` already holds 1.5 when this fails, so
        // callers must not use it after false. A number too large for a double is a type mismatch
        // here, not an overflow.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            return TypeMismatch(error);
        return true;
    }
    default:
        return TypeMismatch(error);
    }
}

std::string FormatHexByte(std::int32_t value)
{
    char buf[16];
    // Two digits is a minimum, not a limit: 10 gives "0A", 300 gives "12C" and -1 gives
    // "FFFFFFFF".
    std::snprintf(
        buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buf;
}

// Reads an optional sign and prefix, then digits up to the first character that isn't hexadecimal;
// with no digits the result is 0.
std::int32_t ParseHexLong(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && AsciiIsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && i + 2 < text.size() && HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    std::int64_t v = 0;
    // One above the largest positive value, so that "-80000000" can reach the minimum exactly.
    // Clamping at each step keeps the next multiplication far inside 64 bits however long the text
    // is.
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && HexDigitValue(text[i]) >= 0; ++i) {
        v = v * 16 + HexDigitValue(text[i]);
        if (v > kLimit)
            v = kLimit;
    }
    if (negative)
        return v >= kLimit ? std::numeric_limits<std::int32_t>::min()
                           : static_cast<std::int32_t>(-v);
    // Large positive input saturates instead of wrapping: "FFFFFFFF" gives 2147483647, whereas
    // CoerceToLong turns "&HFFFFFFFF" into -1.
    return v >= kLimit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(v);
}

} // namespace ombrel
