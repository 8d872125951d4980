/*
 * Connects host objects to scripts running in QJSEngine and converts values in both directions.
 * Install evaluates a script prelude that hands back two helper functions, and Wrap uses the first
 * to put a Proxy around a JsHostObject. When a script reads, calls or writes a member of that
 * proxy, a trap calls into JsHostObject, which converts the values, invokes the host object with
 * the watchdog paused and converts the result back. Install has to succeed before host objects are
 * wrapped. Once the bridge is closed, the wrappers no longer reach their host objects.
 */
#include "JsBridge.h"

#include <cmath>
#include <limits>

#include <QJSEngine>

#include "Cp1252.h"
#include "ScriptWatchdog.h"

namespace ombrel {

namespace {

// Arrays larger than this are not copied across (a sparse array may claim 2^32 - 1 slots).
constexpr quint32 kMaxArrayLength = 1U << 24;

// Evaluates to a function, which Install calls to change the globals and get the two helpers.
// NativeProxy is saved before root.Proxy is replaced, so host proxies skip the trap completion
// meant for script-made ones. In the get trap the order counts: the id key yields the wrapper
// itself, symbols read as undefined, a known method becomes a forwarding function, and other names
// go to readProperty.
const char kPrelude[] = R"js(
(function () {
    var root = (function () { return this; })();
    var idKey = "__ombrelHostObject";
    var slice = Array.prototype.slice;
    var NativeProxy = Proxy;
    var makeProxy = function (host) {
        return new NativeProxy({}, {
            get: function (target, name) {
                if (name === idKey)
                    return host;
                if (typeof name !== "string")
                    return undefined;
                if (host.hasMethod(name))
                    return function () { return host.callMethod(name, slice.call(arguments)); };
                return host.readProperty(name);
            },
            set: function (target, name, value) {
                if (typeof name === "string")
                    host.writeProperty(name, value);
                return true;
            },
            has: function (target, name) {
                return typeof name === "string" && host.hasMethod(name);
            }
        });
    };
    var defineGlobal = function (proxy, name) {
        var host = proxy[idKey];
        root[name] = function () { return host.callMethod(name, slice.call(arguments)); };
    };
    // The built-in fill runs to its end without looking at the interrupt flag, so a fill of a
    // huge array could outgrow the memory ceiling unchecked; this one loops in script code.
    Object.defineProperty(Array.prototype, "fill", {
        value: function fill(value, start, end) {
            var o = Object(this);
            var len = Math.min(Math.max(Math.trunc(o.length) || 0, 0), 9007199254740991);
            var relative = function (x, dflt) {
                if (x === undefined)
                    return dflt;
                x = Math.trunc(x) || 0;
                return x < 0 ? Math.max(len + x, 0) : Math.min(x, len);
            };
            for (var k = relative(start, 0), f = relative(end, len); k < f; ++k)
                o[k] = value;
            return o;
        },
        writable: true, configurable: true, enumerable: false
    });
    // Byte arrays handed to OnByteData are plain arrays; scripts written for the classic engine
    // unwrap them with VBArray, which is kept as a thin wrapper.
    if (typeof root.VBArray === "undefined") {
        var VBArray = function (a) {
            if (!(this instanceof VBArray))
                return new VBArray(a);
            this.items = Array.isArray(a) ? a : (a && Array.isArray(a.items) ? a.items : []);
        };
        VBArray.prototype.toArray = function () { return this.items.slice(); };
        VBArray.prototype.getItem = function (i) { return this.items[i]; };
        VBArray.prototype.lbound = function () { return 0; };
        VBArray.prototype.ubound = function () { return this.items.length - 1; };
        VBArray.prototype.dimensions = function () { return 1; };
        root.VBArray = VBArray;
    }
    // The engine converts nested arrays to text, and flattens them, by native recursion that
    // no stack check guards: a deeply nested array would overflow the stack. Routed through
    // script functions, every level passes the engine's stack check and fails with RangeError.
    var guard = function (proto, name, make) {
        var native = proto[name];
        if (typeof native === "function")
            Object.defineProperty(proto, name, { value: make(native), writable: true, configurable: true, enumerable: false });
    };
    guard(Array.prototype, "join", function (native) {
        return function join(separator) { return native.call(this, separator); };
    });
    guard(Array.prototype, "toString", function (native) {
        return function toString() { return native.call(this); };
    });
    guard(Array.prototype, "toLocaleString", function (native) {
        return function toLocaleString() { return native.call(this); };
    });
    // A chain of proxies without traps is walked natively too: every proxy the script makes gets
    // script functions for the traps its handler lacks.
    var trapNames = ["getPrototypeOf", "setPrototypeOf", "isExtensible", "preventExtensions",
        "getOwnPropertyDescriptor", "defineProperty", "has", "get", "set", "deleteProperty",
        "ownKeys", "apply", "construct"];
    var completeHandler = function (handler) {
        if (handler === null || (typeof handler !== "object" && typeof handler !== "function"))
            return handler; // the native constructor raises the TypeError
        var full = {};
        trapNames.forEach(function (name) {
            full[name] = function () {
                var trap = handler[name];
                return trap === undefined || trap === null ? Reflect[name].apply(null, arguments)
                                                           : trap.apply(handler, arguments);
            };
        });
        return full;
    };
    var GuardedProxy = function Proxy(target, handler) {
        if (!(this instanceof GuardedProxy))
            throw new TypeError("Constructor Proxy requires 'new'");
        return new NativeProxy(target, completeHandler(handler));
    };
    GuardedProxy.revocable = function revocable(target, handler) {
        return NativeProxy.revocable(target, completeHandler(handler));
    };
    root.Proxy = GuardedProxy;
    return [makeProxy, defineGlobal];
})
)js";

// Must stay equal to idKey in the prelude: FromJs reads this name through the get trap to recover
// the wrapper behind a proxy.
const QString kIdKey = QStringLiteral("__ombrelHostObject");

} // namespace

