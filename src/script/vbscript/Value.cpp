#include "Value.h"
#include "platform/AsciiText.h"

#include "Errors.h"

#include "DateTime.h"
#include "Object.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ombrel::vbs {

// Expects a whole number, since the casts cut off a fraction: 2.5 would give Integer 2. 40000
// becomes a Long and 3000000000 a Double; NaN fails both range tests and stays a Double.
Value Value::FitInteger(double n)
{
    if (n >= -32768 && n <= 32767)
        return Int(static_cast<std::int64_t>(n));
    if (n >= -2147483648.0 && n <= 2147483647.0)
        return Long(static_cast<std::int64_t>(n));
    return Dbl(n);
}

// Looks at the subtype alone, so Boolean and Date count here and Empty does not. IsNumericValue
// decides differently on Date and Empty.
bool Value::IsNumericType() const
{
    switch (type) {
    case VType::Integer:
    case VType::Long:
    case VType::Single:
    case VType::Double:
    case VType::Currency:
    case VType::Byte:
    case VType::Boolean:
    case VType::Date:
        return true;
    default:
        return false;
    }
}

std::size_t ArrayData::Count() const
{
    return items.size();
}

bool ArrayData::Offset(const std::vector<std::int64_t>& index, std::size_t& offset) const
{
    // A dynamic array not yet dimensioned has no element at all, not even at ().
    if (index.size() != upper.size() || index.empty())
        return false;
    std::size_t pos = 0;
    std::size_t stride = 1;
    for (std::size_t k = 0; k < index.size(); ++k) {
        // A dimension with upper bound -1 rejects every index here.
        if (index[k] < 0 || index[k] > upper[k])
            return false;
        // With bounds (2, 3) the strides are 1 and 3, so index (1, 2) lands on 1 + 2 * 3 = 7 of 12
        // elements.
        pos += static_cast<std::size_t>(index[k]) * stride;
        stride *= static_cast<std::size_t>(upper[k] + 1);
    }
    offset = pos;
    // Also refuses a position that the bounds allow but `items` does not hold.
    return pos < items.size();
}

// The bounds are not checked here: each must be at least -1, because u + 1 is converted to an
// unsigned size. Bounds (2, 3) give 12 Empty elements, and a single -1 gives none.
Value MakeArray(const std::vector<std::int64_t>& upper)
{
    Value v;
    v.type = VType::Array;
    v.arr = std::make_shared<ArrayData>();
    v.arr->upper = upper;
    std::size_t count = 1;
    for (std::int64_t u : upper)
        count *= static_cast<std::size_t>(u + 1);
    // Without dimensions the product is still 1, so that case needs its own zero.
    v.arr->items.resize(upper.empty() ? 0 : count);
    return v;
}

Value MakeArray1(std::vector<Value> items)
{
    Value v;
    v.type = VType::Array;
    v.arr = std::make_shared<ArrayData>();
    // The size must be read before `items` is moved away. An empty list gives the bound -1.
    v.arr->upper = { static_cast<std::int64_t>(items.size()) - 1 };
    v.arr->items = std::move(items);
    return v;
}

namespace {

// Set only while the outermost ReleaseDeferred of this thread drains its queue. It points at a
// local of that call, so it must be null again before the call returns.
thread_local std::vector<Value>* t_releaseQueue = nullptr;

} // namespace

Value CopyValue(const Value& v)
{
    Value copy = v;
    if (copy.type == VType::Array && copy.arr)
        ++copy.arr->letShares;
    return copy;
}

// With two owners letShares is 1: the first to write takes the copy and the count drops to 0, so
// the other then writes in place. The result counts only the elements of this level.
std::size_t MakeUnique(Value& v)
{
    if (v.type != VType::Array || !v.arr || v.arr->letShares == 0)
        return 0;
    --v.arr->letShares;
    auto own = std::make_shared<ArrayData>();
    own->upper = v.arr->upper;
    own->fixedSize = v.arr->fixedSize;
    // Strings inside still share their text buffers after this copy.
    own->items = v.arr->items;
    // One level is copied; arrays inside are now held by both and copied when written.
    for (Value& item : own->items)
        if (item.type == VType::Array && item.arr)
            ++item.arr->letShares;
    v.arr = std::move(own);
    return v.arr->items.size();
}

void ReleaseDeferred(std::vector<Value>& values)
{
    // A nested call, made by a destructor while the queue drains, only hands its values over; the
    // outermost call destroys them. Values without an array or object own nothing deep and die in
    // clear().
    if (t_releaseQueue) {
        for (Value& v : values)
            if (v.arr || v.obj)
                t_releaseQueue->push_back(std::move(v));
        values.clear();
        return;
    }
    std::vector<Value> queue;
    t_releaseQueue = &queue;
    for (Value& v : values)
        if (v.arr || v.obj)
            queue.push_back(std::move(v));
    values.clear();
    while (!queue.empty()) {
        // Moved out and popped before it dies, because its destructor may push to the queue and
        // reallocate it.
        Value last = std::move(queue.back());
        queue.pop_back();
        // `last` dies here; whatever it owned joins the queue instead of recursing.
    }
    t_releaseQueue = nullptr;
}

