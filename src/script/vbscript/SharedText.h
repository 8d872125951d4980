#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ombrel::vbs {

/// The text of a string value. Copies share one buffer until one of them is changed (copy on
/// write), so passing a long text to a function or storing it in an array costs no copy.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) { Assign(std::move(text)); }
    SharedText& operator=(std::string text)
    {
        Assign(std::move(text));
        return *this;
    }

    const std::string& str() const { return m_text ? *m_text : EmptyText(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    std::size_t size() const { return m_text ? m_text->size() : 0; }
    bool empty() const { return size() == 0; }
    const char* data() const { return str().data(); }
    const char* c_str() const { return str().c_str(); }
    char operator[](std::size_t k) const { return str()[k]; }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    /// Bytes the buffer takes, and whether other values share it (it is then counted once).
    std::size_t capacity() const { return m_text ? m_text->capacity() : 0; }
    bool Shared() const { return m_text && m_text.use_count() > 1; }
    const void* Buffer() const { return m_text.get(); }

    /// The buffer for changing in place; a shared one is copied first.
    std::string& Mutable()
    {
        if (!m_text)
            m_text = std::make_shared<std::string>();
        else if (m_text.use_count() > 1)
            m_text = std::make_shared<std::string>(*m_text);
        return *m_text;
    }
    void clear() { m_text.reset(); }
    SharedText& operator+=(std::string_view tail)
    {
        Mutable().append(tail);
        return *this;
    }
    /// Moves the text out, without a copy when no other value shares it.
    std::string Take()
    {
        if (!m_text)
            return {};
        std::string out = m_text.use_count() > 1 ? *m_text : std::move(*m_text);
        m_text.reset();
        return out;
    }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.str() == b.str(); }

private:
    void Assign(std::string text)
    {
        if (text.empty())
            m_text.reset();
        else
            m_text = std::make_shared<std::string>(std::move(text));
    }
    static const std::string& EmptyText()
    {
        static const std::string empty;
        return empty;
    }

    std::shared_ptr<std::string> m_text;
};

} // namespace ombrel::vbs
