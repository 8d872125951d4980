#pragma once

#include <memory>
#include <vector>

#include <QJSValue>
#include <QObject>
#include <QString>

#include "ScriptEngine.h"

class QJSEngine;

namespace ombrel {

class ScriptWatchdog;

/// The one QObject that script code reaches: it dispatches calls on host objects (the named items
/// and objects made by CreateActiveX) by table index and converts values in both directions.
/// Host objects appear in the script as Proxy objects built by the prelude, so that any method
/// name the object knows can be called without declaring it ahead of time.
class JsBridge : public QObject {
    Q_OBJECT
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

    /// Drops every host object; calls made afterwards fail quietly.
    void Clear();

    Q_INVOKABLE bool hasMethod(int id, const QString& name) const;
    Q_INVOKABLE QJSValue call(int id, const QString& name, const QJSValue& args);
    Q_INVOKABLE QJSValue getProperty(int id, const QString& name);
    Q_INVOKABLE bool setProperty(int id, const QString& name, const QJSValue& value);

private:
    IScriptObject* Lookup(int id) const;
    void Throw(const ScriptError& error);

    QJSEngine& m_engine;
    ScriptWatchdog& m_watchdog;
    std::vector<std::shared_ptr<IScriptObject>> m_objects;
    QJSValue m_makeProxy;
    QJSValue m_defineGlobal;
};

} // namespace ombrel