// Without this the vector would destroy nested arrays recursively, one set of stack frames per
// level.
ArrayData::~ArrayData()
{
    ReleaseDeferred(items);
}

bool ParseNumber(const std::string& text, double& out)
{
    std::size_t b = 0, e = text.size();
    while (b < e && AsciiIsSpace(text[b]))
        ++b;
    while (e > b && AsciiIsSpace(text[e - 1]))
        --e;
    if (b == e)
        return false;
    std::string t = text.substr(b, e - b);
    // A lone "&" falls through to the decimal scan and fails there for lack of digits. A prefix
    // without a letter means octal: "&17" is 15.
    if (t.size() > 1 && t[0] == '&') {
        int base = 8;
        std::size_t p = 1;
        if (t[1] == 'h' || t[1] == 'H') {
            base = 16;
            p = 2;
        } else if (t[1] == 'o' || t[1] == 'O') {
            p = 2;
        }
        if (p >= t.size())
            return false;
        std::uint64_t value = 0;
        for (; p < t.size(); ++p) {
            const char c = static_cast<char>(AsciiLowerChar(t[p]));
            // 99 exceeds both bases, so a character that is no digit fails the same test as an 8
            // in an octal number.
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 99;
            if (d >= base)
                return false;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
            // Tested after each digit, so `value` cannot overflow 64 bits however long the text
            // is.
            if (value > 0xFFFFFFFFull)
                return false;
        }
        // The bits are read as signed, in 16 bits when they fit and otherwise in 32: "&HFFFF" is
        // -1, "&H10000" is 65536 and "&HFFFFFFFF" is -1 again.
        out = value <= 0xFFFF
            ? (value > 0x7FFF ? static_cast<double>(value) - 65536.0 : static_cast<double>(value))
            : (value > 0x7FFFFFFF ? static_cast<double>(value) - 4294967296.0
                                  : static_cast<double>(value));
        return true;
    }
    // Digits with an optional sign, point and exponent, nothing else.
    std::size_t p = 0;
    if (t[p] == '+' || t[p] == '-')
        ++p;
    // Shared by both sides of the point, so "5." and ".5" pass but "." does not.
    bool digits = false;
    while (p < t.size() && AsciiIsDigit(t[p]))
        ++p, digits = true;
    if (p < t.size() && t[p] == '.') {
        ++p;
        while (p < t.size() && AsciiIsDigit(t[p]))
            ++p, digits = true;
    }
    if (!digits)
        return false;
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        ++p;
        if (p < t.size() && (t[p] == '+' || t[p] == '-'))
            ++p;
        bool expDigits = false;
        while (p < t.size() && AsciiIsDigit(t[p]))
            ++p, expDigits = true;
        if (!expDigits)
            return false;
    }
    if (p != t.size())
        return false;
    // The scan above keeps out forms that strtod would also take, such as "inf", "nan" and
    // hexadecimal. "1e999" passes the scan but becomes infinite and is refused.
    out = std::strtod(t.c_str(), nullptr);
    return std::isfinite(out);
}

// `out` has a meaning only when the result is 0. Arrays and objects, Nothing included, give a type
// mismatch.
int ToDouble(const Value& v, double& out)
{
    switch (v.type) {
    case VType::Empty:
        out = 0;
        return 0;
    case VType::Null:
        return err::InvalidUseOfNull;
    case VType::Boolean:
    case VType::Byte:
    case VType::Integer:
    case VType::Long:
        out = static_cast<double>(v.i);
        return 0;
    case VType::Currency:
        out = static_cast<double>(v.i) / 10000.0;
        return 0;
    case VType::Single:
    case VType::Double:
    case VType::Date:
        out = v.d;
        return 0;
    case VType::String:
        // Only number texts convert; dates take CDate, truth values CBool.
        return ParseNumber(v.s, out) ? 0 : 13;
    default:
        return err::TypeMismatch;
    }
}

// 2.5 becomes 2 and 3.5 becomes 4.
double RoundHalfEven(double x)
{
    const double r = std::nearbyint(x); // default rounding mode is to nearest, ties to even
    return r;
}

int ToLong(const Value& v, std::int32_t& out)
{
    if (v.type == VType::Integer || v.type == VType::Long || v.type == VType::Byte
        || v.type == VType::Boolean) {
        out = static_cast<std::int32_t>(v.i);
        return 0;
    }
    double d = 0;
    if (int err = ToDouble(v, d))
        return err;
    d = RoundHalfEven(d);
    // Tested after rounding: 2147483647.4 still fits, 2147483647.5 overflows. The negated form
    // also catches NaN, which must not reach the cast.
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        return err::Overflow;
    out = static_cast<std::int32_t>(d);
    return 0;
}

