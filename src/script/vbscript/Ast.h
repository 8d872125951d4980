#pragma once

#include "Operators.h"
#include "Value.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ombrel::vbs {

/// Base of all syntax nodes: each knows where it starts.
struct Node {
    int line = 0;
    int column = 0;
};

struct Expr : Node {
    enum class Kind { Literal, Identifier, Member, Call, Unary, Binary, New, Me, Paren };
    explicit Expr(Kind k)
        : kind(k)
    { }
    virtual ~Expr() = default;
    Kind kind;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    LiteralExpr()
        : Expr(Kind::Literal)
    { }
    Value value;
};

struct Value;

struct IdentifierExpr : Expr {
    IdentifierExpr()
        : Expr(Kind::Identifier)
    { }
    std::string name; ///< lower case
    std::string original;
    /// This use of the name in the interpreter's lookup cache (one entry per use).
    std::uint32_t lookup = 0;
};

/// `object.name`; a null object means the target of the enclosing With.
struct MemberExpr : Expr {
    MemberExpr()
        : Expr(Kind::Member)
    { }
    ExprPtr object;
    std::string name;
    std::string original;
};

/// `callee(args)`: a call, an array index or a default member; `callee` is an identifier or a
/// member expression.
struct CallExpr : Expr {
    CallExpr()
        : Expr(Kind::Call)
    { }
    ExprPtr callee;
    std::vector<ExprPtr> args; ///< a null entry is an omitted argument
};

struct UnaryExpr : Expr {
    UnaryExpr()
        : Expr(Kind::Unary)
    { }
    bool isNot = false; ///< Not; otherwise negation
    ExprPtr operand;
};

struct BinaryExpr : Expr {
    BinaryExpr()
        : Expr(Kind::Binary)
    { }
    BinaryOp op = BinaryOp::Add;
    ExprPtr left, right;
};

struct NewExpr : Expr {
    NewExpr()
        : Expr(Kind::New)
    { }
    std::string className;
    std::string original;
};

struct MeExpr : Expr {
    MeExpr()
        : Expr(Kind::Me)
    { }
};

