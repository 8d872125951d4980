/*
 * Evaluates the operators of the script language on tagged values, reporting failure as a run-time
 * error number and 0 for success. A binary operator passes a fixed series of gates: objects and
 * arrays are refused, concatenation and logic apply their own Null rules, then Null wins, and only
 * after that is arithmetic done in double. The result type comes from the higher rank of the two
 * operand types, widened when the number does not fit. Comparison takes a separate path that also
 * needs to know which operands were literals in the source. No state is kept between calls, and
 * callers read the output only after a 0.
 */
#include "Operators.h"
#include "platform/AsciiText.h"

#include "Errors.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace ombrel::vbs {

namespace {

// Rank of numeric subtypes for the result of arithmetic.
int Rank(VType t)
{
    // The order matters because ApplyBinary takes the larger rank of the two operands as the
    // result type: Byte with Integer gives 1, Long with Single gives 3. The -1 marks types that
    // have no place in arithmetic; callers turn Null, objects and arrays away before they rely on
    // a rank.
    switch (t) {
    case VType::Empty:
        return 1; // behaves as Integer 0
    case VType::Byte:
        return 0;
    case VType::Boolean:
        return 1;
    case VType::Integer:
        return 1;
    case VType::Long:
        return 2;
    case VType::Single:
        return 3;
    case VType::String:
        return 4; // numeric text converts to Double
    case VType::Double:
        return 4;
    case VType::Currency:
        return 5;
    case VType::Date:
        return 6;
    default:
        return -1;
    }
}

Value FitRank(double n, int rank)
{
    // Tries the type of the given rank first and widens only when the number is out of range,
    // never narrowing below that rank. At rank 0, 200 + 100 = 300 misses Byte and becomes an
    // Integer; at rank 1, 32767 + 1 becomes a Long; past the Long range the value stays a Double.
    // The casts drop fractions, so callers pass whole numbers.
    if (rank == 0 && n >= 0 && n <= 255)
        return Value::Byte(static_cast<int>(n));
    if (rank <= 1 && n >= -32768 && n <= 32767)
        return Value::Int(static_cast<std::int64_t>(n));
    if (n >= -2147483648.0 && n <= 2147483647.0)
        return Value::Long(static_cast<std::int64_t>(n));
    return Value::Dbl(n);
}

int Numeric(const Value& v, double& out)
{
    return ToDouble(v, out);
}

int IntegerResult(BinaryOp op, const Value& a, const Value& b, Value& out)
{
    // Both operands go through ToLong first, so a value beyond 32 bits fails here, before the
    // division. The zero test therefore looks at the converted divisor, not at the operand as
    // written.
    std::int32_t x = 0, y = 0;
    if (int err = ToLong(a, x))
        return err;
    if (int err = ToLong(b, y))
        return err;
    if (y == 0)
        return err::DivisionByZero;
    std::int64_t r = op == BinaryOp::IntDiv ? static_cast<std::int64_t>(x) / y
                                            : static_cast<std::int64_t>(x) % y;
    const bool small = Rank(a.type) <= 1 && Rank(b.type) <= 1 && a.type != VType::String
        && b.type != VType::String;
    if (a.type == VType::Byte && b.type == VType::Byte)
        out = Value::Byte(static_cast<int>(r));
    else if (small && r >= -32768 && r <= 32767)
        out = Value::Int(r);
    else if (r >= -2147483648LL && r <= 2147483647LL)
        out = Value::Long(r);
    else
        return err::Overflow;
    return 0;
}

int Logical(BinaryOp op, const Value& a, const Value& b, Value& out)
{
    const bool aNull = a.type == VType::Null, bNull = b.type == VType::Null;
    if (aNull || bNull) {
        // Null propagates except where the other side decides the result.
        const Value& other = aNull ? b : a;
        // With one side known, the result is settled only if the missing side could not change it.
        // The known side is converted even when the answer ends up Null, so text that is not a
        // number still reports its error.
        if (!(aNull && bNull)) {
            std::int32_t o = 0;
            if (int err = ToLong(other, o))
                return err;
            // Zero And anything is zero, whatever Null might have stood for. The result keeps the
            // Boolean type if the known side is Boolean.
            if (op == BinaryOp::And && o == 0) {
                out = other.type == VType::Boolean ? Value::Bool(false) : Value::Int(0);
                return 0;
            }
            if (op == BinaryOp::Or && o == -1) {
                out = other.type == VType::Boolean ? Value::Bool(true) : Value::Int(-1);
                return 0;
            }
            // Imp is (Not a) Or b, so it is not symmetric: a true right side or a false left side
            // settles it. Null Imp True and False Imp Null are True, but True Imp Null stays Null.
            if (op == BinaryOp::Imp && aNull && o == -1) {
                out = Value::Bool(true);
                return 0;
            }
            if (op == BinaryOp::Imp && bNull && o == 0) {
                out = Value::Bool(true);
                return 0;
            }
        }
        out = Value::Null();
        return 0;
    }
    // The operators work on all 32 bits rather than on truth values: 5 And 3 is 1, and 5 Imp 3 is
    // (-6) Or 3 = -5. True is -1, all bits set, which makes the same arithmetic serve Booleans.
    std::int32_t x = 0, y = 0;
    if (int err = ToLong(a, x))
        return err;
    if (int err = ToLong(b, y))
        return err;
    std::int32_t r = 0;
    switch (op) {
    case BinaryOp::And:
        r = x & y;
        break;
    case BinaryOp::Or:
        r = x | y;
        break;
    case BinaryOp::Xor:
        r = x ^ y;
        break;
    case BinaryOp::Eqv:
        r = ~(x ^ y);
        break;
    case BinaryOp::Imp:
        r = (~x) | y;
        break;
    default:
        break;
    }
    // The result type follows the operands. The Byte mask is needed because Eqv and Imp set the
    // high bits: 1 Eqv 1 gives -1, stored as 255. The 16-bit cast loses nothing, since operands of
    // rank 1 or less fit in 16 bits and so do their bitwise combinations.
    if (a.type == VType::Boolean && b.type == VType::Boolean)
        out = Value::Bool(r != 0);
    else if (a.type == VType::Byte && b.type == VType::Byte)
        out = Value::Byte(r & 0xFF);
    else if (Rank(a.type) <= 1 && Rank(b.type) <= 1)
        out = Value::Int(static_cast<std::int16_t>(r));
    else
        out = Value::Long(r);
    return 0;
}

} // namespace

