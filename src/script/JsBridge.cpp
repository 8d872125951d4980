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

    const char kPrelude[] = R"js(
(function (bridge) {
    var root = (function () { return this; })();
    var idKey = "__ombrelObjectId";
    var slice = Array.prototype.slice;
    var makeProxy = function (id) {
        return new Proxy({}, {
            get: function (target, name) {
                if (name === idKey)
                    return id;
                if (typeof name !== "string")
                    return undefined;
                if (bridge.hasMethod(id, name))
                    return function () { return bridge.call(id, name, slice.call(arguments)); };
                return bridge.getProperty(id, name);
            },
            set: function (target, name, value) {
                if (typeof name === "string")
                    bridge.setProperty(id, name, value);
                return true;
            },
            has: function (target, name) {
                return typeof name === "string" && bridge.hasMethod(id, name);
            }
        });
    };
    var defineGlobal = function (proxy, name) {
        var id = proxy[idKey];
        root[name] = function () { return bridge.call(id, name, slice.call(arguments)); };
    };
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
    return [makeProxy, defineGlobal];
})
)js";

    const QString kIdKey = QStringLiteral("__ombrelObjectId");

} // namespace

JsBridge::JsBridge(QJSEngine& engine, ScriptWatchdog& watchdog)
    : m_engine(engine)
    , m_watchdog(watchdog)
{
}

bool JsBridge::Install()
{
    QJSValue factory = m_engine.evaluate(QString::fromLatin1(kPrelude), QStringLiteral("ombrel-host"));
    if (!factory.isCallable())
        return false;
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    QJSValue pair = factory.call({ m_engine.newQObject(this) });
    m_makeProxy = pair.property(0);
    m_defineGlobal = pair.property(1);
    return m_makeProxy.isCallable() && m_defineGlobal.isCallable();
}

QJSValue JsBridge::Wrap(std::shared_ptr<IScriptObject> object)
{
    if (!object)
        return QJSValue(QJSValue::NullValue);
    m_objects.push_back(std::move(object));
    return m_makeProxy.call({ static_cast<int>(m_objects.size() - 1) });
}

void JsBridge::DefineGlobalMethod(const QJSValue& proxy, const QString& name)
{
    m_defineGlobal.call({ proxy, name });
}

void JsBridge::Clear() { m_objects.clear(); }

IScriptObject* JsBridge::Lookup(int id) const
{
    if (id < 0 || static_cast<std::size_t>(id) >= m_objects.size())
        return nullptr;
    return m_objects[static_cast<std::size_t>(id)].get();
}

bool JsBridge::hasMethod(int id, const QString& name) const
{
    const IScriptObject* object = Lookup(id);
    return object && object->HasMethod(EncodeCp1252(name));
}

QJSValue JsBridge::call(int id, const QString& name, const QJSValue& args)
{
    IScriptObject* object = Lookup(id);
    if (!object)
        return QJSValue();
    std::vector<ScriptValue> values;
    const quint32 count = std::min(args.property(QStringLiteral("length")).toUInt(), kMaxArrayLength);
    values.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        values.push_back(FromJs(args.property(i)));

    ScriptValue result;
    ScriptError error;
    m_watchdog.PauseForHostCall();
    const bool ok = object->Invoke(EncodeCp1252(name), values, result, error);
    m_watchdog.ResumeAfterHostCall();
    if (!ok) {
        Throw(error);
        return QJSValue();
    }
    return ToJs(result);
}

QJSValue JsBridge::getProperty(int id, const QString& name)
{
    IScriptObject* object = Lookup(id);
    if (!object)
        return QJSValue();
    ScriptValue result;
    ScriptError error;
    m_watchdog.PauseForHostCall();
    const bool ok = object->Invoke(EncodeCp1252(name), {}, result, error);
    m_watchdog.ResumeAfterHostCall();
    // An unknown member reads as undefined, as for any script object.
    return ok ? ToJs(result) : QJSValue();
}

bool JsBridge::setProperty(int id, const QString& name, const QJSValue& value)
{
    IScriptObject* object = Lookup(id);
    if (!object)
        return false;
    const ScriptValue converted = FromJs(value);
    m_watchdog.PauseForHostCall();
    const bool ok = object->SetProperty(EncodeCp1252(name), converted);
    m_watchdog.ResumeAfterHostCall();
    return ok;
}

void JsBridge::Throw(const ScriptError& error)
{
    QJSValue err = m_engine.newErrorObject(QJSValue::GenericError, DecodeCp1252(error.description));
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
        if (std::isfinite(d) && d == std::trunc(d) && d >= std::numeric_limits<std::int32_t>::min()
            && d <= std::numeric_limits<std::int32_t>::max() && !(d == 0.0 && std::signbit(d)))
            return ScriptValue::FromInt(static_cast<std::int32_t>(d));
        return ScriptValue::FromDouble(d);
    }
    if (value.isString())
        return ScriptValue::FromString(EncodeCp1252(value.toString()));
    if (value.isArray()) {
        const quint32 length = value.property(QStringLiteral("length")).toUInt();
        if (length > kMaxArrayLength)
            return ScriptValue::Empty();
        std::vector<ScriptValue> items;
        items.reserve(length);
        for (quint32 i = 0; i < length; ++i)
            items.push_back(FromJs(value.property(i)));
        return ScriptValue::FromArray(std::move(items));
    }
    if (value.isObject() && !value.isCallable()) {
        const QJSValue id = value.property(kIdKey);
        if (id.isNumber()) {
            const double d = id.toNumber();
            if (d >= 0 && d < static_cast<double>(m_objects.size()))
                return ScriptValue::FromObject(m_objects[static_cast<std::size_t>(d)]);
        }
    }
    return ScriptValue::FromString(EncodeCp1252(value.toString()));
}

} // namespace ombrel
