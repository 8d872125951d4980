/*
 * Copies script source in one forward pass and changes only declarations of the form `function
 * Item::Event`. Run looks at the next character and picks a copier: comments, quoted text and
 * regular expressions are taken whole, so nothing inside them is mistaken for a declaration, while
 * words go to Word, which offers each "function" to TryHandler. The steps share m_pos, the next
 * unread byte, and m_regexAllowed, which remembers from the last token whether a slash would start
 * a regular expression or divide. The output has the same length as the input.
 */
#include "JsSourceRewrite.h"

namespace ombrel {

namespace {

// ASCII only: a byte above 0x7F ends a name.
bool IsIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool IsIdentPart(char c)
{
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

class Rewriter {
public:
    explicit Rewriter(std::string_view src)
        : m_src(src)
    {
        m_out.reserve(src.size());
    }

    std::string Run()
    {
        while (m_pos < m_src.size()) {
            const char c = m_src[m_pos];
            if (c == '/' && Peek(1) == '/') {
                CopyUntilLineEnd();
            } else if (c == '/' && Peek(1) == '*') {
                CopyBlockComment();
            } else if (c == '"' || c == '\'' || c == '`') {
                CopyQuoted(c);
                m_regexAllowed = false;
            } else if (c == '/' && m_regexAllowed) {
                CopyRegex();
                m_regexAllowed = false;
            } else if (IsIdentStart(c)) {
                Word();
            } else if (c >= '0' && c <= '9') {
                // Takes letters and dots along, so that 0x1F or 1.5e3 is one token and its letters
                // never reach Word.
                while (m_pos < m_src.size() && (IsIdentPart(m_src[m_pos]) || m_src[m_pos] == '.'))
                    m_out.push_back(m_src[m_pos++]);
                m_regexAllowed = false;
            } else {
                // After a closing bracket a slash divides, as in `a[0] / 2`; after other
                // punctuation it opens a literal, as in `x = /ab/`. Blanks leave the state as it
                // was.
                if (!IsSpace(c))
                    m_regexAllowed = !(c == ')' || c == ']' || c == '}');
                m_out.push_back(c);
                ++m_pos;
            }
        }
        // Empties the member, so a Rewriter serves for one Run.
        return std::move(m_out);
    }

private:
    char Peek(std::size_t ahead) const
    {
        return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : '\0';
    }

    void CopyUntilLineEnd()
    {
        // The line break stays unread; Run copies it as a blank.
        while (m_pos < m_src.size() && m_src[m_pos] != '\n')
            m_out.push_back(m_src[m_pos++]);
    }

    void CopyBlockComment()
    {
        const std::size_t end = m_src.find("*/", m_pos + 2);
        const std::size_t stop = end == std::string_view::npos ? m_src.size() : end + 2;
        m_out.append(m_src.substr(m_pos, stop - m_pos));
        m_pos = stop;
    }

    void CopyQuoted(char quote)
    {
        m_out.push_back(m_src[m_pos++]);
        while (m_pos < m_src.size()) {
            const char c = m_src[m_pos];
            m_out.push_back(c);
            ++m_pos;
            // The byte after a backslash is copied unseen, so an escaped quote does not close the
            // string.
            if (c == '\\' && m_pos < m_src.size()) {
                m_out.push_back(m_src[m_pos++]);
            } else if (c == quote || (c == '\n' && quote != '`')) {
                return;
            }
        }
    }

    void CopyRegex()
    {
        // Inside brackets a slash is an ordinary character: `/[/]/` ends at its last slash, not at
        // the second.
        bool inClass = false;
        m_out.push_back(m_src[m_pos++]);
        while (m_pos < m_src.size()) {
            const char c = m_src[m_pos];
            if (c == '\n')
                return;
            m_out.push_back(c);
            ++m_pos;
            if (c == '\\' && m_pos < m_src.size() && m_src[m_pos] != '\n') {
                m_out.push_back(m_src[m_pos++]);
            } else if (c == '[') {
                inClass = true;
            } else if (c == ']') {
                inClass = false;
            } else if (c == '/' && !inClass) {
                return;
            }
        }
    }

    // Advances the caller's position and not m_pos, so a match can be tried and given up without
    // consuming input.
    std::string_view ReadIdent(std::size_t& pos) const
    {
        const std::size_t start = pos;
        while (pos < m_src.size() && IsIdentPart(m_src[pos]))
            ++pos;
        return m_src.substr(start, pos - start);
    }

    std::size_t SkipSpace(std::size_t pos) const
    {
        while (pos < m_src.size() && IsSpace(m_src[pos]))
            ++pos;
        return pos;
    }

    void Word()
    {
        std::size_t pos = m_pos;
        const std::string_view word = ReadIdent(pos);
        // An expression follows these words, so the slash in `return /x/` starts a literal, while
        // the one in `count / 2` divides.
        m_regexAllowed = word == "return" || word == "typeof" || word == "case" || word == "in"
            || word == "of" || word == "delete" || word == "void" || word == "throw"
            || word == "new" || word == "else" || word == "do";
        if (word != "function" || !TryHandler(pos)) {
            m_out.append(word);
            m_pos = pos;
        }
    }

    // At the end of the keyword "function": matches `ws Item ws :: ws Event`.
    bool TryHandler(std::size_t afterKeyword)
    {
        // Nothing is written until the whole pattern has matched, so after a false return Word can
        // copy "function" as it stands. An anonymous `function (` fails here because no name
        // follows.
        std::size_t pos = SkipSpace(afterKeyword);
        if (pos == afterKeyword || pos >= m_src.size() || !IsIdentStart(m_src[pos]))
            return false;
        const std::size_t itemStart = pos;
        const std::string_view item = ReadIdent(pos);
        const std::size_t gap1 = pos;
        pos = SkipSpace(pos);
        if (m_src.substr(pos, 2) != "::")
            return false;
        const std::string_view space1 = m_src.substr(gap1, pos - gap1);
        const std::size_t gap2 = pos + 2;
        pos = SkipSpace(gap2);
        if (pos >= m_src.size() || !IsIdentStart(m_src[pos]))
            return false;
        const std::string_view space2 = m_src.substr(gap2, pos - gap2);
        const std::string_view event = ReadIdent(pos);

        // `function Item :: Event(x)` comes out as `function Item$$Event  (x)`, with both blanks
        // now before the parenthesis.
        m_out.append(m_src.substr(m_pos, itemStart - m_pos)); // "function" and its blank
        m_out.append(item);
        m_out.append(kJsEventSeparator);
        m_out.append(event);
        // The blanks around "::" move behind the name, keeping any line breaks among them.
        m_out.append(space1);
        m_out.append(space2);
        m_pos = pos;
        m_regexAllowed = false;
        return true;
    }

    // A view only: the source text must stay alive until Run returns.
    std::string_view m_src;
    std::string m_out;
    std::size_t m_pos = 0;
    // True at the start, since a script may open with a regular expression.
    bool m_regexAllowed = true;
};

} // namespace

std::string RewriteJsEventHandlers(std::string_view source)
{
    return Rewriter(source).Run();
}

} // namespace ombrel