// ToLong has already rounded, so 32767.5 arrives as 32768 and overflows.
int ToInteger(const Value& v, std::int16_t& out)
{
    std::int32_t l = 0;
    if (int err = ToLong(v, l))
        return err;
    if (l < -32768 || l > 32767)
        return err::Overflow;
    out = static_cast<std::int16_t>(l);
    return 0;
}

int ToBool(const Value& v, bool& out)
{
    if (v.type == VType::String) {
        std::string low;
        // Drops whitespace inside the word too, so "T rue" is true. The number test below gets the
        // untouched text, where an inner space makes it fail.
        for (char c : v.s)
            if (!AsciiIsSpace(c))
                low += static_cast<char>(AsciiLowerChar(c));
        if (low == "true" || low == "#true#") {
            out = true;
            return 0;
        }
        if (low == "false" || low == "#false#") {
            out = false;
            return 0;
        }
        double d = 0;
        if (!ParseNumber(v.s, d))
            return err::TypeMismatch;
        out = d != 0;
        return 0;
    }
    double d = 0;
    if (int err = ToDouble(v, d))
        return err;
    out = d != 0;
    return 0;
}

std::string FormatDouble(double x, int significantDigits)
{
    // Covers negative zero as well, which would otherwise print as "-0".
    if (x == 0)
        return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", significantDigits, x);
    std::string s = buf;
    // Shapes of the usual display: "1E+20", "1.5E-07", and no trailing zeros.
    const std::size_t epos = s.find('E');
    if (epos != std::string::npos) {
        std::string mant = s.substr(0, epos);
        std::string exp = s.substr(epos + 1);
        if (mant.find('.') != std::string::npos) {
            while (!mant.empty() && mant.back() == '0')
                mant.pop_back();
            if (!mant.empty() && mant.back() == '.')
                mant.pop_back();
        }
        const char sign = exp[0];
        std::string digits = exp.substr(1);
        // Brings the exponent to at least two digits: "007" becomes "07", while "100" stays.
        while (digits.size() > 2 && digits[0] == '0')
            digits.erase(0, 1);
        if (digits.size() < 2)
            digits = "0" + digits;
        s = mant + "E" + sign + digits;
    }
    return s;
}

std::string FormatCurrency(std::int64_t scaled)
{
    const bool neg = scaled < 0;
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
    const std::uint64_t mag
        = neg ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string s = std::to_string(mag / 10000);
    std::uint64_t frac = mag % 10000;
    if (frac != 0) {
        char buf[8];
        // The padding keeps the place value: 10005 leaves 5, written "0005", which gives "1.0005".
        // 12500 gives "1.25" after the zeros are cut.
        std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
        std::string f = buf;
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        s += "." + f;
    }
    return neg ? "-" + s : s;
}

int ToStr(const Value& v, std::string& out)
{
    switch (v.type) {
    case VType::Empty:
        out.clear();
        return 0;
    case VType::Null:
        return err::InvalidUseOfNull;
    case VType::Boolean:
        out = v.i ? "True" : "False";
        return 0;
    case VType::Byte:
    case VType::Integer:
    case VType::Long:
        out = std::to_string(v.i);
        return 0;
    case VType::Currency:
        out = FormatCurrency(v.i);
        return 0;
    case VType::Single:
        // A Single is stored widened to double; seven digits hide the noise of that, so 0.1 does
        // not print as 0.100000001490116.
        out = FormatDouble(v.d, 7);
        return 0;
    case VType::Double:
        out = FormatDouble(v.d, 15);
        return 0;
    case VType::Date:
        out = FormatDateGeneral(v.d);
        return 0;
    case VType::String:
        out = v.s;
        return 0;
    default:
        return err::TypeMismatch;
    }
}

// Empty counts as a number and a Date does not; a string counts exactly when ParseNumber accepts
// it.
bool IsNumericValue(const Value& v)
{
    switch (v.type) {
    case VType::Empty:
        return true;
    case VType::String: {
        double d = 0;
        return ParseNumber(v.s, d);
    }
    case VType::Date:
        return false;
    default:
        return v.IsNumericType();
    }
}

std::string TypeNameOf(const Value& v)
{
    switch (v.type) {
    case VType::Empty:
        return "Empty";
    case VType::Null:
        return "Null";
    case VType::Integer:
        return "Integer";
    case VType::Long:
        return "Long";
    case VType::Single:
        return "Single";
    case VType::Double:
        return "Double";
    case VType::Currency:
        return "Currency";
    case VType::Date:
        return "Date";
    case VType::String:
        return "String";
    case VType::Boolean:
        return "Boolean";
    case VType::Byte:
        return "Byte";
    case VType::Array:
        return "Variant()";
    case VType::Object:
        // A live object supplies its own name.
        return v.obj ? v.obj->TypeName() : "Nothing";
    }
    return "Unknown";
}

} // namespace ombrel::vbs
