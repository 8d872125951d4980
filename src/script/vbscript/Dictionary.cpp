/*
 * Implements a script dictionary as a vector of key and item pairs in insertion order, plus a hash
 * index from a text form of each key to its position in the vector. Invoke picks the operation by
 * its lower-case name, and KeyOf turns the key argument into that text before any lookup. The two
 * tables must agree: appending records the new position, while removing or renaming a key rebuilds
 * the index through Reindex.
 */
#include "Dictionary.h"
#include "platform/AsciiText.h"

#include "Interpreter.h"
#include "Operators.h"

#include <cctype>
#include <cmath>

namespace ombrel::vbs {

Dictionary::~Dictionary()
{
    ReleaseReferences();
}

void Dictionary::Footprint(MemoryWalk& walk) const
{
    walk.AddBytes(sizeof(*this) + m_entries.size() * sizeof(m_entries[0]));
    for (const auto& [key, item] : m_entries) {
        walk.AddValue(key);
        walk.AddValue(item);
    }
    for (const auto& [text, position] : m_index)
        walk.AddBytes(text.capacity() + 64); // hash node
}

void Dictionary::ReleaseReferences()
{
    // Only values that own arrays or objects can start a long chain; the rest dies in place
    // (moving every entry out would double the memory of a big dictionary as it goes).
    std::vector<Value> values;
    for (auto& [key, item] : m_entries) {
        if (key.arr || key.obj)
            values.push_back(std::move(key));
        if (item.arr || item.obj)
            values.push_back(std::move(item));
    }
    // Both tables are emptied before the values are released, so a terminator that reaches this
    // dictionary finds it empty and consistent.
    m_entries.clear();
    m_index.clear();
    ReleaseDeferred(values);
}

namespace {

// An entry: key and item, and the node of the index.
constexpr std::size_t kEntryBytes = 2 * sizeof(Value) + 64;

// Keys of different subtypes stay apart ("1" and 1); numbers compare by value.
bool KeyText(const Value& key, bool textCompare, std::string& out)
{
    // The first letter keeps the kinds apart: the string "1" becomes "s1" and the number 1 becomes
    // "n1".
    switch (key.type) {
    case VType::String:
        out = "s";
        // With text comparison "Ab" and "AB" both give "sab"; otherwise they stay two keys.
        for (char c : key.s)
            out += textCompare ? Lower1252(c) : c;
        return true;
    case VType::Object:
        // Objects are compared by identity. The entry holds the key object, so its address cannot
        // pass to another object while the key is stored.
        out = "o" + std::to_string(reinterpret_cast<std::uintptr_t>(key.obj.get()));
        return true;
    case VType::Array:
        return false;
    case VType::Empty:
        out = "e";
        return true;
    case VType::Null:
        out = "z";
        return true;
    default: {
        // 1 and 1.0 both give "n1", and negative zero gives "n0" like zero. The 1e15 limit below
        // also keeps the cast within long long; other values are written with 17 digits so that
        // close doubles stay distinct.
        double d = 0;
        if (ToDouble(key, d) != 0)
            return false;
        // Whole numbers (the usual keys) without the cost of formatting a double.
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            out = "n" + std::to_string(static_cast<long long>(d));
        else
            out = "n" + FormatDouble(d, 17);
        return true;
    }
    }
}

} // namespace

// On false the error has already been raised, so callers just return.
bool Dictionary::KeyOf(Interpreter& in, const Value& key, std::string& out) const
{
    return KeyText(key, m_textCompare, out) || in.Raise(err::TypeMismatch);
}

// Takes time in proportion to the number of entries. Needed whenever positions shift or a key's
// text changes: removing "b" from a, b, c moves c from position 2 to 1.
void Dictionary::Reindex()
{
    m_index.clear();
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        std::string key;
        if (KeyText(m_entries[k].first, m_textCompare, key))
            m_index[key] = k;
    }
}

// Enumerating yields the keys, not the items, as copies in insertion order.
bool Dictionary::Enumerate(Interpreter&, std::vector<Value>& items)
{
    for (const auto& e : m_entries)
        items.push_back(e.first);
    return true;
}

