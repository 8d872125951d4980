// Expression half of the parser: precedence levels from Imp (lowest) to ^ (highest).
#include "Parser.h"

namespace ombrel::vbs {

namespace {

constexpr int kMaxDepth = 120;

struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

template <typename T>
std::unique_ptr<T> NodeAt(const Token& t)
{
    auto n = std::make_unique<T>();
    n->line = t.line;
    n->column = t.column;
    return n;
}

bool LevelOperator(int level, TokenKind k, BinaryOp& op)
{
    switch (level) {
    case 0: if (k == TokenKind::KwImp) { op = BinaryOp::Imp; return true; } return false;
    case 1: if (k == TokenKind::KwEqv) { op = BinaryOp::Eqv; return true; } return false;
    case 2: if (k == TokenKind::KwXor) { op = BinaryOp::Xor; return true; } return false;
    case 3: if (k == TokenKind::KwOr) { op = BinaryOp::Or; return true; } return false;
    case 4: if (k == TokenKind::KwAnd) { op = BinaryOp::And; return true; } return false;
    case 5:
        switch (k) {
        case TokenKind::Equal: op = BinaryOp::Eq; return true;
        case TokenKind::NotEqual: op = BinaryOp::Ne; return true;
        case TokenKind::Less: op = BinaryOp::Lt; return true;
        case TokenKind::LessEqual: op = BinaryOp::Le; return true;
        case TokenKind::Greater: op = BinaryOp::Gt; return true;
        case TokenKind::GreaterEqual: op = BinaryOp::Ge; return true;
        case TokenKind::KwIs: op = BinaryOp::Is; return true;
        default: return false;
        }
    case 6: if (k == TokenKind::Ampersand) { op = BinaryOp::Concat; return true; } return false;
    case 7:
        if (k == TokenKind::Plus) { op = BinaryOp::Add; return true; }
        if (k == TokenKind::Minus) { op = BinaryOp::Sub; return true; }
        return false;
    case 8: if (k == TokenKind::KwMod) { op = BinaryOp::Mod; return true; } return false;
    case 9: if (k == TokenKind::Backslash) { op = BinaryOp::IntDiv; return true; } return false;
    case 10:
        if (k == TokenKind::Star) { op = BinaryOp::Mul; return true; }
        if (k == TokenKind::Slash) { op = BinaryOp::Div; return true; }
        return false;
    default: return false;
    }
}

} // namespace

bool Parser::CountNode()
{
    // Left-leaning chains ("a & b & c ...") are walked recursively when evaluated and freed;
    // a cap on the nodes of one statement keeps that recursion shallow.
    return ++m_exprNodes <= 10000 || Fail(1002);
}

bool Parser::ParseExpr(ExprPtr& out)
{
    DepthGuard guard(m_depth);
    if (m_depth > kMaxDepth)
        return Fail(1002);
    return ParseBinaryLevel(0, out);
}

bool Parser::ParseBinaryLevel(int level, ExprPtr& out)
{
    auto operand = [&](ExprPtr& e) {
        if (level == 4)
            return ParseNot(e);
        if (level == 10)
            return ParseNegate(e);
        return ParseBinaryLevel(level + 1, e);
    };
    if (!operand(out))
        return false;
    BinaryOp op;
    while (LevelOperator(level, Cur().kind, op)) {
        if (!CountNode())
            return false;
        auto node = NodeAt<BinaryExpr>(Cur());
        ++m_pos;
        node->op = op;
        node->left = std::move(out);
        if (!operand(node->right))
            return false;
        out = std::move(node);
    }
    return true;
}

bool Parser::ParseNot(ExprPtr& out)
{
    if (Check(TokenKind::KwNot)) {
        DepthGuard guard(m_depth);
        if (m_depth > kMaxDepth)
            return Fail(1002);
        auto node = NodeAt<UnaryExpr>(Cur());
        ++m_pos;
        node->isNot = true;
        if (!ParseNot(node->operand))
            return false;
        out = std::move(node);
        return true;
    }
    return ParseBinaryLevel(5, out);
}

bool Parser::ParseNegate(ExprPtr& out)
{
    // Unary minus binds tighter than "^": -3^2 is 9, 2^-1 is 0.5.
    return ParsePower(out);
}

bool Parser::ParsePower(ExprPtr& out)
{
    if (!ParsePowerOperand(out))
        return false;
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

bool Parser::ParsePowerOperand(ExprPtr& out)
{
    if (Check(TokenKind::Minus) || Check(TokenKind::Plus)) {
        DepthGuard guard(m_depth);
        if (m_depth > kMaxDepth)
            return Fail(1002);
        const bool minus = Check(TokenKind::Minus);
        auto node = NodeAt<UnaryExpr>(Cur());
        ++m_pos;
        if (!ParsePowerOperand(node->operand))
            return false;
        if (!minus) {
            out = std::move(node->operand);
            return true;
        }
        // Fold negative numeric literals so that they still count as literals.
        if (node->operand->kind == Expr::Kind::Literal) {
            auto* lit = static_cast<LiteralExpr*>(node->operand.get());
            Value neg;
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
        return Expect(TokenKind::RightParen, 1006);
    }
}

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
            while (inner->kind == Expr::Kind::Paren)
                inner = static_cast<const ParenExpr*>(inner)->inner.get();
            if (inner->kind != Expr::Kind::Identifier && inner->kind != Expr::Kind::Member
                && inner->kind != Expr::Kind::Call)
                return true;
            while (out->kind == Expr::Kind::Paren)
                out = std::move(static_cast<ParenExpr&>(*out).inner);
            if (stopAtSeparatedParen && Cur().separatedBefore) {
                if (stoppedAtParen)
                    *stoppedAtParen = true;
                return true;
            }
            auto call = NodeAt<CallExpr>(Cur());
            call->line = out->line;
            call->column = out->column;
            call->callee = std::move(out);
            if (!ParseArgList(call->args))
                return false;
            out = std::move(call);
            continue;
        }
        if (Check(TokenKind::Dot) && !Cur().separatedBefore) {
            ++m_pos;
            const Token& nameTok = Cur();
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
            return Fail(1010);
        }
        return true;
    }
}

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
        if (t.text == "l")
            return literal(Value::Long(t.integer));
        return literal(Value::FitInteger(static_cast<double>(t.integer)));
    case TokenKind::FloatLiteral: return literal(Value::Dbl(t.number));
    case TokenKind::StringLiteral: return literal(Value::Str(t.text));
    case TokenKind::DateLiteral: return literal(Value::Date(t.number));
    case TokenKind::KwTrue: return literal(Value::Bool(true));
    case TokenKind::KwFalse: return literal(Value::Bool(false));
    case TokenKind::KwEmpty: return literal(Value());
    case TokenKind::KwNull: return literal(Value::Null());
    case TokenKind::KwNothing: return literal(Value::Nothing());
    case TokenKind::LeftParen: {
        auto paren = NodeAt<ParenExpr>(t);
        ++m_pos;
        if (!ParseExpr(paren->inner))
            return false;
        if (!Expect(TokenKind::RightParen, 1006))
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
            return Fail(1010);
        auto member = NodeAt<MemberExpr>(t);
        member->name = nameTok.kind == TokenKind::Identifier ? nameTok.text : TokenKindName(nameTok.kind);
        member->original = nameTok.original.empty() ? member->name : nameTok.original;
        ++m_pos;
        out = std::move(member);
        return true;
    }
    default:
        break;
    }
    if (t.kind == TokenKind::Identifier && t.text == "me") {
        out = NodeAt<MeExpr>(t);
        ++m_pos;
        return true;
    }
    if (IsName(t)) {
        auto id = NodeAt<IdentifierExpr>(t);
        id->name = t.kind == TokenKind::Identifier ? t.text : TokenKindName(t.kind);
        id->original = t.original.empty() ? id->name : t.original;
        ++m_pos;
        out = std::move(id);
        return true;
    }
    return Fail(1023); // "Expected expression"
}

} // namespace ombrel::vbs
