// Declarations: Dim, ReDim, Const, procedures and classes.
#include "Parser.h"
#include "ParserSupport.h"

namespace ombrel::vbs {

using parse::NodeAt;

// Declarations hold for the whole procedure (or script), wherever the Dim or Const stands.
void CollectDims(
    const Block& block, std::vector<std::string>& names, std::vector<const ConstStmt*>& consts)
{
    // Walks the tree recursively, so a Dim inside an If inside a For is found through the loop's
    // body and then the branch's block. Names are appended in source order without a check for
    // repeats: two Dims of x give two entries.
    for (const StmtPtr& s : block) {
        switch (s->kind) {
        case Stmt::Kind::Dim:
            for (const DimItem& item : static_cast<const DimStmt&>(*s).items)
                names.push_back(item.name);
            break;
        case Stmt::Kind::Const:
            // Only a plain pointer into the tree is stored, so the block's statements must outlive
            // `consts`.
            consts.push_back(static_cast<const ConstStmt*>(s.get()));
            break;
        case Stmt::Kind::If: {
            const auto& n = static_cast<const IfStmt&>(*s);
            for (const Block& b : n.blocks)
                CollectDims(b, names, consts);
            CollectDims(n.elseBlock, names, consts);
            break;
        }
        case Stmt::Kind::Select: {
            const auto& n = static_cast<const SelectStmt&>(*s);
            for (const Block& b : n.blocks)
                CollectDims(b, names, consts);
            CollectDims(n.elseBlock, names, consts);
            break;
        }
        case Stmt::Kind::For:
            CollectDims(static_cast<const ForStmt&>(*s).body, names, consts);
            break;
        case Stmt::Kind::ForEach:
            CollectDims(static_cast<const ForEachStmt&>(*s).body, names, consts);
            break;
        case Stmt::Kind::Do:
            CollectDims(static_cast<const DoStmt&>(*s).body, names, consts);
            break;
        case Stmt::Kind::While:
            CollectDims(static_cast<const WhileStmt&>(*s).body, names, consts);
            break;
        case Stmt::Kind::With:
            CollectDims(static_cast<const WithStmt&>(*s).body, names, consts);
            break;
        // The remaining kinds add nothing. ReDim is among them, so a name that appears only in a
        // ReDim is not collected here.
        default:
            break;
        }
    }
}

// Reads one name with an optional bounds list, for Dim, ReDim and class fields alike. `a` leaves
// isArray unset, `a()` sets it with no bounds, and `a(2, 3)` stores two bound expressions.
bool Parser::ParseDimItem(DimItem& item, bool requireBounds)
{
    item.line = Cur().line;
    if (!ExpectName(item.name, &item.original))
        return false;
    if (Check(TokenKind::LeftParen)) {
        item.isArray = true;
        ++m_pos;
        // Empty parentheses are fine for Dim and for fields, but ReDim passes requireBounds and
        // gets an error, since it has to state a size.
        if (Accept(TokenKind::RightParen))
            return !requireBounds || Fail(err::ExpectedExpression);
        do {
            ExprPtr e;
            if (!ParseExpr(e))
                return false;
            item.bounds.push_back(std::move(e));
        } while (Accept(TokenKind::Comma));
        // Checked once the list has been read: 60 dimensions pass, 61 fail.
        if (item.bounds.size() > 60)
            return Fail(err::SyntaxError);
        return Expect(TokenKind::RightParen, err::ExpectedRightParen);
    }
    return true;
}

// The Dim keyword must already be consumed, because the first item starts by expecting a name.
// `out` is set only on success.
bool Parser::ParseDim(StmtPtr& out)
{
    auto node = NodeAt<DimStmt>(Cur());
    do {
        DimItem item;
        if (!ParseDimItem(item, false))
            return false;
        node->items.push_back(std::move(item));
    } while (Accept(TokenKind::Comma));
    out = std::move(node);
    return true;
}

bool Parser::ParseReDim(StmtPtr& out)
{
    auto node = NodeAt<ReDimStmt>(Cur());
    // Entered with ReDim already consumed, so an optional Preserve is the first token here. It
    // covers each item of the list.
    node->preserve = Accept(TokenKind::KwPreserve);
    do {
        DimItem item;
        if (!ParseDimItem(item, true))
            return false;
        // requireBounds rejects `a()` but lets a bare `a` through, so the missing parentheses are
        // caught here.
        if (!item.isArray)
            return Fail(err::ExpectedLeftParen);
        node->items.push_back(std::move(item));
    } while (Accept(TokenKind::Comma));
    out = std::move(node);
    return true;
}

// Starts after the Const keyword. `Const a = 1, b = 2` gives one node with two name and expression
// pairs; the values are kept as trees and not evaluated here.
bool Parser::ParseConst(StmtPtr& out)
{
    auto node = NodeAt<ConstStmt>(Cur());
    do {
        std::string name;
        if (!ExpectName(name))
            return false;
        if (!Expect(TokenKind::Equal, err::ExpectedEqual))
            return false;
        ExprPtr e;
        if (!ParseExpr(e))
            return false;
        node->items.emplace_back(std::move(name), std::move(e));
    } while (Accept(TokenKind::Comma));
    out = std::move(node);
    return true;
}

bool Parser::ParseProcedure(std::unique_ptr<ProcedureDecl>& out, bool isPublic, bool isDefault)
{
    // Procedures cannot nest: the depth is raised while a body is read, so a header met inside one
    // ends up here.
    if (m_procDepth > 0)
        return Fail(err::ExpectedStatement);
    auto node = NodeAt<ProcedureDecl>(Cur());
    node->isPublic = isPublic;
    node->isDefault = isDefault;
    // Kept to match the closing line later. Get, Let and Set all share the Property keyword, so
    // each of them closes with End Property.
    TokenKind endKind = Cur().kind;
    if (Accept(TokenKind::KwSub)) {
        node->procKind = ProcKind::Sub;
    } else if (Accept(TokenKind::KwFunction)) {
        node->procKind = ProcKind::Function;
    } else {
        // The token is skipped without a check, so the caller must have made sure it is Sub,
        // Function or Property.
        ++m_pos; // Property
        if (Accept(TokenKind::KwGet))
            node->procKind = ProcKind::PropertyGet;
        else if (Accept(TokenKind::KwLet))
            node->procKind = ProcKind::PropertyLet;
        else if (Accept(TokenKind::KwSet))
            node->procKind = ProcKind::PropertySet;
        else
            return Fail(err::ExpectedLetSetGet);
    }
    // Default is accepted on Sub, Function and Property Get; Let and Set are refused.
    if (isDefault && node->procKind != ProcKind::Function && node->procKind != ProcKind::PropertyGet
        && node->procKind != ProcKind::Sub)
        return Fail(err::DefaultOnlyOnGet);
    if (!ExpectName(node->name, &node->original))
        return false;
    if (Accept(TokenKind::LeftParen)) {
        if (!Accept(TokenKind::RightParen)) {
            do {
                Param p;
                if (Accept(TokenKind::KwByVal))
                    p.byVal = true;
                else
                    Accept(TokenKind::KwByRef);
                // ByRef is optional and changes nothing, so `x` and `ByRef x` give the same
                // parameter.
                if (!ExpectName(p.name))
                    return false;
                if (Accept(TokenKind::LeftParen)) {
                    if (!Expect(TokenKind::RightParen, err::ExpectedRightParen))
                        return false;
                    p.isArray = true;
                }
                // Compared with the parameters already stored, before this one is added, so `f(a,
                // b, a)` fails at the third.
                for (const Param& other : node->params)
                    if (other.name == p.name)
                        return Fail(err::NameRedefined); // "Name redefined"
                node->params.push_back(std::move(p));
            } while (Accept(TokenKind::Comma));
            if (!Expect(TokenKind::RightParen, err::ExpectedRightParen))
                return false;
        }
    }
    // "Sub f() x = 1 End Sub": a statement may follow the header on its own line.
    if (!Check(TokenKind::EndOfInput))
        Accept(TokenKind::NewLine);
    ++m_procDepth;
    const ProcKind savedKind = m_procKind;
    const int savedDo = m_loopDo, savedFor = m_loopFor;
    m_procKind = node->procKind;
    // Loops open outside the procedure must not count inside its body, so both counters restart at
    // zero. The old values come back below before `ok` is tested, which restores them after a
    // failed body too.
    m_loopDo = m_loopFor = 0;
    const bool ok = ParseBlock(node->body);
    m_procKind = savedKind;
    m_loopDo = savedDo;
    m_loopFor = savedFor;
    --m_procDepth;
    if (!ok)
        return false;
    // Needs the finished body. The collected consts point at statements owned by node->body, and
    // handing over the node by pointer does not move them. Parameters stay in `params` and are not
    // added to locals by this call.
    CollectDims(node->body, node->locals, node->consts);
    if (!Expect(TokenKind::KwEnd, err::ExpectedEnd))
        return false;
    // The closing word must repeat the header's: a Function closed by `End Sub` fails here with
    // 1015.
    if (!Expect(endKind,
            endKind == TokenKind::KwSub            ? 1016
                : endKind == TokenKind::KwFunction ? 1015
                                                   : 1050))
        return false;
    out = std::move(node);
    return true;
}

bool Parser::ParseClass(StmtPtr& out)
{
    // A class may stand neither inside another class nor inside a procedure.
    if (m_inClass || m_procDepth > 0)
        return Fail(err::ExpectedStatement);
    auto node = NodeAt<ClassDecl>(Cur());
    ++m_pos;
    if (!ExpectName(node->name, &node->original))
        return false;
    if (!EndOfStatement())
        return false;
    // From here to the reset after the loop, errors leave through `ok` and break instead of
    // returning, so that m_inClass is cleared on failure as well.
    m_inClass = true;
    bool ok = true;
    while (ok) {
        while (Accept(TokenKind::NewLine)) { }
        // End of input also leaves the loop; the Expect for End below then reports the unclosed
        // class.
        if (Check(TokenKind::KwEnd) || Check(TokenKind::EndOfInput))
            break;
        // Members without a scope word are public. Default is read only after Public or Private,
        // and Private Default is an error.
        bool isPublic = true;
        bool isDefault = false;
        bool hadScope = false;
        if (Check(TokenKind::KwPublic) || Check(TokenKind::KwPrivate)) {
            isPublic = Check(TokenKind::KwPublic);
            hadScope = true;
            ++m_pos;
            if (Accept(TokenKind::KwDefault)) {
                if (!isPublic) {
                    ok = Fail(err::DefaultNeedsPublic);
                    break;
                }
                isDefault = true;
            }
        }
        if (Check(TokenKind::KwSub) || Check(TokenKind::KwFunction)
            || Check(TokenKind::KwProperty)) {
            std::unique_ptr<ProcedureDecl> proc;
            // Something must end the statement after the procedure's closing line before the next
            // member can start.
            ok = ParseProcedure(proc, isPublic, isDefault) && EndOfStatement();
            if (!ok)
                break;
            ProcedureDecl* p = proc.get();
            if (p->isDefault) {
                if (!node->defaultMember.empty()) {
                    // Set directly instead of through Fail, to place the error at the second
                    // default procedure itself: by now the parser has moved past its end.
                    m_error = { 1052, p->line, p->column };
                    ok = false;
                    break;
                }
                node->defaultMember = p->name;
            }
            // The maps hold plain pointers while `procedures` owns the nodes; moving the
            // unique_ptr below leaves `p` valid. Sub and Function share one map, but Get, Let and
            // Set have one each, so a property can have all three under the same name.
            switch (p->procKind) {
            case ProcKind::Sub:
            case ProcKind::Function:
                node->methods[p->name] = p;
                break;
            case ProcKind::PropertyGet:
                node->getters[p->name] = p;
                break;
            case ProcKind::PropertyLet:
                node->letters[p->name] = p;
                break;
            case ProcKind::PropertySet:
                node->setters[p->name] = p;
                break;
            }
            node->procedures.push_back(std::move(proc));
            continue;
        }
        // No procedure keyword followed, so Default would apply to a field, which is refused.
        if (isDefault) {
            ok = Fail(err::DefaultOnlyOnGet);
            break;
        }
        // Fields come as `Dim x` or straight after the scope word, as in `Private x, y(3)`. One
        // scope word covers the whole list.
        if (Accept(TokenKind::KwDim) || hadScope) {
            do {
                DimItem item;
                ok = ParseDimItem(item, false);
                if (!ok)
                    break;
                ClassDecl::Field f;
                f.name = item.name;
                f.isPublic = isPublic;
                f.isArray = item.isArray;
                f.bounds = std::move(item.bounds);
                node->fields.push_back(std::move(f));
            } while (Accept(TokenKind::Comma));
            // EndOfStatement is skipped when an item failed, which keeps that item's error. The
            // continue then ends the outer loop, because `ok` is false.
            ok = ok && EndOfStatement();
            continue;
        }
        ok = Fail(err::ExpectedStatement);
    }
    m_inClass = false;
    if (!ok)
        return false;
    // The loop stops on End without consuming it, so both closing words are checked here.
    if (!Expect(TokenKind::KwEnd, err::ExpectedEnd)
        || !Expect(TokenKind::KwClass, err::ExpectedClass))
        return false;
    out = std::move(node);
    return true;
}

} // namespace ombrel::vbs