bool Dictionary::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    // Raises the error itself when the count is wrong, so a false result needs no further
    // handling.
    auto need
        = [&](std::size_t n) { return args.size() == n || in.Raise(err::WrongArgumentCount); };
    const bool put = kind == InvokeKind::Let || kind == InvokeKind::Set;
    if (name.empty() || name == "item") {
        if (put) {
            if (!need(2))
                return false;
            std::string key;
            if (!KeyOf(in, args[0], key))
                return false;
            // Set stores the value as passed, Let stores what CopyValue makes of it.
            Value v = kind == InvokeKind::Set ? args[1] : CopyValue(args[1]);
            if (auto it = m_index.find(key); it != m_index.end())
                AssignSlot(m_entries[it->second].second, std::move(v));
            else {
                // Charged before either table changes, so a refusal leaves the dictionary as it
                // was. The key "abc" has the text "sabc", which adds 2 * 4 bytes to kEntryBytes.
                if (!in.ChargeMemory(kEntryBytes + 2 * key.size()))
                    return false;
                // The size before the append is the position of the new entry, so this line must
                // come before emplace_back.
                m_index[key] = m_entries.size();
                m_entries.emplace_back(args[0], std::move(v));
            }
            return true;
        }
        if (!need(1))
            return false;
        std::string key;
        if (!KeyOf(in, args[0], key))
            return false;
        if (auto it = m_index.find(key); it != m_index.end()) {
            result = m_entries[it->second].second;
            return true;
        }
        // Reading a missing key adds it with an empty item.
        if (!in.ChargeMemory(kEntryBytes + 2 * key.size()))
            return false;
        m_index[key] = m_entries.size();
        m_entries.emplace_back(args[0], Value());
        result = Value();
        return true;
    }
    if (name == "add") {
        if (!need(2))
            return false;
        std::string key;
        if (!KeyOf(in, args[0], key))
            return false;
        // Unlike assigning through item, add refuses a key that is present and leaves its item
        // alone.
        if (m_index.count(key))
            return in.Raise(err::DuplicateKey);
        if (!in.ChargeMemory(kEntryBytes + 2 * key.size()))
            return false;
        m_index[key] = m_entries.size();
        m_entries.emplace_back(args[0], CopyValue(args[1]));
        result = Value();
        return true;
    }
    // Tests for a key without adding it, which reading through item would do.
    if (name == "exists") {
        if (!need(1))
            return false;
        std::string key;
        if (!KeyOf(in, args[0], key))
            return false;
        result = Value::Bool(m_index.count(key) != 0);
        return true;
    }
    if (name == "count") {
        result = Value::Long(static_cast<std::int64_t>(m_entries.size()));
        return true;
    }
    // Both arrays follow the order of the entries, so the same subscript in keys and items belongs
    // to one pair.
    if (name == "keys" || name == "items") {
        std::vector<Value> out;
        for (const auto& e : m_entries)
            out.push_back(name == "keys" ? e.first : e.second);
        result = MakeArray1(std::move(out));
        return true;
    }
    if (name == "remove") {
        if (!need(1))
            return false;
        std::string key;
        if (!KeyOf(in, args[0], key))
            return false;
        auto it = m_index.find(key);
        if (it == m_index.end())
            return in.Raise(err::ElementNotFound);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
        // Erasing moves all later entries down by one, and their old positions in the index would
        // point at the wrong pairs.
        Reindex();
        result = Value();
        return true;
    }
    // The compare mode is kept.
    if (name == "removeall") {
        m_entries.clear();
        m_index.clear();
        result = Value();
        return true;
    }
    if (name == "comparemode") {
        if (put) {
            std::int32_t mode = 0;
            if (!in.Fail(ToLong(args.back(), mode)))
                return false;
            // The index texts were made under the current mode, so it may change only while there
            // are no entries. Mode 1 selects text comparison and any other number binary.
            if (!m_entries.empty())
                return in.Raise(err::InvalidCall);
            m_textCompare = mode == 1;
            return true;
        }
        result = Value::Long(m_textCompare ? 1 : 0);
        return true;
    }
    // Renames a key in place: the entry keeps its position and its item. Only assignment is
    // handled, so reading "key" ends in the error below.
    if (name == "key" && put) {
        if (!need(2))
            return false;
        std::string oldKey, newKey;
        // Both keys are converted and checked before anything changes, so a failed rename leaves
        // the entry under its old key.
        if (!KeyOf(in, args[0], oldKey) || !KeyOf(in, args[1], newKey))
            return false;
        auto it = m_index.find(oldKey);
        if (it == m_index.end())
            return in.Raise(err::ElementNotFound);
        if (m_index.count(newKey))
            return in.Raise(err::DuplicateKey);
        m_entries[it->second].first = args[1];
        Reindex();
        return true;
    }
    return in.Raise(
        err::NoSuchMember, std::string(ErrorDescription(err::NoSuchMember)) + ": '" + name + "'");
}

} // namespace ombrel::vbs
