// String functions.
#include "BuiltinHelpers.h"
#include "Operators.h"
#include "platform/AsciiText.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace ombrel::vbs {

using namespace builtin;

namespace {

// Replaces each byte with its lower-case form and never changes the length. Callers depend on
// that: a position found in folded text is used directly as a position in the original.
std::string Fold(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = Lower1252(c);
    return out;
}

// Position of `what` in `text` from `from` (0-based), honouring the compare mode.
std::size_t FindIn(std::string_view text, std::string_view what, std::size_t from, bool textMode)
{
    if (!textMode)
        return text.find(what, from);
    return Fold(text).find(Fold(what), from);
}

// An omitted mode means binary comparison. A false return means that the call has failed and the
// caller must stop.
bool CompareMode(Interpreter& in, const std::vector<Value>& a, std::size_t i, bool& textMode)
{
    textMode = false;
    if (!Present(a, i))
        return true;
    std::int32_t mode = 0;
    if (!Lng(in, a, i, mode))
        return false;
    // Mode 2, the database comparison, is let through and then compares as binary, since only 1
    // turns on text mode. Split refuses it with a check of its own.
    if (mode < 0 || mode > 2)
        return in.Raise(err::InvalidCall);
    textMode = mode == 1;
    return true;
}

// Null has no length, so it is returned as Null. The result is a Long holding the number of bytes,
// which equals the number of characters here.
bool Len(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    TextArg s;
    if (!s.Read(in, a, 0))
        return false;
    r = Value::Long(static_cast<std::int64_t>(s.size()));
    return true;
}

bool LeftRight(Interpreter& in, std::vector<Value>& a, Value& r, bool left)
{
    // The length is checked first, also when the text is Null.
    std::int32_t n = 0;
    if (!NoNullFrom(in, a, 1) || !Lng(in, a, 1, n))
        return false;
    // Must precede the conversion to size_t below, where a negative number would become a huge
    // one.
    if (n < 0)
        return in.Raise(err::InvalidCall);
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    TextArg s;
    if (!s.Read(in, a, 0))
        return false;
    // Asking for more than there is gives the whole text. The limit also keeps size minus k from
    // wrapping below zero in the Right case. Right("abcdef", 2) takes the text from offset 4,
    // "ef".
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), s.size());
    r = Value::Str(std::string(left ? s.view().substr(0, k) : s.view().substr(s.size() - k)));
    return true;
}

bool Left(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return LeftRight(in, a, r, true);
}
bool Right(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return LeftRight(in, a, r, false);
}

bool Mid(Interpreter& in, std::vector<Value>& a, Value& r)
{
    // Start and length are checked first, also when the text is Null.
    std::int32_t start = 0, len = -1;
    if (!NoNullFrom(in, a, 1) || !Lng(in, a, 1, start))
        return false;
    if (a.size() > 2 && !Lng(in, a, 2, len))
        return false;
    // A length of -1 marks "not given" inside this function, so an explicit negative length has to
    // be told apart by the argument count.
    if (start < 1 || (a.size() > 2 && len < 0))
        return in.Raise(err::InvalidCall);
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    TextArg s;
    if (!s.Read(in, a, 0))
        return false;
    // A start past the end is not an error and gives an empty text. The check also keeps the
    // offset within what substr accepts.
    if (static_cast<std::size_t>(start) > s.size()) {
        r = Value::Str("");
        return true;
    }
    // Script positions count from 1, offsets from 0. Mid("abcdef", 3, 2) takes two characters from
    // offset 2, "cd"; a length running past the end is cut by substr.
    const std::size_t from = static_cast<std::size_t>(start - 1);
    r = Value::Str(std::string(
        len < 0 ? s.view().substr(from) : s.view().substr(from, static_cast<std::size_t>(len))));
    return true;
}

