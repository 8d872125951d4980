#pragma once

#include "MemoryMeter.h"
#include "Value.h"

#include <memory>
#include <string>
#include <vector>

namespace ombrel::vbs {

class Interpreter;

/// How a member is reached: read (or called as a function), written with Let or Set, or
/// called as a statement whose result is dropped.
enum class InvokeKind { Get, Let, Set, Call };

/// An object as scripts see it: the Err object, RegExp, Dictionary, instances of script
/// classes and wrapped host objects all come through here.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    virtual std::string TypeName() const = 0;
    /// `name` is lower case; empty means the default member. For Let and Set the value is the
    /// last argument. On failure returns false after raising the error in `in`.
    virtual bool Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
        InvokeKind kind, Value& result)
        = 0;
    /// Items for For Each; false (after raising 451 or another error) when not a collection.
    virtual bool Enumerate(Interpreter& in, std::vector<Value>& items);
    /// Drops every value the object holds; the interpreter calls it when the script ends so
    /// that objects referring to each other in a ring are freed too.
    virtual void ReleaseReferences() { }
    /// Adds the bytes the object holds (its values through `walk`) for the memory ceiling.
    virtual void Footprint(MemoryWalk& walk) const { walk.AddBytes(64); }
};

} // namespace ombrel::vbs
