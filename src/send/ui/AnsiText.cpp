/*
 * Converts between Windows-1252 bytes and Qt's UTF-16 text through the High table. Bytes outside
 * 0x80..0x9F equal their code point, so only that range needs a lookup, by index in one direction
 * and by search in the other.
 */
#include "AnsiText.h"

namespace ombrel {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned values, kept as the C1 control.
constexpr char16_t High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

} // namespace

QString AnsiToQString(const std::string& bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // 0x80 becomes U+20AC, while the unassigned 0x81 stays U+0081.
        if (b >= 0x80 && b <= 0x9F && High[b - 0x80] != 0)
            text += QChar(High[b - 0x80]);
        else
            text += QChar(char16_t { b });
    }
    return text;
}

std::string QStringToAnsi(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        char out = '?';
        if (u < 0x100) {
            // Unassigned C1 values pass through; assigned ones are characters elsewhere.
            if (u < 0x80 || u > 0x9F || High[u - 0x80] == 0)
                out = static_cast<char>(u);
        } else {
            // The 0 entries cannot match here because u is at least 0x100.
            for (int i = 0; i < 32; ++i) {
                if (High[i] == u) {
                    out = static_cast<char>(0x80 + i);
                    break;
                }
            }
        }
        bytes += out;
    }
    return bytes;
}

} // namespace ombrel