// The optional start comes first in the list, so the other arguments shift by one when it is
// there. A comparison mode can therefore be given only together with a start, in the four-argument
// form.
bool InStr(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::size_t base = 0;
    std::int32_t start = 1;
    // Three arguments are always read as start, text and sought text, never as two texts and a
    // mode. The start is checked before the texts are tested for Null, so a bad start is an error
    // even if a text is Null.
    if (a.size() >= 3) {
        if (a[0].type == VType::Null)
            return in.Raise(err::InvalidUseOfNull);
        if (!Lng(in, a, 0, start))
            return false;
        base = 1;
        if (start < 1)
            return in.Raise(err::InvalidCall);
    }
    if (a.size() < base + 2)
        return in.Raise(err::WrongArgumentCount);
    if (a[base].type == VType::Null || a[base + 1].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    TextArg s1, s2;
    bool textMode = false;
    if (!s1.Read(in, a, base) || !s2.Read(in, a, base + 1)
        || !CompareMode(in, a, base + 2, textMode))
        return false;
    // Tested before the empty search text, so looking for nothing in an empty text gives 0, not 1.
    if (static_cast<std::size_t>(start) > s1.size()) {
        r = Value::Long(0);
        return true;
    }
    // An empty text is found right where the search starts: InStr(3, "abcdef", "") is 3.
    if (s2.empty()) {
        r = Value::Long(start);
        return true;
    }
    const std::size_t pos = FindIn(s1, s2, static_cast<std::size_t>(start - 1), textMode);
    // The position counts from the beginning of the text, not from the start argument: InStr(3,
    // "abcabc", "a") searches from offset 2, hits offset 3 and returns 4.
    r = Value::Long(pos == std::string::npos ? 0 : static_cast<std::int64_t>(pos) + 1);
    return true;
}

bool InStrRev(Interpreter& in, std::vector<Value>& a, Value& r)
{
    // Only the searched text may be Null (giving Null); the text sought, start and mode not.
    if (!NoNullFrom(in, a, 1))
        return false;
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    TextArg s1, s2;
    std::int32_t start = -1;
    bool textMode = false;
    if (!s1.Read(in, a, 0) || !s2.Read(in, a, 1))
        return false;
    // Unlike InStr, the start is the third argument here, and -1, also the value when it is
    // omitted, means the end of the text.
    if (Present(a, 2) && !Lng(in, a, 2, start))
        return false;
    if (!CompareMode(in, a, 3, textMode))
        return false;
    if (start == 0 || start < -1)
        return in.Raise(err::InvalidCall);
    // For an empty text this makes the start 0, a value the check above refuses from a script.
    if (start == -1)
        start = static_cast<std::int32_t>(s1.size());
    if (static_cast<std::size_t>(start) > s1.size()) {
        r = Value::Long(0);
        return true;
    }
    if (s2.empty()) {
        r = Value::Long(start);
        return true;
    }
    // The folded copies have to stay alive as named locals, because the views below point into
    // them. In binary mode they stay empty and the views refer to the arguments.
    const std::string folded1 = textMode ? Fold(s1) : std::string();
    const std::string folded2 = textMode ? Fold(s2) : std::string();
    const std::string_view hay = textMode ? std::string_view(folded1) : s1.view();
    const std::string_view needle = textMode ? std::string_view(folded2) : s2.view();
    // A match must lie wholly within the first `start` characters. A longer search text cannot,
    // and the subtraction below would wrap around.
    if (needle.size() > static_cast<std::size_t>(start)) {
        r = Value::Long(0);
        return true;
    }
    // rfind takes the last offset where a match may begin. InStrRev("abcabc", "bc", 5) gives 5 - 2
    // = 3, so the match at offset 4, which ends at character 6, is passed over and the one at
    // offset 1 returns 2.
    const std::size_t pos = hay.rfind(needle, static_cast<std::size_t>(start) - needle.size());
    r = Value::Long(pos == std::string::npos ? 0 : static_cast<std::int64_t>(pos) + 1);
    return true;
}

// UCase and LCase share this body. Each byte is mapped on its own through the Windows-1252
// functions, so the length stays the same.
bool CaseFn(Interpreter& in, std::vector<Value>& a, Value& r, bool upper)
{
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    std::string s;
    if (!Str(in, a, 0, s))
        return false;
    for (char& c : s)
        c = upper ? Upper1252(c) : Lower1252(c);
    r = Value::Str(std::move(s));
    return true;
}

bool UCase(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return CaseFn(in, a, r, true);
}
bool LCase(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return CaseFn(in, a, r, false);
}

// Only the space character is removed; tabs and line breaks stay. For "  ab " the bounds become 2
// and 4. A text of spaces alone ends with both bounds equal, so the second loop stops at once and
// the result is empty.
bool TrimFn(Interpreter& in, std::vector<Value>& a, Value& r, bool left, bool right)
{
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    std::string s;
    if (!Str(in, a, 0, s))
        return false;
    std::size_t b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == ' ')
            ++b;
    if (right)
        while (e > b && s[e - 1] == ' ')
            --e;
    r = Value::Str(s.substr(b, e - b));
    return true;
}

