/*
 * Runs script text and event handlers on QJSEngine and reports their failures to an error sink.
 * Source text is rewritten and decoded, then evaluated; events are matched to global functions by
 * name and called through the same engine. Both paths go through Guarded, which enters the
 * watchdog, runs the code, works out whether it threw or was interrupted, and keeps account of the
 * memory it took. Named items are wrapped by the bridge and set as globals, so they should be
 * added before the script that uses them is parsed. After Close no more script text or handlers
 * are run.
 */
#include "JsEngine.h"

#include <algorithm>
#include <atomic>
#include <map>

#include <QJSEngine>
#include <QStringList>

#include "Cp1252.h"
#include "JsBridge.h"
#include "JsSourceRewrite.h"
#include "ResidentMemory.h"
#include "ScriptWatchdog.h"

namespace ombrel {

namespace {

const QString kScriptFile = QStringLiteral("script");
// The same name that the bridge gives its prelude, so one test in LineFromTrace drops the frames
// of both.
const QString kHostFile = QStringLiteral("ombrel-host");
constexpr int kDefaultTimeLimitMs = 10000;

// Combined by OR with a number in the low 16 bits: with 5022 (0x139E) it gives 0x800A139E.
// kAborted is already a complete code and is used as it stands.
constexpr std::uint32_t kFacilityControl = 0x800A0000;
constexpr std::uint32_t kThrownNotCaught = 5022;
constexpr std::uint32_t kAborted = 0x80004004;
constexpr std::uint32_t kOutOfMemory = 7;
constexpr std::uint32_t kInvalidCharacter = 1014;
constexpr std::size_t kDefaultMemoryLimit = 512u << 20;

std::uint32_t CodeForErrorName(const QString& name)
{
    static const std::map<QString, std::uint32_t> codes = {
        { QStringLiteral("SyntaxError"), 1002 },
        { QStringLiteral("ReferenceError"), 5009 },
        { QStringLiteral("TypeError"), 5007 },
        { QStringLiteral("RangeError"), 28 },
        { QStringLiteral("URIError"), 5016 },
        { QStringLiteral("EvalError"), 5022 },
    };
    const auto it = codes.find(name);
    // Names outside the table, such as plain "Error", get the general code for an uncaught throw.
    return it == codes.end() ? kThrownNotCaught : it->second;
}

/// Frames read "function:line:column:file"; the first frame inside the script gives the line.
int LineFromTrace(const QStringList& trace)
{
    for (const QString& frame : trace) {
        const QStringList parts = frame.split(QLatin1Char(':'));
        // For "OnStart:12:5:script" parts[1] is 12. Frames of the prelude or of the FireEvent call
        // line are passed over, as their line numbers mean nothing in the user's file.
        if (parts.size() < 3 || frame.contains(kHostFile))
            continue;
        bool ok = false;
        const int line = parts[1].toInt(&ok);
        if (ok && line > 0)
            return line;
    }
    return 0;
}

class JsEngine final : public ScriptEngine {
public:
    // The watchdog stops a script by setting the engine's interrupted flag, which stays set until
    // Guarded clears it. The callbacks use members of this object, so it must not be moved.
    JsEngine()
        : m_watchdog([this] { m_engine.setInterrupted(true); })
        , m_bridge(m_engine, m_watchdog)
    {
        m_watchdog.SetLimit(std::chrono::milliseconds(kDefaultTimeLimitMs));
        // The script's memory is what the process grew by while script code ran: what the
        // rest of the program takes meanwhile (the display, say) is not the script's.
        m_watchdog.SetMemoryProbe([this] {
            const auto limit
                = static_cast<long long>(m_memoryLimit.load(std::memory_order_relaxed));
            // A limit of 0 turns the check off. Otherwise earlier entries and the current one are
            // added up: 300 MiB recorded plus 250 MiB of new growth exceeds a limit of 512 MiB.
            return limit != 0
                && m_scriptBytes.load(std::memory_order_relaxed) + GrowthSinceEntry() > limit;
        });
        m_installed = m_bridge.Install();
    }

    ~JsEngine() override { Close(); }

    void SetErrorSink(IScriptErrorSink* sink) override { m_sink = sink; }

    void SetTimeLimit(int milliseconds) override
    {
        m_watchdog.SetLimit(std::chrono::milliseconds(milliseconds));
    }

    void Interrupt() override { m_watchdog.Interrupt(); }

    void SetMemoryLimit(std::size_t bytes) override
    {
        m_memoryLimit.store(bytes, std::memory_order_relaxed);
    }

