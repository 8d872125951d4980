#pragma once

#include "Ast.h"
#include "Object.h"
#include "script/ScriptEngine.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ombrel::vbs {

/// An object the host made reachable by name ("OmbScript").
struct NamedItem {
    std::string name; ///< lower case
    std::shared_ptr<Object> object;
    std::shared_ptr<IScriptObject> host;
    bool globalMembers = false;
};

/// What the script's texts declared globally: procedures, classes, the named items and the
/// syntax trees they point into.
class Realm {
public:
    /// Keeps `program` and makes its procedures and classes known.
    Program& Add(std::unique_ptr<Program> program);
    /// Drops the program added last (an Execute text that declared nothing).
    void DropLast() { m_programs.pop_back(); }
    const Program* Last() const { return m_programs.empty() ? nullptr : m_programs.back().get(); }

    const ProcedureDecl* FindProcedure(const std::string& lowerName) const;
    const ClassDecl* FindClass(const std::string& lowerName) const;
    bool OptionExplicit() const { return m_optionExplicit; }

    void AddItem(NamedItem item) { m_items.push_back(std::move(item)); }
    const std::vector<NamedItem>& Items() const { return m_items; }
    void ClearItems() { m_items.clear(); }

private:
    std::unordered_map<std::string, const ProcedureDecl*> m_procedures;
    std::unordered_map<std::string, const ClassDecl*> m_classes;
    std::vector<NamedItem> m_items;
    std::vector<std::unique_ptr<Program>> m_programs;
    bool m_optionExplicit = false;
};

} // namespace ombrel::vbs
