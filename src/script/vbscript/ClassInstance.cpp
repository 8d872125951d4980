/*
 * Gives instances of a script class their life cycle and member access. Construction makes an
 * Empty slot for each declared field, Initialize then shapes the array fields and runs
 * Class_Initialize, and destruction runs Class_Terminate while the fields still exist. Access from
 * outside enters through Invoke, which calls InvokeMember with private members hidden; that looks
 * among the fields first, then in the procedure tables of the class declaration. The declaration
 * is held by reference, so it must outlive the instance.
 */
#include "ClassInstance.h"

#include "Interpreter.h"

namespace ombrel::vbs {

ClassInstance::ClassInstance(Interpreter& in, const ClassDecl& decl)
    : m_in(&in)
    , m_alive(in.AliveToken())
    , m_decl(decl)
{
    for (const auto& f : decl.fields) {
        m_publicField[f.name] = f.isPublic;
        m_fields[f.name] = Value();
    }
}

// The shared token is tested first, so m_in is followed only while the token reads true.
ClassInstance::~ClassInstance()
{
    // Class_Terminate runs when the last reference goes, unless the script has ended.
    if (m_alive && *m_alive && m_in->IsAlive()) {
        auto it = m_decl.methods.find("class_terminate");
        if (it != m_decl.methods.end()) {
            RuntimeError saved;
            // A terminator can run in the middle of other code, so the error state is put back
            // afterwards and nothing it raises replaces what the script had.
            m_in->SaveError(saved);
            std::vector<Value> none;
            Value ignored;
            (void)m_in->CallProcedure(*it->second, this, none, ignored);
            m_in->RestoreError(saved);
        }
    }
    // Handing the values over together keeps a long chain of instances from nesting one destructor
    // inside another.
    std::vector<Value> fields;
    fields.reserve(m_fields.size());
    for (auto& [name, value] : m_fields)
        fields.push_back(std::move(value));
    ReleaseDeferred(fields);
}

// Empties the slots but leaves their names in the map, and does not run Class_Terminate.
void ClassInstance::ReleaseReferences()
{
    std::vector<Value> fields;
    for (auto& [name, value] : m_fields)
        fields.push_back(std::move(value));
    ReleaseDeferred(fields);
}

void ClassInstance::Footprint(MemoryWalk& walk) const
{
    walk.AddBytes(sizeof(*this) + 256); // with the bucket arrays of both tables
    for (const auto& [name, value] : m_fields) {
        // Each name is stored in both tables, hence the factor 2: a capacity of 15 adds 30 + 128
        // bytes besides the Value.
        walk.AddBytes(sizeof(value) + 2 * name.capacity() + 128); // map nodes of both tables
        walk.AddValue(value);
    }
}

// Returns the live slot, with no check for private fields, or null when the class declares no such
// field.
Value* ClassInstance::Field(const std::string& name)
{
    auto it = m_fields.find(name);
    return it == m_fields.end() ? nullptr : &it->second;
}

bool ClassInstance::Initialize(Interpreter& in)
{
    for (const auto& f : m_decl.fields) {
        if (!f.isArray)
            continue;
        Value& slot = m_fields[f.name];
        // An array declared without bounds keeps this empty array and is not marked fixedSize.
        slot = MakeArray({});
        if (f.bounds.empty())
            continue;
        std::vector<std::int64_t> upper;
        if (!in.EvalBounds(f.bounds, upper))
            return false;
        slot = MakeArray(upper);
        slot.arr->fixedSize = true;
    }
    // A class without the procedure counts as initialized; otherwise a failure inside it becomes
    // the result of Initialize.
    auto it = m_decl.methods.find("class_initialize");
    if (it == m_decl.methods.end())
        return true;
    std::vector<Value> none;
    Value ignored;
    return in.CallProcedure(*it->second, this, none, ignored);
}

// With found true, a false result means that the access itself failed; with found false, no member
// matched and no error has been raised here, so the caller decides what to do.
bool ClassInstance::InvokeMember(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result, bool fromInside, bool& found)
{
    found = true;
    const std::string& member = name.empty() ? m_decl.defaultMember : name;
    if (member.empty()) {
        found = false;
        return false;
    }
    auto visible = [&](const ProcedureDecl* p) { return fromInside || p->isPublic; };
    // Both tables are filled with the same names, so the lookup in m_publicField never adds an
    // entry here.
    if (auto f = m_fields.find(member);
        f != m_fields.end() && (fromInside || m_publicField[member])) {
        Value& slot = f->second;
        if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
            // The new value comes last in args and what is left are subscripts: grid(2, 3) = 7
            // arrives as {2, 3, 7}, giving v = 7 and idx = {2, 3}.
            Value v = args.back();
            args.pop_back();
            if (!args.empty()) {
                if (slot.type != VType::Array || !slot.arr)
                    return in.Raise(err::TypeMismatch);
                std::vector<std::int64_t> idx;
                for (const Value& a : args) {
                    std::int32_t n = 0;
                    if (int err = ToLong(a, n))
                        return in.Raise(err);
                    idx.push_back(n);
                }
                Value stored = CopyValue(v); // before the copy on write: no array in itself
                if (!in.ChargeMemory(MakeUnique(slot) * sizeof(Value)))
                    return false;
                std::size_t off = 0;
                // Looked up only after MakeUnique, so that the offset and the write below use the
                // array this slot now owns.
                if (!slot.arr->Offset(idx, off))
                    return in.Raise(err::SubscriptOutOfRange);
                AssignSlot(slot.arr->items[off], std::move(stored));
                return true;
            }
            if (kind == InvokeKind::Set && v.type != VType::Object)
                return in.Raise(err::ObjectRequired);
            AssignSlot(slot, kind == InvokeKind::Set ? v : CopyValue(v));
            return true;
        }
        if (args.empty()) {
            result = slot;
            return true;
        }
        if (slot.type == VType::Array && slot.arr) {
            std::vector<std::int64_t> idx;
            for (const Value& a : args) {
                std::int32_t n = 0;
                if (int err = ToLong(a, n))
                    return in.Raise(err);
                idx.push_back(n);
            }
            std::size_t off = 0;
            if (!slot.arr->Offset(idx, off))
                return in.Raise(err::SubscriptOutOfRange);
            result = slot.arr->items[off];
            return true;
        }
        // Arguments after a field that holds an object go to that object's default member, asked
        // for by the empty name.
        if (slot.type == VType::Object)
            return in.InvokeObject(slot, "", args, InvokeKind::Get, result);
        return in.Raise(err::TypeMismatch);
    }
    if (kind == InvokeKind::Let || kind == InvokeKind::Set) {
        const auto& table = kind == InvokeKind::Let ? m_decl.letters : m_decl.setters;
        auto p = table.find(member);
        if (p != table.end() && visible(p->second)) {
            // The value counts as an argument: a Property Let with parameters (i, v) needs exactly
            // two.
            if (args.size() != p->second->params.size())
                return in.Raise(err::WrongArgumentCount);
            Value ignored;
            return in.CallProcedure(*p->second, this, args, ignored);
        }
        found = false;
        return false;
    }
    if (auto g = m_decl.getters.find(member); g != m_decl.getters.end() && visible(g->second))
        return in.CallProcedure(*g->second, this, args, result);
    if (auto m = m_decl.methods.find(member); m != m_decl.methods.end() && visible(m->second))
        return in.CallProcedure(*m->second, this, args, result);
    found = false;
    return false;
}

// A private member is reported as missing, just like an unknown one. The message names the class
// when the default member was asked for.
bool ClassInstance::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    bool found = false;
    const bool ok = InvokeMember(in, name, args, kind, result, false, found);
    if (!found)
        return in.Raise(err::NoSuchMember,
            std::string(ErrorDescription(err::NoSuchMember)) + ": '"
                + (name.empty() ? m_decl.original : name) + "'");
    return ok;
}

bool ClassInstance::Enumerate(Interpreter& in, std::vector<Value>& items)
{
    (void)items;
    return in.Raise(err::NotACollection);
}

} // namespace ombrel::vbs
