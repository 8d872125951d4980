#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// The text of an INI file, parsed once, with the lookups and edits of the private-profile calls.
/// It refers to the text it was given, which must outlive it.
///
/// Lines end at CR LF, LF or a lone CR. A line whose first non-blank byte is '[' and which has a
/// ']' later is a section header (the name is what lies between the '[' and the last ']',
/// trimmed). A line with '=' is a key (name trimmed, value trimmed) unless it starts with ';'
/// (a comment) or its name is empty. Everything else is kept but never looked at. Lines before
/// the first header belong to no section.
///
/// Of several sections with the same name (letter case aside) only the first one counts, and in
/// it only the first key of a name. Edits return the whole new text: lines they do not touch come
/// back byte for byte, new lines end in CR LF.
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

    /// The text with the key set: the first such key rewritten in place (keeping its spelling
    /// and line end), else a new line after the last non-blank line of the section, else a new
    /// section at the end. No value when the key name cannot be stored (empty, starting with
    /// '[' or ';', or holding '='). CR and LF are removed from all three strings first.
    std::optional<std::string> WithValue(
        std::string_view section, std::string_view key, std::string_view value) const;
    /// The text without any line of the key in the section (the first section of the name).
    std::string WithoutKey(std::string_view section, std::string_view key) const;
    /// The text without every section of the name: headers and all lines up to the next header.
    std::string WithoutSection(std::string_view section) const;

private:
    enum class Kind { Other, Section, Key, Blank };
    struct Line {
        std::size_t begin = 0;
        std::size_t contentEnd = 0; // where the line end starts
        std::size_t end = 0; // after the line end
        Kind kind = Kind::Other;
        std::string_view name; // section or key name, trimmed
        std::string_view value; // key value, trimmed
    };
    struct Section {
        std::string_view name;
        std::size_t header = 0; // line index of the header
        std::size_t endLine = 0; // line index of the next header (or the line count)
    };

    const Section* FindSection(std::string_view name) const;
    const Line* FindKey(const Section& section, std::string_view key) const;
    void ParseLine(Line& line) const;

    std::string_view m_text;
    std::vector<Line> m_lines;
    std::vector<Section> m_sections;
};

} // namespace ombrel
