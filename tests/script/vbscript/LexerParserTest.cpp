// Tokens with their places, and compile errors with number and line.
#include "script/vbscript/Lexer.h"
#include "script/vbscript/Parser.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrel::vbs {
namespace {

// Drives VBScript source text through the lexer and then the parser, checking tokens, syntax tree
// and compile errors. Lex serves the tests that expect clean tokens; a lexer failure is reported
// with its number but doesn't stop the calling test. The error tests call Run themselves, move the
// token vector into a Parser and let Parse fill a Program or a CompileError. Lexer errors are
// compared by number, line and column, parser errors by number and line.
std::vector<Token> Lex(std::string_view text)
{
    std::vector<Token> tokens;
    CompileError error;
    EXPECT_TRUE(Lexer(text).Run(tokens, error)) << "error " << error.number;
    return tokens;
}

TEST(VbsLexer, KindsPlacesAndLiterals)
{
    // Token indexes used below: x 0, = 1, &HFF 2, + 3, 1.5e2 4, line break 5, If 6, a 7, <> 8, b
    // 9, Then 10, y 11, = 12, the string 13, the colon 14, the last line break 15.
    const auto t = Lex("x = &HFF + 1.5e2 ' note\nIf a<>b Then _\n  y = \"q\"\"t\" : REM gone\n");
    ASSERT_GE(t.size(), 14u);
    EXPECT_EQ(t[0].kind, TokenKind::Identifier);
    EXPECT_EQ(t[0].text, "x");
    EXPECT_EQ(t[1].kind, TokenKind::Equal);
    // Columns count from 1: "x" is at 1, the blank at 2, "=" at 3.
    EXPECT_EQ(t[1].column, 3);
    EXPECT_EQ(t[2].kind, TokenKind::IntegerLiteral);
    EXPECT_EQ(t[2].integer, 255);
    EXPECT_EQ(t[4].kind, TokenKind::FloatLiteral);
    EXPECT_DOUBLE_EQ(t[4].number, 150.0);
    EXPECT_EQ(t[5].kind, TokenKind::NewLine); // the comment is gone
    EXPECT_EQ(t[6].kind, TokenKind::KwIf);
    EXPECT_EQ(t[6].line, 2);
    EXPECT_EQ(t[8].kind, TokenKind::NotEqual);
    EXPECT_EQ(t[10].kind, TokenKind::KwThen);
    // The continuation joins line 3 without a NewLine token.
    EXPECT_EQ(t[11].kind, TokenKind::Identifier);
    EXPECT_EQ(t[11].line, 3);
    EXPECT_EQ(t[11].column, 3);
    EXPECT_EQ(t[13].kind, TokenKind::StringLiteral);
    // The outer quotes are dropped and the doubled quote inside stands for a single one.
    EXPECT_EQ(t[13].text, "q\"t");
    EXPECT_EQ(t[14].kind, TokenKind::NewLine);
    // A colon comes out as the same kind as a line break; isColon is what tells the two apart.
    EXPECT_TRUE(t[14].isColon);
    EXPECT_EQ(t[15].kind, TokenKind::NewLine); // "REM gone" is a comment
}

TEST(VbsLexer, KeywordsIgnoreCaseAndBracketNames)
{
    const auto t = Lex("END if [my var] #1/2/2003#");
    EXPECT_EQ(t[0].kind, TokenKind::KwEnd);
    EXPECT_EQ(t[1].kind, TokenKind::KwIf);
    EXPECT_EQ(t[2].kind, TokenKind::Identifier);
    // The brackets go, the blank inside stays, and the name is an ordinary identifier.
    EXPECT_EQ(t[2].text, "my var");
    EXPECT_EQ(t[3].kind, TokenKind::DateLiteral);
    // A date is a day count from 30 December 1899. 37623 is 2 January 2003, so the month is read
    // first; 1 February would be 37653.
    EXPECT_DOUBLE_EQ(t[3].number, 37623.0);
}

TEST(VbsLexer, Errors)
{
    struct Case {
        const char* name;
        const char* text;
        int number;
        int line;
        int column;
    } cases[] = {
        { "unterminated-string", "x = 1\ny = \"abc\n", 1033, 2, 5 },
        { "invalid-character", "x = 1 $ 2", 1032, 1, 7 },
        { "letter-after-number", "x = 12abc", 1031, 1, 5 },
        { "hex-too-large", "x = &H1FFFFFFFF", 1031, 1, 5 },
        { "bad-date", "x = #13/45/2000#", 1002, 1, 5 },
        { "underscore-mid-line", "x = _ y", 1032, 1, 5 },
    };
    for (const Case& c : cases) {
        std::vector<Token> tokens;
        CompileError error;
        EXPECT_FALSE(Lexer(c.text).Run(tokens, error)) << c.name;
        EXPECT_EQ(error.number, c.number) << c.name;
        EXPECT_EQ(error.line, c.line) << c.name;
        EXPECT_EQ(error.column, c.column) << c.name;
    }
}

TEST(VbsParser, CompileErrorsWithNumberAndLine)
{
    struct Case {
        const char* name;
        const char* text;
        int number;
        int line;
    } cases[] = {
        { "missing-then", "If x\n y\nEnd If\n", 1017, 1 },
        { "missing-end-if", "If x Then\n y = 1\n", 1014, 2 },
        { "missing-next", "For i = 1 To 2\n", 1020, 1 },
        { "missing-to", "For i = 1\nNext\n", 1013, 1 },
        { "missing-loop", "Do\n x = 1\n", 1019, 2 },
        { "missing-wend", "While x\n", 1018, 1 },
        { "end-sub-mismatch", "Sub S()\nEnd Function\n", 1016, 2 },
        { "missing-paren", "x = (1 + 2\n", 1006, 1 },
        { "expected-expression", "x = \n", 1023, 1 },
        { "expected-statement", "Next\n", 1024, 1 },
        { "end-of-statement", "x = 1 2\n", 1025, 1 },
        { "exit-outside-loop", "Exit Do\n", 1039, 1 },
        { "exit-sub-in-function", "Function F()\n Exit Sub\nEnd Function\n", 1039, 2 },
        { "nested-sub", "Sub A()\nSub B()\nEnd Sub\nEnd Sub\n", 1024, 2 },
        { "property-outside-class", "Property Get P()\nEnd Property\n", 1048, 1 },
        { "two-defaults",
            "Class C\nPublic Default Function A()\nEnd Function\nPublic Default Function B()\nEnd "
            "Function\nEnd Class\n",
            1052, 4 },
        { "duplicate-parameter", "Sub S(a, a)\nEnd Sub\n", 1041, 1 },
        { "goto-label", "On Error GoTo Handler\n", 1026, 1 },
        { "case-without-select", "Case 1\n", 1024, 1 },
        { "missing-select-end", "Select Case x\nCase 1\n", 1014, 2 },
        { "me-assignment", "Me = 1\n", 1037, 1 },
        { "for-header-runs-on", "For i = 0 To 1 Step 1 x = 1\nNext\n", 1025, 1 },
        { "while-header-runs-on", "While a b\nWend\n", 1025, 1 },
        { "parenthesised-sub-arguments", "s (1, 2)\n", 1044, 1 },
        { "hex-needs-a-digit-of-its-base", "x = &hg\n", 1023, 1 },
    };
    for (const Case& c : cases) {
        std::vector<Token> tokens;
        CompileError error;
        // These texts must pass the lexer, so the error can only come from the parser. That
        // includes "x = &hg", which yields tokens but no expression, hence 1023.
        ASSERT_TRUE(Lexer(c.text).Run(tokens, error)) << c.name;
        Parser parser(std::move(tokens));
        Program program;
        EXPECT_FALSE(parser.Parse(program, error)) << c.name;
        EXPECT_EQ(error.number, c.number) << c.name;
        EXPECT_EQ(error.line, c.line) << c.name;
    }
}

TEST(VbsParser, DeepNestingIsAnErrorNotACrash)
{
    // The rows with minus signs, "Not", "& 1" and ".b(1)" are well-formed, so only a limit on size
    // or depth can make them fail. The chains count too, although they nest no brackets. The list
    // lives as long as the loop, which keeps the reference valid.
    for (const std::string& text :
        { std::string(100000, '(') + "1", "x = " + std::string(50000, '-') + "1",
            [] {
                std::string s = "x = ";
                for (int k = 0; k < 50000; ++k)
                    s += "Not ";
                return s + "1";
            }(),
            [] {
                std::string s = "x = 1";
                for (int k = 0; k < 200000; ++k)
                    s += " & 1";
                return s;
            }(),
            [] {
                std::string s = "x = a";
                for (int k = 0; k < 200000; ++k)
                    s += ".b(1)";
                return s;
            }(),
            [] {
                // None of these 5000 blocks is closed, so Parse must fail with or without a depth
                // limit; what the row adds is that it returns at all.
                std::string s;
                for (int k = 0; k < 5000; ++k)
                    s += "If a Then\n";
                return s;
            }() }) {
        std::vector<Token> tokens;
        CompileError error;
        // A refusal by the lexer is accepted as well, and there is then no complete token list to
        // parse.
        if (!Lexer(text).Run(tokens, error))
            continue;
        Parser parser(std::move(tokens));
        Program program;
        EXPECT_FALSE(parser.Parse(program, error));
    }
}

TEST(VbsParser, StatementCallForms)
{
    // "f (a), b" passes a parenthesised first argument; "f(a)" alone is a call with one argument.
    const char* text = "f (a), b\nf(a)\nCall g(1, 2)\nobj.m 1\nx(1) = 2\n.p = 3\n";
    std::vector<Token> tokens;
    CompileError error;
    ASSERT_TRUE(Lexer(text).Run(tokens, error));
    Parser parser(std::move(tokens));
    Program program;
    ASSERT_TRUE(parser.Parse(program, error)) << error.number << " line " << error.line;
    // Stops the test here if the count is off, because the indexes below would run past the end.
    ASSERT_EQ(program.body.size(), 6u);
    const auto* first = static_cast<const CallStmt*>(program.body[0].get());
    // static_cast checks nothing, so the kind has to be confirmed before the expression is read as
    // a CallExpr.
    ASSERT_EQ(first->call->kind, Expr::Kind::Call);
    const auto* call = static_cast<const CallExpr*>(first->call.get());
    ASSERT_EQ(call->args.size(), 2u);
    // The parentheses stay in the tree as a node of their own. VBScript passes a parenthesised
    // argument by value, so dropping the node would lose that difference.
    EXPECT_EQ(call->args[0]->kind, Expr::Kind::Paren);
    // "x(1)" reads like a call until the "=" turns it into the target of an assignment.
    EXPECT_EQ(program.body[4]->kind, Stmt::Kind::Assign);
    // The parser takes a leading dot even though no With block surrounds it.
    EXPECT_EQ(program.body[5]->kind, Stmt::Kind::Assign);
    EXPECT_EQ(program.body[5]->line, 6);
}

} // namespace
} // namespace ombrel::vbs
