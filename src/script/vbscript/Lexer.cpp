/*
 * Turns VBScript source text into a flat list of tokens in one forward pass and stops at the first
 * error. Run looks at the next character and hands numbers, strings, dates and words to the Lex
 * helpers, handling comments, line joins, bracketed names and operators itself. Run stamps a
 * token's line and column before it calls a helper, so a helper can report a failure at the
 * token's start. The helpers share the read position with Run: they start on the token's first
 * character and leave the position just past its last one.
 */
#include "Lexer.h"

#include <algorithm>

#include "Errors.h"
#include "platform/AsciiText.h"

#include "DateTime.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace ombrel::vbs {

namespace {

// A word can't begin with an underscore; that character is free to mark a line continuation in
// Run, and "_x" ends in err::InvalidCharacter.
bool IsWordStart(char c)
{
    return AsciiIsAlpha(c) != 0;
}

bool IsWordChar(char c)
{
    return AsciiIsAlnum(c) != 0 || c == '_';
}

/// "&h" and "&o" open a literal only when a digit of the base follows: "x" &hi is a
/// concatenation with the variable hi.
bool StartsHexOctal(char next, char afterNext)
{
    if (next == 'h' || next == 'H')
        return (HexDigitValue(afterNext) >= 0) != 0;
    if (next == 'o' || next == 'O')
        return afterNext >= '0' && afterNext <= '7';
    // A digit right after & is octal without a letter, so "&17" is 15. "&8" gets through here too,
    // but LexHexOctal then finds no octal digit and reports err::InvalidNumber.
    return AsciiIsDigit(next) != 0;
}

// Line breaks are left out because they end a statement and need a token of their own. 0xA0 is the
// no-break space of single-byte Western code pages; it is written as a char literal so that the
// comparison holds whether char is signed or not.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\xA0';
}

} // namespace

// Expects a word already in lower case; "If" would miss the table and come back as Identifier. The
// table is built once, on the first call, from the same keyword list that TokenKindName expands,
// so a keyword added to that list reaches both.
TokenKind KeywordKind(const std::string& lowerWord)
{
    static const std::unordered_map<std::string, TokenKind> table = {
#define OMBREL_VBS_KW_ENTRY(name, text) { text, TokenKind::Kw##name },
        OMBREL_VBS_KEYWORDS(OMBREL_VBS_KW_ENTRY)
#undef OMBREL_VBS_KW_ENTRY
    };
    auto it = table.find(lowerWord);
    return it == table.end() ? TokenKind::Identifier : it->second;
}

const char* TokenKindName(TokenKind kind)
{
    switch (kind) {
#define OMBREL_VBS_KW_NAME(name, text)                                                             \
    case TokenKind::Kw##name:                                                                      \
        return text;
        OMBREL_VBS_KEYWORDS(OMBREL_VBS_KW_NAME)
#undef OMBREL_VBS_KW_NAME
    case TokenKind::EndOfInput:
        return "end of input";
    // ':' also produces a NewLine token, hence the wording "statement" and not "line".
    case TokenKind::NewLine:
        return "end of statement";
    case TokenKind::Identifier:
        return "identifier";
    default:
        return "token";
    }
}

Lexer::Lexer(std::string_view text, int firstLine, std::size_t maxTokens)
    : m_text(text)
    , m_line(firstLine)
    , m_maxTokens(maxTokens)
{ }

// Returns '\0' past the end, so callers can look ahead without a bounds check. Run rejects real
// NUL bytes before it starts, which is why '\0' can only mean the end here.
char Lexer::Peek(std::size_t ahead) const
{
    return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
}

// Each step of the read position must go through here, or line and column drift from the text. At
// the end of the text it does nothing.
void Lexer::Advance()
{
    if (m_pos >= m_text.size())
        return;
    if (m_text[m_pos] == '\n') {
        ++m_line;
        m_column = 1;
    } else {
        ++m_column;
    }
    ++m_pos;
}

// Stops in front of the line break, so that Run still emits the NewLine that ends a statement
// followed by a comment.
void Lexer::SkipToLineEnd()
{
    while (m_pos < m_text.size() && Peek() != '\n' && Peek() != '\r')
        Advance();
}

