#pragma once

#include "Token.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ombrel::vbs {

/// A compile error found while reading the text.
struct CompileError {
    int number = 0; ///< e.g. 1032 invalid character
    int line = 0;
    int column = 0;
};

/// Turns script text into tokens. Line continuations ("_" at the end of a line) are joined,
/// comments dropped, ':' and line ends both become NewLine tokens.
class Lexer {
public:
    /// `maxTokens` bounds the memory a huge text may take (error 1001 beyond).
    explicit Lexer(std::string_view text, int firstLine = 1, std::size_t maxTokens = SIZE_MAX);

    /// Tokenizes the whole text; false with `error` set on the first invalid token.
    [[nodiscard]] bool Run(std::vector<Token>& tokens, CompileError& error);

private:
    char Peek(std::size_t ahead = 0) const;
    void Advance();
    bool LexNumber(Token& token, CompileError& error);
    bool LexHexOctal(Token& token, CompileError& error);
    bool LexString(Token& token, CompileError& error);
    bool LexDate(Token& token, CompileError& error);
    void LexWord(Token& token);
    void SkipToLineEnd();

    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    std::size_t m_maxTokens;
    int m_column = 1;
};

} // namespace ombrel::vbs
