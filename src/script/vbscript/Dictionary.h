#pragma once

#include "Object.h"

#include <deque>

#include <unordered_map>

namespace ombrel::vbs {

/// Scripting.Dictionary: keys in insertion order, Item as the default member.
class Dictionary : public Object {
public:
    ~Dictionary() override;
    std::string TypeName() const override { return "Dictionary"; }
    bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args, InvokeKind kind,
        Value& result) override;
    bool Enumerate(Interpreter& in, std::vector<Value>& items) override;
    void ReleaseReferences() override;
    void Footprint(MemoryWalk& walk) const override;

private:
    bool KeyOf(Interpreter& in, const Value& key, std::string& out) const;
    void Reindex();

    // A deque grows in blocks: a big dictionary never needs its old and new storage at once.
    std::deque<std::pair<Value, Value>> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
    bool m_textCompare = false;
};

} // namespace ombrel::vbs
