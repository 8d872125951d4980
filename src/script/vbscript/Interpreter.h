#pragma once

#include "Ast.h"
#include "BuiltinLibrary.h"
#include "CallStack.h"
#include "Errors.h"
#include "Lexer.h"
#include "MemoryMeter.h"
#include "Object.h"
#include "ObjectTracker.h"
#include "Realm.h"
#include "script/ScriptEngine.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ombrel::vbs {

class ClassInstance;
class ErrObject;

/// What the surrounding application supplies to the interpreter. Every hook may be empty.
struct InterpreterHooks {
    /// CreateObject / GetObject of a ProgID the interpreter does not know itself.
    std::function<std::shared_ptr<IScriptObject>(const std::string& progId)> createObject;
    /// MsgBox: returns the button pressed (1 OK ... 7 No).
    std::function<int(const std::string& prompt, int buttons, const std::string& title)> msgBox;
    /// InputBox: returns the text entered ("" when cancelled).
    std::function<std::string(
        const std::string& prompt, const std::string& title, const std::string& defaultText)>
        inputBox;
};

/// How a statement or a statement list ended; a failed one carries its error out.
struct Completion {
    enum class Type { Normal, Exit, Error } type = Type::Normal;
    ExitKind exit = ExitKind::Sub;
    std::unique_ptr<RuntimeError> error; ///< set with Type::Error

    static Completion Normal() { return {}; }
    static Completion Error(RuntimeError e)
    {
        Completion c;
        c.type = Type::Error;
        c.error = std::make_unique<RuntimeError>(std::move(e));
        return c;
    }
    static Completion Exit(ExitKind k)
    {
        Completion c;
        c.type = Type::Exit;
        c.exit = k;
        return c;
    }
    bool IsNormal() const { return type == Type::Normal; }
};

/// Tree-walking evaluator holding the global state of one script.
class Interpreter {
public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    void SetHooks(InterpreterHooks hooks) { m_hooks = std::move(hooks); }
    const InterpreterHooks& Hooks() const { return m_hooks; }
    /// Statements plus loop turns allowed per entry (0 = no limit).
    void SetStepLimit(std::uint64_t steps) { m_stepLimit = steps; }
    void SetMaxCallDepth(int depth) { m_maxDepth = depth; }
    /// Longest run of one entry in milliseconds (0 = none); host calls do not count.
    void SetTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds > 0 ? milliseconds : 0; }
    int TimeLimit() const { return m_timeLimitMs; }
    /// Any thread: the running entry ends with "Script interrupted" at its next check.
    void RequestInterrupt() { m_interruptRequested.store(true, std::memory_order_relaxed); }
    /// Moves the deadline on by the time the host took (its calls do not count).
    void ExcludeHostTime(std::chrono::steady_clock::duration spent) { m_deadline += spent; }
    /// Longest string and largest array a script may build (errors 14 and 7 beyond).
    void SetMemoryLimits(std::size_t maxStringLength, std::size_t maxArrayElements)
    {
        m_maxString = maxStringLength;
        m_maxArray = maxArrayElements;
    }
    /// Engine-wide ceiling of what the script holds: strings, arrays, dictionaries, objects
    /// (0 = none). Beyond it the script ends with error 7.
    void SetMemoryCeiling(std::size_t bytes) { m_memory.SetLimit(bytes); }
    /// Notes `bytes` about to be held; false (with the fatal error 7) above the ceiling.
    bool ChargeMemory(std::size_t bytes) { return !m_memory.Note(bytes) || CheckMemory(bytes); }
    std::size_t MaxStringLength() const { return m_maxString; }
    std::size_t MaxArrayElements() const { return m_maxArray; }
    std::size_t FrameCount() const { return m_stack.Depth(); }
    /// After an allocation failure unwound the evaluator: drop the frames it left behind.
    void RecoverFrames(std::size_t count);

    void AddNamedItem(
        const std::string& name, std::shared_ptr<IScriptObject> object, bool globalMembers);

    /// Parses and runs global code. False with LastError() set on failure.
    [[nodiscard]] bool RunText(std::string_view text);
    bool HasProcedure(const std::string& lowerName) const;
    const ProcedureDecl* FindProcedure(const std::string& lowerName) const;
    /// Upper bounds of a Dim or ReDim; errors 9 (negative) and 7 (too large).
    bool EvalBounds(const std::vector<ExprPtr>& exprs, std::vector<std::int64_t>& upper);
    /// Calls a global Sub or Function by name. False with LastError() set on failure.
    [[nodiscard]] bool CallGlobal(
        const std::string& lowerName, std::vector<Value>& args, Value& result);
    const RuntimeError& LastError() const { return m_error; }
    /// Before Shutdown: releases the global variables, running the terminators of the
    /// objects they alone held. Does nothing while script code runs.
    void ReleaseGlobals();
    /// Ends the script: no more code runs; objects' terminators are skipped.
    void Shutdown();

    // Used by built-ins and objects.
    bool Raise(int number, std::string description = {});
    bool RaiseFrom(const RuntimeError& error);
    bool RaiseCompile(const CompileError& error);
    bool Fail(int errorNumber) { return errorNumber == 0 || Raise(errorNumber); }
    bool DefaultValue(Value& v); ///< reads an object's default member in place
    bool CallProcedure(
        const ProcedureDecl& proc, ClassInstance* me, std::vector<Value>& args, Value& result);
    /// `shown` is the name as written, for the message when there is no such class.
    bool NewInstance(const std::string& className, Value& out, const std::string& shown = {});
    /// Remembers an object that can hold references, to break rings when the script ends.
    void Track(const std::shared_ptr<Object>& object);
    bool InvokeObject(const Value& target, const std::string& name, std::vector<Value>& args,
        InvokeKind kind, Value& result);
    bool ExecuteText(std::string_view text, bool global);
    bool EvalText(std::string_view text, Value& result);
    ErrObject& Err() { return *m_err; }
    std::shared_ptr<Object> ErrHandle() const;
    Frame& CurrentFrame() { return m_stack.Current(); }
    bool IsAlive() const { return !m_shutdown; }
    std::shared_ptr<bool> AliveToken() const { return m_alive; }
    static Value FromHost(const ombrel::ScriptValue& v);
    bool ToHost(const Value& v, ombrel::ScriptValue& out);
    void SaveError(RuntimeError& saved) const { saved = m_error; }
    void RestoreError(const RuntimeError& saved) { m_error = saved; }
    bool Step();
    /// Steps the regular-expression machine may take now, and the bill for what it took.
    long RegexBudget() const;
    void ChargeSteps(std::uint64_t steps) { m_steps += steps; }
    /// False (with the fatal error 28) when nesting has used up the machine stack budget.
    bool CheckStack();
    int CurrentLine() const { return m_line; }

