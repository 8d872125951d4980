/*
 * Converts script strings between Windows-1252 bytes and Unicode text with one table for 0x80 to
 * 0x9F; outside that range the byte value and the code point are the same.
 */
#include "Cp1252.h"

#include <array>
#include <cstdint>

namespace ombrel {

namespace {

// 0x80..0x9F; the undefined slots keep their C1 value so that every byte round-trips.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

// Code units equal to their byte return at once; the rest are searched in the table. U+20AC sits
// in slot 0 and gives 0x80, U+0081 in slot 1 gives 0x81. U+0080 is in no slot and gives '?'.
char EncodeUnit(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == u)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString DecodeCp1252(std::string_view bytes)
{
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Plain char may be signed; without the cast, byte 0x80 would be negative and miss the
        // table.
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        dst[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

std::string EncodeCp1252(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    const QChar* src = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = src[i].unicode();
        // A surrogate pair is one character outside the code page: one '?'.
        if (src[i].isHighSurrogate() && i + 1 < text.size() && src[i + 1].isLowSurrogate())
            ++i;
        out.push_back(EncodeUnit(u));
    }
    return out;
}

} // namespace ombrel