    void AddNamedItem(
        const std::string& name, std::shared_ptr<IScriptObject> object, bool globalMembers) override
    {
        if (m_closed || !m_installed)
            return;
        // The names are fetched before Wrap, because the move there leaves `object` empty.
        const std::vector<std::string> methods
            = object ? object->MethodNames() : std::vector<std::string>();
        const QJSValue proxy = m_bridge.Wrap(std::move(object));
        m_engine.globalObject().setProperty(DecodeCp1252(name), proxy);
        if (globalMembers) {
            for (const std::string& method : methods)
                m_bridge.DefineGlobalMethod(proxy, DecodeCp1252(method));
        }
    }

    bool ParseScriptText(std::string_view code) override
    {
        if (m_closed || !m_installed)
            return false;
        // A NUL byte means a damaged file: refuse it at its line rather than run half of it.
        if (const std::size_t nul = code.find('\0'); nul != std::string_view::npos) {
            ScriptError error;
            error.description = "Invalid character";
            error.source = "JavaScript compilation error";
            error.line = 1 + static_cast<int>(std::count(code.begin(), code.begin() + nul, '\n'));
            error.errorNumber = static_cast<int>(kInvalidCharacter);
            error.scode = kFacilityControl | kInvalidCharacter;
            if (m_sink)
                m_sink->OnScriptError(error);
            return false;
        }
        // The rewrite works on the raw bytes, so it has to come before decoding.
        const QString text = DecodeCp1252(RewriteJsEventHandlers(code));
        return Guarded(
            [&](QStringList& trace) { return m_engine.evaluate(text, kScriptFile, 1, &trace); },
            true);
    }

    bool HasEventHandler(std::string_view item, std::string_view event) const override
    {
        return !m_closed && Handler(item, event).isCallable();
    }

    bool FireEvent(std::string_view item, std::string_view event,
        const std::vector<ScriptValue>& args) override
    {
        // Neither a closed engine nor a missing handler is an error: both return true and nothing
        // goes to the sink.
        if (m_closed)
            return true;
        return Guarded(
            [&](QStringList& trace) {
                // The lookup runs guarded too: a script may have put a getter there.
                const QJSValue handler = Handler(item, event);
                if (!handler.isCallable())
                    return QJSValue();
                QJSValue array = m_engine.newArray(static_cast<uint>(args.size()));
                for (std::size_t i = 0; i < args.size(); ++i)
                    array.setProperty(static_cast<quint32>(i), m_bridge.ToJs(args[i]));
                // The two globals are overwritten on each event. That is harmless when a host call
                // inside the handler fires another event, because the expression below has read
                // both before the handler starts.
                QJSValue global = m_engine.globalObject();
                global.setProperty(QStringLiteral("__ombrelHandler"), handler);
                global.setProperty(QStringLiteral("__ombrelArgs"), array);
                // Called through evaluate, because only evaluate tells a thrown value from a
                // returned one and hands out the stack trace that carries the line.
                return m_engine.evaluate(
                    QStringLiteral("__ombrelHandler.apply(null, __ombrelArgs)"), kHostFile, 1,
                    &trace);
            },
            false);
    }

    void Close() override
    {
        if (m_closed)
            return;
        m_closed = true;
        // The bridge is closed before the collection, so wrappers that survive because script
        // globals still refer to them can no longer call their host objects.
        m_bridge.Close();
        m_engine.collectGarbage();
    }

private:
    QJSValue Handler(std::string_view item, std::string_view event) const
    {
        const QJSValue global = m_engine.globalObject();
        const QString itemName = DecodeCp1252(item);
        const QString eventName = DecodeCp1252(event);
        // The rewritten form wins: OmbScript$$OnStart is tried first, then OmbScript_OnStart. The
        // result may be something not callable, so callers have to check.
        QJSValue h = global.property(itemName
            + QString::fromLatin1(
                kJsEventSeparator.data(), static_cast<qsizetype>(kJsEventSeparator.size()))
            + eventName);
        if (!h.isCallable())
            h = global.property(itemName + QLatin1Char('_') + eventName);
        return h;
    }

    /// Runs script code under the watchdog; the error, if any, is taken apart under the watchdog
    /// as well (a thrown object's toString is script code) and reported after it.
    long long GrowthSinceEntry() const
    {
        // Signed arithmetic, because the process can shrink during an entry and the growth is then
        // negative.
        return static_cast<long long>(ResidentBytes())
            - m_entryResident.load(std::memory_order_relaxed);
    }

