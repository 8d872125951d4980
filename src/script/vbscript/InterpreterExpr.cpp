// Evaluation of expressions and calls.
#include "Interpreter.h"

#include "ClassInstance.h"
#include "ErrObject.h"

namespace ombrel::vbs {

// Fallback for objects that offer no enumeration: the vector stays untouched and the error makes
// For Each fail in ExecForEach.
bool Object::Enumerate(Interpreter& in, std::vector<Value>&)
{
    return in.Raise(err::NotACollection);
}

namespace {

// Only the outermost node counts, so 5 is a literal but (5) is not. CompareValues receives this
// for both sides of a comparison.
bool IsLiteral(const Expr& e)
{
    return e.kind == Expr::Kind::Literal;
}

} // namespace

// Recursive dispatcher of the evaluator. A false return means the error has already been raised,
// so callers just pass false on and do not use out. The result may be an object or an array; code
// that needs a plain value goes through EvalPlain.
bool Interpreter::Eval(const Expr& e, Value& out)
{
    switch (e.kind) {
    case Expr::Kind::Literal:
        out = static_cast<const LiteralExpr&>(e).value;
        return true;
    case Expr::Kind::Identifier:
        return EvalIdentifier(static_cast<const IdentifierExpr&>(e), out, false);
    case Expr::Kind::Member: {
        std::vector<Value> none;
        return EvalMember(static_cast<const MemberExpr&>(e), none, InvokeKind::Get, out);
    }
    case Expr::Kind::Call:
        return EvalCall(static_cast<const CallExpr&>(e), out, false);
    case Expr::Kind::Unary: {
        const auto& u = static_cast<const UnaryExpr&>(e);
        Value v;
        if (!EvalPlain(*u.operand, v))
            return false;
        // Fail takes the error code of the helper and returns true when there is none, so its
        // result can be returned directly as success.
        return Fail(u.isNot ? ApplyNot(v, out) : ApplyNegate(v, out));
    }
    case Expr::Kind::Binary:
        return EvalBinary(static_cast<const BinaryExpr&>(e), out);
    case Expr::Kind::New: {
        const auto& n = static_cast<const NewExpr&>(e);
        return NewInstance(n.className, out, n.original);
    }
    case Expr::Kind::Me: {
        Frame& f = CurrentFrame();
        if (!f.me)
            return Raise(err::ObjectRequired);
        // Locking the weak pointer gives an empty pointer when no shared owner is left, where
        // shared_from_this would throw.
        out = Value::Obj(f.me->weak_from_this().lock());
        return true;
    }
    case Expr::Kind::Paren:
        // Parentheses change nothing about the value here. Their by-value effect comes from
        // EvalArgs, which records no reference for a Paren node.
        return Eval(*static_cast<const ParenExpr&>(e).inner, out);
    }
    return Raise(err::InternalError);
}

// Evaluates and then replaces an object in place by its default value. Arrays pass through
// unchanged, so callers that cannot take one must check for it.
bool Interpreter::EvalPlain(const Expr& e, Value& out)
{
    if (!Eval(e, out))
        return false;
    return out.type != VType::Object || DefaultValue(out);
}

bool Interpreter::EvalBinary(const BinaryExpr& e, Value& out)
{
    // Is compares identity, so the operands go through Eval: EvalPlain would replace the objects
    // by their default values. Two object values that both hold no instance compare as True.
    if (e.op == BinaryOp::Is) {
        Value a, b;
        if (!Eval(*e.left, a) || !Eval(*e.right, b))
            return false;
        if (a.type != VType::Object || b.type != VType::Object)
            return Raise(err::ObjectRequired);
        out = Value::Bool(a.obj == b.obj);
        return true;
    }
    Value a, b;
    // Both sides are evaluated, left first, whatever the operator; only an error on the left keeps
    // the right from running. And and Or therefore do not short-circuit.
    if (!EvalPlain(*e.left, a) || !EvalPlain(*e.right, b))
        return false;
    switch (e.op) {
    case BinaryOp::Eq:
    case BinaryOp::Ne:
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: {
        int r = 0;
        if (!Fail(CompareValues(a, b, IsLiteral(*e.left), IsLiteral(*e.right), false, r)))
            return false;
        // The result 2 stands for a comparison involving Null and must be filtered out before the
        // sign is tested: 2 > 0 would otherwise make Ne, Gt and Ge come out True.
        if (r == 2) {
            out = Value::Null();
            return true;
        }
        bool t = false;
        switch (e.op) {
        case BinaryOp::Eq:
            t = r == 0;
            break;
        case BinaryOp::Ne:
            t = r != 0;
            break;
        case BinaryOp::Lt:
            t = r < 0;
            break;
        case BinaryOp::Le:
            t = r <= 0;
            break;
        case BinaryOp::Gt:
            t = r > 0;
            break;
        default:
            t = r >= 0;
            break;
        }
        out = Value::Bool(t);
        return true;
    }
    default:
        if (!Fail(ApplyBinary(e.op, a, b, out)))
            return false;
        // Only string results can grow with their operands, so only they are held to m_maxString
        // and charged. The limit is tested first, so a refused string is not charged.
        if (out.type != VType::String)
            return true;
        return (out.s.size() <= m_maxString || Raise(err::OutOfStringSpace))
            && ChargeMemory(out.s.size());
    }
}

// Finds the object for a leading-dot member such as .Name. The stack belongs to the frame, so a
// procedure called from inside a With block does not see its caller's target, and the innermost
// block wins.
bool Interpreter::WithTarget(Value& out)
{
    Frame& f = CurrentFrame();
    if (f.withStack.empty())
        return Raise(err::ObjectRequired);
    out = f.withStack.back();
    return true;
}

bool Interpreter::EvalIdentifier(const IdentifierExpr& e, Value& out, bool asStatement)
{
    // A variable hides everything else of the same name. Only when there is none does the name go
    // to CallByName, with hadArgs false so that constants can match.
    if (Value* v = Lookup(e)) {
        out = *v;
        return true;
    }
    std::vector<Value> none;
    return CallByName(e.name, e.original, none, false, asStatement, out);
}

namespace {

// The language refuses these as statements: their result cannot be thrown away.
bool IsNumericConversion(const std::string& name)
{
    // The entries are lower case, so the name must arrive in lower case too. The set is built
    // once, on the first call.
    static const std::unordered_set<std::string> names
        = { "cbyte", "ccur", "cdate", "cdbl", "clng", "cint", "csng" };
    return names.count(name) != 0;
}

} // namespace

// Resolves a name that is not a variable. The first match wins, in this order: member of the
// current instance, script procedure, library constant, built-in, named item, member of a global
// item. Changing the order changes which definition hides which. The original spelling is used
// only in messages.
bool Interpreter::CallByName(const std::string& name, const std::string& original,
    std::vector<Value>& args, bool hadArgs, bool asStatement, Value& out)
{
    // Flags left by an earlier call would make WriteBack store into the arguments of this one.
    m_lastByRef.clear();
    Frame& f = CurrentFrame();
    if (f.me) {
        // found separates "no such member" from "the member failed". Only the first case may go on
        // to the other scopes; a failing member must report its own error.
        bool found = false;
        const bool ok = f.me->InvokeMember(
            *this, name, args, asStatement ? InvokeKind::Call : InvokeKind::Get, out, true, found);
        if (found)
            return ok;
    }
    if (const ProcedureDecl* p = m_realm.FindProcedure(name))
        return CallProcedure(*p, nullptr, args, out);
    // EvalCall passes hadArgs as true even for empty parentheses, so a constant matches only when
    // written as a bare name.
    if (!hadArgs)
        if (const Value* c = m_library.Constant(name)) {
            out = *c;
            return true;
        }
    if (const Builtin* b = FindBuiltin(name)) {
        if (static_cast<int>(args.size()) < b->minArgs
            || static_cast<int>(args.size()) > b->maxArgs)
            return Raise(err::WrongArgumentCount,
                std::string(ErrorDescription(err::WrongArgumentCount)) + ": '" + original + "'");
        // Objects are replaced by their default values in the list itself, so the built-in sees
        // plain values. Those marked rawArgs get the objects as they are.
        if (!b->rawArgs)
            for (Value& a : args)
                if (a.type == VType::Object && !DefaultValue(a))
                    return false;
        if (!asStatement && name == "randomize") // a statement, it has no value
            return Raise(err::TypeMismatch,
                std::string(ErrorDescription(err::TypeMismatch)) + ": '" + original + "'");
        // Resetting out first means a built-in that sets no result yields Empty and not a leftover
        // value of the caller.
        out = Value();
        const bool ok = b->fn(*this, args, out);
        // The conversion runs before the statement form is refused, so an error in its argument is
        // reported in preference to this one.
        if (ok && asStatement && IsNumericConversion(name))
            return Raise(err::UnsupportedAutomationType);
        m_lastByRef.clear(); // procedures run by Execute or Eval do not write into these arguments
        if (!ok)
            return false;
        // Charges the outer elements only: an array of 100 items costs 100 times sizeof(Value),
        // whatever its elements hold.
        if (out.type == VType::Array && out.arr)
            return ChargeMemory(out.arr->items.size() * sizeof(Value));
        if (out.type != VType::String)
            return true;
        return (out.s.size() <= m_maxString || Raise(err::OutOfStringSpace))
            && ChargeMemory(out.s.size());
    }
    // A bare item name gives the object itself, while an argument list invokes the object with
    // those arguments.
    for (const NamedItem& item : m_realm.Items()) {
        if (item.name == name && item.object) {
            if (!hadArgs) {
                out = Value::Obj(item.object);
                return true;
            }
            return item.object->Invoke(*this, "", args, InvokeKind::Get, out);
        }
    }
    for (const NamedItem& item : m_realm.Items()) {
        if (item.globalMembers && item.host && item.host->HasMethod(name))
            return item.object->Invoke(*this, name, args, InvokeKind::Get, out);
    }
    // Reading an unknown name gives Empty unless Option Explicit is on. Used as a statement or
    // with an argument list, it is a type mismatch in both modes.
    if (!hadArgs && !asStatement) {
        if (m_realm.OptionExplicit())
            return Raise(err::VariableUndefined,
                std::string(ErrorDescription(err::VariableUndefined)) + ": '" + original + "'");
        out = Value();
        return true;
    }
    return Raise(err::TypeMismatch,
        std::string(ErrorDescription(err::TypeMismatch)) + ": '" + original + "'");
}

// On success element points into the array's own storage. It is valid only until that array is
// resized, replaced or released, so callers use it before running any more script code.
bool Interpreter::IndexArray(const Value& array, const std::vector<Value>& args, Value*& element)
{
    if (!array.arr)
        return Raise(err::SubscriptOutOfRange);
    std::vector<std::int64_t> index;
    index.reserve(args.size());
    for (const Value& a : args) {
        // DefaultValue changes its argument in place, and the caller's list must stay as it is,
        // hence the copy.
        Value plain = a;
        if (plain.type == VType::Object && !DefaultValue(plain))
            return false;
        std::int32_t n = 0;
        if (!Fail(ToLong(plain, n)))
            return false;
        index.push_back(n);
    }
    std::size_t off = 0;
    if (!array.arr->Offset(index, off))
        return Raise(err::SubscriptOutOfRange);
    element = &array.arr->items[off];
    return true;
}

// Fills two parallel lists: the argument values, and where each came from. For f(x, a(2), (y)) the
// references are x, then a with index 2, then none, because the parentheses make y a by-value
// argument. WriteBack later uses these to copy changed parameters back.
bool Interpreter::EvalArgs(
    const std::vector<ExprPtr>& exprs, std::vector<Value>& values, std::vector<ArgRef>& refs)
{
    values.clear();
    refs.assign(exprs.size(), ArgRef());
    values.reserve(exprs.size());
    for (std::size_t k = 0; k < exprs.size(); ++k) {
        const Expr* e = exprs[k].get();
        // An omitted argument still takes a place, as Empty, so later arguments keep their
        // positions in both lists.
        if (!e) {
            values.emplace_back();
            continue;
        }
        if (e->kind == Expr::Kind::Identifier) {
            if (Value* v = Lookup(*static_cast<const IdentifierExpr*>(e))) {
                values.push_back(*v);
                refs[k].var = v;
                continue;
            }
        } else if (e->kind == Expr::Kind::Call) {
            const auto* call = static_cast<const CallExpr*>(e);
            if (call->callee->kind == Expr::Kind::Identifier) {
                Value* v = FindVariable(static_cast<const IdentifierExpr&>(*call->callee).name);
                if (v && v->type == VType::Array) {
                    std::vector<Value> idxValues;
                    for (const auto& a : call->args) {
                        Value iv;
                        if (!a)
                            return Raise(err::SubscriptOutOfRange);
                        if (!EvalPlain(*a, iv))
                            return false;
                        idxValues.push_back(std::move(iv));
                    }
                    // Evaluating the indices can run script code that replaces the variable or its
                    // content, so it is looked up and checked again.
                    v = FindVariable(static_cast<const IdentifierExpr&>(*call->callee).name);
                    if (!v || v->type != VType::Array)
                        return Raise(err::TypeMismatch);
                    Value* element = nullptr;
                    if (!IndexArray(*v, idxValues, element))
                        return false;
                    // The value is a copy, and the reference is kept as variable plus indices. A
                    // pointer to the element would dangle if the called procedure resized the
                    // array.
                    values.push_back(*element);
                    refs[k].var = v;
                    // IndexArray has just converted these same values successfully, so the result
                    // of the conversion needs no check here.
                    for (const Value& iv : idxValues) {
                        std::int32_t n = 0;
                        (void)ToLong(iv, n);
                        refs[k].index.push_back(n);
                    }
                    continue;
                }
            }
        }
        Value v;
        if (!Eval(*e, v))
            return false;
        // A parenthesised array is passed by value like a parenthesised scalar.
        if (e->kind == Expr::Kind::Paren && v.type == VType::Array)
            v = CopyValue(v);
        values.push_back(std::move(v));
    }
    return true;
}

// Copies by-reference parameters back after a call, so the caller's variables change only once the
// procedure has returned. The loop stops at the shortest list, and an empty m_lastByRef writes
// nothing. With f(x, x) and both flagged, the later parameter wins.
void Interpreter::WriteBack(const std::vector<ArgRef>& refs, std::vector<Value>& values)
{
    for (std::size_t k = 0; k < refs.size() && k < m_lastByRef.size() && k < values.size(); ++k) {
        const ArgRef& r = refs[k];
        if (!r.var || !m_lastByRef[k])
            continue;
        if (r.index.empty()) {
            AssignSlot(*r.var, std::move(values[k]));
            continue;
        }
        // The array may have been resized meanwhile: look the element up again.
        if (r.var->type != VType::Array || !r.var->arr)
            continue;
        // Array data can be shared between values. Without a private copy, storing the element
        // would also change the other holders. If the index no longer fits after a resize, the
        // result is dropped without an error.
        MakeUnique(*r.var);
        std::size_t off = 0;
        if (r.var->arr->Offset(r.index, off))
            AssignSlot(r.var->arr->items[off], std::move(values[k]));
    }
    m_lastByRef.clear();
}

// args arrives already evaluated. For Let and Set it carries the value being assigned, which is
// how AssignTo stores into a property through this same path.
bool Interpreter::EvalMember(
    const MemberExpr& e, std::vector<Value>& args, InvokeKind kind, Value& out)
{
    Value target;
    if (e.object) {
        if (!Eval(*e.object, target))
            return false;
    } else if (!WithTarget(target)) {
        return false;
    }
    if (target.type != VType::Object)
        return Raise(err::ObjectRequired,
            std::string(ErrorDescription(err::ObjectRequired)) + ": '" + e.original + "'");
    return InvokeObject(target, e.name, args, kind, out);
}

// Serves three callee forms: a name, which may be a variable to index or something to call; a
// member of an object; and any other expression, whose value is indexed or invoked. Arguments are
// copied back through WriteBack only after a successful call.
bool Interpreter::EvalCall(const CallExpr& e, Value& out, bool asStatement)
{
    // Argument lists come from a pool: a call then costs no allocation for them.
    struct Pooled {
        Interpreter& in;
        ArgLists lists;
        explicit Pooled(Interpreter& owner)
            : in(owner)
        {
            if (!in.m_argPool.empty()) {
                // Taking the lists out of the pool gives nested calls their own: while f(g(x))
                // evaluates g, the lists of f are not in the pool.
                lists = std::move(in.m_argPool.back());
                in.m_argPool.pop_back();
            }
        }
        ~Pooled()
        {
            // Clearing drops the elements but keeps the vectors' capacity, which is what makes
            // reuse cheap. The cap below bounds what stays pooled after deep recursion.
            lists.values.clear();
            lists.refs.clear();
            if (in.m_argPool.size() < 64)
                in.m_argPool.push_back(std::move(lists));
        }
    } pooled(*this);
    std::vector<Value>& values = pooled.lists.values;
    std::vector<ArgRef>& refs = pooled.lists.refs;
    if (e.callee->kind == Expr::Kind::Identifier) {
        const auto& id = static_cast<const IdentifierExpr&>(*e.callee);
        Value* v = Lookup(id);
        const Frame& f = CurrentFrame();
        // Inside Function F, "F(...)" calls F again while a bare "F" is the result so far.
        const bool recursive = v && f.proc && f.proc->name == id.name && f.vars.count(id.name)
            && v == &f.vars.at(id.name);
        if (v && !recursive) {
            if (v->type == VType::Array) {
                for (const auto& a : e.args) {
                    Value iv;
                    if (!a)
                        return Raise(err::SubscriptOutOfRange);
                    if (!EvalPlain(*a, iv))
                        return false;
                    values.push_back(std::move(iv));
                }
                v = Lookup(id); // evaluating indices may have changed the variable
                if (!v || v->type != VType::Array)
                    return Raise(err::TypeMismatch);
                Value* element = nullptr;
                if (!IndexArray(*v, values, element))
                    return false;
                out = *element;
                return true;
            }
            if (v->type == VType::Object) {
                // The copy keeps the object alive and fixed as the target even if evaluating an
                // argument assigns something else to the variable.
                Value target = *v;
                if (!EvalArgs(e.args, values, refs))
                    return false;
                return InvokeObject(target, "", values, InvokeKind::Get, out);
            }
            // Empty parentheses after a scalar just read it: with x = 5, x() is 5, while x(1) is a
            // type mismatch.
            if (e.args.empty()) {
                out = *v;
                return true;
            }
            return Raise(err::TypeMismatch,
                std::string(ErrorDescription(err::TypeMismatch)) + ": '" + id.original + "'");
        }
        if (!EvalArgs(e.args, values, refs))
            return false;
        if (!CallByName(id.name, id.original, values, true, asStatement, out))
            return false;
        WriteBack(refs, values);
        return true;
    }
    if (e.callee->kind == Expr::Kind::Member) {
        const auto& m = static_cast<const MemberExpr&>(*e.callee);
        Value target;
        if (m.object) {
            if (!Eval(*m.object, target))
                return false;
        } else if (!WithTarget(target)) {
            return false;
        }
        if (target.type != VType::Object)
            return Raise(err::ObjectRequired,
                std::string(ErrorDescription(err::ObjectRequired)) + ": '" + m.original + "'");
        if (!EvalArgs(e.args, values, refs))
            return false;
        // Evaluating the arguments may itself have called procedures, so the flags are cleared
        // after EvalArgs and just before the invocation.
        m_lastByRef.clear();
        if (!InvokeObject(
                target, m.name, values, asStatement ? InvokeKind::Call : InvokeKind::Get, out))
            return false;
        WriteBack(refs, values);
        return true;
    }
    // a(1)(2), f()(3): index or call the value the callee produced.
    Value base;
    if (!Eval(*e.callee, base))
        return false;
    if (!EvalArgs(e.args, values, refs))
        return false;
    if (base.type == VType::Array) {
        Value* element = nullptr;
        if (!IndexArray(base, values, element))
            return false;
        out = *element;
        return true;
    }
    if (base.type == VType::Object)
        return InvokeObject(base, "", values, InvokeKind::Get, out);
    // A plain value followed by empty parentheses is that value; with arguments there is nothing
    // to index or call.
    if (values.empty()) {
        out = base;
        return true;
    }
    return Raise(err::TypeMismatch);
}

} // namespace ombrel::vbs
