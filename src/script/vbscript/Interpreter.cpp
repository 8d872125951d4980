/*
 * Runs one script: text is compiled to a syntax tree, the tree goes to the realm, and its body is
 * executed on a stack of frames. Host calls enter through RunText or CallGlobal; the outermost
 * entry resets the step count, stack base and clock that Step and CheckStack test, and nested
 * entries share them. Failures are left in m_error and reported by returning false, while a
 * Completion carries them through statement blocks. Name lookups are cached by frame and epoch, so
 * variables must be added through Declare. FromHost and ToHost convert values at the border to the
 * application.
 */
#include "Interpreter.h"
#include "platform/AsciiText.h"

#include "ClassInstance.h"
#include "DateTime.h"
#include "ErrObject.h"
#include "HostObject.h"
#include "Parser.h"

#include <cctype>
#include <cstdlib>

namespace ombrel::vbs {

namespace {

// Estimated size of the tree built from one token. TokenLimit uses it to refuse a text early, and
// Compile to count a kept tree: 1,000 tokens count as 160,000 bytes.
constexpr std::size_t kTreeBytesPerToken = 160;
// What the script file's tokens and tree may take, whatever the values' ceiling: a 10 MB
// script needs about 800 MB.
constexpr std::size_t kScriptFileBudget = std::size_t { 2 } << 30;

/// Where the machine stack is now. The frame address, not a local's: with the address
/// sanitizer's detection of use after return, locals live on a separate heap stack.
[[gnu::always_inline]] inline std::uintptr_t StackPosition()
{
    // The forced inlining matters: the frame address read is that of the method asking, not of
    // this helper.
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

} // namespace

namespace {

// Counts a nesting level for as long as the guard lives. The destructor counts back on each way
// out, also when an exception such as a failed allocation unwinds the evaluator.
struct DepthGuard {
    explicit DepthGuard(int& d)
        : depth(d)
    {
        ++depth;
    }
    ~DepthGuard() { --depth; }
    int& depth;
};

} // namespace

// The alive token is shared, so a holder of a copy can still read it after the interpreter is
// gone. Shutdown sets it to false.
Interpreter::Interpreter()
    : m_err(std::make_shared<ErrObject>())
    , m_alive(std::make_shared<bool>(true))
{ }

Interpreter::~Interpreter()
{
    // This comes first because releasing the values below can end objects; with the flag set,
    // CallProcedure refuses to run script code on a half-destroyed interpreter.
    Shutdown();
    // Variables go before the programs whose declarations their objects point into.
    m_stack.Clear();
    m_realm.ClearItems();
    // Objects still alive now only keep each other alive: empty them so that the ring breaks.
    m_objects.BreakRings();
}

void Interpreter::Track(const std::shared_ptr<Object>& object)
{
    m_objects.Track(object);
}

std::size_t Interpreter::TokenLimit(bool scriptFile) const
{
    // A token with the tree built from it takes about this much: a text that would not fit
    // is refused while it is read. The script file has a budget of its own, apart from the
    // ceiling of the values it builds; texts compiled at run time (Execute) count against it.
    if (m_memory.Limit() == 0)
        return SIZE_MAX;
    // The script file gets at least 2 GiB, or the ceiling if that is higher. If a token took 40
    // bytes, 2 GiB would allow 2147483648 / 200, about 10.7 million tokens.
    const std::size_t budget
        = scriptFile ? std::max(m_memory.Limit(), kScriptFileBudget) : m_memory.Limit();
    return budget / (sizeof(Token) + kTreeBytesPerToken);
}

// ChargeMemory calls this when the meter asks for a real measurement. It walks the variables and
// With objects of the frames, the tracked objects and the tree estimate, then lets the meter judge
// that total together with the bytes about to be taken.
bool Interpreter::CheckMemory(std::size_t coming)
{
    MemoryWalk walk;
    walk.AddBytes(m_programBytes);
    for (const auto& frame : m_stack.Frames()) {
        for (const auto& [name, value] : frame->vars) {
            walk.AddBytes(sizeof(Value) + name.capacity() + 64);
            walk.AddValue(value);
        }
        for (const Value& v : frame->withStack)
            walk.AddValue(v);
    }
    // Every object that can hold values is tracked, also those only a ring keeps alive.
    m_objects.Footprint(walk);
    if (m_memory.Measured(walk.Total(), coming))
        return true;
    Raise(err::OutOfMemory);
    // Raise starts a fresh error, so the fatal mark has to be set after it.
    m_error.fatal = true; // the memory stays taken: catching the error would only repeat it
    return false;
}

void Interpreter::ReleaseGlobals()
{
    // Tearing the script down: what only its global variables hold goes now, one variable
    // after the other, so that each Class_Terminate runs (under the time limit, like an
    // event) while the variables not yet released still hold their values.
    if (m_shutdown || m_entry != 0)
        return;
    DepthGuard entry(m_entry);
    m_steps = 0;
    m_stackBase = StackPosition();
    StartClock();
    // The names are collected first because a terminator may run code that adds variables, which
    // would upset a loop over the map itself. For the same reason each variable is looked up again
    // by name.
    std::vector<std::string> names;
    for (const auto& [name, value] : m_stack.Global().vars)
        if (value.type == VType::Object || value.type == VType::Array)
            names.push_back(name);
    for (const std::string& name : names) {
        Value* v = FindVariable(name);
        if (!v || m_stack.Global().consts.count(name))
            continue;
        // The value is moved to a local and the variable emptied before the local dies at the end
        // of the turn. A terminator started by that finds the variable already Empty, not half
        // released.
        Value released = std::move(*v);
        *v = Value();
    }
}

void Interpreter::Shutdown()
{
    // Only flags change here; nothing is freed. Step and CallProcedure test the flag and refuse
    // from now on, which also stops code that is still running.
    m_shutdown = true;
    *m_alive = false;
}

void Interpreter::RecoverFrames(std::size_t count)
{
    m_stack.TruncateTo(count);
    // The mask describes a call whose frame may just have been dropped, so it must not steer a
    // later write-back.
    m_lastByRef.clear();
}

std::shared_ptr<Object> Interpreter::ErrHandle() const
{
    return m_err;
}

void Interpreter::AddNamedItem(
    const std::string& name, std::shared_ptr<IScriptObject> object, bool globalMembers)
{
    NamedItem item;
    // The item is stored under its lowered name. A null object still registers the name, but
    // without a HostObject around it.
    item.name = AsciiLower(name);
    item.host = object;
    if (object)
        item.object = std::make_shared<HostObject>(object);
    item.globalMembers = globalMembers;
    m_realm.AddItem(std::move(item));
}

// Replaces the whole error, so nothing of an earlier one (fatal mark, column, code) survives. It
// returns false in each case, which lets callers write "return Raise(...)".
bool Interpreter::Raise(int number, std::string description)
{
    m_error = RuntimeError();
    m_error.number = number;
    m_error.description
        = description.empty() ? std::string(ErrorDescription(number)) : std::move(description);
    if (m_error.description.empty())
        m_error.description = "Unknown runtime error";
    m_error.source = kRuntimeSource;
    m_error.line = m_line;
    return false;
}

bool Interpreter::RaiseFrom(const RuntimeError& error)
{
    m_error = error;
    // A line already set is kept; 0 means that the raiser did not know it, and the current line is
    // filled in.
    if (m_error.line == 0)
        m_error.line = m_line;
    return false;
}

bool Interpreter::RaiseCompile(const CompileError& error)
{
    m_error = RuntimeError();
    m_error.number = error.number;
    m_error.description = ErrorDescription(error.number);
    m_error.source = kCompileSource;
    // Line and column come from the compiled text, not from the statement that asked for the
    // compilation.
    m_error.line = error.line;
    m_error.column = error.column;
    return false;
}

void Interpreter::StartClock()
{
    // With a time limit of 0 the deadline is already past, but Step does not look at it then.
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeLimitMs);
    m_clockTick = 0;
    // An interrupt asked for between two entries is not meant for the next one.
    m_interruptRequested.store(false, std::memory_order_relaxed);
}

bool Interpreter::Step()
{
    // Reading the clock at each step would be costly, so clock and interrupt flag are tested on
    // ticks 1024, 2048 and so on. An interrupt can therefore wait for up to 1,023 more steps.
    if ((++m_clockTick & 1023) == 0
        && (m_interruptRequested.load(std::memory_order_relaxed)
            || (m_timeLimitMs > 0 && std::chrono::steady_clock::now() > m_deadline))) {
        m_error = RuntimeError();
        m_error.description = m_interruptRequested.load(std::memory_order_relaxed)
            ? std::string("Script interrupted: the program is ending")
            : "Script interrupted: it ran longer than " + std::to_string(m_timeLimitMs) + " ms";
        m_error.source = kRuntimeSource;
        m_error.line = m_line;
        m_error.scode = 0x80004004u; // aborted, as the JavaScript engine reports it
        m_error.fatal = true;
        return false;
    }
    if (m_shutdown) {
        Raise(err::OutOfStackSpace);
        m_error.fatal = true;
        return false;
    }
    // With a limit of 100, step 100 still passes and step 101 ends the script. ChargeSteps adds to
    // the same count, so regular-expression work uses up the limit too.
    if (m_stepLimit != 0 && ++m_steps > m_stepLimit) {
        Raise(err::OutOfStackSpace);
        m_error.fatal = true;
        return false;
    }
    return true;
}

long Interpreter::RegexBudget() const
{
    constexpr long kFull = 20'000'000;
    if (m_stepLimit == 0)
        return kFull;
    // The difference is taken only while steps are left, as the unsigned subtraction would
    // otherwise wrap to a huge number. With 10 steps left the budget is 10 * 100 + 1000 = 2,000;
    // with none left it is 1,000, and from 199,990 steps on the full 20 million applies.
    const std::uint64_t left = m_steps < m_stepLimit ? m_stepLimit - m_steps : 0;
    return static_cast<long>(std::min<std::uint64_t>(kFull, left * 100 + 1000));
}

bool Interpreter::CheckStack()
{
    // Every road to unbounded nesting (calls, Execute, default members) passes here; the
    // distance from the outermost entry measures what the machine stack really holds.
    const std::uintptr_t here = StackPosition();
    // The stack grows downwards, so the depth is base minus current position. A base of 0 means no
    // entry has been recorded, and a position above the base is shallower than the entry; both
    // pass. By default the check fails from 3,145,728 bytes on.
    if (m_stackBase == 0 || here > m_stackBase || m_stackBase - here < m_stackBudget)
        return true;
    Raise(err::OutOfStackSpace);
    m_error.fatal = true;
    return false;
}

bool Interpreter::Compile(std::string_view text, std::unique_ptr<Program>& program, bool scriptFile)
{
    std::vector<Token> tokens;
    CompileError error;
    Lexer lexer(text, 1, TokenLimit(scriptFile));
    if (!lexer.Run(tokens, error))
        return RaiseCompile(error);
    // The count must be read before the tokens are moved into the parser.
    const std::size_t bytes = tokens.size() * kTreeBytesPerToken;
    // The parser numbers the cache slots of this text from the present end of m_lookups. If 500
    // are in use and the text needs 20, it gets 500 to 519 and the table grows to 520. After a
    // failed parse the table is unchanged.
    const auto first = static_cast<std::uint32_t>(m_lookups.size());
    Parser parser(std::move(tokens), first);
    program = std::make_unique<Program>();
    if (!parser.Parse(*program, error))
        return RaiseCompile(error);
    program->firstLookup = first;
    program->endLookup = parser.EndLookup();
    program->sizeEstimate = scriptFile ? 0 : bytes;
    m_lookups.resize(program->endLookup);
    m_programBytes += program->sizeEstimate;
    return true;
}

// Hands the program to the realm, declares its variables and constants, and runs its body in the
// global or the current frame. The tree is dropped afterwards if nothing can refer to it any more.
bool Interpreter::LoadProgram(std::unique_ptr<Program> program, bool global)
{
    Program* raw = &m_realm.Add(std::move(program));
    {
        Frame& target = global ? m_stack.Global() : m_stack.Current();
        for (const std::string& name : raw->globals)
            Declare(target, name);
        DefineConsts(raw->consts, target);
    }
    // Procedures and classes are called after the body has ended, and their declarations live in
    // this tree, so it has to stay.
    const bool keep = !raw->procedures.empty() || !raw->classes.empty();
    std::vector<std::unique_ptr<Frame>> savedFrames;
    if (global) // ExecuteGlobal: run in the global frame, then return to the caller's frames
        while (m_stack.Depth() > 1)
            savedFrames.push_back(m_stack.Pop());
    if (!m_appendTargets.empty())
        KeepAppendTargets();
    Completion c = ExecBlock(raw->body);
    // Frames were taken off from the top, so putting them back from the end of the list restores
    // the order: with A below B, B is popped first and A is pushed first.
    while (!savedFrames.empty()) {
        m_stack.Push(std::move(savedFrames.back()));
        savedFrames.pop_back();
    }
    // The tree goes only if it is still the realm's newest and this is a nested run. Its cache
    // slots go only if they are still the last ones; slots of a program kept meanwhile would
    // otherwise be cut off.
    if (!keep && m_realm.Last() == raw && m_entry > 1) {
        // Execute in a loop must not pile up trees (or cache entries) nobody refers to.
        if (m_lookups.size() == raw->endLookup)
            m_lookups.resize(raw->firstLookup);
        m_programBytes -= raw->sizeEstimate;
        m_realm.DropLast();
    }
    return Finish(c);
}

void Interpreter::DefineConsts(const std::vector<const ConstStmt*>& consts, Frame& frame)
{
    // Constants exist before the code runs, also those in a branch never taken. One whose
    // value fails is left to its statement, which reports the error where it stands.
    if (consts.empty())
        return;
    // A failed Eval writes to m_error. The old error is put back at the end, so trying constants
    // early leaves no trace.
    const RuntimeError saved = m_error;
    for (const ConstStmt* c : consts) {
        for (const auto& [name, expr] : c->items) {
            Value v;
            if (!Eval(*expr, v))
                continue;
            AssignSlot(Declare(frame, name), std::move(v));
            frame.consts.insert(name);
        }
    }
    m_error = saved;
}

// An Exit that gets this far counts as a normal end; only an Error completion fails.
bool Interpreter::Finish(Completion& c)
{
    if (c.type != Completion::Type::Error)
        return true;
    m_error = std::move(*c.error);
    return false;
}

bool Interpreter::RunText(std::string_view text)
{
    DepthGuard entry(m_entry);
    // Only the outermost entry gets fresh limits. A nested one goes on using up those of the entry
    // around it, so nesting cannot prolong a run.
    if (m_entry == 1) {
        m_steps = 0;
        m_stackBase = StackPosition();
        StartClock();
    }
    std::unique_ptr<Program> program;
    if (!Compile(text, program, true))
        return false;
    return LoadProgram(std::move(program), true);
}

bool Interpreter::ExecuteText(std::string_view text, bool global)
{
    // Counting the entry makes m_entry greater than 1 when a running script calls this, which is
    // what allows LoadProgram to drop the tree afterwards.
    DepthGuard entry(m_entry);
    if (!CheckStack())
        return false;
    std::unique_ptr<Program> program;
    if (!Compile(text, program))
        return false;
    return LoadProgram(std::move(program), global);
}

bool Interpreter::EvalText(std::string_view text, Value& result)
{
    if (!CheckStack())
        return false;
    std::vector<Token> tokens;
    CompileError error;
    Lexer lexer(text, 1, TokenLimit(false));
    if (!lexer.Run(tokens, error))
        return RaiseCompile(error);
    const auto first = static_cast<std::uint32_t>(m_lookups.size());
    Parser parser(std::move(tokens), first);
    ExprPtr expr;
    if (!parser.ParseExpression(expr, error))
        return RaiseCompile(error);
    const std::uint32_t end = parser.EndLookup();
    m_lookups.resize(end);
    const bool ok = Eval(*expr, result);
    // Evaluating may call code that compiles and keeps a program, whose slots then lie behind
    // these. In that case the table must keep its size, or the kept tree would index past the end.
    if (m_lookups.size() == end) // nothing kept was compiled meanwhile
        m_lookups.resize(first);
    return ok;
}

bool Interpreter::HasProcedure(const std::string& lowerName) const
{
    return m_realm.FindProcedure(lowerName) != nullptr;
}

const ProcedureDecl* Interpreter::FindProcedure(const std::string& lowerName) const
{
    return m_realm.FindProcedure(lowerName);
}

// ByRef results come back in args, in the places where the arguments were passed.
bool Interpreter::CallGlobal(const std::string& lowerName, std::vector<Value>& args, Value& result)
{
    const ProcedureDecl* proc = m_realm.FindProcedure(lowerName);
    if (!proc)
        return Raise(err::ProcedureNotDefined);
    DepthGuard entry(m_entry);
    if (m_entry == 1) {
        m_steps = 0;
        m_stackBase = StackPosition();
        StartClock();
    }
    return CallProcedure(*proc, nullptr, args, result);
}

bool Interpreter::CallProcedure(
    const ProcedureDecl& proc, ClassInstance* me, std::vector<Value>& args, Value& result)
{
    if (m_shutdown)
        return Raise(err::OutOfStackSpace);
    if (args.size() != proc.params.size())
        return Raise(err::WrongArgumentCount,
            std::string(ErrorDescription(err::WrongArgumentCount)) + ": '" + proc.original + "'");
    // Two limits guard nesting: the count of calls and, in CheckStack, the machine stack really
    // used. With the default of 1000, call 1000 still runs and call 1001 is refused.
    if (m_depth >= m_maxDepth) {
        Raise(err::OutOfStackSpace);
        m_error.fatal = true;
        return false;
    }
    if (!CheckStack())
        return false;
    if (!m_appendTargets.empty())
        KeepAppendTargets();
    DepthGuard depth(m_depth);
    const bool returnsValue
        = proc.procKind == ProcKind::Function || proc.procKind == ProcKind::PropertyGet;
    std::unique_ptr<Frame> frame = m_stack.FrameFor(&proc);
    // A Sub without parameters takes this branch each time, which does no harm as try_emplace
    // leaves existing locals alone. The slots are pointers into vars, so adding names must not
    // move the entries already there.
    if (frame->paramSlots.empty() && !frame->resultSlot) {
        // A new frame: its variables are made once and kept while it is used again.
        for (const Param& p : proc.params)
            frame->paramSlots.push_back(&frame->vars[p.name]);
        for (const std::string& local : proc.locals)
            frame->vars.try_emplace(local);
        // The result is a variable under the function's own name; assigning to that name in the
        // body sets what is returned.
        if (returnsValue)
            frame->resultSlot = &frame->vars.try_emplace(proc.name).first->second;
    }
    frame->me = me;
    // Lookup may have cached pointers to fields of me under this frame's identity. A reused frame
    // must not pass for the one that ran with another instance.
    if (me) {
        m_stack.Renew(*frame);
        // Keeps the instance alive during the call, even if the body drops the last other
        // reference. For an instance already being destroyed, lock gives an empty pointer instead
        // of throwing.
        frame->meHold = me->weak_from_this().lock();
    }
    for (std::size_t k = 0; k < args.size(); ++k)
        *frame->paramSlots[k] = proc.params[k].byVal ? CopyValue(args[k]) : args[k];
    m_stack.Push(std::move(frame));
    DefineConsts(proc.consts, m_stack.Current());
    m_stack.Current().setupEpoch = m_stack.Current().epoch;
    // The body moves m_line on; restoring it lets later errors in the calling statement report the
    // caller's line.
    const int savedLine = m_line;
    Completion c = ExecBlock(proc.body);
    // Gives the frame back on each way out below, after the result and the ByRef values have been
    // moved from it.
    struct Recycled {
        CallStack& stack;
        std::unique_ptr<Frame> frame;
        ~Recycled() { stack.Recycle(std::move(frame)); }
    } popped { m_stack, m_stack.Pop() };
    Frame& done = *popped.frame;
    m_line = savedLine;
    // Set only after the body, because calls made inside it overwrite the mask. ByRef values go
    // back to args before the error test, so changes made ahead of a failure still reach the
    // caller.
    m_lastByRef.assign(proc.params.size(), false);
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (!proc.params[k].byVal) {
            m_lastByRef[k] = true;
            args[k] = std::move(*done.paramSlots[k]);
        }
    }
    if (!Finish(c))
        return false;
    if (returnsValue)
        result = std::move(*done.resultSlot);
    else
        result = Value();
    return true;
}