    // The callable must pass the trace on to evaluate, since a non-empty trace is the sign of a
    // throw. The result alone can't tell, as a script may simply return an Error object.
    template <typename Evaluate> bool Guarded(Evaluate evaluate, bool parsing)
    {
        QStringList trace;
        // Entries nest when a host call made by a script fires an event. Only the outermost one
        // sets the baseline and books the growth, or the same memory would be counted twice.
        const bool outermost = m_entries++ == 0;
        if (outermost)
            m_entryResident.store(
                static_cast<long long>(ResidentBytes()), std::memory_order_relaxed);
        m_watchdog.Enter();
        const QJSValue result = evaluate(trace);
        const bool threw = !trace.isEmpty();
        ScriptError error;
        if (threw)
            error = Describe(result, trace, parsing);
        // An interruption outranks whatever Describe found: the error is built afresh below.
        const bool interrupted = m_watchdog.Leave();
        if (interrupted && m_watchdog.WasOutOfMemory()) {
            m_engine.setInterrupted(false);
            // What the interrupted code built but nothing refers to goes now, not at some
            // later allocation.
            m_engine.collectGarbage();
            error = ScriptError();
            error.description = "Out of memory";
            error.source = "JavaScript runtime error";
            error.errorNumber = static_cast<int>(kOutOfMemory);
            error.scode = kFacilityControl | kOutOfMemory;
        } else if (interrupted) {
            // Without this reset the next evaluation would be interrupted at once.
            m_engine.setInterrupted(false);
            error = ScriptError();
            error.description = m_watchdog.WasInterrupted()
                ? std::string("Script interrupted: the program is ending")
                : "Script interrupted: it ran longer than "
                    + std::to_string(m_watchdog.Limit().count()) + " ms";
            error.source = "JavaScript runtime error";
            error.scode = kAborted;
        }
        // Drops an exception still pending in the engine so that it can't surface in a later
        // evaluation.
        if (m_engine.hasError())
            m_engine.catchError();
        if (outermost) {
            // Measured after the collection above, so memory given back there no longer counts.
            // The sum is held at zero or more: 100 MiB recorded and a shrinkage of 130 MiB gives
            // 0, not -30.
            const long long total
                = m_scriptBytes.load(std::memory_order_relaxed) + GrowthSinceEntry();
            m_scriptBytes.store(std::max(total, 0LL), std::memory_order_relaxed);
        }
        // Done before the sink is called, so a script run started from an outermost entry's sink
        // counts as a new outermost entry.
        --m_entries;
        if (!threw && !interrupted)
            return true;
        if (m_sink)
            m_sink->OnScriptError(error);
        return false;
    }

    ScriptError Describe(const QJSValue& exception, const QStringList& trace, bool parsing)
    {
        ScriptError error;
        // A SyntaxError thrown while a handler runs, for instance by JSON.parse, is still reported
        // as a runtime error.
        const bool syntax = exception.isError()
            && exception.property(QStringLiteral("name")).toString()
                == QStringLiteral("SyntaxError");
        error.source
            = parsing && syntax ? "JavaScript compilation error" : "JavaScript runtime error";
        std::uint32_t code = kFacilityControl | kThrownNotCaught;
        const QJSValue number
            = exception.isObject() ? exception.property(QStringLiteral("number")) : QJSValue();
        // Errors raised by host objects carry their code in "number" and read best without the
        // "Error: " prefix.
        const bool hostError = number.isNumber() && number.toInt() != 0;
        error.description
            = EncodeCp1252(hostError ? exception.property(QStringLiteral("message")).toString()
                                     : exception.toString());
        if (hostError)
            code = static_cast<std::uint32_t>(number.toInt());
        else if (exception.isError())
            code = kFacilityControl
                | CodeForErrorName(exception.property(QStringLiteral("name")).toString());
        error.scode = code;
        // Keeps the low 16 bits: 0x800A000D gives 13.
        error.errorNumber = static_cast<int>(code & 0xFFFF);
        error.line = LineFromTrace(trace);
        // Used when no trace frame gave a line; the file name test keeps out positions in host
        // code.
        if (error.line == 0 && exception.isError()
            && exception.property(QStringLiteral("fileName")).toString().endsWith(kScriptFile))
            error.line = exception.property(QStringLiteral("lineNumber")).toInt();
        return error;
    }

    // Declared first: the bridge and the watchdog refer to it.
    mutable QJSEngine m_engine;
    ScriptWatchdog m_watchdog;
    // Declared after the engine so that the script values it holds are released before the engine
    // is destroyed.
    JsBridge m_bridge;
    // Not owned and may be null; it has to stay valid for as long as it is set.
    IScriptErrorSink* m_sink = nullptr;
    std::atomic<std::size_t> m_memoryLimit { kDefaultMemoryLimit };
    std::atomic<long long> m_scriptBytes { 0 }; ///< grown by in the entries so far
    std::atomic<long long> m_entryResident { 0 }; ///< resident size when the entry began
    int m_entries = 0;
    bool m_installed = false;
    bool m_closed = false;
};

} // namespace

std::unique_ptr<ScriptEngine> CreateJsEngine()
{
    return std::make_unique<JsEngine>();
}

} // namespace ombrel
