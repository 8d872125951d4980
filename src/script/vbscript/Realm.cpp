/*
 * Registers the procedures and classes of each added program by name and keeps the program alive,
 * because both maps point into its tree. A later declaration replaces an earlier one of the same
 * name, and lookups return null for unknown names.
 */
#include "Realm.h"

namespace ombrel::vbs {

Program& Realm::Add(std::unique_ptr<Program> program)
{
    // Procedures and classes are known before any global code of the text runs.
    for (const ProcedureDecl* p : program->procedures)
        m_procedures[p->name] = p;
    for (const ClassDecl* c : program->classes)
        m_classes[c->name] = c;
    if (program->optionExplicit)
        m_optionExplicit = true;
    // Only the owning pointer moves, so the addresses just stored in the maps, and the reference
    // returned, stay valid when the vector grows.
    m_programs.push_back(std::move(program));
    return *m_programs.back();
}

const ProcedureDecl* Realm::FindProcedure(const std::string& lowerName) const
{
    auto it = m_procedures.find(lowerName);
    return it == m_procedures.end() ? nullptr : it->second;
}

const ClassDecl* Realm::FindClass(const std::string& lowerName) const
{
    auto it = m_classes.find(lowerName);
    return it == m_classes.end() ? nullptr : it->second;
}

} // namespace ombrel::vbs