bool Trim(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return TrimFn(in, a, r, true, true);
}
bool LTrim(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return TrimFn(in, a, r, true, false);
}
bool RTrim(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return TrimFn(in, a, r, false, true);
}

bool Replace(Interpreter& in, std::vector<Value>& a, Value& r)
{
    // Unlike most string functions Replace has no Null result: a Null argument is an error.
    if (a[0].type == VType::Null || a[1].type == VType::Null || a[2].type == VType::Null)
        return in.Raise(err::InvalidUseOfNull);
    std::string s, find, repl;
    std::int32_t start = 1, count = -1;
    bool textMode = false;
    if (!Str(in, a, 0, s) || !Str(in, a, 1, find) || !Str(in, a, 2, repl))
        return false;
    if (Present(a, 3) && !Lng(in, a, 3, start))
        return false;
    if (Present(a, 4) && !Lng(in, a, 4, count))
        return false;
    if (!CompareMode(in, a, 5, textMode))
        return false;
    if (start < 1 || count < -1)
        return in.Raise(err::InvalidCall);
    // A start beyond the end gives an empty text, and so does an empty source with the default
    // start of 1.
    if (static_cast<std::size_t>(start) > s.size()) {
        r = Value::Str("");
        return true;
    }
    // The result starts at `start`: what lies before it is dropped.
    const std::string text = s.substr(static_cast<std::size_t>(start - 1));
    // An empty search text would match at the same offset forever without moving on, so it has to
    // return before the loop.
    if (find.empty() || count == 0) {
        r = Value::Str(text);
        return true;
    }
    std::string out;
    std::size_t pos = 0;
    int done = 0;
    // A count of -1 means no limit. The search continues behind each hit in the source, not in the
    // output, so inserted text is never searched again: Replace("aa", "a", "aa") ends with "aaaa".
    while (count < 0 || done < count) {
        const std::size_t hit = FindIn(text, find, pos, textMode);
        if (hit == std::string::npos)
            break;
        // The stretch between hits is copied from the original text, so text mode affects what is
        // found but not the case of what is kept.
        out.append(text, pos, hit - pos);
        out += repl;
        // Checked after each hit, so a long replacement stops early instead of after the whole
        // result has been built.
        if (out.size() > in.MaxStringLength())
            return in.Raise(err::OutOfStringSpace);
        pos = hit + find.size();
        ++done;
    }
    out.append(text, pos, std::string::npos);
    r = Value::Str(std::move(out));
    return true;
}

bool Split(Interpreter& in, std::vector<Value>& a, Value& r)
{
    // Split's result is always an array, so a Null text is an error rather than a Null result.
    if (a[0].type == VType::Null)
        return in.Raise(err::InvalidUseOfNull);
    std::string s, delim = " ";
    std::int32_t count = -1;
    bool textMode = false;
    if (!Str(in, a, 0, s))
        return false;
    if (a.size() > 1 && !Str(in, a, 1, delim))
        return false;
    if (Present(a, 2) && !Lng(in, a, 2, count))
        return false;
    if (!CompareMode(in, a, 3, textMode))
        return false;
    // CompareMode reports only whether text mode is on and accepts 2, so the number is read again
    // to refuse it.
    std::int32_t mode = 0;
    if (Present(a, 3) && (!Lng(in, a, 3, mode) || mode > 1)) // no database compare here
        return in.Raise(err::InvalidCall);
    if (count < -1)
        return in.Raise(err::InvalidCall);
    std::vector<Value> parts;
    // An empty text gives an array without elements, not one holding an empty string.
    if (s.empty() || count == 0) {
        r = MakeArray1({});
        return true;
    }
    // An empty delimiter returns the whole text as the single element; in the loop below it would
    // match without ever advancing.
    if (delim.empty()) {
        r = MakeArray1({ Value::Str(s) });
        return true;
    }
    std::size_t pos = 0;
    while (true) {
        // Stops one short of the limit, because the remainder becomes the last element:
        // Split("a,b,c", ",", 2) gives "a" and "b,c". With a count of 1 the text stays whole.
        if (count > 0 && static_cast<std::int32_t>(parts.size()) == count - 1)
            break;
        const std::size_t hit = FindIn(s, delim, pos, textMode);
        if (hit == std::string::npos)
            break;
        parts.push_back(Value::Str(s.substr(pos, hit - pos)));
        pos = hit + delim.size();
        if (parts.size() > in.MaxArrayElements())
            return in.Raise(err::OutOfMemory);
    }
    // The rest is added even when it is empty, so "a," splits into "a" and an empty string.
    parts.push_back(Value::Str(s.substr(pos)));
    r = MakeArray1(std::move(parts));
    return true;
}