/// A parenthesised expression: forces a by-value argument.
struct ParenExpr : Expr {
    ParenExpr()
        : Expr(Kind::Paren)
    { }
    ExprPtr inner;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct Stmt : Node {
    enum class Kind {
        Assign,
        Call,
        Dim,
        ReDim,
        Const,
        If,
        Select,
        For,
        ForEach,
        Do,
        While,
        Exit,
        OnError,
        Erase,
        With,
        Procedure,
        Class,
        OptionExplicit,
    };
    explicit Stmt(Kind k)
        : kind(k)
    { }
    virtual ~Stmt() = default;
    Kind kind;
};

struct AssignStmt : Stmt {
    AssignStmt()
        : Stmt(Kind::Assign)
    { }
    ExprPtr target;
    ExprPtr value;
    bool isSet = false;
};

struct CallStmt : Stmt {
    CallStmt()
        : Stmt(Kind::Call)
    { }
    ExprPtr call; ///< identifier, member or call expression
};

struct DimItem {
    std::string name;
    std::string original;
    bool isArray = false;
    std::vector<ExprPtr> bounds; ///< empty with isArray: a dynamic array
    int line = 0;
};

struct DimStmt : Stmt {
    DimStmt()
        : Stmt(Kind::Dim)
    { }
    std::vector<DimItem> items;
};

struct ReDimStmt : Stmt {
    ReDimStmt()
        : Stmt(Kind::ReDim)
    { }
    bool preserve = false;
    std::vector<DimItem> items;
};

struct ConstStmt : Stmt {
    ConstStmt()
        : Stmt(Kind::Const)
    { }
    std::vector<std::pair<std::string, ExprPtr>> items;
};

struct IfStmt : Stmt {
    IfStmt()
        : Stmt(Kind::If)
    { }
    std::vector<ExprPtr> conditions;
    std::vector<Block> blocks;
    Block elseBlock;
};

struct CaseTest {
    enum class Kind { Value, Range, Is } kind = Kind::Value;
    BinaryOp op = BinaryOp::Eq; ///< for Is
    ExprPtr first, second;
};

struct SelectStmt : Stmt {
    SelectStmt()
        : Stmt(Kind::Select)
    { }
    ExprPtr subject;
    std::vector<std::vector<CaseTest>> tests;
    std::vector<Block> blocks;
    bool hasElse = false;
    Block elseBlock;
};

struct ForStmt : Stmt {
    ForStmt()
        : Stmt(Kind::For)
    { }
    std::string var;
    ExprPtr from, to, step;
    Block body;
};

struct ForEachStmt : Stmt {
    ForEachStmt()
        : Stmt(Kind::ForEach)
    { }
    std::string var;
    ExprPtr collection;
    Block body;
};

struct DoStmt : Stmt {
    DoStmt()
        : Stmt(Kind::Do)
    { }
    ExprPtr condition; ///< null: no condition
    bool isUntil = false;
    bool testFirst = true;
    Block body;
};

struct WhileStmt : Stmt {
    WhileStmt()
        : Stmt(Kind::While)
    { }
    ExprPtr condition;
    Block body;
};

enum class ExitKind { Do, For, Sub, Function, Property };

struct ExitStmt : Stmt {
    ExitStmt()
        : Stmt(Kind::Exit)
    { }
    ExitKind what = ExitKind::Sub;
};

struct OnErrorStmt : Stmt {
    OnErrorStmt()
        : Stmt(Kind::OnError)
    { }
    bool resumeNext = false;
};

struct EraseStmt : Stmt {
    EraseStmt()
        : Stmt(Kind::Erase)
    { }
    std::vector<ExprPtr> targets;
};

struct WithStmt : Stmt {
    WithStmt()
        : Stmt(Kind::With)
    { }
    ExprPtr object;
    Block body;
};

struct Param {
    std::string name;
    bool byVal = false;
    bool isArray = false;
};

enum class ProcKind { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct ProcedureDecl : Stmt {
    ProcedureDecl()
        : Stmt(Kind::Procedure)
    { }
    ProcKind procKind = ProcKind::Sub;
    std::string name; ///< lower case
    std::string original;
    bool isPublic = true;
    bool isDefault = false;
    std::vector<Param> params;
    Block body;
    std::vector<std::string> locals; ///< names declared with Dim anywhere in the body
    std::vector<const ConstStmt*> consts; ///< defined on entry, wherever they stand
};

struct ClassDecl : Stmt {
    ClassDecl()
        : Stmt(Kind::Class)
    { }
    std::string name;
    std::string original;
    struct Field {
        std::string name;
        bool isPublic = true;
        bool isArray = false;
        std::vector<ExprPtr> bounds;
    };
    std::vector<Field> fields;
    std::vector<std::unique_ptr<ProcedureDecl>> procedures;
    // Lookup tables filled by the parser (pointers into `procedures`).
    std::unordered_map<std::string, ProcedureDecl*> methods; ///< Sub and Function
    std::unordered_map<std::string, ProcedureDecl*> getters, letters, setters;
    std::string defaultMember;
};

struct OptionExplicitStmt : Stmt {
    OptionExplicitStmt()
        : Stmt(Kind::OptionExplicit)
    { }
};

/// One parsed text: its global code and the declarations it made.
struct Program {
    Block body;
    std::vector<ProcedureDecl*> procedures; ///< global ones, pointing into body
    std::vector<ClassDecl*> classes;
    std::vector<std::string> globals; ///< names declared with Dim in the global code
    std::vector<const ConstStmt*> consts; ///< defined before the code runs, wherever they stand
    bool optionExplicit = false;
    std::uint32_t firstLookup = 0, endLookup = 0; ///< the lookup cache entries of its names
    std::size_t sizeEstimate = 0; ///< bytes, for the memory ceiling
};

} // namespace ombrel::vbs