private:
    friend class ClassInstance;
    struct ArgRef {
        Value* var = nullptr;
        std::vector<std::int64_t> index;
    };
    struct ArgLists {
        std::vector<Value> values;
        std::vector<ArgRef> refs;
    };
    std::vector<ArgLists> m_argPool;

    // Programs
    bool LoadProgram(std::unique_ptr<Program> program, bool global);
    bool CheckMemory(std::size_t coming);
    void DefineConsts(const std::vector<const ConstStmt*>& consts, Frame& frame);
    std::size_t TokenLimit(bool scriptFile) const;
    /// `scriptFile`: the script's own text, whose tree is not counted among its values.
    bool Compile(std::string_view text, std::unique_ptr<Program>& program, bool scriptFile = false);

    // Statements (InterpreterStmt.cpp). Expressions raise into m_error; the statement that
    // failed moves it into its Completion, which carries it out of the blocks.
    Completion Failed() { return Completion::Error(std::move(m_error)); }
    /// A Completion that leaves the statements: its error becomes the one reported.
    bool Finish(Completion& c);
    Completion ExecBlock(const Block& block);
    Completion ExecStmt(const Stmt& stmt);
    Completion ExecAssign(const AssignStmt& s);
    /// `t = t & x [& y ...]` appended in place; false (nothing evaluated) for other shapes.
    bool AppendInPlace(const AssignStmt& s, Completion& done);
    /// User code is about to run: pending in-place appends keep the left operand's value.
    void KeepAppendTargets();
    Completion ExecDim(const DimStmt& s);
    Completion ExecReDim(const ReDimStmt& s);
    Completion ExecIf(const IfStmt& s);
    Completion ExecSelect(const SelectStmt& s);
    Completion ExecFor(const ForStmt& s);
    Completion ExecForEach(const ForEachStmt& s);
    Completion ExecDo(const DoStmt& s);
    Completion ExecWhile(const WhileStmt& s);
    Completion ExecErase(const EraseStmt& s);
    Completion ExecWith(const WithStmt& s);
    bool Condition(const Expr& e, bool& out);
    /// On Error Resume Next after a failed header or test: true when the body runs next.
    bool ResumeIntoBody();
    /// The body of a loop whose header failed, run once.
    Completion BodyOnce(const Block& body, ExitKind loop);
    bool AssignVariable(const std::string& name, Value value, bool isSet, const Expr& at);
    bool AssignTo(const Expr& target, Value value, bool isSet);
    /// The writable element `call` names when it indexes a variable's array (or an array
    /// inside one): 1 with `slot` set, 0 when it is no such element, -1 on an error.
    int ElementSlot(const CallExpr& call, Value*& slot);

    // Expressions (InterpreterExpr.cpp)
    bool Eval(const Expr& e, Value& out);
    bool EvalPlain(const Expr& e, Value& out); ///< objects read through their default member
    bool EvalBinary(const BinaryExpr& e, Value& out);
    bool EvalIdentifier(const IdentifierExpr& e, Value& out, bool asStatement);
    bool EvalMember(const MemberExpr& e, std::vector<Value>& args, InvokeKind kind, Value& out);
    bool EvalCall(const CallExpr& e, Value& out, bool asStatement);
    bool CallByName(const std::string& name, const std::string& original, std::vector<Value>& args,
        bool hadArgs, bool asStatement, Value& out);
    bool EvalArgs(
        const std::vector<ExprPtr>& exprs, std::vector<Value>& values, std::vector<ArgRef>& refs);
    void WriteBack(const std::vector<ArgRef>& refs, std::vector<Value>& values);
    bool IndexArray(const Value& array, const std::vector<Value>& args, Value*& element);
    bool WithTarget(Value& out);

