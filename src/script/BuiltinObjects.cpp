/*
 * Gives scripts a small in-process dictionary object, created by looking up its ProgID in a table
 * of factories. Scripts reach it through Invoke, which dispatches by name without regard to case;
 * operations on a key turn it into a text id with KeyOf and search the entries one by one for that
 * id. Entries stay in the order they were added, and a failed call fills in the ScriptError and
 * returns false.
 */
#include "BuiltinObjects.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace ombrel {

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    return AsciiEqualNoCase(a, b);
}

/// Keys compare by type and text, so 1 and "1" are different keys, as in the classic object.
std::string KeyOf(const ScriptValue& v)
{
    switch (v.type) {
    case ScriptValue::Type::Int:
        return "n" + std::to_string(v.intValue);
    case ScriptValue::Type::Double: {
        // A whole double is written like an integer, so 1.0 and 1 share the id "n1". The 1e15
        // bound keeps the cast in range; larger values, infinities and NaN take the %.17g form
        // below, as do fractions: 0.5 gives "n0.5".
        if (v.doubleValue == std::trunc(v.doubleValue) && std::abs(v.doubleValue) < 1e15)
            return "n" + std::to_string(static_cast<long long>(v.doubleValue));
        char buf[40];
        std::snprintf(buf, sizeof buf, "n%.17g", v.doubleValue);
        return buf;
    }
    case ScriptValue::Type::Bool:
        return v.boolValue ? "b1" : "b0";
    case ScriptValue::Type::String:
        return "s" + v.stringValue;
    default:
        return "e";
    }
}

class ScriptDictionary final : public IScriptObject {
public:
    bool HasMethod(std::string_view name) const override
    {
        for (const char* m : { "Add", "Exists", "Item", "Items", "Keys", "Remove", "RemoveAll" })
            if (SameName(name, m))
                return true;
        return false;
    }

    std::vector<std::string> MethodNames() const override
    {
        return { "Add", "Exists", "Item", "Items", "Keys", "Remove", "RemoveAll" };
    }

    bool Invoke(std::string_view name, const std::vector<ScriptValue>& args, ScriptValue& result,
        ScriptError& error) override
    {
        // Add, Remove and RemoveAll leave this Empty as their result, and so does Item for a key
        // that is not there.
        result = ScriptValue::Empty();
        if (SameName(name, "Count")) {
            result = ScriptValue::FromInt(static_cast<std::int32_t>(m_entries.size()));
            return true;
        }
        if (SameName(name, "RemoveAll")) {
            m_entries.clear();
            return true;
        }
        if (SameName(name, "Keys") || SameName(name, "Items")) {
            const bool keys = SameName(name, "Keys");
            std::vector<ScriptValue> out;
            out.reserve(m_entries.size());
            for (const auto& e : m_entries)
                out.push_back(keys ? e.key : e.item);
            result = ScriptValue::FromArray(std::move(out));
            return true;
        }
        // Count has to be answered before this check, since HasMethod does not list it. Past the
        // check only Exists, Item, Add and Remove are left, and they all need a key in args[0].
        if (!HasMethod(name))
            return Fail(error, "Object doesn't support this property or method", 438);
        if (args.empty())
            return Fail(error, "Wrong number of arguments or invalid property assignment", 450);
        const auto it = Find(args[0]);
        if (SameName(name, "Exists")) {
            result = ScriptValue::FromBool(it != m_entries.end());
        } else if (SameName(name, "Item")) {
            if (it != m_entries.end())
                result = it->item;
        } else if (SameName(name, "Add")) {
            if (args.size() < 2)
                return Fail(error, "Wrong number of arguments or invalid property assignment", 450);
            if (it != m_entries.end())
                return Fail(error,
                    "This key is already associated with an element of this collection", 457);
            // The id serves comparison only; the key is stored as given, so that Keys and
            // Enumerate report it with its own type.
            m_entries.push_back({ KeyOf(args[0]), args[0], args[1] });
        } else if (SameName(name, "Remove")) {
            if (it == m_entries.end())
                return Fail(error, "Element not found", 32811);
            m_entries.erase(it);
        }
        return true;
    }

    // Appends copies of the keys, so what `items` already holds stays, and later changes to the
    // dictionary do not affect the list.
    bool Enumerate(std::vector<ScriptValue>& items) override
    {
        for (const auto& e : m_entries) // a Dictionary enumerates its keys
            items.push_back(e.key);
        return true;
    }

private:
    struct Entry {
        std::string id;
        ScriptValue key;
        ScriptValue item;
    };

    std::vector<Entry>::iterator Find(const ScriptValue& key)
    {
        const std::string id = KeyOf(key);
        return std::find_if(
            m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.id == id; });
    }

    static bool Fail(ScriptError& error, const char* text, int number)
    {
        error.description = text;
        error.errorNumber = number;
        // The number fills the low 16 bits: 438 is 0x1B6 and gives 0x800A01B6.
        error.scode = 0x800A0000U | static_cast<std::uint32_t>(number);
        return false;
    }

    std::vector<Entry> m_entries; // insertion order, as Keys and Items report it
};

using Factory = std::function<std::shared_ptr<IScriptObject>()>;

const std::pair<const char*, Factory> kObjects[] = {
    { "Scripting.Dictionary", [] { return std::make_shared<ScriptDictionary>(); } },
};

} // namespace

std::shared_ptr<IScriptObject> CreateBuiltinObject(std::string_view progId, bool& known)
{
    // `known` is set on both ways out, so the caller need not initialise it. Each successful call
    // makes a new, empty object.
    for (const auto& [name, factory] : kObjects) {
        if (SameName(progId, name)) {
            known = true;
            return factory();
        }
    }
    known = false;
    return nullptr;
}

} // namespace ombrel