// Appends to tokens without clearing it, and on failure leaves the tokens read so far in place.
// Returns false with error filled in.
bool Lexer::Run(std::vector<Token>& tokens, CompileError& error)
{
    // A NUL byte is no character of a script anywhere, not even in a string or a comment: a
    // file with one is damaged, and its rest must not be dropped silently.
    if (const std::size_t nul = m_text.find('\0', m_pos); nul != std::string_view::npos) {
        // The view starts at offset 0, not at the read position, so that the last line break
        // before the NUL can be found. For "ab\n" followed by a NUL, nul is 3 and lineStart is 2,
        // giving column 1; with no line break before it, the column is nul + 1.
        const std::string_view before = m_text.substr(0, nul);
        const std::size_t lineStart = before.rfind('\n');
        error = { err::InvalidCharacter,
            m_line + static_cast<int>(std::count(before.begin() + m_pos, before.end(), '\n')),
            static_cast<int>(lineStart == std::string_view::npos ? nul + 1 : nul - lineStart) };
        return false;
    }
    // Starts as true so that the first token counts as separated. The flag lets a reader of the
    // tokens tell "f (x)" from "f(x)".
    bool blankBefore = true;
    while (true) {
        while (IsBlank(Peek()))
            Advance(), blankBefore = true;
        if (m_pos >= m_text.size())
            break;
        Token token;
        token.line = m_line;
        token.column = m_column;
        token.separatedBefore = blankBefore;
        blankBefore = false;
        const char c = Peek();

        if (c == '\'') {
            SkipToLineEnd();
            continue;
        }
        if (c == '\r' || c == '\n') {
            // CR LF is one line break and must yield one NewLine token, so the CR is skipped
            // first.
            if (c == '\r' && Peek(1) == '\n')
                Advance();
            Advance();
            token.kind = TokenKind::NewLine;
            tokens.push_back(std::move(token));
            blankBefore = true;
            continue;
        }
        if (c == '_' && !IsWordChar(Peek(1))) {
            // A continuation joins this line with the next; only blanks may follow it.
            std::size_t p = m_pos + 1;
            // Looks ahead with a local index, so the read position stays put until the underscore
            // is known to be a continuation. The end of the text is accepted like a line end.
            while (p < m_text.size() && IsBlank(m_text[p]))
                ++p;
            if (p >= m_text.size() || m_text[p] == '\r' || m_text[p] == '\n') {
                while (m_pos < p)
                    Advance();
                // Takes CR, LF or the pair, and pushes no NewLine, which is what joins the two
                // lines. The break still separates the tokens on either side of it.
                if (Peek() == '\r')
                    Advance();
                if (Peek() == '\n')
                    Advance();
                blankBefore = true;
                continue;
            }
            error = { err::InvalidCharacter, token.line, token.column };
            return false;
        }
        // This test must come before the operator switch, or ".5" would become a Dot and the
        // integer 5.
        if (AsciiIsDigit(c) || (c == '.' && AsciiIsDigit(Peek(1)))) {
            if (!LexNumber(token, error))
                return false;
        } else if (c == '&' && StartsHexOctal(Peek(1), Peek(2))) {
            if (!LexHexOctal(token, error))
                return false;
        } else if (c == '"') {
            if (!LexString(token, error))
                return false;
        } else if (c == '#') {
            if (!LexDate(token, error))
                return false;
        } else if (IsWordStart(c)) {
            LexWord(token);
            // "rem" arrives as a plain Identifier and opens a comment only as a whole word, so
            // "remark" is still a name. A bracketed [rem] takes the next branch and stays a name
            // as well.
            if (token.kind == TokenKind::Identifier && token.text == "rem") {
                SkipToLineEnd();
                continue;
            }
        } else if (c == '[') {
            // Bracketed names may hold any character but ']' and a line end.
            Advance();
            std::string name;
            while (m_pos < m_text.size() && Peek() != ']' && Peek() != '\n' && Peek() != '\r') {
                name += Peek();
                Advance();
            }
            if (Peek() != ']') {
                error = { err::InvalidCharacter, token.line, token.column };
                return false;
            }
            Advance();
            // Set directly, without KeywordKind, so [if] is a name and not the keyword.
            token.kind = TokenKind::Identifier;
            token.original = name;
            token.text = AsciiLower(name);
        } else {
            // The first character is consumed before the switch, so Peek() in the cases below sees
            // the second character of a two-character operator. The two must touch: "< =" gives
            // Less and Equal.
            Advance();
            switch (c) {
            case ':':
                token.kind = TokenKind::NewLine;
                token.isColon = true;
                break;
            case '+':
                token.kind = TokenKind::Plus;
                break;
            case '-':
                token.kind = TokenKind::Minus;
                break;
            case '*':
                token.kind = TokenKind::Star;
                break;
            case '/':
                token.kind = TokenKind::Slash;
                break;
            case '\\':
                token.kind = TokenKind::Backslash;
                break;
            case '^':
                token.kind = TokenKind::Caret;
                break;
            case '&':
                token.kind = TokenKind::Ampersand;
                break;
            case '(':
                token.kind = TokenKind::LeftParen;
                break;
            case ')':
                token.kind = TokenKind::RightParen;
                break;
            case ',':
                token.kind = TokenKind::Comma;
                break;
            case '.':
                token.kind = TokenKind::Dot;
                break;
            case '=':
                // "=>" and "=<" are accepted spellings of ">=" and "<=".
                if (Peek() == '>') {
                    Advance();
                    token.kind = TokenKind::GreaterEqual;
                } else if (Peek() == '<') {
                    Advance();
                    token.kind = TokenKind::LessEqual;
                } else {
                    token.kind = TokenKind::Equal;
                }
                break;
            case '<':
                if (Peek() == '>') {
                    Advance();
                    token.kind = TokenKind::NotEqual;
                } else if (Peek() == '=') {
                    Advance();
                    token.kind = TokenKind::LessEqual;
                } else {
                    token.kind = TokenKind::Less;
                }
                break;
            case '>':
                if (Peek() == '<') {
                    Advance();
                    token.kind = TokenKind::NotEqual;
                } else if (Peek() == '=') {
                    Advance();
                    token.kind = TokenKind::GreaterEqual;
                } else {
                    token.kind = TokenKind::Greater;
                }
                break;
            default:
                error = { err::InvalidCharacter, token.line, token.column };
                return false;
            }
        }
        // Tested before the push: once the list holds m_maxTokens entries, the next token to get
        // here fails.
        if (tokens.size() >= m_maxTokens) {
            error = { err::CompileOutOfMemory, token.line, token.column };
            return false;
        }
        tokens.push_back(std::move(token));
    }
    // The closing NewLine ends the last statement even when the text has no final line break. "a"
    // gives Identifier, NewLine, EndOfInput, and an empty text gives just the last two.
    Token end;
    end.kind = TokenKind::NewLine;
    // A text ending in a line break reports its end on the last line, not after it.
    end.line = (!m_text.empty() && m_text.back() == '\n' && m_line > 1) ? m_line - 1 : m_line;
    end.column = m_column;
    tokens.push_back(end);
    end.kind = TokenKind::EndOfInput;
    end.line = tokens.back().line;
    tokens.push_back(end);
    return true;
}