bool Join(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (!NoNullFrom(in, a, 0))
        return false;
    // `upper` has one entry for each dimension, so arrays of two or more are refused. Filter is
    // stricter and demands exactly one.
    if (a[0].type != VType::Array || !a[0].arr || a[0].arr->upper.size() > 1)
        return in.Raise(err::TypeMismatch);
    std::string delim = " ";
    if (a.size() > 1 && !Str(in, a, 1, delim))
        return false;
    std::string out;
    bool first = true;
    for (const Value& item : a[0].arr->items) {
        // Works on a copy, because DefaultValue replaces an object with its default value in place
        // and the script's array must keep its object.
        Value v = item;
        if (v.type == VType::Object && !in.DefaultValue(v))
            return false;
        std::string s;
        // Tested after the object step, since a default value may itself be Null.
        if (v.type == VType::Null) // Null has no text
            return in.Raise(err::TypeMismatch);
        if (!in.Fail(ToStr(v, s)))
            return false;
        // A flag is used, not a test for empty output, because the first item may be an empty
        // text: joining "" and "a" with a comma must give ",a".
        if (!first)
            out += delim;
        out += s;
        first = false;
    }
    r = Value::Str(std::move(out));
    return true;
}

bool Space(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t n = 0;
    if (!Lng(in, a, 0, n))
        return false;
    // The negative test comes first, so the conversion to size_t sees only valid numbers. The
    // upper limit is checked before any memory is taken.
    if (n < 0 || static_cast<std::size_t>(n) > in.MaxStringLength())
        return in.Raise(n < 0 ? 5 : 14);
    r = Value::Str(std::string(static_cast<std::size_t>(n), ' '));
    return true;
}

bool StringFn(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (AnyNull(a)) {
        r = Value::Null();
        return true;
    }
    std::int32_t n = 0;
    if (!Lng(in, a, 0, n))
        return false;
    if (n < 0 || static_cast<std::size_t>(n) > in.MaxStringLength())
        return in.Raise(n < 0 ? 5 : 14);
    char c = 0;
    // Text supplies its first character, even when it looks like a number: String(3, "65") is
    // "666". Any other value is taken as a character code.
    if (a[1].type == VType::String) {
        if (a[1].s.empty())
            return in.Raise(err::InvalidCall);
        c = a[1].s[0];
    } else {
        std::int32_t code = 0;
        if (!Lng(in, a, 1, code))
            return false;
        // Codes above 255 wrap to their low byte: 321 becomes 65, the letter A. Chr, by contrast,
        // refuses them.
        c = static_cast<char>(code & 0xFF);
    }
    r = Value::Str(std::string(static_cast<std::size_t>(n), c));
    return true;
}

