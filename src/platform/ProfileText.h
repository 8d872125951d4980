#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ombrel {

/// One line of an INI text as the private-profile calls see it.
///
/// Lines end at CR LF, LF or a lone CR. A line whose first non-blank byte is '[' and which has a
/// ']' later is a section header (the name is what lies between the '[' and the last ']',
/// trimmed). A line with '=' is a key (name trimmed, value trimmed) unless it starts with ';'
/// (a comment) or its name is empty. Everything else is kept but never looked at.
struct ProfileLine {
    enum class Kind { Other, Section, Key, Blank };
    Kind kind = Kind::Other;
    std::string_view name; ///< section or key name, trimmed
    std::string_view value; ///< key value, trimmed

    /// Classifies the line's content (without its line end).
    static ProfileLine Parse(std::string_view content);
    /// The end of the line that starts at `pos` (after its line end); `contentEnd` is where the
    /// line end starts.
    static std::size_t End(std::string_view text, std::size_t pos, std::size_t& contentEnd);
};

/// Blanks (spaces, tabs) off both ends.
std::string_view TrimBlanks(std::string_view s);
/// One pair of enclosing quotes ("..." or '...') removed.
std::string_view StripQuotes(std::string_view v);

/// The text of an INI file, indexed once for the lookups of the private-profile calls. It refers
/// to the text it was given, which must outlive it. Lines before the first header belong to no
/// section. Of several sections with the same name (letter case aside) only the first one
/// counts, and in it only the first key of a name.
///
/// The index holds one entry per section; the keys of a section are indexed the first time the
/// section is looked up, so a large file costs little more than its own bytes. Not for use from
/// several threads at once.
class ProfileText {
public:
    explicit ProfileText(std::string_view text);

    /// The value of a key, trimmed, one pair of enclosing quotes removed; no value when the
    /// section or key is missing.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    /// Section names in file order, each name once (its first spelling); empty names left out.
    std::vector<std::string> SectionNames() const;
    /// Key names of the section in file order, each name once.
    std::vector<std::string> KeyNames(std::string_view section) const;

    /// A section: its header line up to the next header (or the end of the text).
    struct Span {
        std::string_view name;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    /// All sections in file order, duplicates included.
    const std::vector<Span>& Sections() const { return m_sections; }
    /// Where the first header starts (the end of the lines that belong to no section).
    std::size_t PreambleEnd() const
    {
        return m_sections.empty() ? m_text.size() : m_sections[0].begin;
    }
    /// The index in Sections() of the first section of the name.
    std::optional<std::size_t> FindSection(std::string_view name) const;

private:
    struct Key {
        std::string_view name;
        std::string_view value;
    };
    struct Keys {
        std::vector<Key> inFileOrder; ///< the first key of each name
        std::vector<std::uint32_t> byName; ///< indices into inFileOrder, sorted by name
    };
    const Keys& KeysOf(std::size_t section) const;

    std::string_view m_text;
    std::vector<Span> m_sections;
    std::vector<std::uint32_t> m_byName; ///< indices into m_sections, sorted by name, then order
    mutable std::unordered_map<std::size_t, Keys> m_keys;
};

} // namespace ombrel