bool Interpreter::NewInstance(const std::string& className, Value& out, const std::string& shown)
{
    // This name is tested before the script's own classes, so a script class called RegExp cannot
    // be created through here.
    if (className == "regexp") {
        std::vector<Value> none;
        const Builtin* b = FindBuiltin("__newregexp");
        return b && b->fn(*this, none, out);
    }
    const ClassDecl* decl = m_realm.FindClass(className);
    if (!decl)
        return Raise(err::ClassNotDefined,
            std::string(ErrorDescription(err::ClassNotDefined)) + ": '"
                + (shown.empty() ? className : shown) + "'");
    // Charged before anything is allocated, at 200 bytes a field: ten fields count as 2,000 bytes
    // plus the object itself.
    if (!ChargeMemory(sizeof(ClassInstance) + decl->fields.size() * 200))
        return false;
    auto instance = std::make_shared<ClassInstance>(*this, *decl);
    Track(instance);
    // The value is handed out before Initialize runs, so out holds the instance even when
    // initialization fails.
    out = Value::Obj(instance);
    return instance->Initialize(*this);
}

bool Interpreter::InvokeObject(const Value& target, const std::string& name,
    std::vector<Value>& args, InvokeKind kind, Value& result)
{
    if (target.type != VType::Object)
        return Raise(err::ObjectRequired);
    if (!target.obj)
        return Raise(err::ObjectRequired);
    std::shared_ptr<Object> hold = target.obj; // the call may drop the last other reference
    if (auto* inst = dynamic_cast<ClassInstance*>(hold.get())) {
        bool found = false;
        // True when the running code belongs to this very instance; another instance of the same
        // class does not count.
        const bool inside = m_stack.Current().me == inst;
        const bool ok = inst->InvokeMember(*this, name, args, kind, result, inside, found);
        if (!found)
            return Raise(err::NoSuchMember,
                std::string(ErrorDescription(err::NoSuchMember)) + ": '"
                    + (name.empty() ? inst->Decl().original : name) + "'");
        return ok;
    }
    const bool ok = hold->Invoke(*this, name, args, kind, result);
    m_lastByRef.clear(); // only script procedures write ByRef arguments back
    return ok;
}

