#pragma once

#include <memory>
#include <string_view>

#include "ScriptEngine.h"

namespace ombrel {

/// The automation objects a script can create with CreateActiveX, by ProgID (compared without
/// regard to case). `known` tells an unknown ProgID from an object whose creation failed.
///
/// Built in: "Scripting.Dictionary" (methods Add, Exists, Item, Items, Keys, Remove, RemoveAll;
/// property Count).
std::shared_ptr<IScriptObject> CreateBuiltinObject(std::string_view progId, bool& known);

} // namespace ombrel