JsHostObject::JsHostObject(JsBridge& bridge, std::shared_ptr<IScriptObject> object)
    : m_bridge(bridge)
    , m_object(std::move(object))
{ }

// Asked by the get trap on each read of a string name, to choose between a forwarding function and
// readProperty. After closing it answers false, so the read falls through to readProperty, which
// gives undefined.
bool JsHostObject::hasMethod(const QString& name) const
{
    return !m_bridge.IsClosed() && m_object->HasMethod(EncodeCp1252(name));
}

QJSValue JsHostObject::callMethod(const QString& name, const QJSValue& args)
{
    // A script may have kept a forwarding function from before the close, so the check is repeated
    // here.
    if (m_bridge.IsClosed())
        return QJSValue();
    std::vector<ScriptValue> values;
    const quint32 count
        = std::min(args.property(QStringLiteral("length")).toUInt(), kMaxArrayLength);
    values.reserve(count);
    // Converted before the watchdog is paused, because FromJs can run script code such as an
    // argument's toString, and that time belongs to the script.
    for (quint32 i = 0; i < count; ++i)
        values.push_back(m_bridge.FromJs(args.property(i)));

    ScriptValue result;
    ScriptError error;
    // The pause covers the host call alone and has to be matched by the resume below on both
    // success and failure, so don't return between the two.
    m_bridge.Watchdog().PauseForHostCall();
    const bool ok = m_object->Invoke(EncodeCp1252(name), values, result, error);
    m_bridge.Watchdog().ResumeAfterHostCall();
    if (!ok) {
        // This leaves an exception pending in the engine, which raises it in the script when this
        // method returns; the undefined returned here is not seen.
        m_bridge.Throw(error);
        return QJSValue();
    }
    return m_bridge.ToJs(result);
}

QJSValue JsHostObject::readProperty(const QString& name)
{
    if (m_bridge.IsClosed())
        return QJSValue();
    ScriptValue result;
    ScriptError error;
    m_bridge.Watchdog().PauseForHostCall();
    // A property read is an Invoke without arguments. Unlike in callMethod, a failure is not
    // thrown and the error is dropped.
    const bool ok = m_object->Invoke(EncodeCp1252(name), {}, result, error);
    m_bridge.Watchdog().ResumeAfterHostCall();
    // An unknown member reads as undefined, as for any script object.
    return ok ? m_bridge.ToJs(result) : QJSValue();
}

// The set trap ignores this result and reports success, so a write the host object refuses passes
// silently in the script.
bool JsHostObject::writeProperty(const QString& name, const QJSValue& value)
{
    if (m_bridge.IsClosed())
        return false;
    const ScriptValue converted = m_bridge.FromJs(value);
    m_bridge.Watchdog().PauseForHostCall();
    const bool ok = m_object->SetProperty(EncodeCp1252(name), converted);
    m_bridge.Watchdog().ResumeAfterHostCall();
    return ok;
}

JsBridge::JsBridge(QJSEngine& engine, ScriptWatchdog& watchdog)
    : m_engine(engine)
    , m_watchdog(watchdog)
{ }

bool JsBridge::Install()
{
    // The file name marks prelude frames in stack traces, and LineFromTrace skips them so that
    // errors point at the user's script. If evaluation fails, the result is an error object, which
    // is not callable.
    QJSValue factory
        = m_engine.evaluate(QString::fromLatin1(kPrelude), QStringLiteral("ombrel-host"));
    if (!factory.isCallable())
        return false;
    // The globals change in this call, so it must come before user code runs. If it throws, the
    // two properties read as undefined and the final check returns false.
    QJSValue pair = factory.call();
    m_makeProxy = pair.property(0);
    m_defineGlobal = pair.property(1);
    return m_makeProxy.isCallable() && m_defineGlobal.isCallable();
}

