/*
 * Reads decimal text in one pass over space, sign and digits, keeping a capped value and a wrapped
 * one side by side so that the caller can choose its overflow result afterwards. ReadWholeDecimal
 * uses the same pass and then insists that only permitted space follows.
 */
#include "DecimalText.h"

#include "platform/AsciiText.h"

namespace ombrel {

namespace {
bool IsLeadingSpace(char c, LeadingSpace space)
{
    switch (space) {
    case LeadingSpace::None:
        return false;
    case LeadingSpace::Blanks:
        return c == ' ' || c == '\t';
    case LeadingSpace::CSpace:
        return AsciiIsSpace(c);
    }
    return false;
}
} // namespace

LeadingDecimal ReadLeadingDecimal(std::string_view text, DecimalOptions options)
{
    LeadingDecimal out;
    std::size_t i = 0;
    while (i < text.size() && IsLeadingSpace(text[i], options.space))
        ++i;
    if (options.sign && i < text.size() && (text[i] == '+' || text[i] == '-'))
        out.negative = text[i++] == '-';
    constexpr std::uint64_t kMax = UINT64_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<unsigned>(text[i] - '0');
        ++out.digits;
        // Unsigned arithmetic wraps by definition: 4294967298 leaves 2 here.
        out.low32 = out.low32 * 10u + digit;
        // Tested before multiplying, as the product itself could overflow. Once capped, the value
        // passes this test for every further digit and stays capped.
        if (out.magnitude > (kMax - digit) / 10)
            out.magnitude = kMax;
        else
            out.magnitude = out.magnitude * 10 + digit;
    }
    out.end = i;
    return out;
}

std::optional<LeadingDecimal> ReadWholeDecimal(std::string_view text, DecimalOptions options)
{
    const LeadingDecimal number = ReadLeadingDecimal(text, options);
    // A lone sign or blank text has no digits and is no number.
    if (number.digits == 0)
        return std::nullopt;
    std::size_t i = number.end;
    while (i < text.size() && IsLeadingSpace(text[i], options.space))
        ++i;
    if (i != text.size())
        return std::nullopt;
    return number;
}

} // namespace ombrel
