/*
 * Holds the fields of the script's Err object and answers reads, writes and the calls "clear" and
 * "raise" on it. Set copies an error in, and Clear empties the fields again. Raising builds a
 * separate RuntimeError, fills its gaps from the held fields and passes it to the interpreter; the
 * held fields stay as they are. Member names are compared in lower case, so callers must pass them
 * lowered.
 */
#include "ErrObject.h"

#include "Interpreter.h"

namespace ombrel::vbs {

void ErrObject::Set(const RuntimeError& error)
{
    m_number = error.number;
    m_description = error.description;
    // The name an error report adds ("...: 'LBound'") is not part of Err.Description.
    const std::string plain = ErrorDescription(error.number);
    // Only the exact shape of plain text, colon, space and quoted name is cut; other descriptions
    // stay whole. If the plain text is "Type mismatch" (13 characters), "Type mismatch: 'LBound'"
    // matches in its first 16 characters, ends in a quote and is stored as "Type mismatch".
    if (!plain.empty() && m_description.size() > plain.size() + 3
        && m_description.compare(0, plain.size() + 3, plain + ": '") == 0
        && m_description.back() == '\'')
        m_description = plain;
    m_source = error.source;
    m_helpFile = error.helpFile;
    m_helpContext = error.helpContext;
}

void ErrObject::Clear()
{
    m_number = 0;
    m_description.clear();
    m_source.clear();
    m_helpFile.clear();
    m_helpContext = 0;
}

bool ErrObject::Invoke(Interpreter& in, const std::string& name, std::vector<Value>& args,
    InvokeKind kind, Value& result)
{
    const bool put = kind == InvokeKind::Let;
    // An assignment carries the new value as its last argument, so args must not be empty here.
    // Whatever is left after taking it would be an index, which is refused.
    if (put) {
        Value v = args.back();
        args.pop_back();
        if (!args.empty())
            return in.Raise(err::WrongArgumentCount);
        if (name.empty() || name == "number") {
            std::int32_t n = 0;
            if (!in.Fail(ToLong(v, n)))
                return false;
            m_number = n;
            return true;
        }
        std::string text;
        if (name == "description" || name == "source" || name == "helpfile") {
            if (!in.Fail(ToStr(v, text)))
                return false;
            (name == "description"     ? m_description
                    : name == "source" ? m_source
                                       : m_helpFile)
                = text;
            return true;
        }
        if (name == "helpcontext") {
            std::int32_t n = 0;
            if (!in.Fail(ToLong(v, n)))
                return false;
            m_helpContext = n;
            return true;
        }
        return in.Raise(err::NoSuchMember);
    }
    if (name.empty() || name == "number") {
        if (!args.empty())
            return in.Raise(err::WrongArgumentCount);
        result = Value::Long(m_number);
        return true;
    }
    if (name == "description") {
        result = Value::Str(m_description);
        return true;
    }
    if (name == "source") {
        result = Value::Str(m_source);
        return true;
    }
    if (name == "helpfile") {
        result = Value::Str(m_helpFile);
        return true;
    }
    if (name == "helpcontext") {
        result = Value::Long(m_helpContext);
        return true;
    }
    if (name == "clear") {
        Clear();
        result = Value();
        return true;
    }
    if (name == "raise") {
        // Err.Raise number [, source [, description [, helpfile [, helpcontext]]]]. An omitted
        // argument keeps what the Err object holds and has not been cleared.
        if (args.empty() || args.size() > 5)
            return in.Raise(err::WrongArgumentCount);
        std::int32_t n = 0;
        if (!in.Fail(ToLong(args[0], n)))
            return false;
        // Positive numbers are the 16-bit error numbers; negative ones are full codes.
        if (n == 0 || n > 0xFFFF)
            return in.Raise(err::InvalidCall);
        // An argument that is Empty counts as omitted, so a later one can be given without those
        // before it.
        auto given = [&](std::size_t k) { return args.size() > k && args[k].type != VType::Empty; };
        RuntimeError e;
        e.number = MapRaisedNumber(n);
        e.source = m_source.empty() ? kRuntimeSource : m_source;
        // The description falls back in steps: the held text, the standard text of the number,
        // then a fixed one. A given description replaces the outcome below.
        e.description = m_description;
        if (e.description.empty())
            e.description = ErrorDescription(e.number);
        if (e.description.empty())
            e.description = kUnknownError;
        e.helpFile = m_helpFile;
        e.helpContext = m_helpContext;
        // A failed conversion ends the call with the conversion's own error instead of the one
        // being raised.
        if (given(1) && !in.Fail(ToStr(args[1], e.source)))
            return false;
        if (given(2) && !in.Fail(ToStr(args[2], e.description)))
            return false;
        if (given(3) && !in.Fail(ToStr(args[3], e.helpFile)))
            return false;
        if (given(4)) {
            std::int32_t context = 0;
            if (!in.Fail(ToLong(args[4], context)))
                return false;
            e.helpContext = context;
        }
        return in.RaiseFrom(e);
    }
    return in.Raise(err::NoSuchMember);
}

} // namespace ombrel::vbs