char Upper1252(char c)
{
    // The unsigned copy is needed because a plain char may be signed, which would make the codes
    // from 0x80 up negative and defeat the range tests.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 32);
    // Accented letters sit 32 apart just like the ASCII ones. 0xF7 is the division sign, which
    // lies among the letters but has no case.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return static_cast<char>(u - 32);
    switch (u) { // the Windows-1252 letters outside the Latin-1 block
    case 0x9A:
        return '\x8A';
    case 0x9C:
        return '\x8C';
    case 0x9E:
        return '\x8E';
    case 0xFF:
        return '\x9F';
    default:
        return c;
    }
}

char Lower1252(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z')
        return static_cast<char>(u + 32);
    // Mirror of Upper1252; here 0xD7, the multiplication sign, is the one to leave alone. Each
    // pair in the switch must match its counterpart there, or a change of case would not be
    // reversible.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return static_cast<char>(u + 32);
    switch (u) {
    case 0x8A:
        return '\x9A';
    case 0x8C:
        return '\x9C';
    case 0x8E:
        return '\x9E';
    case 0x9F:
        return '\xFF';
    default:
        return c;
    }
}

int CompareStrings(std::string_view a, std::string_view b, bool textCompare)
{
    // The first differing byte decides; if one text is a prefix of the other, the shorter is less,
    // so "ab" comes before "abc". Bytes are compared unsigned so accented letters sort after
    // ASCII.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        unsigned char x = static_cast<unsigned char>(a[k]);
        unsigned char y = static_cast<unsigned char>(b[k]);
        if (textCompare) {
            // Folding to lower case also affects the order against signs between the two
            // alphabets: "Z" is below "_" byte-wise but above it in a text comparison.
            x = static_cast<unsigned char>(Lower1252(static_cast<char>(x)));
            y = static_cast<unsigned char>(Lower1252(static_cast<char>(y)));
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int CompareValues(
    const Value& a, const Value& b, bool aLiteral, bool bLiteral, bool textCompare, int& result)
{
    if (a.type == VType::Null || b.type == VType::Null) {
        result = 2;
        return 0;
    }
    if (a.type == VType::Object || b.type == VType::Object || a.type == VType::Array
        || b.type == VType::Array)
        return err::TypeMismatch;
    // Two strings are compared as text even if both look like numbers, so "10" is less than "9".
    const bool aStr = a.type == VType::String, bStr = b.type == VType::String;
    if (aStr && bStr) {
        result = CompareStrings(a.s, b.s, textCompare);
        return 0;
    }
    if (aStr || bStr) {
        const Value& str = aStr ? a : b;
        const Value& other = aStr ? b : a;
        // Empty acts as an empty text against a string, whether or not a literal is involved.
        if (other.type == VType::Empty) {
            result = CompareStrings(a.type == VType::Empty ? std::string() : a.s.str(),
                b.type == VType::Empty ? std::string() : b.s.str(), textCompare);
            return 0;
        }
        const bool literalSide = aStr ? bLiteral : aLiteral;
        const bool strLiteral = aStr ? aLiteral : bLiteral;
        double n = 0;
        // One literal on either side is enough to try a numeric comparison: a variable holding
        // "10" against the literal 9 compares 10 with 9 and gives 1.
        if ((literalSide || strLiteral) && ParseNumber(str.s, n)) {
            double o = 0;
            if (int err = ToDouble(other, o))
                return err;
            // The numbers go back into the order of a and b, since str and other may have swapped
            // them and the sign of the result depends on it.
            const double x = aStr ? n : o, y = aStr ? o : n;
            result = x < y ? -1 : (x > y ? 1 : 0);
            return 0;
        }
        // The string is not a number, so the other side is turned into text instead of failing
        // with a type mismatch.
        if (literalSide || strLiteral) {
            std::string os;
            if (int err = ToStr(other, os))
                return err;
            result = aStr ? CompareStrings(str.s, os, textCompare)
                          : CompareStrings(os, str.s, textCompare);
            return 0;
        }
        result = aStr ? 1 : -1; // a number is less than any string
        return 0;
    }
    double x = 0, y = 0;
    if (int err = ToDouble(a, x))
        return err;
    if (int err = ToDouble(b, y))
        return err;
    // A Single meets a Double at Single precision: CSng(0.1) = 0.1.
    if ((a.type == VType::Single && b.type == VType::Double)
        || (a.type == VType::Double && b.type == VType::Single)) {
        x = static_cast<float>(x);
        y = static_cast<float>(y);
    }
    result = x < y ? -1 : (x > y ? 1 : 0);
    return 0;
}

int ApplyNegate(const Value& a, Value& out)
{
    switch (a.type) {
    case VType::Null:
        out = a;
        return 0;
    case VType::Empty:
        out = Value::Int(0);
        return 0;
    // Negating in double avoids integer overflow, and rank 1 lets the type grow: a Byte 5 becomes
    // the Integer -5, and the Integer -32768 becomes the Long 32768.
    case VType::Byte:
    case VType::Boolean:
    case VType::Integer:
        out = FitRank(-static_cast<double>(a.i), 1);
        return 0;
    case VType::Long:
        out = FitRank(-static_cast<double>(a.i), 2);
        return 0;
    case VType::Currency:
        out = Value::Cur(-a.i);
        return 0;
    case VType::Single:
        out = Value::Sng(-a.d);
        return 0;
    case VType::Double:
        out = Value::Dbl(-a.d);
        return 0;
    case VType::Date:
        out = Value::Date(-a.d);
        return 0;
    case VType::String: {
        double d = 0;
        if (int err = ToDouble(a, d))
            return err;
        out = Value::Dbl(-d);
        return 0;
    }
    default:
        return err::TypeMismatch;
    }
}

int ApplyNot(const Value& a, Value& out)
{
    if (a.type == VType::Null) {
        out = a;
        return 0;
    }
    std::int32_t x = 0;
    if (a.type == VType::String) {
        // "True", "#FALSE#" and the like are Boolean texts, not numbers.
        double d = 0;
        bool b = false;
        // A numeric text goes on to the bitwise path and ends as a Long: Not "12" is -13. If
        // neither reading works, ToLong below supplies the error.
        if (!ParseNumber(a.s, d) && ToBool(a, b) == 0) {
            out = Value::Bool(!b);
            return 0;
        }
    }
    if (int err = ToLong(a, x))
        return err;
    // The complement must stay within the operand's type: Not of the Byte 1 is 254, not -2.
    if (a.type == VType::Boolean)
        out = Value::Bool(x == 0);
    else if (a.type == VType::Byte)
        out = Value::Byte(~x & 0xFF);
    else if (Rank(a.type) <= 1)
        out = Value::Int(static_cast<std::int16_t>(~x));
    else
        out = Value::Long(~x);
    return 0;
}

int ApplyBinary(BinaryOp op, const Value& a, const Value& b, Value& out)
{
    if (a.type == VType::Object || b.type == VType::Object || a.type == VType::Array
        || b.type == VType::Array)
        return err::TypeMismatch;
    switch (op) {
    // Handled before the general Null rule, because here a single Null counts as empty text and
    // only two Nulls give Null.
    case BinaryOp::Concat: {
        if (a.type == VType::Null && b.type == VType::Null) {
            out = Value::Null();
            return 0;
        }
        std::string x, y;
        if (a.type != VType::Null)
            if (int err = ToStr(a, x))
                return err;
        if (b.type != VType::Null)
            if (int err = ToStr(b, y))
                return err;
        out = Value::Str(x + y);
        return 0;
    }
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Eqv:
    case BinaryOp::Imp:
        return Logical(op, a, b, out);
    default:
        break;
    }
    if (a.type == VType::Null || b.type == VType::Null) {
        out = Value::Null();
        return 0;
    }
    // Plus joins only when both sides are text, or text meets Empty: "1" + "2" is "12". With a
    // number on one side it adds, so "1" + 2 is the Double 3.
    if (op == BinaryOp::Add) {
        if (a.type == VType::String && b.type == VType::String) {
            out = Value::Str(a.s.str() + b.s.str());
            return 0;
        }
        if (a.type == VType::String && b.type == VType::Empty) {
            out = a;
            return 0;
        }
        if (b.type == VType::String && a.type == VType::Empty) {
            out = b;
            return 0;
        }
    }
    if (op == BinaryOp::IntDiv || op == BinaryOp::Mod)
        return IntegerResult(op, a, b, out);
    double x = 0, y = 0;
    if (int err = Numeric(a, x))
        return err;
    if (int err = Numeric(b, y))
        return err;
    const int rank = std::max(Rank(a.type), Rank(b.type));
    double r = 0;
    switch (op) {
    case BinaryOp::Add:
        r = x + y;
        break;
    case BinaryOp::Sub:
        r = x - y;
        break;
    case BinaryOp::Mul:
        r = x * y;
        break;
    case BinaryOp::Div:
        // Zero over zero is reported as Overflow, other divisions by zero as DivisionByZero.
        if (y == 0)
            return x == 0 ? err::Overflow : err::DivisionByZero;
        r = x / y;
        if (!std::isfinite(r))
            return err::Overflow;
        {
            // A Single with nothing wider than Integer stays Single; everything else is Double.
            auto narrow = [](VType t) {
                return t == VType::Single || t == VType::Integer || t == VType::Byte
                    || t == VType::Boolean || t == VType::Empty;
            };
            const bool single = (a.type == VType::Single || b.type == VType::Single)
                && narrow(a.type) && narrow(b.type);
            out = single ? Value::Sng(r) : Value::Dbl(r);
        }
        return 0;
    case BinaryOp::Pow:
        // Zero to a negative power is caught first, since pow would return infinity and be
        // reported as Overflow. A negative base with a fractional exponent yields NaN, also an
        // invalid call.
        if (x == 0 && y < 0)
            return err::InvalidCall;
        r = std::pow(x, y);
        if (std::isnan(r))
            return err::InvalidCall;
        if (!std::isfinite(r))
            return err::Overflow;
        out = Value::Dbl(r);
        return 0;
    default:
        return err::TypeMismatch;
    }
    if (!std::isfinite(r))
        return err::Overflow;
    // This must come before the general Date case, which would make the difference a Date again.
    if (rank == 6 && op == BinaryOp::Sub && a.type == VType::Date && b.type == VType::Date) {
        out = Value::Dbl(r); // the distance between two dates is a plain number of days
        return 0;
    }
    if (rank == 6 && op != BinaryOp::Mul) {
        if (r < -657434.0 || r >= 2958466.0)
            return err::Overflow; // outside the years 100 to 9999
        out = Value::Date(r);
        return 0;
    }
    // Multiplying a Date gives a plain Double. Currency is stored as a whole count of
    // ten-thousandths, so 1.5 + 2 is kept as 35000; the limit lies just under the 64-bit maximum
    // so that the cast is defined.
    if (rank == 5 || (rank == 6 && op == BinaryOp::Mul)) {
        if (rank == 5) {
            const double scaled = std::nearbyint(r * 10000.0);
            if (std::fabs(scaled) > 9.2e18)
                return err::Overflow;
            out = Value::Cur(static_cast<std::int64_t>(scaled));
        } else {
            out = Value::Dbl(r);
        }
        return 0;
    }
    if (rank == 4) {
        out = Value::Dbl(r);
        return 0;
    }
    if (rank == 3) {
        out = Value::Sng(r);
        return 0;
    }
    // Only ranks 0 to 2 get here, whose sums, differences and products are whole numbers: 300 *
    // 300 of two Integers becomes the Long 90000.
    out = FitRank(r, rank);
    return 0;
}

} // namespace ombrel::vbs