// Follows one level only: a default member that yields another object is an error. On failure v
// keeps its object.
bool Interpreter::DefaultValue(Value& v)
{
    if (v.type != VType::Object)
        return true;
    if (!v.obj)
        return Raise(err::ObjectNotSet);
    std::vector<Value> none;
    Value out;
    if (!InvokeObject(v, "", none, InvokeKind::Get, out))
        return false;
    if (out.type == VType::Object)
        return Raise(err::NoSuchMember);
    v = std::move(out);
    return true;
}

Value& Interpreter::Declare(Frame& frame, const std::string& name)
{
    auto [it, added] = frame.vars.try_emplace(name);
    // A new name may hide one that was found further out before, so cached lookups must expire.
    // Finding an existing name changes nothing.
    if (added)
        ++frame.epoch;
    return it->second;
}

Value* Interpreter::Lookup(const IdentifierExpr& id)
{
    const Frame& f = m_stack.Current();
    const Frame& g = m_stack.Global();
    LookupCache& c = m_lookups[id.lookup];
    // If x was cached as a global at epoch 4 and Execute then declares a local x, the frame's
    // epoch becomes 5 and the cached slot is passed over.
    if (c.slot && c.frame == f.id && c.epoch == f.epoch && c.globalEpoch == g.epoch)
        return c.slot;
    Value* v = FindVariable(id.name);
    // A miss is not cached, so the name is searched again next time and found once it exists.
    if (v)
        c = { v, f.id, f.epoch, g.epoch };
    return v;
}

