#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrel {

// Letter case of names, keys and protocol texts is ASCII only: the C library's tolower and
// toupper follow the locale, which would change what matches with the user's language.

/// An ASCII capital in lower case; every other byte as it is.
constexpr char AsciiLowerChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// An ASCII small letter in upper case; every other byte as it is.
constexpr char AsciiUpperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

/// ASCII letters in lower case, every other byte as it is (names and keywords compare this way).
inline std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiLowerChar(c);
    return out;
}

/// ASCII letters in upper case, every other byte as it is.
inline std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = AsciiUpperChar(c);
    return out;
}

/// Equal when ASCII letter case is ignored.
constexpr bool AsciiEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i]))
            return false;
    }
    return true;
}

/// Three-way comparison of the ASCII-lower-cased bytes (as unsigned values).
constexpr int AsciiCompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(AsciiLowerChar(a[i]));
        const auto y = static_cast<unsigned char>(AsciiLowerChar(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

/// Space, tab, line feed, vertical tab, form feed or carriage return (isspace in the C locale).
constexpr bool AsciiIsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// The C locale's isdigit, isalpha and isalnum, whatever locale the process runs in.
constexpr bool AsciiIsDigit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool AsciiIsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool AsciiIsAlnum(char c)
{
    return AsciiIsDigit(c) || AsciiIsAlpha(c);
}

/// The value of a hexadecimal digit in either case, -1 for any other character.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace ombrel