// Null on either side gives Null, decided before the comparison mode is looked at, so a bad mode
// goes unreported in that case.
bool StrComp(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (a[0].type == VType::Null || a[1].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    TextArg x, y;
    bool textMode = false;
    if (!x.Read(in, a, 0) || !y.Read(in, a, 1) || !CompareMode(in, a, 2, textMode))
        return false;
    r = Value::Int(CompareStrings(x, y, textMode));
    return true;
}

bool StrReverse(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (a[0].type == VType::Null)
        return in.Raise(err::InvalidUseOfNull);
    std::string s;
    if (!Str(in, a, 0, s))
        return false;
    // Reversing bytes reverses characters, because each character is one byte.
    std::reverse(s.begin(), s.end());
    r = Value::Str(std::move(s));
    return true;
}

bool Chr(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t n = 0;
    if (!Lng(in, a, 0, n))
        return false;
    if (n < 0 || n > 255)
        return in.Raise(err::InvalidCall);
    // Built with a length of 1, so Chr(0) is a text of one null character and not an empty one.
    r = Value::Str(std::string(1, static_cast<char>(n)));
    return true;
}

bool ChrW(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::int32_t n = 0;
    if (!Lng(in, a, 0, n))
        return false;
    // Negative numbers are the signed 16-bit form of the codes from 32768 up; the mask below turns
    // -1 into 65535.
    if (n < -32768 || n > 65535)
        return in.Raise(err::InvalidCall);
    // Strings hold Windows-1252 bytes: a character the code page has becomes its byte (the
    // euro sign 0x80), others '?'.
    const int byte = UnicodeToWindows1252(static_cast<char16_t>(n & 0xFFFF));
    r = Value::Str(std::string(1, byte >= 0 ? static_cast<char>(byte) : '?'));
    return true;
}

// Asc and AscW differ only for bytes whose Unicode code is not the same: the euro sign, byte 128,
// gives 128 from Asc and 8364 from AscW.
bool AscOf(Interpreter& in, std::vector<Value>& a, Value& r, bool wide)
{
    if (a[0].type == VType::Null)
        return in.Raise(err::InvalidUseOfNull);
    TextArg s;
    if (!s.Read(in, a, 0))
        return false;
    if (s.empty())
        return in.Raise(err::InvalidCall);
    // char may be signed, so without this cast byte 0x80 would come out as -128.
    const auto byte = static_cast<unsigned char>(s.view()[0]);
    r = Value::Int(wide ? Windows1252ToUnicode(byte) : byte);
    return true;
}

bool Asc(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return AscOf(in, a, r, false);
}
bool AscW(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return AscOf(in, a, r, true);
}

bool Radix(Interpreter& in, std::vector<Value>& a, Value& r, bool hex)
{
    if (a[0].type == VType::Null) {
        r = Value::Null();
        return true;
    }
    std::int32_t n = 0;
    if (!Lng(in, a, 0, n))
        return false;
    // The width follows the subtype of the argument, not its size: Hex(-1) on an Integer is FFFF,
    // but the same number as a Long is FFFFFFFF. Text and floating-point values also use 32 bits.
    const bool small = a[0].type == VType::Integer || a[0].type == VType::Byte
        || a[0].type == VType::Boolean || a[0].type == VType::Empty;
    std::uint32_t u = small ? static_cast<std::uint32_t>(static_cast<std::uint16_t>(n))
                            : static_cast<std::uint32_t>(n);
    // The longest result is octal: 32 bits need 11 digits, and the terminator still fits.
    char buf[16];
    std::snprintf(buf, sizeof buf, hex ? "%X" : "%o", u);
    r = Value::Str(buf);
    return true;
}

bool Hex(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return Radix(in, a, r, true);
}
bool Oct(Interpreter& in, std::vector<Value>& a, Value& r)
{
    return Radix(in, a, r, false);
}

bool Filter(Interpreter& in, std::vector<Value>& a, Value& r)
{
    if (a[0].type != VType::Array || !a[0].arr || a[0].arr->upper.size() != 1)
        return in.Raise(err::TypeMismatch);
    std::string what;
    bool include = true, textMode = false;
    if (!Str(in, a, 1, what))
        return false;
    if (Present(a, 2) && !in.Fail(ToBool(a[2], include)))
        return false;
    if (!CompareMode(in, a, 3, textMode))
        return false;
    std::vector<Value> out;
    for (const Value& item : a[0].arr->items) {
        std::string s;
        if (!in.Fail(ToStr(item, s)))
            return false;
        const bool hit = FindIn(s, what, 0, textMode) != std::string::npos;
        // With include set to False the test turns round and keeps the items that lack the text.
        // The result holds the items as strings, whatever their subtype was, and is an array
        // without elements if none qualifies.
        if (hit == include)
            out.push_back(Value::Str(s));
    }
    r = MakeArray1(std::move(out));
    return true;
}

bool Escape(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string s;
    if (!Str(in, a, 0, s))
        return false;
    static const char* keep = "@*_+-./";
    std::string out;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        // strchr also finds the terminator of `keep`, so a null character would pass as one to
        // keep; the last test sends it to the %00 form.
        if (AsciiIsAlnum(static_cast<char>(u)) || (u < 128 && std::strchr(keep, c) && c != 0)) {
            out += c;
        } else {
            // Exactly a percent sign, two hex digits and the terminator. Bytes above 127 take this
            // two-digit form as well, so no %u sequence is ever written.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", u);
            out += buf;
        }
    }
    r = Value::Str(std::move(out));
    return true;
}

