#pragma once

#include <cstdint>
#include <string>

namespace ombrel::vbs {

// clang-format off
// Keywords, spelled as the lexer matches them (without regard to case).
#define OMBREL_VBS_KEYWORDS(X)                                                                     \
    X(And, "and") X(ByRef, "byref") X(ByVal, "byval") X(Call, "call") X(Case, "case")             \
    X(Class, "class") X(Const, "const") X(Default, "default") X(Dim, "dim") X(Do, "do")           \
    X(Each, "each") X(Else, "else") X(ElseIf, "elseif") X(Empty, "empty") X(End, "end")           \
    X(Eqv, "eqv") X(Erase, "erase") X(Error, "error") X(Exit, "exit") X(Explicit, "explicit")     \
    X(False, "false") X(For, "for") X(Function, "function") X(Get, "get") X(GoTo, "goto")         \
    X(If, "if") X(Imp, "imp") X(In, "in") X(Is, "is") X(Let, "let") X(Loop, "loop")               \
    X(Mod, "mod") X(New, "new") X(Next, "next") X(Not, "not") X(Nothing, "nothing")               \
    X(Null, "null") X(On, "on") X(Option, "option") X(Or, "or") X(Preserve, "preserve")           \
    X(Private, "private") X(Property, "property") X(Public, "public") X(ReDim, "redim")           \
    X(Resume, "resume") X(Select, "select") X(Set, "set") X(Step, "step") X(Sub, "sub")           \
    X(Then, "then") X(To, "to") X(True, "true") X(Until, "until") X(WEnd, "wend")                 \
    X(While, "while") X(With, "with") X(Xor, "xor")
// clang-format on

/// Every kind of token, from one list so that names and kinds cannot drift apart.
enum class TokenKind : std::uint8_t {
    EndOfInput,
    NewLine, ///< a line end or ':' (both end a statement)
    Identifier,
    IntegerLiteral,
    FloatLiteral,
    StringLiteral,
    DateLiteral,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Ampersand,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    LeftParen,
    RightParen,
    Comma,
    Dot,
    Invalid,
#define OMBREL_VBS_KW_ENUM(name, text) Kw##name,
    OMBREL_VBS_KEYWORDS(OMBREL_VBS_KW_ENUM)
#undef OMBREL_VBS_KW_ENUM
};

/// One token with the place where it starts (1-based line and column).
struct Token {
    TokenKind kind = TokenKind::EndOfInput;
    std::string text; ///< identifiers in lower case; string literal contents; invalid char
    std::string original; ///< identifier as written (for messages)
    double number = 0.0;
    std::int64_t integer = 0;
    bool separatedBefore = false; ///< whitespace precedes the token (". x" vs ".x")
    bool isColon = false; ///< NewLine produced by ':'
    int line = 1;
    int column = 1;
};

/// Keyword kind for a lower-case word, or Identifier.
TokenKind KeywordKind(const std::string& lowerWord);
/// Text of a kind for messages.
const char* TokenKindName(TokenKind kind);

} // namespace ombrel::vbs
