#pragma once

#include "Errors.h"
#include "Object.h"

namespace ombrel::vbs {

/// The Err object: the last error caught under On Error Resume Next, and Err.Raise.
class ErrObject : public Object {
public:
    std::string TypeName() const override { return "ErrObject"; }
    bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args, InvokeKind kind,
        Value& result) override;

    void Set(const RuntimeError& error);
    void Clear();
    int Number() const { return m_number; }

private:
    int m_number = 0;
    std::string m_description;
    std::string m_source;
    std::string m_helpFile;
    int m_helpContext = 0;
};

} // namespace ombrel::vbs