bool Lexer::LexNumber(Token& token, CompileError& error)
{
    const std::size_t start = m_pos;
    bool isFloat = false;
    while (AsciiIsDigit(Peek()))
        Advance();
    if (Peek() == '.') {
        isFloat = true;
        Advance();
        while (AsciiIsDigit(Peek()))
            Advance();
    }
    // The exponent is taken only if a digit follows, directly or after a sign. Otherwise the 'e'
    // stays unread, and the check for a letter below turns "1e" or "1e+" into err::InvalidNumber.
    if (Peek() == 'e' || Peek() == 'E') {
        const char sign = Peek(1);
        const bool digitNext = AsciiIsDigit(sign) != 0;
        const bool signedDigit = (sign == '+' || sign == '-') && AsciiIsDigit(Peek(2));
        if (digitNext || signedDigit) {
            isFloat = true;
            Advance();
            if (!digitNext)
                Advance();
            while (AsciiIsDigit(Peek()))
                Advance();
        }
    }
    // Copied before any suffix is read, so strtod sees only digits, point and exponent.
    const std::string text(m_text.substr(start, m_pos - start));
    if (IsWordStart(Peek())) {
        error = { err::InvalidNumber, token.line, token.column }; // "Invalid number"
        return false;
    }
    if (Peek() == '#' || Peek() == '!' || Peek() == '@')
        Advance(); // type suffixes are accepted and ignored
    bool longSuffix = false;
    // Only an & that touches an integer is a suffix: "5&x" reads as 5 marked 'l' followed by x,
    // while "5 & x" and "1.5&x" keep the operator.
    if (Peek() == '&' && !isFloat) {
        Advance();
        longSuffix = true;
    }
    const double value = std::strtod(text.c_str(), nullptr);
    // A literal too large for a double, such as 1e400, becomes infinity in strtod and is refused
    // here.
    if (!std::isfinite(value)) {
        error = { err::InvalidNumber, token.line, token.column };
        return false;
    }
    // Whole numbers above 2147483647 become FloatLiteral, and so does any literal with a point or
    // exponent, even "3.0". The number field is filled for both kinds, integer only for the first.
    if (!isFloat && value <= 2147483647.0) {
        token.kind = TokenKind::IntegerLiteral;
        token.integer = static_cast<std::int64_t>(value);
        if (longSuffix)
            token.text.assign(1, 'l');
    } else {
        token.kind = TokenKind::FloatLiteral;
    }
    token.number = value;
    return true;
}

