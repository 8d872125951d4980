// Expression half of the parser: precedence levels from Imp (lowest) to ^ (highest).
#include "Parser.h"
#include "ParserSupport.h"

namespace ombrel::vbs {

using parse::DepthGuard;
using parse::kMaxExpressionDepth;
using parse::NodeAt;

namespace {

// Binding strength of the binary operators, loosest first; Not sits between And and the
// comparisons.
constexpr int kNotLevel = 5;
// Lies outside the real levels, which run from 0 to 10.
constexpr int kNoOperator = -1;

// Writes op only when it returns a level; otherwise op keeps its old content and must not be read.
// "^" is absent because ParsePower handles it.
int LevelOf(TokenKind k, BinaryOp& op)
{
    switch (k) {
    case TokenKind::KwImp:
        op = BinaryOp::Imp;
        return 0;
    case TokenKind::KwEqv:
        op = BinaryOp::Eqv;
        return 1;
    case TokenKind::KwXor:
        op = BinaryOp::Xor;
        return 2;
    case TokenKind::KwOr:
        op = BinaryOp::Or;
        return 3;
    case TokenKind::KwAnd:
        op = BinaryOp::And;
        return 4;
    case TokenKind::Equal:
        op = BinaryOp::Eq;
        return 5;
    case TokenKind::NotEqual:
        op = BinaryOp::Ne;
        return 5;
    case TokenKind::Less:
        op = BinaryOp::Lt;
        return 5;
    case TokenKind::LessEqual:
        op = BinaryOp::Le;
        return 5;
    case TokenKind::Greater:
        op = BinaryOp::Gt;
        return 5;
    case TokenKind::GreaterEqual:
        op = BinaryOp::Ge;
        return 5;
    case TokenKind::KwIs:
        op = BinaryOp::Is;
        return 5;
    case TokenKind::Ampersand:
        op = BinaryOp::Concat;
        return 6;
    case TokenKind::Plus:
        op = BinaryOp::Add;
        return 7;
    case TokenKind::Minus:
        op = BinaryOp::Sub;
        return 7;
    case TokenKind::KwMod:
        op = BinaryOp::Mod;
        return 8;
    case TokenKind::Backslash:
        op = BinaryOp::IntDiv;
        return 9;
    case TokenKind::Star:
        op = BinaryOp::Mul;
        return 10;
    case TokenKind::Slash:
        op = BinaryOp::Div;
        return 10;
    default:
        return kNoOperator;
    }
}

} // namespace

// The 10000th node still passes and the next one fails. Arguments and parenthesised parts draw on
// the same count as the expression around them.
bool Parser::CountNode()
{
    // Left-leaning chains ("a & b & c ...") are walked recursively when evaluated and freed;
    // a cap on the nodes of one statement keeps that recursion shallow.
    return ++m_exprNodes <= 10000 || Fail(err::SyntaxError);
}

// Entry point for each nested expression: parentheses, arguments and array bounds all come through
// here, so each holds one depth level while it is read. "((1))" reaches depth 3.
bool Parser::ParseExpr(ExprPtr& out)
{
    DepthGuard depth(m_exprDepth);
    if (!depth.Within(kMaxExpressionDepth))
        return Fail(err::NestingTooDeep);
    return ParseBinary(0, out);
}

// Reads an operand, then takes operators of minLevel or tighter. In "1 + 2 * 3" the right side of
// "+" (level 7) is read with minLevel 8, so "*" (level 10) is taken there and the result is 1 + (2
// * 3).
bool Parser::ParseBinary(int minLevel, ExprPtr& out)
{
    // Precedence climbing: one frame per operator level actually used, so that deeply
    // parenthesised expressions stay shallow on the machine stack.
    if (Check(TokenKind::KwNot) && minLevel <= kNotLevel) {
        DepthGuard depth(m_exprDepth);
        if (!depth.Within(kMaxExpressionDepth))
            return Fail(err::NestingTooDeep);
        auto node = NodeAt<UnaryExpr>(Cur());
        ++m_pos;
        node->isNot = true;
        // The operand takes in comparisons but stops before And: "Not a = b" is Not (a = b), while
        // "Not a And b" is (Not a) And b, the And being picked up by the loop below.
        if (!ParseBinary(kNotLevel, node->operand))
            return false;
        out = std::move(node);
    } else if (!ParsePower(out)) {
        return false;
    }
    BinaryOp op;
    int level;
    while ((level = LevelOf(Cur().kind, op)) != kNoOperator && level >= minLevel) {
        if (!CountNode())
            return false;
        auto node = NodeAt<BinaryExpr>(Cur());
        ++m_pos;
        node->op = op;
        node->left = std::move(out);
        // One level higher makes equal operators group to the left: in "a - b - c" the inner call
        // refuses the second minus, and this loop wraps (a - b) with it.
        if (!ParseBinary(level + 1, node->right))
            return false;
        out = std::move(node);
    }
    return true;
}

bool Parser::ParsePower(ExprPtr& out)
{
    // Unary minus binds tighter than "^": -3^2 is 9, 2^-1 is 0.5.
    if (!ParsePowerOperand(out))
        return false;
    // Chains group to the left as well: 2^3^2 is (2^3)^2, which is 64.
    while (Check(TokenKind::Caret)) {
        if (!CountNode())
            return false;
        auto node = NodeAt<BinaryExpr>(Cur());
        ++m_pos;
        node->op = BinaryOp::Pow;
        node->left = std::move(out);
        if (!ParsePowerOperand(node->right))
            return false;
        out = std::move(node);
    }
    return true;
}

// Repeated signs recurse, and each holds a depth level until its operand is complete. With no sign
// left, the operand is a postfix expression.
bool Parser::ParsePowerOperand(ExprPtr& out)
{
    if (Check(TokenKind::Minus) || Check(TokenKind::Plus)) {
        DepthGuard depth(m_exprDepth);
        if (!depth.Within(kMaxExpressionDepth))
            return Fail(err::NestingTooDeep);
        const bool minus = Check(TokenKind::Minus);
        auto node = NodeAt<UnaryExpr>(Cur());
        ++m_pos;
        if (!ParsePowerOperand(node->operand))
            return false;
        // A plus leaves no node behind; the operand takes its place.
        if (!minus) {
            out = std::move(node->operand);
            return true;
        }
        // Fold negative numeric literals so that they still count as literals.
        if (node->operand->kind == Expr::Kind::Literal) {
            auto* lit = static_cast<LiteralExpr*>(node->operand.get());
            Value neg;
            // Folding works from the inside out, so "- -5" ends as the literal 5. "-(5)" keeps its
            // UnaryExpr because the operand is a ParenExpr, and so does a literal that isn't
            // numeric or can't be negated.
            if (lit->value.IsNumericType() && ApplyNegate(lit->value, neg) == 0) {
                lit->value = neg;
                out = std::move(node->operand);
                return true;
            }
        }
        out = std::move(node);
        return true;
    }
    return ParsePostfix(out, false, nullptr);
}

// Examples: "f()" gives no entries, "f(a,,b)" gives a, null, b, and "f(,)" gives two nulls. Users
// of args must therefore expect null pointers.
bool Parser::ParseArgList(std::vector<ExprPtr>& args)
{
    // At '(' ; omitted arguments become null entries.
    ++m_pos;
    if (Accept(TokenKind::RightParen))
        return true;
    while (true) {
        if (Check(TokenKind::Comma) || Check(TokenKind::RightParen)) {
            args.push_back(nullptr);
        } else {
            ExprPtr e;
            if (!ParseExpr(e))
                return false;
            args.push_back(std::move(e));
        }
        if (Accept(TokenKind::Comma))
            continue;
        return Expect(TokenKind::RightParen, err::ExpectedRightParen);
    }
}

// Wraps the primary in one node per suffix, innermost first: "a.b(1).c" is member c of a call on
// member b of a. With stopAtSeparatedParen, a parenthesis after a space is left unread and
// reported through stoppedAtParen, so the caller can treat it as the start of an argument.
bool Parser::ParsePostfix(ExprPtr& out, bool stopAtSeparatedParen, bool* stoppedAtParen)
{
    if (!ParsePrimary(out))
        return false;
    while (true) {
        if ((Check(TokenKind::LeftParen) || Check(TokenKind::Dot)) && !CountNode())
            return false;
        if (Check(TokenKind::LeftParen)) {
            // Parentheses around a callee are only grouping: (f)(x), ((a))(0).
            const Expr* inner = out.get();
            // Only looks through the parentheses at first, because "(1 + 2)" must keep its
            // ParenExpr when it turns out not to be callable.
            while (inner->kind == Expr::Kind::Paren)
                inner = static_cast<const ParenExpr*>(inner)->inner.get();
            // Other kinds, such as literals and operator results, can't be called; the parenthesis
            // stays unread for the caller.
            if (inner->kind != Expr::Kind::Identifier && inner->kind != Expr::Kind::Member
                && inner->kind != Expr::Kind::Call)
                return true;
            // The move empties inner before the old ParenExpr is freed, so the expression survives
            // its wrapper.
            while (out->kind == Expr::Kind::Paren)
                out = std::move(static_cast<ParenExpr&>(*out).inner);
            if (stopAtSeparatedParen && Cur().separatedBefore) {
                if (stoppedAtParen)
                    *stoppedAtParen = true;
                return true;
            }
            auto call = NodeAt<CallExpr>(Cur());
            // The call takes the position of its callee, not of the parenthesis, and has to read
            // it before out is moved away.
            call->line = out->line;
            call->column = out->column;
            call->callee = std::move(out);
            if (!ParseArgList(call->args))
                return false;
            out = std::move(call);
            continue;
        }
        // A dot after a space doesn't continue this expression: in "f .x" it is left for the
        // caller and can start a With member.
        if (Check(TokenKind::Dot) && !Cur().separatedBefore) {
            ++m_pos;
            const Token& nameTok = Cur();
            // Keywords are valid member names after a dot. The test relies on the keyword kinds
            // being numbered from KwAnd upwards.
            if (nameTok.kind == TokenKind::Identifier || nameTok.kind >= TokenKind::KwAnd) {
                auto member = NodeAt<MemberExpr>(nameTok);
                member->line = out->line;
                member->column = out->column;
                member->object = std::move(out);
                member->name = nameTok.kind == TokenKind::Identifier ? nameTok.text
                                                                     : TokenKindName(nameTok.kind);
                member->original = nameTok.original.empty() ? member->name : nameTok.original;
                ++m_pos;
                out = std::move(member);
                continue;
            }
            return Fail(err::ExpectedIdentifier);
        }
        return true;
    }
}

// Reads one operand without suffixes and leaves the cursor just after it. Each call counts as a
// node, including one that only opens parentheses. t stays valid while m_pos moves because it
// refers to the token in m_tokens, not to the cursor.
bool Parser::ParsePrimary(ExprPtr& out)
{
    if (!CountNode())
        return false;
    const Token& t = Cur();
    auto literal = [&](Value v) {
        auto lit = NodeAt<LiteralExpr>(t);
        lit->value = std::move(v);
        ++m_pos;
        out = std::move(lit);
        return true;
    };
    switch (t.kind) {
    case TokenKind::IntegerLiteral:
        // A token marked "l" becomes a Long as it stands; other integers go through FitInteger.
        if (t.text == "l")
            return literal(Value::Long(t.integer));
        return literal(Value::FitInteger(static_cast<double>(t.integer)));
    case TokenKind::FloatLiteral:
        return literal(Value::Dbl(t.number));
    case TokenKind::StringLiteral:
        return literal(Value::Str(t.text));
    case TokenKind::DateLiteral:
        return literal(Value::Date(t.number));
    case TokenKind::KwTrue:
        return literal(Value::Bool(true));
    case TokenKind::KwFalse:
        return literal(Value::Bool(false));
    case TokenKind::KwEmpty:
        return literal(Value());
    case TokenKind::KwNull:
        return literal(Value::Null());
    case TokenKind::KwNothing:
        return literal(Value::Nothing());
    case TokenKind::LeftParen: {
        // The parentheses are kept as a node so that ParsePostfix and the sign folding can tell
        // "(x)" from "x".
        auto paren = NodeAt<ParenExpr>(t);
        ++m_pos;
        if (!ParseExpr(paren->inner))
            return false;
        if (!Expect(TokenKind::RightParen, err::ExpectedRightParen))
            return false;
        out = std::move(paren);
        return true;
    }
    case TokenKind::KwNew: {
        auto node = NodeAt<NewExpr>(t);
        ++m_pos;
        if (!ExpectName(node->className, &node->original))
            return false;
        out = std::move(node);
        return true;
    }
    case TokenKind::Dot: {
        // A member of the With target.
        ++m_pos;
        const Token& nameTok = Cur();
        if (nameTok.kind != TokenKind::Identifier && nameTok.kind < TokenKind::KwAnd)
            return Fail(err::ExpectedIdentifier);
        // object is left unset, which sets ".x" apart from "a.x". Further suffixes, as in
        // ".a.b(1)", are added by ParsePostfix.
        auto member = NodeAt<MemberExpr>(t);
        member->name
            = nameTok.kind == TokenKind::Identifier ? nameTok.text : TokenKindName(nameTok.kind);
        member->original = nameTok.original.empty() ? member->name : nameTok.original;
        ++m_pos;
        out = std::move(member);
        return true;
    }
    default:
        break;
    }
    // Must come before the general name test, or "me" would be read as an ordinary identifier and
    // use up a lookup number.
    if (t.kind == TokenKind::Identifier && t.text == "me") {
        out = NodeAt<MeExpr>(t);
        ++m_pos;
        return true;
    }
    if (IsName(t)) {
        auto id = NodeAt<IdentifierExpr>(t);
        // Each use gets its own number, even for a repeated name: starting from 10, "a + a" takes
        // 10 and 11, and EndLookup returns 12. Member names and class names after New take none.
        id->lookup = m_nextLookup++;
        id->name = t.kind == TokenKind::Identifier ? t.text : TokenKindName(t.kind);
        id->original = t.original.empty() ? id->name : t.original;
        ++m_pos;
        out = std::move(id);
        return true;
    }
    return Fail(err::ExpectedExpression); // "Expected expression"
}

} // namespace ombrel::vbs
