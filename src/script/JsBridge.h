#pragma once

#include <memory>

#include <QJSValue>
#include <QObject>
#include <QString>

#include "ScriptEngine.h"

class QJSEngine;

namespace ombrel {

class JsBridge;
class ScriptWatchdog;

/// One host object (a named item or an object made by CreateActiveX) as the script engine holds
/// it. The script sees it through a Proxy built by the prelude, so that any method name the
/// object knows can be called without declaring it ahead of time. Owned by the script engine's
/// garbage collector: an object the script no longer reaches is released with its wrapper.
class JsHostObject : public QObject {
    Q_OBJECT
public:
    JsHostObject(JsBridge& bridge, std::shared_ptr<IScriptObject> object);
    const std::shared_ptr<IScriptObject>& Object() const { return m_object; }

    Q_INVOKABLE bool hasMethod(const QString& name) const;
    Q_INVOKABLE QJSValue callMethod(const QString& name, const QJSValue& args);
    Q_INVOKABLE QJSValue readProperty(const QString& name);
    Q_INVOKABLE bool writeProperty(const QString& name, const QJSValue& value);

private:
    JsBridge& m_bridge;
    std::shared_ptr<IScriptObject> m_object;
};

/// Converts values between the script and the host and wraps host objects.
class JsBridge {
public:
    JsBridge(QJSEngine& engine, ScriptWatchdog& watchdog);

    /// Runs the prelude (proxy factory, global-function factory, array helper). False when the
    /// engine refused it, which does not happen with a working engine.
    bool Install();

    QJSValue ToJs(const ScriptValue& value);
    ScriptValue FromJs(const QJSValue& value);

    /// A script-side proxy for `object`; null for a null object.
    QJSValue Wrap(std::shared_ptr<IScriptObject> object);
    /// Defines `name` as a global function forwarding to the method of the wrapped object.
    void DefineGlobalMethod(const QJSValue& proxy, const QString& name);

    /// After this, calls on host objects do nothing and return undefined.
    void Close() { m_closed = true; }
    bool IsClosed() const { return m_closed; }

    ScriptWatchdog& Watchdog() { return m_watchdog; }
    /// Raises `error` in the script as an Error whose "number" is the error's code.
    void Throw(const ScriptError& error);

private:
    QJSEngine& m_engine;
    ScriptWatchdog& m_watchdog;
    QJSValue m_makeProxy;
    QJSValue m_defineGlobal;
    bool m_closed = false;
};

} // namespace ombrel