bool Lexer::LexHexOctal(Token& token, CompileError& error)
{
    Advance(); // '&'
    int base = 8;
    if (Peek() == 'h' || Peek() == 'H') {
        base = 16;
        Advance();
    } else if (Peek() == 'o' || Peek() == 'O') {
        Advance();
    }
    std::uint64_t value = 0;
    int digits = 0;
    while (true) {
        const char c = Peek();
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        // In base 8 the digits 8 and 9 end the literal, so "&18" reads as 1 and leaves the 8 for
        // the next token.
        if (d < 0 || d >= base)
            break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // Checked after each digit, so value is at most 32 bits wide before the next
        // multiplication and the 64-bit sum can't overflow. Leading zeros do no harm, as the value
        // is limited and not the digit count.
        if (value > 0xFFFFFFFFull) {
            error = { err::InvalidNumber, token.line, token.column };
            return false;
        }
        ++digits;
        Advance();
    }
    // The literal ends at the first character that is no digit of its base: "&h01or&h02".
    if (digits == 0) {
        error = { err::InvalidNumber, token.line, token.column };
        return false;
    }
    bool forceLong = false;
    if (Peek() == '&') {
        Advance();
        forceLong = true;
    }
    // Hex literals wrap into the signed range of the smallest subtype that holds them.
    std::int64_t signedValue;
    // &h7FFF stays 32767, &h8000 becomes 32768 - 65536 = -32768 and &hFFFF becomes -1. With the
    // suffix or above 0xFFFF the 32-bit range applies: &hFFFF& is 65535 and &hFFFFFFFF is -1.
    if (value <= 0xFFFF && !forceLong)
        signedValue = value > 0x7FFF ? static_cast<std::int64_t>(value) - 0x10000
                                     : static_cast<std::int64_t>(value);
    else
        signedValue = value > 0x7FFFFFFF ? static_cast<std::int64_t>(value) - 0x100000000LL
                                         : static_cast<std::int64_t>(value);
    token.kind = TokenKind::IntegerLiteral;
    token.integer = signedValue;
    token.number = static_cast<double>(signedValue);
    // The & suffix only stops the wrap: &h10& is still an Integer, &hFFFF& a Long 65535.
    const bool integer = forceLong ? value <= 0x7FFF : value <= 0xFFFF;
    token.text.assign(1, integer ? 'i' : 'l'); // subtype hint for the parser
    return true;
}

bool Lexer::LexString(Token& token, CompileError& error)
{
    Advance();
    std::string value;
    while (true) {
        // A string can't span lines, and the error points to its opening quote.
        if (m_pos >= m_text.size() || Peek() == '\n' || Peek() == '\r') {
            error = { err::UnterminatedString, token.line,
                token.column }; // "Unterminated string constant"
            return false;
        }
        if (Peek() == '"') {
            // A doubled quote stands for one quote inside the string, so it must be tested before
            // the closing quote is accepted: "a""b" gives a"b, and "" alone gives an empty string.
            if (Peek(1) == '"') {
                value += '"';
                Advance();
                Advance();
                continue;
            }
            Advance();
            break;
        }
        value += Peek();
        Advance();
    }
    token.kind = TokenKind::StringLiteral;
    token.text = std::move(value);
    return true;
}

// ParseDateText gets the text between the two # signs, without them, and the resulting serial goes
// into number. A missing closing # on the same line is err::InvalidCharacter; text that doesn't
// parse as a date is err::SyntaxError.
bool Lexer::LexDate(Token& token, CompileError& error)
{
    Advance();
    std::string text;
    while (m_pos < m_text.size() && Peek() != '#' && Peek() != '\n' && Peek() != '\r') {
        text += Peek();
        Advance();
    }
    if (Peek() != '#') {
        error = { err::InvalidCharacter, token.line, token.column };
        return false;
    }
    Advance();
    double serial = 0;
    if (!ParseDateText(text, serial)) {
        error = { err::SyntaxError, token.line, token.column }; // "Syntax error"
        return false;
    }
    token.kind = TokenKind::DateLiteral;
    token.number = serial;
    return true;
}

// Can't fail, since Run calls it only on a letter and the word has at least that one character.
// The spelling of the script is kept in original, while text holds the lower-case form used for
// the keyword lookup and the "rem" test.
void Lexer::LexWord(Token& token)
{
    const std::size_t start = m_pos;
    while (IsWordChar(Peek()))
        Advance();
    token.original = std::string(m_text.substr(start, m_pos - start));
    token.text = AsciiLower(token.original);
    token.kind = KeywordKind(token.text);
    // Type-declaration suffixes are not part of VBScript names.
}

} // namespace ombrel::vbs
