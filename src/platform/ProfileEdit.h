#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ProfileText.h"

namespace ombrel {

/// The edits of the private-profile calls applied to an INI text held in memory, so that many
/// writes cost one parse and one new text. After any sequence of edits, Text() is byte for byte
/// what the same edits give when each one re-reads the text written by the one before.
///
/// A write updates the first such key in place (keeping its spelling and line end) or adds a line
/// after the last non-blank line of the section (the first section of the name); a new section
/// goes to the end, after a blank line. New lines end in CR LF; lines not edited keep their
/// bytes. Only the sections an edit touches are split into lines.
class ProfileEdit {
public:
    explicit ProfileEdit(std::string text);
    ProfileEdit(const ProfileEdit&) = delete;
    ProfileEdit& operator=(const ProfileEdit&) = delete;

    /// Sets the key; false (and nothing changes) when the key name cannot be stored (empty,
    /// starting with '[' or ';', or holding '='). CR and LF are removed from all three strings.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    /// Removes every line of the key in the first section of the name.
    void RemoveKey(std::string_view section, std::string_view key);
    /// Removes every section of the name: headers and all lines up to the next header.
    void RemoveSection(std::string_view section);

    /// Whether an edit was made (the text may still be the same).
    bool Edited() const { return m_edited; }
    /// The text the edits started from.
    const std::string& Original() const { return m_base; }
    /// The whole text with the edits.
    std::string Text() const;

private:
    struct Line {
        std::string_view bytes; ///< content and line end
        std::size_t contentSize = 0;
        ProfileLine::Kind kind = ProfileLine::Kind::Other;
        std::string_view name; ///< section or key name, inside `bytes`
        bool HasLineEnd() const { return contentSize < bytes.size(); }
    };
    /// A section split into lines, once an edit touches it.
    struct Lines {
        std::vector<Line> lines; ///< the header first (none for the lines before it)
        std::unordered_map<std::string, std::size_t> keys; ///< first line of each key name
        std::size_t lastNonBlank = 0; ///< where a new key goes after
    };
    struct Block {
        std::string_view name; ///< section name; the lines before the first header have none
        std::size_t begin = 0; ///< range in the original text while not split into lines
        std::size_t end = 0;
        bool removed = false;
        Lines* split = nullptr; ///< in m_splits once split
    };

    std::optional<std::size_t> FindBlock(std::string_view name) const;
    Lines& Split(std::size_t block);
    static void Index(Lines& lines);
    std::string_view Own(std::string bytes);
    static Line MakeLine(std::string_view bytes);
    /// The last block that has lines, split; none when the text is empty.
    Lines* LastNonEmptyBlock();

    std::string m_base;
    ProfileText m_index;
    std::vector<Block> m_blocks; ///< [0]: lines before the first header; then sections in order
    std::unordered_map<std::string, std::size_t> m_added; ///< sections added, by lower-case name
    std::deque<Lines> m_splits;
    std::deque<std::string> m_owned; ///< bytes of new and changed lines (stable addresses)
    bool m_edited = false;
};

} // namespace ombrel
