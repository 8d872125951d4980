// Conversions, type tests and array functions.
#include "BuiltinHelpers.h"
#include "DateTime.h"

#include <cmath>

namespace ombrel::vbs {

using namespace builtin;

namespace {

// True for anything but Null, which raises error 94. Callers put it first in an || chain, so a
// Null never reaches the conversion behind it.
bool NullCheck(Interpreter& in, const Value& v)
{
    return v.type != VType::Null || in.Raise(err::InvalidUseOfNull);
}

// Shows the pattern of the C... functions: reject Null, convert, let Fail turn a conversion error
// into a script error, and write the result only on success.
bool CBool(Interpreter& in, std::vector<Value>& a, Value& r)
{
    bool b = false;
    if (!NullCheck(in, a[0]) || !in.Fail(ToBool(a[0], b)))
        return false;
    r = Value::Bool(b);
    return true;
}

bool CByte(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (a[0].type == VType::Boolean) { // True is all bits set: 255
        r = Value::Byte(a[0].i ? 255 : 0);
        return true;
    }
    std::int32_t n = 0;
    if (!NullCheck(in, a[0]) || !Lng(in, a, 0, n))
        return false;
    // The range is tested on the value already converted to a Long, so 255 passes while 256 and -1
    // overflow.
    if (n < 0 || n > 255)
        return in.Raise(err::Overflow);
    r = Value::Byte(n);
    return true;
}

bool CInt(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int16_t n = 0;
    if (!NullCheck(in, a[0]) || !in.Fail(ToInteger(a[0], n)))
        return false;
    r = Value::Int(n);
    return true;
}

bool CLng(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t n = 0;
    if (!NullCheck(in, a[0]) || !Lng(in, a, 0, n))
        return false;
    r = Value::Long(n);
    return true;
}

bool CSng(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double d = 0;
    if (!NullCheck(in, a[0]) || !Dbl(in, a, 0, d))
        return false;
    // Tested while still a double, because a larger magnitude does not fit the single-precision
    // range.
    if (std::fabs(d) > 3.402823466e38)
        return in.Raise(err::Overflow);
    r = Value::Sng(d);
    return true;
}

bool CDbl(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double d = 0;
    if (!NullCheck(in, a[0]) || !Dbl(in, a, 0, d))
        return false;
    r = Value::Dbl(d);
    return true;
}

bool CCur(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double d = 0;
    if (!NullCheck(in, a[0]) || !Dbl(in, a, 0, d))
        return false;
    // Currency is an integer count of ten-thousandths: 2.5 is stored as 25000. Digits beyond the
    // fourth decimal are rounded here.
    const double scaled = std::nearbyint(d * 10000.0);
    // The limit lies just under the largest 64-bit integer, about 9.22e18, so the cast below is
    // defined. The negated comparison also turns NaN into an overflow, which a plain >= would let
    // through.
    if (!(std::fabs(scaled) < 9.2e18))
        return in.Raise(err::Overflow);
    r = Value::Cur(static_cast<std::int64_t>(scaled));
    return true;
}

bool CStr(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string s;
    if (!NullCheck(in, a[0]) || !Str(in, a, 0, s))
        return false;
    r = Value::Str(std::move(s));
    return true;
}

bool CDate(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double serial = 0;
    // Null is rejected inside DateSerialArg, so no NullCheck is needed. The 6 makes a number
    // outside the date range an overflow, where the date functions report 5.
    if (!DateSerialArg(in, a[0], serial, 6))
        return false;
    r = Value::Date(serial);
    return true;
}

// Shared body of Int and Fix, which differ only below zero: for -2.5 Int floors to -3 and Fix
// truncates to -2. The result keeps the argument's numeric type where it can; text and other types
// go through the default branch and come back as Double.
bool IntFix(Interpreter& in, std::vector<Value>& a, Value& r, bool floorMode)
{
    const Value& v = a[0];
    switch (v.type) {
    case VType::Null:
        r = Value::Null();
        return true;
    case VType::Empty:
        r = Value::Int(0);
        return true;
    case VType::Byte:
    case VType::Integer:
    case VType::Long:
        r = v;
        return true;
    // A Boolean has no fraction to remove, but the result is a number, so its stored value is
    // handed on as an Integer.
    case VType::Boolean:
        r = Value::Int(v.i);
        return true;
    // Unscale, round, scale again: a stored -25000 is -2.5, floors to -3 and is stored as -30000.
    // Rounding the raw integer would do nothing, as it is already whole.
    case VType::Currency: {
        const double d = static_cast<double>(v.i) / 10000.0;
        r = Value::Cur(
            static_cast<std::int64_t>((floorMode ? std::floor(d) : std::trunc(d)) * 10000.0));
        return true;
    }
    case VType::Single:
        r = Value::Sng(floorMode ? std::floor(v.d) : std::trunc(v.d));
        return true;
    case VType::Date:
        r = Value::Date(floorMode ? std::floor(v.d) : std::trunc(v.d));
        return true;
    default: {
        double d = 0;
        if (!Dbl(in, a, 0, d))
            return false;
        r = Value::Dbl(floorMode ? std::floor(d) : std::trunc(d));
        return true;
    }
    }
}

bool Int(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return IntFix(in, a, r, true);
}
bool Fix(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return IntFix(in, a, r, false);
}

bool IsEmpty(Interpreter&, std::vector<Value>& a, Value& r)
{
    r = Value::Bool(a[0].type == VType::Empty);
    return true;
}

bool IsNull(Interpreter&, std::vector<Value>& a, Value& r)
{
    r = Value::Bool(a[0].type == VType::Null);
    return true;
}

bool IsNumeric(Interpreter& in, std::vector<Value>& a, Value& r)
{
    // An object is judged by its default value; Nothing, or one without, is no number.
    Value v = a[0];
    // Reading the default can run into an error, but a test must not leave one behind. The error
    // state is saved first and put back when the read fails, and the answer is then False. The
    // work is done on the copy v, since DefaultValue replaces the value it is given.
    if (v.type == VType::Object) {
        RuntimeError saved;
        in.SaveError(saved);
        if (!v.obj || !in.DefaultValue(v) || v.type == VType::Object) {
            in.RestoreError(saved);
            r = Value::Bool(false);
            return true;
        }
    }
    r = Value::Bool(IsNumericValue(v));
    return true;
}

bool IsArray(Interpreter&, std::vector<Value>& a, Value& r)
{
    r = Value::Bool(a[0].type == VType::Array);
    return true;
}

bool IsObject(Interpreter&, std::vector<Value>& a, Value& r)
{
    r = Value::Bool(a[0].type == VType::Object);
    return true;
}

bool IsDate(Interpreter&, std::vector<Value>& a, Value& r)
{
    double serial = 0;
    // Stricter than CDate: a plain number such as 5 is not a date here, although CDate accepts it
    // as a day number.
    r = Value::Bool(
        a[0].type == VType::Date || (a[0].type == VType::String && ParseDateText(a[0].s, serial)));
    return true;
}

bool VarType(Interpreter&, std::vector<Value>& a, Value& r)
{
    // Scripts see the numeric values of VType directly, so renumbering that enum changes what they
    // get.
    r = Value::Int(static_cast<int>(a[0].type));
    return true;
}

bool TypeName(Interpreter&, std::vector<Value>& a, Value& r)
{
    r = Value::Str(TypeNameOf(a[0]));
    return true;
}

// Builds a one-dimensional array from the arguments in their order, each passed through CopyValue.
// Without arguments the array is made from an empty list.
bool ArrayFn(Interpreter&, std::vector<Value>& a, Value& r)
{
    std::vector<Value> items;
    items.reserve(a.size());
    for (Value& v : a)
        items.push_back(CopyValue(v));
    r = MakeArray1(std::move(items));
    return true;
}

// Shared body of UBound and LBound. Dimensions count from 1 while the list of upper bounds is
// indexed from 0: with bounds {3, 5}, UBound(a, 2) reads index 1 and gives 5. Every lower bound is
// 0, but LBound still checks the dimension. An array with an empty bounds list fails even for
// dimension 1.
bool Bound(Interpreter& in, std::vector<Value>& a, Value& r, bool upper)
{
    if (a[0].type != VType::Array || !a[0].arr)
        return in.Raise(err::TypeMismatch);
    std::int32_t dim = 1;
    if (a.size() > 1 && !Lng(in, a, 1, dim))
        return false;
    const auto& bounds = a[0].arr->upper;
    if (dim < 1 || static_cast<std::size_t>(dim) > bounds.size())
        return in.Raise(err::SubscriptOutOfRange);
    r = Value::Long(upper ? bounds[static_cast<std::size_t>(dim - 1)] : 0);
    return true;
}

bool UBound(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return Bound(in, a, r, true);
}
bool LBound(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return Bound(in, a, r, false);
}

} // namespace

// The functions above read a[0] without looking at the size, so the minimum counts given here must
// cover every argument they index unconditionally.
void RegisterConvertBuiltins(std::unordered_map<std::string, Builtin>& t)
{
    Add(t, "cbool", CBool, 1, 1);
    Add(t, "cbyte", CByte, 1, 1);
    Add(t, "cint", CInt, 1, 1);
    Add(t, "clng", CLng, 1, 1);
    Add(t, "csng", CSng, 1, 1);
    Add(t, "cdbl", CDbl, 1, 1);
    Add(t, "ccur", CCur, 1, 1);
    Add(t, "cstr", CStr, 1, 1);
    Add(t, "cdate", CDate, 1, 1);
    Add(t, "int", Int, 1, 1);
    Add(t, "fix", Fix, 1, 1);
    // The type tests and Array take raw arguments. Otherwise an object would be swapped for its
    // default value first, and IsObject or TypeName would judge that value instead of the object.
    Add(t, "isempty", IsEmpty, 1, 1, true);
    Add(t, "isnull", IsNull, 1, 1, true);
    Add(t, "isnumeric", IsNumeric, 1, 1, true);
    Add(t, "isarray", IsArray, 1, 1, true);
    Add(t, "isobject", IsObject, 1, 1, true);
    Add(t, "isdate", IsDate, 1, 1, true);
    Add(t, "vartype", VarType, 1, 1, true);
    Add(t, "typename", TypeName, 1, 1, true);
    Add(t, "array", ArrayFn, 0, 1 << 20, true);
    Add(t, "ubound", UBound, 1, 2);
    Add(t, "lbound", LBound, 1, 2);
}

} // namespace ombrel::vbs
