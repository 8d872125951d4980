#pragma once

#include "Ast.h"
#include "Object.h"

#include <memory>
#include <unordered_map>

namespace ombrel::vbs {

/// An object made with New from a script Class.
class ClassInstance : public Object {
public:
    ClassInstance(Interpreter& in, const ClassDecl& decl);
    ~ClassInstance() override;

    std::string TypeName() const override { return m_decl.original; }
    bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args, InvokeKind kind,
        Value& result) override;
    bool Enumerate(Interpreter& in, std::vector<Value>& items) override;
    void ReleaseReferences() override;
    void Footprint(MemoryWalk& walk) const override;

    const ClassDecl& Decl() const { return m_decl; }
    Value* Field(const std::string& name);
    /// Runs Class_Initialize (after the fields exist).
    bool Initialize(Interpreter& in);
    /// Calls a member from inside the class (private members allowed).
    bool InvokeMember(Interpreter& in, const std::string& name, std::vector<Value>& args,
        InvokeKind kind, Value& result, bool fromInside, bool& found);

private:
    Interpreter* m_in;
    std::shared_ptr<bool> m_alive;
    const ClassDecl& m_decl;
    std::unordered_map<std::string, Value> m_fields;
    std::unordered_map<std::string, bool> m_publicField;
};

} // namespace ombrel::vbs