// Each call builds a new wrapper and a new proxy, so one host object wrapped twice gives two
// script values that differ under ===. Both share ownership of the same host object.
QJSValue JsBridge::Wrap(std::shared_ptr<IScriptObject> object)
{
    if (!object)
        return QJSValue(QJSValue::NullValue);
    // Without a parent, newQObject leaves the wrapper to the garbage collector.
    QJSValue host = m_engine.newQObject(new JsHostObject(*this, std::move(object)));
    return m_makeProxy.call({ host });
}

void JsBridge::DefineGlobalMethod(const QJSValue& proxy, const QString& name)
{
    // The helper looks up the wrapper once, so the global function keeps working if the script
    // later reassigns the item's variable. The proxy must come from wrapping a non-null object.
    m_defineGlobal.call({ proxy, name });
}

void JsBridge::Throw(const ScriptError& error)
{
    QJSValue err = m_engine.newErrorObject(QJSValue::GenericError, DecodeCp1252(error.description));
    // The code is stored as a signed number: 0x800A000D becomes -2146828275, and casting it back
    // to 32 unsigned bits, as JsEngine does, restores it.
    err.setProperty(QStringLiteral("number"), static_cast<qint32>(error.scode));
    m_engine.throwError(err);
}

QJSValue JsBridge::ToJs(const ScriptValue& value)
{
    switch (value.type) {
    case ScriptValue::Type::Empty:
        return QJSValue();
    case ScriptValue::Type::Null:
        return QJSValue(QJSValue::NullValue);
    case ScriptValue::Type::Bool:
        return QJSValue(value.boolValue);
    case ScriptValue::Type::Int:
        return QJSValue(value.intValue);
    case ScriptValue::Type::Double:
        return QJSValue(value.doubleValue);
    case ScriptValue::Type::String:
        return QJSValue(DecodeCp1252(value.stringValue));
    case ScriptValue::Type::Array: {
        // The script gets a copy, so changes it makes to the array don't reach the host's vector.
        QJSValue array = m_engine.newArray(static_cast<uint>(value.arrayValue.size()));
        for (std::size_t i = 0; i < value.arrayValue.size(); ++i)
            array.setProperty(static_cast<quint32>(i), ToJs(value.arrayValue[i]));
        return array;
    }
    case ScriptValue::Type::Object:
        return Wrap(value.objectValue);
    }
    return QJSValue();
}

// The order of the tests matters: arrays are objects too and have to be caught before the object
// branch. Converting an object to text may run script code.
ScriptValue JsBridge::FromJs(const QJSValue& value)
{
    if (value.isUndefined())
        return ScriptValue::Empty();
    if (value.isNull()) {
        ScriptValue v;
        v.type = ScriptValue::Type::Null;
        return v;
    }
    if (value.isBool())
        return ScriptValue::FromBool(value.toBool());
    if (value.isNumber()) {
        const double d = value.toNumber();
        // Whole numbers in the 32-bit range become Int, the rest Double: 3.0 gives Int 3, while
        // 2.5, 1e10 and NaN stay Double. Negative zero stays Double because an Int would lose its
        // sign. The range is tested before the cast, which is undefined for values that don't fit.
        if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<std::int32_t>::min()
            && d <= std::numeric_limits<std::int32_t>::max() && !(d == 0.0 && std::signbit(d)))
            return ScriptValue::FromInt(static_cast<std::int32_t>(d));
        return ScriptValue::FromDouble(d);
    }
    if (value.isString())
        return ScriptValue::FromString(EncodeCp1252(value.toString()));
    if (value.isArray()) {
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        // An oversized array becomes Empty as a whole instead of being cut short, and the test
        // comes before reserve so that a huge claimed length allocates nothing.
        if (length > kMaxArrayLength)
            return ScriptValue::Empty();
        std::vector<ScriptValue> items;
        items.reserve(length);
        for (quint32 i = 0; i < length; ++i)
            items.push_back(FromJs(value.property(i)));
        return ScriptValue::FromArray(std::move(items));
    }
    if (value.isObject() && !value.isCallable()) {
        // A host proxy answers this key with its wrapper. An ordinary object gives undefined, the
        // cast yields null, and the value falls through to text.
        const QJSValue host = value.property(kIdKey);
        if (const auto* wrapper = qobject_cast<JsHostObject*>(host.toQObject()))
            return ScriptValue::FromObject(wrapper->Object());
    }
    // Functions and plain objects end up here as text; {} normally becomes "[object Object]".
    return ScriptValue::FromString(EncodeCp1252(value.toString()));
}

} // namespace ombrel
