#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SharedText.h"

namespace ombrel::vbs {

class Object;
struct ArrayData;

/// Subtypes of a variant; the numbers are those VarType reports.
enum class VType : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11,
    Byte = 17,
    Array = 8204, ///< array of variants (0x2000 | 12)
};

/// A script value. Integers, Booleans (-1 / 0) and Currency (scaled by 10000) live in `i`,
/// Single, Double and Date in `d`. An Object with a null pointer is Nothing.
struct Value {
    VType type = VType::Empty;
    std::int64_t i = 0;
    double d = 0.0;
    SharedText s;
    std::shared_ptr<Object> obj;
    std::shared_ptr<ArrayData> arr;

    static Value Null()
    {
        Value v;
        v.type = VType::Null;
        return v;
    }
    static Value Bool(bool b)
    {
        Value v;
        v.type = VType::Boolean;
        v.i = b ? -1 : 0;
        return v;
    }
    static Value Byte(int b)
    {
        Value v;
        v.type = VType::Byte;
        v.i = b;
        return v;
    }
    static Value Int(std::int64_t n)
    {
        Value v;
        v.type = VType::Integer;
        v.i = n;
        return v;
    }
    static Value Long(std::int64_t n)
    {
        Value v;
        v.type = VType::Long;
        v.i = n;
        return v;
    }
    static Value Dbl(double x)
    {
        Value v;
        v.type = VType::Double;
        v.d = x;
        return v;
    }
    static Value Sng(double x)
    {
        Value v;
        v.type = VType::Single;
        v.d = static_cast<float>(x);
        return v;
    }
    static Value Cur(std::int64_t scaled)
    {
        Value v;
        v.type = VType::Currency;
        v.i = scaled;
        return v;
    }
    static Value Date(double serial)
    {
        Value v;
        v.type = VType::Date;
        v.d = serial;
        return v;
    }
    static Value Str(std::string text)
    {
        Value v;
        v.type = VType::String;
        v.s = std::move(text);
        return v;
    }
    static Value Obj(std::shared_ptr<Object> o)
    {
        Value v;
        v.type = VType::Object;
        v.obj = std::move(o);
        return v;
    }
    static Value Nothing()
    {
        Value v;
        v.type = VType::Object;
        return v;
    }
    /// The smallest of Integer, Long and Double that holds `n`.
    static Value FitInteger(double n);

    bool IsNumericType() const;
    bool IsObject() const { return type == VType::Object; }
    bool IsNothing() const { return type == VType::Object && !obj; }
};

/// Storage of an array: bounds per dimension (lower bound always 0), elements with the first
/// index running fastest.
struct ArrayData {
    ArrayData() = default;
    ArrayData(const ArrayData&) = delete;
    ArrayData& operator=(const ArrayData&) = delete;
    ~ArrayData();

    std::vector<std::int64_t> upper; ///< upper bound per dimension (-1 = empty dimension)
    std::vector<Value> items;
    bool fixedSize = false; ///< declared with Dim a(n): ReDim not allowed
    /// Owners besides the first that got the array by a Let copy: the first of them to write
    /// takes a copy of its own (MakeUnique). Holders that share it otherwise (a ByRef
    /// argument, a value being evaluated) see its changes, as they should.
    int letShares = 0;

    std::size_t Count() const;
    /// Flat position of an index tuple; false when out of range.
    [[nodiscard]] bool Offset(const std::vector<std::int64_t>& index, std::size_t& offset) const;
};

Value MakeArray(const std::vector<std::int64_t>& upper);
Value MakeArray1(std::vector<Value> items);
/// A copy for Let semantics. Arrays are values: the copy shares the elements until one of
/// the owners writes (copy on write), however deeply arrays are nested.
Value CopyValue(const Value& v);
/// The same for a value that is not needed any more.
inline Value CopyValue(Value&& v)
{
    if (v.type == VType::Array && v.arr)
        ++v.arr->letShares;
    return std::move(v);
}
/// Before writing into the array `v` holds: gives `v` its own copy when the array is shared
/// by a Let copy. Returns the number of elements copied (0 when nothing was copied).
std::size_t MakeUnique(Value& v);
/// Stores `v` in `slot`. The old value dies only after the store is complete: its death may
/// run a Class_Terminate that changes the container holding `slot`.
inline void AssignSlot(Value& slot, Value v)
{
    Value old = std::move(slot);
    slot = std::move(v);
}

/// Releases values that may own long chains of arrays or objects one after another instead of
/// recursively, so that a list of many thousand nodes cannot exhaust the stack when it dies.
void ReleaseDeferred(std::vector<Value>& values);

// Conversions. Each returns 0 on success or the run-time error number (13, 6, 94).
int ToDouble(const Value& v, double& out);
int ToLong(const Value& v, std::int32_t& out); ///< rounds half to even; 6 outside Long
int ToInteger(const Value& v, std::int16_t& out);
int ToBool(const Value& v, bool& out);
int ToStr(const Value& v, std::string& out);
/// Number from text as the language reads it ("  12.5 ", "&HFF", "1e3"); false otherwise.
[[nodiscard]] bool ParseNumber(const std::string& text, double& out);
bool IsNumericValue(const Value& v);
double RoundHalfEven(double x);
std::string FormatDouble(double x, int significantDigits = 15);
std::string FormatCurrency(std::int64_t scaled);
std::string TypeNameOf(const Value& v);

} // namespace ombrel::vbs
