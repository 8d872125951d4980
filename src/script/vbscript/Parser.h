#pragma once

#include "Ast.h"
#include "Lexer.h"

#include <vector>

namespace ombrel::vbs {

/// Names declared with Dim anywhere in `block` (they hold for the whole scope).
void CollectDims(
    const Block& block, std::vector<std::string>& names, std::vector<const ConstStmt*>& consts);

/// Builds the syntax tree of one script text. Stops at the first error.
class Parser {
public:
    /// Name uses are numbered from `firstLookup` on (entries of the interpreter's cache).
    explicit Parser(std::vector<Token> tokens, std::uint32_t firstLookup = 0);
    /// One past the last lookup number handed out.
    std::uint32_t EndLookup() const { return m_nextLookup; }

    [[nodiscard]] bool Parse(Program& program, CompileError& error);
    /// Reads one expression that must fill the whole text (for Eval).
    [[nodiscard]] bool ParseExpression(ExprPtr& out, CompileError& error);

private:
    // Tokens
    const Token& Cur() const { return m_tokens[m_pos]; }
    const Token& Ahead(std::size_t n) const;
    bool Check(TokenKind k) const { return Cur().kind == k; }
    bool Accept(TokenKind k);
    bool Expect(TokenKind k, int errorNumber);
    bool Fail(int errorNumber);
    bool AtStatementEnd() const;
    bool IsName(const Token& t) const;
    bool ExpectName(std::string& lower, std::string* original = nullptr);
    bool EndOfStatement();
    bool ClosesOnSameLine() const;

    // Statements
    bool ParseBlock(Block& block);
    bool IsBlockEnd() const;
    bool ParseStatement(Block& block);
    bool ParseStatementInner(StmtPtr& out);
    bool ParseDim(StmtPtr& out);
    bool ParseDimItem(DimItem& item, bool requireBounds);
    bool ParseReDim(StmtPtr& out);
    bool ParseConst(StmtPtr& out);
    bool ParseIf(StmtPtr& out);
    bool ParseSingleLineBlock(Block& block);
    bool ParseSelect(StmtPtr& out);
    bool ParseFor(StmtPtr& out);
    bool ParseDo(StmtPtr& out);
    bool ParseWhile(StmtPtr& out);
    bool ParseExit(StmtPtr& out);
    bool ParseOnError(StmtPtr& out);
    bool ParseWith(StmtPtr& out);
    bool ParseProcedure(std::unique_ptr<ProcedureDecl>& out, bool isPublic, bool isDefault);
    bool ParseClass(StmtPtr& out);
    bool ParseExpressionStatement(StmtPtr& out, bool explicitCall);
    bool ParseArgumentsWithoutParens(std::vector<ExprPtr>& args);
    bool ParenthesesOnSubCall(); ///< refines the error of a failed argument list

    // Expressions
    bool ParseExpr(ExprPtr& out);
    bool ParseBinary(int minLevel, ExprPtr& out);
    bool ParsePower(ExprPtr& out);
    bool ParsePowerOperand(ExprPtr& out);
    bool ParsePostfix(ExprPtr& out, bool stopAtSeparatedParen, bool* stoppedAtParen);
    bool ParsePrimary(ExprPtr& out);
    bool ParseArgList(std::vector<ExprPtr>& args);
    bool CountNode();

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    CompileError m_error;
    Program* m_program = nullptr;
    int m_blockDepth = 0;
    int m_exprDepth = 0;
    std::uint32_t m_nextLookup = 0;
    int m_exprNodes = 0; ///< nodes of the statement being read: bounds the tree's depth
    int m_procDepth = 0; ///< inside a Sub, Function or Property
    int m_loopDo = 0, m_loopFor = 0;
    ProcKind m_procKind = ProcKind::Sub;
    bool m_inClass = false;
};

} // namespace ombrel::vbs
