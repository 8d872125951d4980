// Execution of statements.
#include "Interpreter.h"

#include "ClassInstance.h"
#include "ErrObject.h"

#include <cmath>

namespace ombrel::vbs {

namespace {

// Used by ExecFor to choose the counter's type. Empty counts as integral because it converts to 0,
// but a string does not, so For i = "1" To 3 counts in Doubles.
bool IsIntegral(const Value& v)
{
    return v.type == VType::Integer || v.type == VType::Long || v.type == VType::Byte
        || v.type == VType::Boolean || v.type == VType::Empty;
}

} // namespace

// Carries out On Error Resume Next: a failed statement is recorded in m_err and the next one runs.
// Nested blocks come through here too, so an error is absorbed by the innermost block. Exit
// completions pass up to the loop or procedure they belong to.
Completion Interpreter::ExecBlock(const Block& block)
{
    for (const StmtPtr& stmt : block) {
        Completion c = ExecStmt(*stmt);
        if (c.type == Completion::Type::Normal)
            continue;
        if (c.type == Completion::Type::Error) {
            // The frame is read after the statement has run, so an On Error inside it already
            // counts. In a procedure without resumeNext the error leaves the procedure, and the
            // caller's block then decides by its own flag. Fatal errors are not absorbed.
            Frame& f = CurrentFrame();
            if (f.resumeNext && !c.error->fatal) {
                m_err->Set(*c.error);
                continue;
            }
        }
        return c;
    }
    return Completion::Normal();
}

// Null counts as False, so If takes its Else and Do Until goes on looping. On failure the callers
// fall back on the value they gave out beforehand or choose one themselves.
bool Interpreter::Condition(const Expr& e, bool& out)
{
    Value v;
    if (!EvalPlain(e, v))
        return false;
    if (v.type == VType::Null) {
        out = false;
        return true;
    }
    return Fail(ToBool(v, out));
}

Completion Interpreter::ExecStmt(const Stmt& stmt)
{
    // Step can end the run before any statement starts. m_line is set only afterwards, so such a
    // stop still carries the line of the previous statement.
    if (!Step())
        return Failed();
    m_line = stmt.line;
    auto result = [this](bool ok) { return ok ? Completion::Normal() : Failed(); };
    switch (stmt.kind) {
    case Stmt::Kind::Assign:
        return ExecAssign(static_cast<const AssignStmt&>(stmt));
    case Stmt::Kind::Call: {
        const Expr& call = *static_cast<const CallStmt&>(stmt).call;
        Value ignored;
        switch (call.kind) {
        case Expr::Kind::Identifier: {
            const auto& id = static_cast<const IdentifierExpr&>(call);
            // A variable's name alone on a line does nothing. Without this test CallByName would
            // search for something to call, since it does not look at variables.
            if (FindVariable(id.name))
                return Completion::Normal();
            std::vector<Value> none;
            // Passing asStatement as true makes an unknown name an error, where reading it as a
            // value could give Empty.
            return result(CallByName(id.name, id.original, none, false, true, ignored));
        }
        case Expr::Kind::Member: {
            std::vector<Value> none;
            return result(
                EvalMember(static_cast<const MemberExpr&>(call), none, InvokeKind::Call, ignored));
        }
        case Expr::Kind::Call:
            return result(EvalCall(static_cast<const CallExpr&>(call), ignored, true));
        default:
            return result(Eval(call, ignored));
        }
    }
    case Stmt::Kind::Dim:
        return ExecDim(static_cast<const DimStmt&>(stmt));
    case Stmt::Kind::ReDim:
        return ExecReDim(static_cast<const ReDimStmt&>(stmt));
    case Stmt::Kind::Const: {
        Frame& f = CurrentFrame();
        for (const auto& [name, expr] : static_cast<const ConstStmt&>(stmt).items) {
            Value v;
            if (!Eval(*expr, v))
                return Failed();
            // The value is stored directly, since AssignVariable refuses constants. The name joins
            // consts only afterwards. Items are handled in order, so an error in the second leaves
            // the first defined.
            AssignSlot(Declare(f, name), std::move(v));
            f.consts.insert(name);
        }
        return Completion::Normal();
    }
    case Stmt::Kind::If:
        return ExecIf(static_cast<const IfStmt&>(stmt));
    case Stmt::Kind::Select:
        return ExecSelect(static_cast<const SelectStmt&>(stmt));
    case Stmt::Kind::For:
        return ExecFor(static_cast<const ForStmt&>(stmt));
    case Stmt::Kind::ForEach:
        return ExecForEach(static_cast<const ForEachStmt&>(stmt));
    case Stmt::Kind::Do:
        return ExecDo(static_cast<const DoStmt&>(stmt));
    case Stmt::Kind::While:
        return ExecWhile(static_cast<const WhileStmt&>(stmt));
    case Stmt::Kind::Exit:
        // Exit is not carried out here. The completion travels up through ExecBlock until a
        // construct with the same exit kind turns it back into a normal end.
        return Completion::Exit(static_cast<const ExitStmt&>(stmt).what);
    case Stmt::Kind::OnError:
        // The flag belongs to the current frame, so called procedures and the caller keep their
        // own setting. Both forms of the statement also clear the recorded error.
        CurrentFrame().resumeNext = static_cast<const OnErrorStmt&>(stmt).resumeNext;
        m_err->Clear();
        return Completion::Normal();
    case Stmt::Kind::Erase:
        return ExecErase(static_cast<const EraseStmt&>(stmt));
    case Stmt::Kind::With:
        return ExecWith(static_cast<const WithStmt&>(stmt));
    // Declarations do nothing when execution reaches them; CallByName finds procedures through
    // m_realm wherever they stand in the script.
    case Stmt::Kind::Procedure:
    case Stmt::Kind::Class:
    case Stmt::Kind::OptionExplicit:
        return Completion::Normal();
    }
    return Completion::Normal();
}

// Tries an existing variable, then a library constant, which refuses, then a member of the current
// instance. Only then does it declare the name in the current frame, or fail under Option
// Explicit. Set stores the value as it is, while Let goes through CopyValue so that two variables
// do not share one array.
bool Interpreter::AssignVariable(const std::string& name, Value value, bool isSet, const Expr& at)
{
    // `at` is the target itself for assignments, or only the place for messages (For, For Each).
    const IdentifierExpr* target
        = at.kind == Expr::Kind::Identifier && static_cast<const IdentifierExpr&>(at).name == name
        ? static_cast<const IdentifierExpr*>(&at)
        : nullptr;
    Value* found = target ? Lookup(*target) : FindVariable(name);
    if (Value* v = found) {
        // The two emptiness tests skip the name search in IsConst for scripts that declare no
        // constants, as this runs on each assignment.
        if ((!m_stack.Current().consts.empty() || !m_stack.Global().consts.empty())
            && IsConst(name))
            return Raise(err::IllegalAssignment,
                std::string(ErrorDescription(err::IllegalAssignment)) + ": '" + name + "'");
        AssignSlot(*v, isSet ? std::move(value) : CopyValue(std::move(value)));
        return true;
    }
    if (m_library.Constant(name))
        return Raise(err::IllegalAssignment,
            std::string(ErrorDescription(err::IllegalAssignment)) + ": '" + name + "'");
    Frame& f = CurrentFrame();
    if (f.me) {
        bool isMember = false;
        std::vector<Value> args { std::move(value) };
        Value ignored;
        const bool ok = f.me->InvokeMember(
            *this, name, args, isSet ? InvokeKind::Set : InvokeKind::Let, ignored, true, isMember);
        if (isMember)
            return ok;
        // The value was moved into the argument list for a possible property. If the instance has
        // no such member it must be taken back, or an empty value would be stored below.
        value = std::move(args.back());
    }
    if (m_realm.OptionExplicit()) {
        const std::string& shown = target ? target->original : name;
        return Raise(err::VariableUndefined,
            std::string(ErrorDescription(err::VariableUndefined)) + ": '" + shown + "'");
    }
    AssignSlot(Declare(f, name), isSet ? std::move(value) : CopyValue(std::move(value)));
    return true;
}

// Stores an already evaluated value, so the right side of an assignment runs before any index or
// object on the left. Names, members and call forms such as a(1) or obj.Item(1) can be targets;
// anything else is an illegal assignment.
bool Interpreter::AssignTo(const Expr& target, Value value, bool isSet)
{
    const InvokeKind kind = isSet ? InvokeKind::Set : InvokeKind::Let;
    switch (target.kind) {
    case Expr::Kind::Identifier:
        return AssignVariable(
            static_cast<const IdentifierExpr&>(target).name, std::move(value), isSet, target);
    case Expr::Kind::Member: {
        std::vector<Value> args { std::move(value) };
        Value ignored;
        return EvalMember(static_cast<const MemberExpr&>(target), args, kind, ignored);
    }
    case Expr::Kind::Call: {
        const auto& call = static_cast<const CallExpr&>(target);
        std::vector<Value> args;
        // Indices are evaluated before the variable is looked up below, because they can run code
        // that changes it.
        for (const auto& a : call.args) {
            Value v;
            if (!a)
                return Raise(err::SubscriptOutOfRange);
            if (!EvalPlain(*a, v))
                return false;
            args.push_back(std::move(v));
        }
        Value ignored;
        if (call.callee->kind == Expr::Kind::Identifier) {
            const auto& id = static_cast<const IdentifierExpr&>(*call.callee);
            Value* v = FindVariable(id.name);
            if (v && v->type == VType::Array) {
                // The copy is taken before the array is made unique: a(0) = a then stores
                // a's old value, not the array itself (which would hold itself for ever).
                Value stored = isSet ? std::move(value) : CopyValue(std::move(value));
                // MakeUnique returns how many elements it had to copy, and that many are charged.
                // It has to come before IndexArray, as the element must be taken from the private
                // copy.
                if (!ChargeMemory(MakeUnique(*v) * sizeof(Value)))
                    return false;
                Value* element = nullptr;
                if (!IndexArray(*v, args, element))
                    return false;
                AssignSlot(*element, std::move(stored));
                return true;
            }
            if (v && v->type == VType::Object) {
                Value holder = *v;
                // Indexed assignments pass the value as the last argument, after the indices: d(3)
                // = 7 invokes d with 3 and 7.
                args.push_back(std::move(value));
                return InvokeObject(holder, "", args, kind, ignored);
            }
            Frame& f = CurrentFrame();
            // Inside a class, an indexed name that is no variable may be one of the instance's own
            // properties, so Item(3) = 7 reaches it with both values.
            if (!v && f.me) {
                bool found = false;
                args.push_back(std::move(value));
                const bool ok
                    = f.me->InvokeMember(*this, id.name, args, kind, ignored, true, found);
                if (found)
                    return ok;
            }
            if (!v && m_realm.OptionExplicit())
                return Raise(err::VariableUndefined,
                    std::string(ErrorDescription(err::VariableUndefined)) + ": '" + id.original
                        + "'");
            return Raise(err::TypeMismatch,
                std::string(ErrorDescription(err::TypeMismatch)) + ": '" + id.original + "'");
        }
        if (call.callee->kind == Expr::Kind::Member) {
            const auto& m = static_cast<const MemberExpr&>(*call.callee);
            Value obj;
            if (m.object) {
                if (!Eval(*m.object, obj))
                    return false;
            } else if (!WithTarget(obj)) {
                return false;
            }
            args.push_back(std::move(value));
            return InvokeObject(obj, m.name, args, kind, ignored);
        }
        if (call.callee->kind == Expr::Kind::Call) {
            // a(0)(1) = 9 writes into the array inside the array; d("a")("b") = 43 assigns
            // through the default member of what d("a") is.
            if (!isSet && value.type == VType::Array)
                value = CopyValue(std::move(value)); // before any array on the way is copied
            Value* slot = nullptr;
            // The result is 1 when slot points to the element, 0 when the target is not a chain of
            // arrays, and -1 when an error has been raised.
            const int found = ElementSlot(static_cast<const CallExpr&>(*call.callee), slot);
            if (found < 0)
                return false;
            Value holder;
            if (found > 0 && slot->type == VType::Array) {
                if (!ChargeMemory(MakeUnique(*slot) * sizeof(Value)))
                    return false;
                Value* element = nullptr;
                if (!IndexArray(*slot, args, element))
                    return false;
                AssignSlot(*element, std::move(value));
                return true;
            }
            // With a slot found, the holder is read from it directly; evaluating the callee again
            // would run its index expressions a second time.
            if (found > 0)
                holder = *slot;
            else if (!Eval(*call.callee, holder))
                return false;
            if (holder.type != VType::Object)
                return Raise(err::TypeMismatch);
            args.push_back(std::move(value));
            return InvokeObject(holder, "", args, kind, ignored);
        }
        return Raise(err::IllegalAssignment);
    }
    default:
        return Raise(err::IllegalAssignment);
    }
}

// Walks nested arrays down to the element that a call chain names, without copying it out. For
// a(0)(1)(2) = 9 the call passed in is a(0)(1), so chain holds the (1) part first and the (0) part
// last, and both loops run backwards to go from the variable inwards.
int Interpreter::ElementSlot(const CallExpr& call, Value*& slot)
{
    std::vector<const CallExpr*> chain; // `call` first, the one on the variable last
    const Expr* e = &call;
    while (e->kind == Expr::Kind::Call) {
        chain.push_back(static_cast<const CallExpr*>(e));
        e = static_cast<const CallExpr*>(e)->callee.get();
    }
    if (e->kind != Expr::Kind::Identifier)
        return 0;
    const std::string& name = static_cast<const IdentifierExpr&>(*e).name;
    if (const Value* v = FindVariable(name); !v || v->type != VType::Array)
        return 0;
    // Every index first: evaluating one may run code that changes or resizes the arrays, so
    // no element is taken before they are all known.
    std::vector<std::vector<Value>> indices(chain.size());
    for (std::size_t k = chain.size(); k-- > 0;) {
        for (const auto& a : chain[k]->args) {
            Value v;
            if (!a || !EvalPlain(*a, v)) {
                if (!a)
                    Raise(err::SubscriptOutOfRange);
                return -1;
            }
            indices[k].push_back(std::move(v));
        }
    }
    // The variable is looked up again because the indices may have run code that replaced it.
    Value* array = FindVariable(name);
    for (std::size_t k = chain.size(); k-- > 0;) {
        // An element on the way that is not an array, such as an object, ends the walk with 0, and
        // AssignTo evaluates the callee in the ordinary way.
        if (!array || array->type != VType::Array)
            return 0;
        Value* element = nullptr;
        // Each level is made unique before its element is taken. An inner array still shared with
        // another variable would otherwise be changed for both.
        if (!ChargeMemory(MakeUnique(*array) * sizeof(Value))
            || !IndexArray(*array, indices[k], element))
            return -1;
        array = element;
    }
    slot = array;
    return 1;
}

// Saves the present text of the variables that AppendInPlace is extending. It must run before
// script code can change them. taken keeps a second call from overwriting the first snapshot with
// newer text. Several targets can be pending when an operand's own code appends too.
void Interpreter::KeepAppendTargets()
{
    for (AppendTarget* t : m_appendTargets)
        if (!t->taken) {
            t->kept = t->var->s;
            t->taken = true;
        }
}

// Returning false means the shortcut does not apply and nothing has been evaluated, so ExecAssign
// can start afresh. Once the operands begin to run it must return true, with the outcome in done,
// or they would be evaluated twice.
bool Interpreter::AppendInPlace(const AssignStmt& s, Completion& done)
{
    // Building a text with `t = t & x` must not copy t each time. The right operands are
    // evaluated first; should user code run meanwhile (it could change t), t's value from
    // before is kept at that moment and the statement completes as a plain assignment.
    const auto& target = static_cast<const IdentifierExpr&>(*s.target);
    const Expr* leftmost = s.value.get();
    const Expr* rights[8];
    std::size_t count = 0;
    // Concatenation nests to the left, so t = t & a & b yields rights of b, a and leftmost t. With
    // more than 8 right operands leftmost is still a Binary node, and the test below sends the
    // statement to the ordinary path.
    while (leftmost->kind == Expr::Kind::Binary && count < std::size(rights)) {
        const auto& b = static_cast<const BinaryExpr&>(*leftmost);
        if (b.op != BinaryOp::Concat)
            return false;
        rights[count++] = b.right.get();
        leftmost = b.left.get();
    }
    if (count == 0 || leftmost->kind != Expr::Kind::Identifier
        || static_cast<const IdentifierExpr&>(*leftmost).name != target.name)
        return false;
    Value* var = Lookup(target);
    if (!var || (var->type != VType::String && var->type != VType::Empty))
        return false;
    // A constant is left to the ordinary path, which raises the proper error.
    if ((!m_stack.Current().consts.empty() || !m_stack.Global().consts.empty())
        && IsConst(target.name))
        return false;

    AppendTarget pending { var, {}, false };
    m_appendTargets.push_back(&pending);
    // The list holds a pointer to the local pending, so it must be removed on each way out,
    // including failed operands.
    struct Pop {
        std::vector<AppendTarget*>& list;
        ~Pop() { list.pop_back(); }
    } pop { m_appendTargets };
    std::string tail;
    // Walking rights backwards restores source order, so for t & a & b the calls in a run before
    // those in b.
    for (std::size_t k = count; k-- > 0;) {
        Value v;
        if (!EvalPlain(*rights[k], v)) {
            done = Failed();
            return true;
        }
        // Null contributes no text to a concatenation and is not an error.
        if (v.type == VType::Null)
            continue;
        if (v.type == VType::String) {
            tail += v.s;
            continue;
        }
        std::string piece;
        if (!Fail(v.type == VType::Array ? 13 : ToStr(v, piece))) {
            done = Failed();
            return true;
        }
        tail += piece;
    }
    // Script code ran during the operands, so var may have changed and is not used. If t was "a"
    // and a function set t to "z" before returning "b", the result is still "ab", as in a plain
    // evaluation from left to right.
    if (pending.taken) {
        std::string whole = std::move(pending.kept);
        whole += tail;
        const bool ok = whole.size() <= m_maxString
            ? AssignTo(*s.target, Value::Str(std::move(whole)), false)
            : Raise(err::OutOfStringSpace);
        done = ok ? Completion::Normal() : Failed();
        return true;
    }
    if (var->s.size() + tail.size() > m_maxString) {
        Raise(err::OutOfStringSpace);
        done = Failed();
        return true;
    }
    // Only the added text is charged, since the variable's existing text stays where it is.
    if (!ChargeMemory(tail.size())) {
        done = Failed();
        return true;
    }
    // An Empty variable acts as an empty text and becomes a String, even when the tail adds
    // nothing.
    if (var->type == VType::Empty) {
        var->type = VType::String;
        var->s.clear();
    }
    var->s += tail;
    done = Completion::Normal();
    return true;
}

Completion Interpreter::ExecAssign(const AssignStmt& s)
{
    // Only a Let of a binary expression to a simple name can have the form t = t & x; everything
    // else goes straight to the general path.
    if (!s.isSet && s.target->kind == Expr::Kind::Identifier
        && s.value->kind == Expr::Kind::Binary) {
        Completion done;
        if (AppendInPlace(s, done))
            return done;
    }
    Value v;
    if (s.isSet) {
        if (!Eval(*s.value, v))
            return Failed();
        // Set needs an object and keeps the reference, so Set x = 5 fails. A plain assignment goes
        // through EvalPlain and stores an object's default value.
        if (v.type != VType::Object) {
            Raise(err::ObjectRequired);
            return Failed();
        }
    } else if (!EvalPlain(*s.value, v)) {
        return Failed();
    }
    return AssignTo(*s.target, std::move(v), s.isSet) ? Completion::Normal() : Failed();
}

// Turns declared upper bounds into numbers and charges for the whole array. Indices start at 0, so
// Dim a(2, 3) has 3 * 4 = 12 elements. A bound of -1 is allowed and gives an empty dimension;
// anything lower is refused. The bounds are appended, so upper must arrive empty.
bool Interpreter::EvalBounds(const std::vector<ExprPtr>& exprs, std::vector<std::int64_t>& upper)
{
    std::size_t total = 1;
    for (const auto& e : exprs) {
        Value v;
        if (!EvalPlain(*e, v))
            return false;
        std::int32_t n = 0;
        if (!Fail(ToLong(v, n)))
            return false;
        if (n < -1)
            return Raise(err::SubscriptOutOfRange);
        total *= static_cast<std::size_t>(n + 1);
        if (total > m_maxArray)
            return Raise(err::OutOfMemory);
        upper.push_back(n);
    }
    return ChargeMemory(total * sizeof(Value));
}

Completion Interpreter::ExecDim(const DimStmt& s)
{
    Frame& f = CurrentFrame();
    for (const DimItem& item : s.items) {
        // Names exist from the start of their scope; a Dim with bounds still makes the array.
        if (auto it = f.vars.find(item.name);
            it != f.vars.end() && (!item.isArray || it->second.type == VType::Array))
            continue;
        Value v;
        if (item.isArray) {
            std::vector<std::int64_t> upper;
            if (!EvalBounds(item.bounds, upper))
                return Failed();
            v = MakeArray(upper);
            // Dim a(3) makes an array that ReDim refuses, while Dim a() leaves it open for a later
            // ReDim.
            v.arr->fixedSize = !item.bounds.empty();
        }
        AssignSlot(Declare(f, item.name), std::move(v));
    }
    return Completion::Normal();
}

Completion Interpreter::ExecReDim(const ReDimStmt& s)
{
    for (const DimItem& item : s.items) {
        // A fixed array refuses before its new bounds are even looked at.
        if (const Value* known = FindVariable(item.name);
            known && known->type == VType::Array && known->arr && known->arr->fixedSize) {
            Raise(err::ArrayLocked);
            return Failed();
        }
        std::vector<std::int64_t> upper;
        if (!EvalBounds(item.bounds, upper))
            return Failed();
        // The bounds may have run code that declared or replaced the variable, so it is looked up
        // now and the fixed-size test is repeated.
        Value* v = FindVariable(item.name);
        if (!v)
            v = &Declare(CurrentFrame(), item.name); // ReDim declares as well
        if (v->type == VType::Array && v->arr && v->arr->fixedSize) {
            Raise(err::ArrayLocked);
            return Failed();
        }
        Value fresh = MakeArray(upper);
        // An array that has no dimensions yet has nothing to preserve and is simply replaced.
        if (s.preserve && v->type == VType::Array && v->arr && !v->arr->upper.empty()) {
            const ArrayData& old = *v->arr;
            if (old.upper.size() != upper.size()) {
                Raise(err::SubscriptOutOfRange);
                return Failed();
            }
            // With Preserve only the last bound may change, because a change in any earlier one
            // would move the elements' positions.
            for (std::size_t d = 0; d + 1 < upper.size(); ++d)
                if (old.upper[d] != upper[d]) {
                    Raise(err::SubscriptOutOfRange);
                    return Failed();
                }
            // The last dimension varies slowest, so the kept elements form a prefix.
            const std::size_t keep = std::min(old.items.size(), fresh.arr->items.size());
            for (std::size_t k = 0; k < keep; ++k)
                fresh.arr->items[k] = old.items[k];
        }
        AssignSlot(*v, std::move(fresh));
    }
    return Completion::Normal();
}

bool Interpreter::ResumeIntoBody()
{
    // Under On Error Resume Next the statement after a failed loop header, condition or Case
    // test is the first one of its body, which therefore runs: scripts written for the
    // original engine rely on that.
    Frame& f = CurrentFrame();
    // On false the caller must return Failed() so the error travels on; on true the error is
    // already recorded and the body may run.
    if (!f.resumeNext || m_error.fatal)
        return false;
    m_err->Set(m_error);
    return true;
}

Completion Interpreter::ExecIf(const IfStmt& s)
{
    for (std::size_t k = 0; k < s.conditions.size(); ++k) {
        bool t = false;
        if (!Condition(*s.conditions[k], t)) {
            if (!ResumeIntoBody())
                return Failed();
            // A failed test that is resumed counts as true, so its own block runs and no later
            // condition is evaluated.
            t = true;
        }
        if (t)
            return ExecBlock(s.blocks[k]);
    }
    return ExecBlock(s.elseBlock);
}

Completion Interpreter::ExecSelect(const SelectStmt& s)
{
    Value subject;
    if (!EvalPlain(*s.subject, subject)) {
        // Resuming goes on after End Select: no Case, not even Case Else, runs.
        if (!ResumeIntoBody())
            return Failed();
        return Completion::Normal();
    }
    // The subject is evaluated once, but whether it was written as a literal still matters to each
    // comparison, so that is kept with it.
    const bool subjectLiteral = s.subject->kind == Expr::Kind::Literal;
    // Leaves in r how the subject compares with the case value: negative when smaller, 0 when
    // equal, positive when larger, and 2 when Null is involved.
    auto compare = [&](const Expr& e, int& r) {
        Value v;
        if (!EvalPlain(e, v))
            return false;
        return Fail(
            CompareValues(subject, v, subjectLiteral, e.kind == Expr::Kind::Literal, false, r));
    };
    for (std::size_t k = 0; k < s.tests.size(); ++k) {
        for (const CaseTest& test : s.tests[k]) {
            int r = 0;
            bool match = false;
            if (!compare(*test.first, r)) {
                if (!ResumeIntoBody())
                    return Failed();
                return ExecBlock(s.blocks[k]);
            }
            if (r == 2)
                continue;
            switch (test.kind) {
            case CaseTest::Kind::Value:
                match = r == 0;
                break;
            case CaseTest::Kind::Range: {
                // For Case 1 To 5 and subject 3 the first comparison gives 1 and the second -1, so
                // it matches. A subject below the lower bound leaves the upper one unevaluated.
                if (r < 0)
                    break;
                int r2 = 0;
                if (!compare(*test.second, r2)) {
                    if (!ResumeIntoBody())
                        return Failed();
                    return ExecBlock(s.blocks[k]);
                }
                match = r2 != 2 && r2 <= 0;
                break;
            }
            case CaseTest::Kind::Is:
                switch (test.op) {
                case BinaryOp::Eq:
                    match = r == 0;
                    break;
                case BinaryOp::Ne:
                    match = r != 0;
                    break;
                case BinaryOp::Lt:
                    match = r < 0;
                    break;
                case BinaryOp::Le:
                    match = r <= 0;
                    break;
                case BinaryOp::Gt:
                    match = r > 0;
                    break;
                default:
                    match = r >= 0;
                    break;
                }
                break;
            }
            // The first match ends the statement, and the tests after it are not evaluated.
            if (match)
                return ExecBlock(s.blocks[k]);
        }
    }
    return s.hasElse ? ExecBlock(s.elseBlock) : Completion::Normal();
}

Completion Interpreter::ExecFor(const ForStmt& s)
{
    // The bounds and the step are evaluated once, so changing their variables in the body does not
    // alter the loop. A missing step is the Integer 1.
    Value from, to, step = Value::Int(1);
    double start = 0, end = 0, inc = 0;
    if (!EvalPlain(*s.from, from) || !EvalPlain(*s.to, to) || (s.step && !EvalPlain(*s.step, step))
        || !Fail(ToDouble(from, start)) || !Fail(ToDouble(to, end)) || !Fail(ToDouble(step, inc)))
        return ResumeIntoBody() ? BodyOnce(s.body, ExitKind::For) : Failed();
    const bool integral = IsIntegral(from) && IsIntegral(to) && IsIntegral(step);
    const bool useLong
        = from.type == VType::Long || to.type == VType::Long || step.type == VType::Long;
    // Gives each counter value its type. 1 To 3 counts in Integers, and 1 To 2 Step 0.5 in Doubles
    // because the step is not integral. A Long among the three, or a value outside the Integer
    // range, goes to FitInteger.
    auto make = [&](double x) {
        if (!integral)
            return Value::Dbl(x);
        if (!useLong && x >= -32768 && x <= 32767)
            return Value::Int(static_cast<std::int64_t>(x));
        return Value::FitInteger(x);
    };
    // Going through AssignVariable applies the rules for constants, Option Explicit and implicit
    // declaration to the counter.
    if (!AssignVariable(s.var, make(start), false, *s.from))
        return Failed();
    // Variables are never removed while their frame lives, so the slot stays valid.
    Value* v = FindVariable(s.var);
    if (!v) {
        Raise(err::ForNotInitialized); // the counter is a property, not a variable
        return Failed();
    }
    while (true) {
        // The counter is read from the variable on each pass, so an assignment to it in the body
        // affects the loop.
        double cur = 0;
        if (!v || !Fail(ToDouble(*v, cur)))
            return Failed();
        // A step of 0 is treated as counting up, so such a loop runs until the body leaves it or
        // moves the counter. After 1 To 3 ends normally the variable holds 4.
        if (inc >= 0 ? cur > end : cur < end)
            break;
        Completion c = ExecBlock(s.body);
        if (c.type == Completion::Type::Exit && c.exit == ExitKind::For)
            break;
        if (!c.IsNormal())
            return c;
        // Counting each pass as a step as well lets a loop with an empty body be stopped.
        if (!Step())
            return Failed();
        if (!Fail(ToDouble(*v, cur)))
            return Failed();
        *v = make(cur + inc);
    }
    return Completion::Normal();
}

// Runs the body of a loop whose header failed under On Error Resume Next. There is no loop then,
// but an Exit for that loop kind must still end here and not travel to an outer loop.
Completion Interpreter::BodyOnce(const Block& body, ExitKind loop)
{
    Completion c = ExecBlock(body);
    if (c.type == Completion::Type::Exit && c.exit == loop)
        return Completion::Normal();
    return c;
}

Completion Interpreter::ExecForEach(const ForEachStmt& s)
{
    Value coll;
    if (!Eval(*s.collection, coll))
        return ResumeIntoBody() ? BodyOnce(s.body, ExitKind::For) : Failed();
    // The elements are gathered before the first pass, so changes the body makes to the array or
    // collection do not affect which items are visited.
    std::vector<Value> items;
    if (coll.type == VType::Array && coll.arr) {
        items = coll.arr->items;
    } else if (coll.type == VType::Object && coll.obj) {
        if (!coll.obj->Enumerate(*this, items))
            return ResumeIntoBody() ? BodyOnce(s.body, ExitKind::For) : Failed();
    } else {
        Raise(coll.type == VType::Object ? 91 : 451);
        return ResumeIntoBody() ? BodyOnce(s.body, ExitKind::For) : Failed();
    }
    for (Value& item : items) {
        // Read before the item is moved away. Objects are assigned as with Set to keep the
        // reference; other values go the Let way, which copies arrays.
        const bool isObj = item.type == VType::Object;
        if (!AssignVariable(s.var, std::move(item), isObj, *s.collection))
            return Failed();
        Completion c = ExecBlock(s.body);
        if (c.type == Completion::Type::Exit && c.exit == ExitKind::For)
            return Completion::Normal();
        if (!c.IsNormal())
            return c;
        if (!Step())
            return Failed();
    }
    // A collection's enumerator that has run out leaves the variable Empty (an array's keeps
    // the last element).
    if (coll.type == VType::Object && !AssignVariable(s.var, Value(), false, *s.collection))
        return Failed();
    return Completion::Normal();
}

Completion Interpreter::ExecDo(const DoStmt& s)
{
    while (true) {
        if (s.condition && s.testFirst) {
            // t starts as the value that enters the body, so a failed test that is resumed runs
            // it. The loop stops when t equals isUntil: on False for While, on True for Until.
            // With no condition at all only an Exit or an error ends it.
            bool t = !s.isUntil;
            if (!Condition(*s.condition, t) && !ResumeIntoBody())
                return Failed();
            if (t == s.isUntil)
                break;
        }
        Completion c = ExecBlock(s.body);
        if (c.type == Completion::Type::Exit && c.exit == ExitKind::Do)
            break;
        if (!c.IsNormal())
            return c;
        if (s.condition && !s.testFirst) {
            bool t = false;
            if (!Condition(*s.condition, t)) {
                if (!ResumeIntoBody())
                    return Failed();
                break; // the statement after the failed test is the one after the loop
            }
            if (t == s.isUntil)
                break;
        }
        if (!Step())
            return Failed();
    }
    return Completion::Normal();
}

Completion Interpreter::ExecWhile(const WhileStmt& s)
{
    while (true) {
        // Starting with true lets a failed but resumed condition enter the body.
        bool t = true;
        if (!Condition(*s.condition, t) && !ResumeIntoBody())
            return Failed();
        if (!t)
            break;
        Completion c = ExecBlock(s.body);
        // This loop has no exit kind of its own, so any Exit in the body passes on to an enclosing
        // construct.
        if (!c.IsNormal())
            return c;
        if (!Step())
            return Failed();
    }
    return Completion::Normal();
}

// A fixed array keeps its bounds and gets Empty elements, while a resizable one becomes an array
// without dimensions that needs a new ReDim. Targets are handled in order, so an error leaves the
// earlier ones erased.
Completion Interpreter::ExecErase(const EraseStmt& s)
{
    for (const auto& target : s.targets) {
        if (target->kind != Expr::Kind::Identifier) {
            Raise(err::TypeMismatch);
            return Failed();
        }
        Value* v = FindVariable(static_cast<const IdentifierExpr&>(*target).name);
        if (!v || v->type != VType::Array || !v->arr) {
            Raise(err::TypeMismatch);
            return Failed();
        }
        if (v->arr->fixedSize) {
            MakeUnique(*v);
            // The new elements are swapped in before the old ones are given up, so the array is
            // already complete when anything held by an old element is released.
            std::vector<Value> old(v->arr->items.size());
            old.swap(v->arr->items);
            ReleaseDeferred(old);
        } else {
            AssignSlot(*v, MakeArray({}));
        }
    }
    return Completion::Normal();
}

Completion Interpreter::ExecWith(const WithStmt& s)
{
    Value target;
    // There is no resuming into the body here: if the object fails, the enclosing ExecBlock
    // continues after the whole With statement.
    if (!Eval(*s.object, target))
        return Failed();
    if (target.type != VType::Object) {
        Raise(err::ObjectRequired);
        return Failed();
    }
    CurrentFrame().withStack.push_back(target);
    const std::size_t depth = CurrentFrame().withStack.size();
    Completion c = ExecBlock(s.body);
    // The target is removed however the body ended, by error or Exit too. Otherwise a later .Name
    // in this frame would reach the wrong object.
    CurrentFrame().withStack.resize(depth - 1);
    return c;
}

} // namespace ombrel::vbs