// Searches the running frame, then the fields of its instance, then the globals; the nearest hides
// the others. Returns null for an unknown name and creates nothing.
Value* Interpreter::FindVariable(const std::string& name)
{
    Frame& f = m_stack.Current();
    if (auto it = f.vars.find(name); it != f.vars.end())
        return &it->second;
    if (f.me)
        if (Value* field = f.me->Field(name))
            return field;
    if (m_stack.Depth() > 1) {
        Frame& g = m_stack.Global();
        if (auto it = g.vars.find(name); it != g.vars.end())
            return &it->second;
    }
    return nullptr;
}

bool Interpreter::IsConst(const std::string& name) const
{
    if (m_library.Constant(name) && !m_stack.Current().vars.count(name)
        && !m_stack.Global().vars.count(name))
        return true;
    const Frame& f = m_stack.Current();
    // A variable of the running frame decides alone: a local x can be assigned even if a global
    // constant x exists.
    if (f.vars.count(name))
        return f.consts.count(name) != 0;
    return m_stack.Global().consts.count(name) != 0;
}

const Builtin* Interpreter::FindBuiltin(const std::string& name) const
{
    return m_library.Find(name);
}

Value Interpreter::FromHost(const ScriptValue& v)
{
    switch (v.type) {
    case ScriptValue::Type::Empty:
        return Value();
    case ScriptValue::Type::Null:
        return Value::Null();
    case ScriptValue::Type::Bool:
        return Value::Bool(v.boolValue);
    case ScriptValue::Type::Int:
        if (v.intKind == ScriptValue::IntKind::Byte)
            return Value::Byte(v.intValue & 0xFF);
        if (v.intKind == ScriptValue::IntKind::Long)
            return Value::Long(v.intValue);
        // Without a kind from the host the size decides: 32767 becomes an Integer, 32768 a Long.
        return v.intValue >= -32768 && v.intValue <= 32767 ? Value::Int(v.intValue)
                                                           : Value::Long(v.intValue);
    case ScriptValue::Type::Double:
        return Value::Dbl(v.doubleValue);
    case ScriptValue::Type::String:
        return Value::Str(v.stringValue);
    case ScriptValue::Type::Array: {
        std::vector<Value> items;
        items.reserve(v.arrayValue.size());
        for (const ScriptValue& e : v.arrayValue)
            items.push_back(FromHost(e));
        return MakeArray1(std::move(items));
    }
    case ScriptValue::Type::Object:
        if (!v.objectValue)
            return Value::Nothing();
        // A script object that comes back is unwrapped, so the script gets its own object and not
        // a wrapper around a wrapper.
        if (auto* back = dynamic_cast<ScriptObjectForHost*>(v.objectValue.get()))
            return Value::Obj(back->Inner());
        return Value::Obj(std::make_shared<HostObject>(v.objectValue));
    }
    return Value();
}