// Decodes both %XX and %uXXXX in one pass. Decoded characters are not looked at again, so "%2541"
// gives "%41" and not "A". A percent sign that starts no complete sequence is copied as it stands,
// as in "100%".
bool Unescape(Interpreter& in, std::vector<Value>& a, Value& r)
{
    std::string s;
    if (!Str(in, a, 0, s))
        return false;
    std::string out;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '%') {
            if (k + 5 < s.size() && (s[k + 1] == 'u' || s[k + 1] == 'U')) {
                int v = 0;
                bool ok = true;
                // The loop ends at the first character that is no hex digit. The -1 has then
                // already entered `v`, but `v` is used only if all four digits were good.
                for (int d = 2; d < 6 && ok; ++d) {
                    const int h = HexDigitValue(s[k + static_cast<std::size_t>(d)]);
                    ok = h >= 0;
                    v = v * 16 + h;
                }
                if (ok) {
                    // A code up to 255 becomes the byte of that value; a larger one does not fit a
                    // single byte and becomes a question mark.
                    out += v <= 255 ? static_cast<char>(v) : '?';
                    // Skips five characters, and the loop's own step passes the sixth.
                    k += 5;
                    continue;
                }
            }
            if (k + 2 < s.size()) {
                const int h1 = HexDigitValue(s[k + 1]), h2 = HexDigitValue(s[k + 2]);
                if (h1 >= 0 && h2 >= 0) {
                    // "%41" gives 4 * 16 + 1 = 65, the letter A.
                    out += static_cast<char>(h1 * 16 + h2);
                    k += 2;
                    continue;
                }
            }
        }
        out += s[k];
    }
    r = Value::Str(std::move(out));
    return true;
}

} // namespace

// The minimum counts guarantee the arguments that the handlers index directly, such as the first
// three of Replace. Arguments between minimum and maximum may be absent, and the handlers test for
// them by list size or with Present.
void RegisterStringBuiltins(std::unordered_map<std::string, Builtin>& t)
{
    Add(t, "len", Len, 1, 1);
    Add(t, "left", Left, 2, 2);
    Add(t, "right", Right, 2, 2);
    Add(t, "mid", Mid, 2, 3);
    Add(t, "instr", InStr, 2, 4);
    // Strings hold one byte per character (what ChrB builds and the channel sends), so the
    // byte forms are the character forms.
    Add(t, "lenb", Len, 1, 1);
    Add(t, "leftb", Left, 2, 2);
    Add(t, "rightb", Right, 2, 2);
    Add(t, "midb", Mid, 2, 3);
    Add(t, "instrb", InStr, 2, 4);
    Add(t, "instrrev", InStrRev, 2, 4);
    Add(t, "ucase", UCase, 1, 1);
    Add(t, "lcase", LCase, 1, 1);
    Add(t, "trim", Trim, 1, 1);
    Add(t, "ltrim", LTrim, 1, 1);
    Add(t, "rtrim", RTrim, 1, 1);
    Add(t, "replace", Replace, 3, 6);
    Add(t, "split", Split, 1, 4);
    Add(t, "join", Join, 1, 2);
    Add(t, "space", Space, 1, 1);
    Add(t, "string", StringFn, 2, 2);
    Add(t, "strcomp", StrComp, 2, 3);
    Add(t, "strreverse", StrReverse, 1, 1);
    Add(t, "chr", Chr, 1, 1);
    Add(t, "chrb", Chr, 1, 1);
    Add(t, "chrw", ChrW, 1, 1);
    Add(t, "asc", Asc, 1, 1);
    Add(t, "ascb", Asc, 1, 1);
    Add(t, "ascw", AscW, 1, 1);
    Add(t, "hex", Hex, 1, 1);
    Add(t, "oct", Oct, 1, 1);
    Add(t, "filter", Filter, 2, 4);
    Add(t, "escape", Escape, 1, 1);
    Add(t, "unescape", Unescape, 1, 1);
}

} // namespace ombrel::vbs
