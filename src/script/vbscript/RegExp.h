/*
 * Declares the script-visible objects for regular expressions. RegExpObject runs the searches, and
 * its Execute returns a ValueCollection of MatchObject values, each of which hands out its
 * captures as another ValueCollection. Matches hold their own copies of text and captures, so
 * later changes to the RegExpObject don't affect them.
 */
#pragma once

#include "Object.h"

namespace ombrel::vbs {

/// New RegExp: Pattern, Global, IgnoreCase, MultiLine, Test, Execute, Replace.
class RegExpObject : public Object {
public:
    std::string TypeName() const override { return "IRegExp2"; }
    bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args, InvokeKind kind,
        Value& result) override;

private:
    // Source text only; it is compiled when a search runs.
    std::string m_pattern;
    // Makes Execute and Replace go past the first match; Test ignores it.
    bool m_global = false;
    bool m_ignoreCase = false;
    bool m_multiLine = false;
};

/// A read-only list of values with Count, Item (default) and For Each.
class ValueCollection : public Object {
public:
    ValueCollection(std::string typeName, std::vector<Value> items)
        : m_typeName(std::move(typeName))
        , m_items(std::move(items))
    { }
    std::string TypeName() const override { return m_typeName; }
    bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args, InvokeKind kind,
        Value& result) override;
    bool Enumerate(Interpreter& in, std::vector<Value>& items) override;

private:
    // Name reported to scripts, which lets one class serve as both the match list and the capture
    // list.
    std::string m_typeName;
    std::vector<Value> m_items;
};

/// One match: Value (default), FirstIndex, Length, SubMatches.
class MatchObject : public Object {
public:
    MatchObject(std::string value, std::int64_t firstIndex, std::vector<Value> subMatches)
        : m_value(std::move(value))
        , m_firstIndex(firstIndex)
        , m_subMatches(std::move(subMatches))
    { }
    std::string TypeName() const override { return "IMatch2"; }
    bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args, InvokeKind kind,
        Value& result) override;

private:
    std::string m_value;
    // Zero-based offset of the match in the searched text.
    std::int64_t m_firstIndex;
    // Captures in order, so group 1 is at index 0.
    std::vector<Value> m_subMatches;
};

} // namespace ombrel::vbs
