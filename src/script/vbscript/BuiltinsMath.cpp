// Arithmetic functions, random numbers and number formatting.
#include "BuiltinHelpers.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ombrel::vbs {

using namespace builtin;

namespace {

// The generator of the language: a 24-bit linear congruential sequence.
std::uint32_t g_rndState = 327680;
float g_rndLast = 0;

// The result keeps the argument's subtype where the magnitude fits it, so each subtype has its own
// case. Null is handed back as Null, Empty counts as Integer 0, and a Byte has no sign to remove.
bool Abs(Interpreter& in, std::vector<Value>& a, Value& r)
{
    const Value& v = a[0];
    switch (v.type) {
    case VType::Null:
        r = v;
        return true;
    case VType::Empty:
        r = Value::Int(0);
        return true;
    case VType::Byte:
        r = v;
        return true;
    case VType::Boolean:
    case VType::Integer:
        // True is held as -1, so Abs(True) is 1. The magnitude of the lowest Integer, -32768, is
        // 32768, one past the Integer range, which is why the result goes through FitInteger.
        r = Value::FitInteger(std::fabs(static_cast<double>(v.i)));
        return true;
    case VType::Long: {
        const double d = std::fabs(static_cast<double>(v.i));
        // Only -2147483648 reaches the Double branch: its magnitude 2147483648 is one more than a
        // Long can hold.
        r = d > 2147483647.0 ? Value::Dbl(d) : Value::Long(static_cast<std::int64_t>(d));
        return true;
    }
    case VType::Currency:
        // The sign flips on the scaled integer itself, so no decimals pass through floating point.
        r = Value::Cur(v.i < 0 ? -v.i : v.i);
        return true;
    case VType::Single:
        r = Value::Sng(std::fabs(v.d));
        return true;
    // Remaining subtypes, text among them, go through Dbl and come back as Double.
    default: {
        double d = 0;
        if (!Dbl(in, a, 0, d))
            return false;
        r = Value::Dbl(std::fabs(d));
        return true;
    }
    }
}

bool Sgn(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (a[0].type == VType::Null)
        return in.Raise(err::InvalidUseOfNull);
    double d = 0;
    if (!Dbl(in, a, 0, d))
        return false;
    r = Value::Int(d > 0 ? 1 : (d < 0 ? -1 : 0));
    return true;
}

// These take a plain number, so Null is error 94 (Abs, Int, Fix and Round pass Null through).
template <double (*F)(double)> bool MathFn(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double d = 0;
    if (!Dbl(in, a, 0, d))
        return false;
    const double x = F(d);
    // NaN is how SqrChecked and LogChecked report an argument outside their domain, since a plain
    // double function has no interpreter to raise on. An infinite result is tested separately:
    // Exp(710) exceeds the Double range and raises Overflow.
    if (std::isnan(x))
        return in.Raise(err::InvalidCall);
    if (!std::isfinite(x))
        return in.Raise(err::Overflow);
    r = Value::Dbl(x);
    return true;
}

double SqrChecked(double d)
{
    return d < 0 ? std::nan("") : std::sqrt(d);
}
// Zero must be caught here as well: std::log(0) is minus infinity, which MathFn would report as
// Overflow instead of an invalid call.
double LogChecked(double d)
{
    return d <= 0 ? std::nan("") : std::log(d);
}
// This wrapper and the ones below give the overloaded std functions one plain double(double)
// signature, as the template parameter of MathFn needs.
double ExpF(double d)
{
    return std::exp(d);
}
double SinF(double d)
{
    return std::sin(d);
}
double CosF(double d)
{
    return std::cos(d);
}
double TanF(double d)
{
    return std::tan(d);
}
double AtnF(double d)
{
    return std::atan(d);
}

// The sign of the argument picks the mode: positive or omitted advances the sequence, zero reads
// the state without advancing it, negative reseeds and then advances. Results lie in [0, 1),
// because a 24-bit state is divided by 2^24, and a float holds such a quotient exactly.
bool Rnd(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double n = 1;
    if (!a.empty() && !Dbl(in, a, 0, n))
        return false;
    if (n == 0) { // the generator's state: before any Rnd the seed's own value
        r = Value::Sng(static_cast<float>(g_rndState) / 16777216.0f);
        return true;
    }
    if (n < 0) {
        // A negative argument seeds from its own bits, so the same number repeats the result.
        const float f = static_cast<float>(n);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        // Adding the top byte lets the sign and exponent bits survive the cut to 24 bits. For
        // Rnd(-1) the bits are BF800000 hex, plus BF gives BF8000BF, and the state becomes 8000BF.
        // The old state plays no part.
        g_rndState = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    // The 32-bit product may wrap without harm, as 2^24 divides 2^32 and only the low 24 bits are
    // kept. From the initial 327680 the next state is 11837123, so the first Rnd gives about
    // 0.7055475.
    g_rndState = (g_rndState * 1140671485u + 12820163u) & 0xFFFFFF;
    g_rndLast = static_cast<float>(g_rndState) / 16777216.0f;
    r = Value::Sng(g_rndLast);
    return true;
}

// Only the upper 16 bits of the state are replaced; the low 8 carry over from before. The same
// seed therefore repeats a sequence only from the same low byte, which a preceding Rnd with a
// fixed negative argument ensures.
bool Randomize(Interpreter& in, std::vector<Value>& a, Value& r)
{
    double seed = 0;
    if (!a.empty()) {
        if (!Dbl(in, a, 0, seed))
            return false;
    } else {
        seed = static_cast<double>(
            std::chrono::steady_clock::now().time_since_epoch().count() % 86400000);
    }
    const float f = static_cast<float>(seed);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // Small whole numbers have zeros in the low half of their float bits, so the high half is
    // folded in. 1.0 is 3F800000 hex and yields 3F80, 2.0 yields 4000; unfolded, both would seed
    // with 0.
    bits ^= bits >> 16;
    g_rndState = (g_rndState & 0xFF) | ((bits & 0xFFFF) << 8);
    g_rndState &= 0xFFFFFF;
    r = Value();
    return true;
}

bool Round(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    std::int32_t digits = 0;
    if (a.size() > 1 && !Lng(in, a, 1, digits))
        return false;
    // The digit count is checked before the whole-number shortcut below, so Round(5, -1) is an
    // error even though 5 needs no rounding.
    if (digits < 0 || digits > 15)
        return in.Raise(err::InvalidCall);
    const Value& v = a[0];
    if (v.type == VType::Integer || v.type == VType::Long || v.type == VType::Byte) {
        r = v;
        return true;
    }
    if (v.type == VType::Boolean || v.type == VType::Empty) { // Booleans round to Integer -1 / 0
        r = Value::Int(v.i);
        return true;
    }
    double d = 0;
    if (!Dbl(in, a, 0, d))
        return false;
    const double scale = std::pow(10.0, digits);
    // Round the scaled value half to even; a tiny tolerance keeps 2.675 -> 2.68 style inputs
    // from drifting because of their binary representation.
    double scaled = d * scale;
    const double nearest = std::nearbyint(scaled);
    if (std::fabs(scaled - nearest) < 1e-9 * std::max(1.0, std::fabs(scaled)))
        scaled = nearest;
    double res = RoundHalfEven(scaled) / scale;
    // Single and Currency keep their subtype, all else becomes Double. Currency is rebuilt as a
    // count of ten-thousandths: 1.23 becomes 12300, with nearbyint absorbing any binary error of
    // the product.
    if (v.type == VType::Single)
        r = Value::Sng(res);
    else if (v.type == VType::Currency)
        r = Value::Cur(static_cast<std::int64_t>(std::nearbyint(res * 10000.0)));
    else
        r = Value::Dbl(res);
    return true;
}

// Red goes to the low byte and blue to the third: RGB(255, 128, 0) is 255 + 128 * 256 = 33023.
// Clamping each part to 255 keeps it from spilling into its neighbour.
bool Rgb(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t part[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
        if (!Lng(in, a, k, part[k]))
            return false;
        if (part[k] < 0)
            return in.Raise(err::InvalidCall);
        part[k] = std::min(part[k], 255); // larger parts count as full intensity
    }
    r = Value::Long(part[0] + part[1] * 256 + part[2] * 65536);
    return true;
}

bool Stop(Interpreter&, std::vector<Value>&, Value& r)
{
    r = Value(); // no debugger to stop in
    return true;
}

// Expects bare digits without sign or decimals, since commas are placed by counting the characters
// still to come. In "1234567" six remain after the 1 and three after the 4, giving "1,234,567".
std::string Group(const std::string& digits)
{
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t k = 0; k < n; ++k) {
        out += digits[k];
        const std::size_t left = n - k - 1;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    return out;
}

// Shared body of FormatNumber, FormatPercent and FormatCurrency.
bool FormatCommon(Interpreter& in, std::vector<Value>& a, Value& r, double factor,
    const char* prefix, const char* suffix, bool currency)
{
    if (a[0].type == VType::Null) // a number to format, not a value that may be Null
        return in.Raise(err::TypeMismatch);
    double d = 0;
    if (!Dbl(in, a, 0, d))
        return false;
    d *= factor;
    // -2 stands for "use the default" in the three flags; an omitted argument leaves it in place.
    std::int32_t digits = 2, leading = -2, parens = -2, group = -2;
    if (Present(a, 1) && !Lng(in, a, 1, digits))
        return false;
    if (Present(a, 2) && !Lng(in, a, 2, leading))
        return false;
    if (Present(a, 3) && !Lng(in, a, 3, parens))
        return false;
    if (Present(a, 4) && !Lng(in, a, 4, group))
        return false;
    if (digits == -1)
        digits = 2;
    if (digits < 0 || digits > 30)
        return in.Raise(err::InvalidCall);
    const double scale = std::pow(10.0, digits);
    double rounded = std::round(std::fabs(d) * scale) / scale; // away from zero, as displays do
    // The longest finite Double has 309 integer digits; with the point and 30 decimals that is 340
    // characters, well inside the buffer.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(digits), rounded);
    std::string text = buf;
    std::string intPart = text, frac;
    if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
        intPart = text.substr(0, dot);
        // The fraction keeps its point, so with zero digits there is neither fraction nor point to
        // append.
        frac = text.substr(dot);
    }
    if (group != 0)
        intPart = Group(intPart);
    // Only an explicit 0 drops the leading zero, turning 0.50 into .50. Without a fraction the
    // zero stays, or nothing would be left to show.
    if (intPart == "0" && leading == 0 && !frac.empty())
        intPart.clear();
    std::string body = prefix + intPart + frac + suffix;
    // The sign was set aside before rounding and is decided again here: -0.001 at two digits
    // rounds to zero and prints 0.00, not -0.00.
    const bool negative = d < 0 && rounded != 0;
    // Parentheses and minus go outside the prefix and suffix: -5 as currency is ($5.00) by default
    // and -$5.00 when the flag is 0.
    if (negative)
        body = (parens == -1 || (parens == -2 && currency)) ? "(" + body + ")" : "-" + body;
    r = Value::Str(body);
    return true;
}

bool FormatNumber(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return FormatCommon(in, a, r, 1.0, "", "", false);
}

bool FormatPercent(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return FormatCommon(in, a, r, 100.0, "", "%", false);
}

bool FormatCurrency(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return FormatCommon(in, a, r, 1.0, "$", "", true);
}

} // namespace