// Converts a script value for the host. Arrays are converted element by element, and the first
// element that fails ends the whole conversion.
bool Interpreter::ToHost(const Value& v, ScriptValue& out)
{
    switch (v.type) {
    case VType::Empty:
        out = ScriptValue::Empty();
        return true;
    case VType::Null:
        out = ScriptValue();
        out.type = ScriptValue::Type::Null;
        return true;
    case VType::Boolean:
        out = ScriptValue::FromBool(v.i != 0);
        return true;
    case VType::Byte:
    case VType::Integer:
    case VType::Long:
        out = ScriptValue::FromInt(static_cast<std::int32_t>(v.i));
        return true;
    case VType::Currency:
        // Currency is held as a whole number of ten-thousandths: 12.5 is stored as 125000.
        out = ScriptValue::FromDouble(static_cast<double>(v.i) / 10000.0);
        return true;
    case VType::Date:
        // The host has no date type; dates travel as the text the script would show.
        out = ScriptValue::FromString(FormatDateGeneral(v.d));
        return true;
    // A Single 0.1 is about 0.10000000149 in binary; it is shown as 0.1, and that is the number
    // handed over.
    case VType::Single:
        // A Single holds about 7 digits: hand over the number it shows, not its binary tail.
        out = ScriptValue::FromDouble(std::strtod(FormatDouble(v.d, 7).c_str(), nullptr));
        return true;
    case VType::Double:
        out = ScriptValue::FromDouble(v.d);
        return true;
    case VType::String:
        out = ScriptValue::FromString(v.s);
        return true;
    case VType::Array: {
        std::vector<ScriptValue> items;
        // An array without storage becomes an empty one. The elements go over as one flat list,
        // without bounds.
        if (v.arr)
            for (const Value& e : v.arr->items) {
                ScriptValue sv;
                if (!ToHost(e, sv))
                    return false;
                items.push_back(std::move(sv));
            }
        out = ScriptValue::FromArray(std::move(items));
        return true;
    }
    case VType::Object:
        if (!v.obj) {
            out = ScriptValue::FromObject(nullptr);
            return true;
        }
        // A host object goes back as itself. Others get a new wrapper each time, so the host
        // cannot compare wrappers to tell whether two objects are the same.
        if (auto* host = dynamic_cast<HostObject*>(v.obj.get()))
            out = ScriptValue::FromObject(host->Host());
        else
            out = ScriptValue::FromObject(std::make_shared<ScriptObjectForHost>(*this, v.obj));
        return true;
    }
    return false;
}

} // namespace ombrel::vbs
