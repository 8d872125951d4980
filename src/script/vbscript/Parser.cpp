// Statement half of the parser.
#include "Parser.h"
#include "ParserSupport.h"

namespace ombrel::vbs {

using parse::NodeAt;

namespace {

/// Subs, Functions and Classes anywhere in the global code - also inside blocks that never
/// run - exist before the code runs.
void CollectDeclarations(const Block& block, Program& program)
{
    // Walks the tree recursively and appends in source order. The lists hold plain pointers into
    // nodes owned by the program's body, so the body must outlive them and its statements must not
    // be replaced afterwards. A procedure or class is recorded but not entered.
    for (const StmtPtr& stmt : block) {
        switch (stmt->kind) {
        case Stmt::Kind::Procedure:
            program.procedures.push_back(static_cast<ProcedureDecl*>(stmt.get()));
            break;
        case Stmt::Kind::Class:
            program.classes.push_back(static_cast<ClassDecl*>(stmt.get()));
            break;
        // Else statements live in their own block rather than in the list of conditional blocks,
        // so they need a separate visit; without an Else that block is empty.
        case Stmt::Kind::If: {
            const auto& s = static_cast<const IfStmt&>(*stmt);
            for (const Block& b : s.blocks)
                CollectDeclarations(b, program);
            CollectDeclarations(s.elseBlock, program);
            break;
        }
        case Stmt::Kind::Select: {
            const auto& s = static_cast<const SelectStmt&>(*stmt);
            for (const Block& b : s.blocks)
                CollectDeclarations(b, program);
            CollectDeclarations(s.elseBlock, program);
            break;
        }
        case Stmt::Kind::For:
            CollectDeclarations(static_cast<const ForStmt&>(*stmt).body, program);
            break;
        case Stmt::Kind::ForEach:
            CollectDeclarations(static_cast<const ForEachStmt&>(*stmt).body, program);
            break;
        case Stmt::Kind::Do:
            CollectDeclarations(static_cast<const DoStmt&>(*stmt).body, program);
            break;
        case Stmt::Kind::While:
            CollectDeclarations(static_cast<const WhileStmt&>(*stmt).body, program);
            break;
        case Stmt::Kind::With:
            CollectDeclarations(static_cast<const WithStmt&>(*stmt).body, program);
            break;
        default:
            break;
        }
    }
}

} // namespace

// Guarantees that the list ends in an EndOfInput token, even when it arrives empty. The rest of
// the parser reads the current token without a bounds check and relies on this.
Parser::Parser(std::vector<Token> tokens, std::uint32_t firstLookup)
    : m_tokens(std::move(tokens))
    , m_nextLookup(firstLookup)
{
    if (m_tokens.empty() || m_tokens.back().kind != TokenKind::EndOfInput) {
        Token end;
        end.kind = TokenKind::EndOfInput;
        m_tokens.push_back(end);
    }
}

const Token& Parser::Ahead(std::size_t n) const
{
    // Looking past the end returns the final EndOfInput token, so callers can test the next token
    // anywhere. The subtraction cannot wrap, because the constructor leaves at least one token.
    const std::size_t p = std::min(m_pos + n, m_tokens.size() - 1);
    return m_tokens[p];
}

bool Parser::Accept(TokenKind k)
{
    if (Cur().kind != k)
        return false;
    // EndOfInput is matched but not consumed; stepping over it would put the position behind the
    // last token.
    if (k != TokenKind::EndOfInput)
        ++m_pos;
    return true;
}

bool Parser::Expect(TokenKind k, int errorNumber)
{
    // The error is placed at the token found instead of the expected one, since nothing is
    // consumed on failure.
    if (Accept(k))
        return true;
    return Fail(errorNumber);
}

bool Parser::Fail(int errorNumber)
{
    // Only the first error is kept: it is the innermost one, and callers that fail while unwinding
    // must not cover it. The position is that of the current token, so call this before moving on.
    // It returns false so that callers can return its result directly.
    if (m_error.number == 0)
        m_error = { errorNumber, Cur().line, Cur().column };
    return false;
}

bool Parser::IsName(const Token& t) const
{
    // These words have a meaning only in certain places, so a script may also use them as names,
    // as in "Step = 2". Adding a keyword here makes it acceptable wherever a name is expected,
    // including at the start of a statement.
    switch (t.kind) {
    case TokenKind::Identifier:
    case TokenKind::KwError:
    case TokenKind::KwExplicit:
    case TokenKind::KwStep:
    case TokenKind::KwProperty:
    case TokenKind::KwGet:
    case TokenKind::KwDefault:
    case TokenKind::KwPreserve:
    case TokenKind::KwResume:
        return true;
    default:
        return false;
    }
}

bool Parser::ExpectName(std::string& lower, std::string* original)
{
    const Token& t = Cur();
    // "me" arrives as an ordinary identifier and has to be refused here, or it could be declared
    // or used as a loop variable.
    if (!IsName(t) || (t.kind == TokenKind::Identifier && t.text == "me"))
        return Fail(err::ExpectedIdentifier); // "Expected identifier"
    // A keyword used as a name takes its spelling from the token kind. The original spelling is
    // optional for callers and falls back to the lower-case form if the token has none.
    lower = t.kind == TokenKind::Identifier ? t.text : TokenKindName(t.kind);
    if (original)
        *original = t.original.empty() ? lower : t.original;
    ++m_pos;
    return true;
}

bool Parser::AtStatementEnd() const
{
    // Only looks, so the separator stays for whoever consumes it. A ':' counts as well, because it
    // also arrives as a NewLine token.
    return Check(TokenKind::NewLine) || Check(TokenKind::EndOfInput);
}

bool Parser::ClosesOnSameLine() const
{
    // "Sub S : If a Then b End Sub" - an End of a declaration may follow a statement directly.
    if (!Check(TokenKind::KwEnd))
        return false;
    // Only the ends of declarations qualify. "End If", "End With" and "End Select" still need a
    // separator before them, apart from the special treatment of "End If" in a one-line If.
    switch (Ahead(1).kind) {
    case TokenKind::KwSub:
    case TokenKind::KwFunction:
    case TokenKind::KwProperty:
    case TokenKind::KwClass:
        return true;
    default:
        return false;
    }
}

bool Parser::EndOfStatement()
{
    // The end of input and a closing End are left in place: the enclosing routine still has to see
    // them. Otherwise exactly one separator is consumed, and ParseBlock skips further ones.
    if (Check(TokenKind::EndOfInput) || ClosesOnSameLine())
        return true;
    return Expect(TokenKind::NewLine, err::ExpectedEndOfStatement); // "Expected end of statement"
}

bool Parser::Parse(Program& program, CompileError& error)
{
    m_program = &program;
    // ParseBlock stops at any token that closes a block, not just at the end of the text. At the
    // top level such a token has no opener, so a stray "Next" or "Loop" is reported here.
    const bool ok = ParseBlock(program.body)
        && (Check(TokenKind::EndOfInput) || Fail(err::ExpectedStatement));
    if (!ok) {
        // Falls back to 1002 when parsing failed without recording an error, so the caller never
        // gets a false result with error number 0.
        error = m_error.number ? m_error : CompileError { 1002, Cur().line, Cur().column };
        return false;
    }
    // Both collections run over the finished tree, so a declaration further down the text is found
    // as well. On a failed parse they are not filled.
    CollectDims(program.body, program.globals, program.consts);
    CollectDeclarations(program.body, program);
    return true;
}

bool Parser::ParseExpression(ExprPtr& out, CompileError& error)
{
    // The parser writes some results through m_program, so it gets a scratch Program here;
    // whatever lands in it is dropped on return.
    Program scratch;
    m_program = &scratch;
    // Blank lines around the expression are accepted, but anything else after it is an error, so
    // "1 + 2 x" does not pass as 3.
    while (Accept(TokenKind::NewLine)) { }
    bool ok = ParseExpr(out);
    while (ok && Accept(TokenKind::NewLine)) { }
    ok = ok && (Check(TokenKind::EndOfInput) || Fail(err::ExpectedEndOfStatement));
    if (!ok)
        error = m_error.number ? m_error : CompileError { 1002, Cur().line, Cur().column };
    return ok;
}

bool Parser::IsBlockEnd() const
{
    // Does not say which construct is being closed. ParseBlock stops at any of these, and the
    // routine that opened the block then checks for its own: a For body that runs into Loop fails
    // with ExpectedNext.
    switch (Cur().kind) {
    case TokenKind::EndOfInput:
    case TokenKind::KwEnd:
    case TokenKind::KwElse:
    case TokenKind::KwElseIf:
    case TokenKind::KwCase:
    case TokenKind::KwLoop:
    case TokenKind::KwNext:
    case TokenKind::KwWEnd:
        return true;
    default:
        return false;
    }
}

bool Parser::ParseBlock(Block& block)
{
    // Blocks nest through recursion, so the depth is limited to keep a deeply nested script from
    // exhausting the stack. The guard counts for the lifetime of this call.
    parse::DepthGuard depth(m_blockDepth);
    if (!depth.Within(parse::kMaxBlockDepth))
        return Fail(err::NestingTooDeep);
    bool ok = true;
    // Stops in front of the closing token without consuming it. An empty block is valid and leaves
    // the list empty.
    while (ok) {
        while (Accept(TokenKind::NewLine)) { }
        if (IsBlockEnd())
            break;
        ok = ParseStatement(block);
    }
    return ok;
}

bool Parser::ParseStatement(Block& block)
{
    StmtPtr stmt;
    if (!ParseStatementInner(stmt))
        return false;
    // A statement may parse successfully without producing a node; a null entry must not get into
    // the block, since later walks dereference each one.
    if (stmt)
        block.push_back(std::move(stmt));
    return EndOfStatement();
}

bool Parser::ParseStatementInner(StmtPtr& out)
{
    // The count starts again with each statement, including those nested inside another.
    m_exprNodes = 0;
    const Token& t = Cur();
    switch (t.kind) {
    // The Dim, ReDim and Const keywords are consumed here, because their routines are also entered
    // after Public or Private. The routines for If, For and the other blocks consume their own
    // keyword and take the node's position from it.
    case TokenKind::KwDim:
        ++m_pos;
        return ParseDim(out);
    case TokenKind::KwReDim:
        ++m_pos;
        return ParseReDim(out);
    case TokenKind::KwConst:
        ++m_pos;
        return ParseConst(out);
    case TokenKind::KwIf:
        return ParseIf(out);
    case TokenKind::KwSelect:
        return ParseSelect(out);
    case TokenKind::KwFor:
        return ParseFor(out);
    case TokenKind::KwDo:
        return ParseDo(out);
    case TokenKind::KwWhile:
        return ParseWhile(out);
    case TokenKind::KwExit:
        return ParseExit(out);
    case TokenKind::KwOn:
        return ParseOnError(out);
    case TokenKind::KwWith:
        return ParseWith(out);
    case TokenKind::KwClass:
        return ParseClass(out);
    case TokenKind::KwErase: {
        auto node = NodeAt<EraseStmt>(t);
        ++m_pos;
        // Targets are read as postfix expressions, so a bare name and a member or element form
        // take the same path. At least one is required.
        do {
            ExprPtr e;
            if (!ParsePostfix(e, false, nullptr))
                return false;
            node->targets.push_back(std::move(e));
        } while (Accept(TokenKind::Comma));
        out = std::move(node);
        return true;
    }
    case TokenKind::KwOption: {
        auto node = NodeAt<OptionExplicitStmt>(t);
        ++m_pos;
        if (!Expect(TokenKind::KwExplicit, err::SyntaxError))
            return false;
        // The flag is set while parsing, so it already holds for the whole program before the
        // first statement runs, wherever the line stands.
        m_program->optionExplicit = true;
        out = std::move(node);
        return true;
    }
    case TokenKind::KwSub:
    case TokenKind::KwFunction:
    case TokenKind::KwProperty: {
        // "Property" is a keyword only before Get, Let or Set: "Property = 5" assigns a variable.
        if (t.kind == TokenKind::KwProperty && Ahead(1).kind != TokenKind::KwGet
            && Ahead(1).kind != TokenKind::KwLet && Ahead(1).kind != TokenKind::KwSet)
            return ParseExpressionStatement(out, false);
        // By now Get, Let or Set is known to follow, so this really is a property declaration and
        // belongs in a class.
        if (t.kind == TokenKind::KwProperty && !m_inClass)
            return Fail(err::OutsideClass); // "Must be defined inside a Class"
        // Without a modifier a procedure is public and not the default member.
        std::unique_ptr<ProcedureDecl> proc;
        if (!ParseProcedure(proc, true, false))
            return false;
        out = std::move(proc);
        return true;
    }
    case TokenKind::KwPublic:
    case TokenKind::KwPrivate: {
        const bool isPublic = t.kind == TokenKind::KwPublic;
        ++m_pos;
        bool isDefault = false;
        // Default is only legal after Public. It must also be followed by a procedure: "Public
        // Default x" is refused further down rather than read as a variable.
        if (Accept(TokenKind::KwDefault)) {
            if (!isPublic)
                return Fail(err::DefaultNeedsPublic);
            isDefault = true;
        }
        if (Check(TokenKind::KwSub) || Check(TokenKind::KwFunction)
            || Check(TokenKind::KwProperty)) {
            if (Check(TokenKind::KwProperty) && !m_inClass)
                return Fail(err::OutsideClass);
            std::unique_ptr<ProcedureDecl> proc;
            if (!ParseProcedure(proc, isPublic, isDefault))
                return false;
            out = std::move(proc);
            return true;
        }
        if (isDefault)
            return Fail(err::DefaultOnlyOnGet);
        if (Accept(TokenKind::KwConst))
            return ParseConst(out);
        // Neither a procedure nor a Const follows, so the modifier introduces variables, as Dim
        // would.
        return ParseDim(out);
    }
    case TokenKind::KwCall: {
        ++m_pos;
        return ParseExpressionStatement(out, true);
    }
    case TokenKind::KwSet: {
        auto node = NodeAt<AssignStmt>(t);
        ++m_pos;
        node->isSet = true;
        // The target is read as a postfix expression because a full expression would take the "="
        // for a comparison and swallow the value too.
        if (!ParsePostfix(node->target, false, nullptr))
            return false;
        if (!Expect(TokenKind::Equal, err::ExpectedEqual))
            return false;
        if (!ParseExpr(node->value))
            return false;
        out = std::move(node);
        return true;
    }
    // Let adds nothing to the tree: the assignment after it is parsed just as one written without
    // it.
    case TokenKind::KwLet:
        ++m_pos;
        return ParseExpressionStatement(out, false);
    // ParseBlock stops before these tokens, so they arrive here from a one-line If, such as "If a
    // Then Loop".
    case TokenKind::KwEnd:
    case TokenKind::KwLoop:
    case TokenKind::KwNext:
    case TokenKind::KwWEnd:
    case TokenKind::KwElse:
    case TokenKind::KwElseIf:
    case TokenKind::KwCase:
        return Fail(err::ExpectedStatement); // "Expected statement"
    default:
        return ParseExpressionStatement(out, false);
    }
}

bool Parser::ParseSingleLineBlock(Block& block)
{
    // Statements of a one-line If, separated by ':', up to the line end or Else.
    while (true) {
        StmtPtr stmt;
        // Only a ':' is skipped. A NewLine from a real line end finishes the If and stays for the
        // caller.
        if (Check(TokenKind::NewLine) && Cur().isColon) {
            ++m_pos;
            continue;
        }
        // Also reached with nothing read yet, so either branch of a one-line If may be empty.
        if (AtStatementEnd() || Check(TokenKind::KwElse) || ClosesOnSameLine())
            return true;
        if (Check(TokenKind::KwEnd) && Ahead(1).kind == TokenKind::KwIf)
            return true; // "If a Then b Else c End If" on one line: ParseIf takes the End If
        // A nested one-line If takes the first Else it meets: in "If a Then If b Then c Else d"
        // the Else belongs to b. A second Else comes back to this level and goes to a.
        if (!ParseStatementInner(stmt))
            return false;
        if (stmt)
            block.push_back(std::move(stmt));
        if (Check(TokenKind::NewLine) && Cur().isColon) {
            ++m_pos;
            continue;
        }
        // Without a ':' the statement must be the last of its branch. The accepted tokens are the
        // same ones that end the loop at its top.
        if (!AtStatementEnd() && !Check(TokenKind::KwElse) && !ClosesOnSameLine()
            && !(Check(TokenKind::KwEnd) && Ahead(1).kind == TokenKind::KwIf))
            return Fail(err::ExpectedEndOfStatement);
        return true;
    }
}

bool Parser::ParseIf(StmtPtr& out)
{
    auto node = NodeAt<IfStmt>(Cur());
    ++m_pos;
    ExprPtr cond;
    if (!ParseExpr(cond))
        return false;
    if (!Expect(TokenKind::KwThen, err::ExpectedThen))
        return false;
    // conditions and blocks grow together, so the condition at an index guards the block at that
    // index. The Else block has no condition and is kept apart.
    node->conditions.push_back(std::move(cond));
    node->blocks.emplace_back();
    // A real line end after Then selects the block form; anything else, a ':' included, selects
    // the one-line form. If the text ends after Then, the block form is taken so that the missing
    // End is reported.
    if (!(Check(TokenKind::NewLine) && !Cur().isColon) && !Check(TokenKind::EndOfInput)) {
        if (!ParseSingleLineBlock(node->blocks.back()))
            return false;
        if (Accept(TokenKind::KwElse)) {
            if (!ParseSingleLineBlock(node->elseBlock))
                return false;
        }
        // An "End If" may close a single-line If on the same line.
        if (Check(TokenKind::KwEnd) && Ahead(1).kind == TokenKind::KwIf)
            m_pos += 2;
        out = std::move(node);
        return true;
    }
    if (!ParseBlock(node->blocks.back()))
        return false;
    // Takes any number of ElseIf branches and at most one Else. Else leaves the loop, so an ElseIf
    // after it fails at the check for End.
    while (true) {
        if (Accept(TokenKind::KwElseIf)) {
            ExprPtr c;
            if (!ParseExpr(c))
                return false;
            if (!Expect(TokenKind::KwThen, err::ExpectedThen))
                return false;
            node->conditions.push_back(std::move(c));
            node->blocks.emplace_back();
            if (!ParseBlock(node->blocks.back()))
                return false;
            continue;
        }
        if (Accept(TokenKind::KwElse)) {
            if (!ParseBlock(node->elseBlock))
                return false;
        }
        break;
    }
    if (!Expect(TokenKind::KwEnd, err::ExpectedEnd) || !Expect(TokenKind::KwIf, err::ExpectedIf))
        return false;
    out = std::move(node);
    return true;
}

bool Parser::ParseSelect(StmtPtr& out)
{
    auto node = NodeAt<SelectStmt>(Cur());
    ++m_pos;
    if (!Expect(TokenKind::KwCase, err::ExpectedCase))
        return false;
    if (!ParseExpr(node->subject))
        return false;
    if (!EndOfStatement())
        return false;
    // Blank lines may separate the subject from the first Case. Any other statement there matches
    // no Case and fails at the check for End; a Select without cases is accepted.
    while (Accept(TokenKind::NewLine)) { }
    while (Accept(TokenKind::KwCase)) {
        // Case Else has to be the last branch: the loop ends here, so a further Case is reported
        // as a missing End. hasElse tells an empty Case Else from none at all.
        if (Accept(TokenKind::KwElse)) {
            node->hasElse = true;
            if (!ParseBlock(node->elseBlock))
                return false;
            break;
        }
        std::vector<CaseTest> tests;
        // One Case may mix all forms: "Case 1, 3 To 5, Is > 9" gives a plain value, a range and a
        // comparison, in that order.
        do {
            CaseTest test;
            if (Accept(TokenKind::KwIs)) {
                test.kind = CaseTest::Kind::Is;
                switch (Cur().kind) {
                case TokenKind::Equal:
                    test.op = BinaryOp::Eq;
                    break;
                case TokenKind::NotEqual:
                    test.op = BinaryOp::Ne;
                    break;
                case TokenKind::Less:
                    test.op = BinaryOp::Lt;
                    break;
                case TokenKind::LessEqual:
                    test.op = BinaryOp::Le;
                    break;
                case TokenKind::Greater:
                    test.op = BinaryOp::Gt;
                    break;
                case TokenKind::GreaterEqual:
                    test.op = BinaryOp::Ge;
                    break;
                default:
                    return Fail(err::SyntaxError);
                }
                // The operator is consumed only after the switch has accepted it, so the error for
                // a wrong one points at that token.
                ++m_pos;
                if (!ParseExpr(test.first))
                    return false;
            } else {
                if (!ParseExpr(test.first))
                    return false;
                if (Accept(TokenKind::KwTo)) {
                    test.kind = CaseTest::Kind::Range;
                    if (!ParseExpr(test.second))
                        return false;
                }
            }
            tests.push_back(std::move(test));
        } while (Accept(TokenKind::Comma));
        // Like the branches of an If, tests and blocks grow in step: the tests at an index select
        // the block at that index.
        node->tests.push_back(std::move(tests));
        node->blocks.emplace_back();
        if (!ParseBlock(node->blocks.back()))
            return false;
    }
    if (!Expect(TokenKind::KwEnd, err::ExpectedEnd)
        || !Expect(TokenKind::KwSelect, err::ExpectedSelect))
        return false;
    out = std::move(node);
    return true;
}

bool Parser::ParseFor(StmtPtr& out)
{
    // Kept so that the node gets the position of For itself, after the parser has moved on to find
    // out which of the two loops this is.
    const Token& start = Cur();
    ++m_pos;
    if (Accept(TokenKind::KwEach)) {
        auto node = NodeAt<ForEachStmt>(start);
        if (!ExpectName(node->var))
            return false;
        if (!Expect(TokenKind::KwIn, err::ExpectedIn))
            return false;
        if (!ParseExpr(node->collection))
            return false;
        // Only checks; ParseBlock consumes the separator. This stops a body statement from
        // following the header without one.
        if (!AtStatementEnd())
            return Fail(err::ExpectedEndOfStatement);
        // Counts the open For loops of both kinds so that Exit For can be checked while parsing.
        // The count is lowered before the result is examined, so it stays balanced on failure.
        ++m_loopFor;
        const bool ok = ParseBlock(node->body);
        --m_loopFor;
        if (!ok || !Expect(TokenKind::KwNext, err::ExpectedNext))
            return false;
        // A name after Next is stepped over without being compared with the loop variable.
        if (IsName(Cur()))
            ++m_pos;
        out = std::move(node);
        return true;
    }
    auto node = NodeAt<ForStmt>(start);
    if (!ExpectName(node->var))
        return false;
    if (!Expect(TokenKind::Equal, err::ExpectedEqual) || !ParseExpr(node->from))
        return false;
    if (!Expect(TokenKind::KwTo, err::ExpectedTo) || !ParseExpr(node->to))
        return false;
    // Without Step the node's step stays null, which tells a missing step from one written as 1.
    if (Accept(TokenKind::KwStep) && !ParseExpr(node->step))
        return false;
    if (!AtStatementEnd())
        return Fail(err::ExpectedEndOfStatement);
    ++m_loopFor;
    const bool ok = ParseBlock(node->body);
    --m_loopFor;
    if (!ok || !Expect(TokenKind::KwNext, err::ExpectedNext))
        return false;
    if (IsName(Cur()))
        ++m_pos;
    out = std::move(node);
    return true;
}

bool Parser::ParseDo(StmtPtr& out)
{
    auto node = NodeAt<DoStmt>(Cur());
    ++m_pos;
    // The condition may stand after Do or after Loop. isUntil records its sense, and testFirst is
    // cleared only when it stands at the end.
    if (Check(TokenKind::KwWhile) || Check(TokenKind::KwUntil)) {
        node->isUntil = Check(TokenKind::KwUntil);
        ++m_pos;
        if (!ParseExpr(node->condition))
            return false;
    }
    if (!AtStatementEnd())
        return Fail(err::ExpectedEndOfStatement);
    // Separate from the For count, so Exit Do inside a For inside a Do is still valid.
    ++m_loopDo;
    const bool ok = ParseBlock(node->body);
    --m_loopDo;
    if (!ok || !Expect(TokenKind::KwLoop, err::ExpectedLoop))
        return false;
    if (Check(TokenKind::KwWhile) || Check(TokenKind::KwUntil)) {
        // A loop tested at both ends is refused. With a condition at neither end, condition stays
        // null and the loop has no test of its own.
        if (node->condition)
            return Fail(err::ExpectedEndOfStatement);
        node->isUntil = Check(TokenKind::KwUntil);
        node->testFirst = false;
        ++m_pos;
        if (!ParseExpr(node->condition))
            return false;
    }
    out = std::move(node);
    return true;
}

bool Parser::ParseWhile(StmtPtr& out)
{
    auto node = NodeAt<WhileStmt>(Cur());
    ++m_pos;
    if (!ParseExpr(node->condition))
        return false;
    // No loop count is raised for While: there is no Exit for it, and an Exit Do inside it needs a
    // surrounding Do.
    if (!AtStatementEnd())
        return Fail(err::ExpectedEndOfStatement);
    if (!ParseBlock(node->body))
        return false;
    if (!Expect(TokenKind::KwWEnd, err::ExpectedWend))
        return false;
    out = std::move(node);
    return true;
}

bool Parser::ParseExit(StmtPtr& out)
{
    auto node = NodeAt<ExitStmt>(Cur());
    ++m_pos;
    // Each form is accepted only inside the construct it leaves, so a misplaced Exit fails while
    // parsing instead of at run time.
    switch (Cur().kind) {
    case TokenKind::KwDo:
        if (m_loopDo == 0)
            return Fail(err::InvalidExit); // "Invalid 'exit' statement"
        node->what = ExitKind::Do;
        break;
    case TokenKind::KwFor:
        if (m_loopFor == 0)
            return Fail(err::InvalidExit);
        node->what = ExitKind::For;
        break;
    case TokenKind::KwSub:
        // The kind must match as well: Exit Function inside a Sub is refused even though a
        // procedure is open.
        if (m_procDepth == 0 || m_procKind != ProcKind::Sub)
            return Fail(err::InvalidExit);
        node->what = ExitKind::Sub;
        break;
    case TokenKind::KwFunction:
        if (m_procDepth == 0 || m_procKind != ProcKind::Function)
            return Fail(err::InvalidExit);
        node->what = ExitKind::Function;
        break;
    case TokenKind::KwProperty:
        // The procedure kinds other than Sub and Function are the property ones, so Exit Property
        // serves Get, Let and Set alike.
        if (m_procDepth == 0 || m_procKind == ProcKind::Sub || m_procKind == ProcKind::Function)
            return Fail(err::InvalidExit);
        node->what = ExitKind::Property;
        break;
    default:
        return Fail(err::InvalidExit);
    }
    ++m_pos;
    out = std::move(node);
    return true;
}

bool Parser::ParseOnError(StmtPtr& out)
{
    auto node = NodeAt<OnErrorStmt>(Cur());
    ++m_pos;
    if (!Expect(TokenKind::KwError, err::SyntaxError))
        return false;
    // Both forms share one node: Resume Next sets the flag, and GoTo 0 leaves it at its default.
    if (Accept(TokenKind::KwResume)) {
        if (!Expect(TokenKind::KwNext, err::ExpectedNext))
            return false;
        node->resumeNext = true;
    } else if (Accept(TokenKind::KwGoTo)) {
        if (!(Check(TokenKind::IntegerLiteral) && Cur().integer == 0))
            return Fail(err::ExpectedIntegerConstant); // only GoTo 0 exists in this language
        ++m_pos;
    } else {
        return Fail(err::SyntaxError);
    }
    out = std::move(node);
    return true;
}

bool Parser::ParseWith(StmtPtr& out)
{
    auto node = NodeAt<WithStmt>(Cur());
    ++m_pos;
    // The object can be any expression. Inside the body, statements may then begin with a dot,
    // which ParseExpressionStatement accepts as a start.
    if (!ParseExpr(node->object))
        return false;
    if (!AtStatementEnd())
        return Fail(err::ExpectedEndOfStatement);
    if (!ParseBlock(node->body))
        return false;
    if (!Expect(TokenKind::KwEnd, err::ExpectedEnd)
        || !Expect(TokenKind::KwWith, err::ExpectedWith))
        return false;
    out = std::move(node);
    return true;
}

// Swaps the error number when a comma stood where the closing parenthesis was expected, and leaves
// the position as it was. The result is always false, so callers can return it directly.
bool Parser::ParenthesesOnSubCall()
{
    // "s (1, 2)": a list in parentheses after a Sub name is not an argument list.
    if (m_error.number == err::ExpectedRightParen && Check(TokenKind::Comma))
        m_error.number = err::ParenthesesOnSubCall;
    return false;
}

bool Parser::ParseArgumentsWithoutParens(std::vector<ExprPtr>& args)
{
    while (true) {
        // An omitted argument becomes a null entry that keeps the later ones in place: "s 1, , 3"
        // gives 1, null, 3. The comma itself is left for the test below.
        if (Check(TokenKind::Comma)) {
            args.push_back(nullptr);
        } else {
            ExprPtr e;
            if (!ParseExpr(e))
                return false;
            args.push_back(std::move(e));
        }
        if (!Accept(TokenKind::Comma))
            return true;
        // A trailing comma announces one more, omitted argument: "s 1," gives 1 and null. Without
        // this check the next round would try to read an expression at the line end.
        if (AtStatementEnd() || Check(TokenKind::KwElse)) {
            args.push_back(nullptr);
            return true;
        }
    }
}

bool Parser::ParseExpressionStatement(StmtPtr& out, bool explicitCall)
{
    const Token& start = Cur();
    // Whether a parenthesis after a name is an argument list or opens the first argument depends
    // on what follows, so the head may have to be read twice. This is the place to return to.
    const std::size_t startPos = m_pos;
    // A leading dot is a member of the surrounding With object. A leading parenthesis is only
    // allowed after Call.
    if (!(IsName(start) || start.kind == TokenKind::Dot
            || (explicitCall && start.kind == TokenKind::LeftParen)))
        return Fail(err::ExpectedStatement);
    ExprPtr lhs;
    bool stopped = false;
    if (!ParsePostfix(lhs, false, nullptr))
        return false;
    // The first "=" at statement level assigns; later ones belong to the value, so "a = b = c"
    // stores the result of a comparison. After Call no assignment is possible.
    if (!explicitCall && Check(TokenKind::Equal)) {
        if (lhs->kind == Expr::Kind::Me)
            return Fail(err::InvalidMe);
        auto node = NodeAt<AssignStmt>(start);
        ++m_pos;
        node->target = std::move(lhs);
        if (!ParseExpr(node->value))
            return false;
        out = std::move(node);
        return true;
    }
    // What was read must be something that can be called; other expressions are no statement by
    // themselves.
    if (lhs->kind != Expr::Kind::Identifier && lhs->kind != Expr::Kind::Member
        && lhs->kind != Expr::Kind::Call)
        return Fail(err::ExpectedStatement);
    if (explicitCall || AtStatementEnd() || Check(TokenKind::KwElse)
        || (Check(TokenKind::NewLine))) {
        // "Sub (x)" with a blank before the paren passes x by value, like an argument list
        // without parentheses whose first argument is parenthesised.
        // The same for "Sub (x).Member": the parenthesis opens the first argument.
        if (!explicitCall && (lhs->kind == Expr::Kind::Call || lhs->kind == Expr::Kind::Member)) {
            // The second read may stop before a parenthesis that opens an argument, and reports
            // this in stopped. For "Foo (x)" the first read gives a call of Foo with x; the second
            // stops after Foo, and "(x)" is then read as the argument list.
            m_pos = startPos;
            ExprPtr head;
            if (!ParsePostfix(head, true, &stopped))
                return false;
            if (stopped) {
                auto call = NodeAt<CallExpr>(start);
                call->callee = std::move(head);
                if (!ParseArgumentsWithoutParens(call->args))
                    return ParenthesesOnSubCall();
                auto node = NodeAt<CallStmt>(start);
                node->call = std::move(call);
                out = std::move(node);
                return true;
            }
            lhs = std::move(head);
        }
        // "F(x)" as a statement is "F (x)": without Call the parentheses belong to the
        // argument, which is then an expression passed by value.
        if (!explicitCall && lhs->kind == Expr::Kind::Call) {
            auto& call = static_cast<CallExpr&>(*lhs);
            // Only a single, present argument is wrapped, and one that already has its own
            // parentheses is left alone. The wrapper takes the argument's position so that errors
            // still point at it.
            if (call.args.size() == 1 && call.args[0] && call.args[0]->kind != Expr::Kind::Paren) {
                auto paren = std::make_unique<ParenExpr>();
                paren->line = call.args[0]->line;
                paren->column = call.args[0]->column;
                paren->inner = std::move(call.args[0]);
                call.args[0] = std::move(paren);
            }
        }
        auto node = NodeAt<CallStmt>(start);
        // The call of this node need not be a CallExpr: a bare "Foo" arrives as an identifier and
        // "a.Foo" as a member.
        node->call = std::move(lhs);
        out = std::move(node);
        return true;
    }
    // Arguments without parentheses; re-read the head when it swallowed "(a) ..." as a call.
    if (lhs->kind == Expr::Kind::Call) {
        // In "Foo (a), b" the first read took "(a)" for the whole list and stopped at the comma.
        // Reading again with the stop allowed leaves Foo as the callee and both arguments for the
        // list. If the second read does not stop either, the parentheses were a true argument list
        // and the rest of the line is surplus.
        m_pos = startPos;
        ExprPtr head;
        if (!ParsePostfix(head, true, &stopped))
            return false;
        if (!stopped)
            return Fail(err::ExpectedEndOfStatement);
        lhs = std::move(head);
    }
    // The plain form "Foo a, b" comes straight here with the callee from the first read.
    auto call = NodeAt<CallExpr>(start);
    call->callee = std::move(lhs);
    if (!ParseArgumentsWithoutParens(call->args))
        return ParenthesesOnSubCall();
    auto node = NodeAt<CallStmt>(start);
    node->call = std::move(call);
    out = std::move(node);
    return true;
}

} // namespace ombrel::vbs