// The two numbers are the least and greatest argument counts. The handlers index their required
// arguments without a size check, so lowering a minimum here means adding a check there. Rnd and
// Randomize, with a minimum of 0, test for an empty list themselves.
void RegisterMathBuiltins(std::unordered_map<std::string, Builtin>& t)
{
    Add(t, "abs", Abs, 1, 1);
    Add(t, "sgn", Sgn, 1, 1);
    Add(t, "sqr", MathFn<SqrChecked>, 1, 1);
    Add(t, "exp", MathFn<ExpF>, 1, 1);
    Add(t, "log", MathFn<LogChecked>, 1, 1);
    Add(t, "sin", MathFn<SinF>, 1, 1);
    Add(t, "cos", MathFn<CosF>, 1, 1);
    Add(t, "tan", MathFn<TanF>, 1, 1);
    Add(t, "atn", MathFn<AtnF>, 1, 1);
    Add(t, "rnd", Rnd, 0, 1);
    Add(t, "randomize", Randomize, 0, 1);
    Add(t, "round", Round, 1, 2);
    Add(t, "rgb", Rgb, 3, 3);
    Add(t, "stop", Stop, 0, 0);
    Add(t, "formatnumber", FormatNumber, 1, 5);
    Add(t, "formatpercent", FormatPercent, 1, 5);
    Add(t, "formatcurrency", FormatCurrency, 1, 5);
}

} // namespace ombrel::vbs