public:
    // Name lookup, shared with objects.
    Value* FindVariable(const std::string& name);
    /// FindVariable through the identifier's cache.
    Value* Lookup(const IdentifierExpr& id);
    /// Adds (or finds) a variable of `frame`; new names invalidate cached lookups.
    Value& Declare(Frame& frame, const std::string& name);
    bool IsConst(const std::string& name) const;
    const Builtin* FindBuiltin(const std::string& name) const;
    bool OptionExplicit() const { return m_realm.OptionExplicit(); }

private:
    InterpreterHooks m_hooks;
    // The parts the interpreter is made of.
    BuiltinLibrary m_library;
    Realm m_realm;
    CallStack m_stack;
    ObjectTracker m_objects;
    std::shared_ptr<ErrObject> m_err;
    RuntimeError m_error;
    std::shared_ptr<bool> m_alive;
    std::vector<bool> m_lastByRef; ///< ByRef mask of the procedure that returned last
    /// Where a use of a name found its variable last; valid while the same frame runs and
    /// neither it nor the global frame gained variables since (see Lookup).
    struct LookupCache {
        Value* slot = nullptr;
        std::uint64_t frame = 0;
        std::uint64_t epoch = 0;
        std::uint64_t globalEpoch = 0;
    };
    std::vector<LookupCache> m_lookups;
    /// An in-place append whose right operands are being evaluated.
    struct AppendTarget {
        Value* var = nullptr;
        std::string kept; ///< the left operand, copied once user code started to run
        bool taken = false;
    };
    std::vector<AppendTarget*> m_appendTargets;
    MemoryMeter m_memory;
    std::size_t m_programBytes = 0; ///< estimate for the syntax trees kept
    std::size_t m_maxString = 64u << 20;
    std::size_t m_maxArray = 4u << 20;
    std::uint64_t m_stepLimit = 0;
    std::uint64_t m_steps = 0;
    int m_timeLimitMs = 0;
    std::uint32_t m_clockTick = 0;
    std::atomic<bool> m_interruptRequested { false };
    std::chrono::steady_clock::time_point m_deadline {};
    void StartClock();
    int m_maxDepth = 1000; // about 1.2 KB of machine stack per level
    std::uintptr_t m_stackBase = 0; ///< stack address at the outermost entry
    std::size_t m_stackBudget = 3u << 20;
    int m_depth = 0;
    int m_entry = 0;
    int m_line = 0;
    bool m_shutdown = false;
};

} // namespace ombrel::vbs
