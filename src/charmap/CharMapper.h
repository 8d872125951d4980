#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "charmap/CharTextTable.h"

namespace ombrel {

/// ApplyCharMapping over a precomputed form of one CharTextTable.
///
/// The rewrite is defined as one whole-string replacement per byte value in ascending order, so
/// that a text inserted for a lower value (and the timestamp text) is itself rewritten by the
/// texts of higher values. In the display direction that result depends only on each original
/// byte, so the mapper precomputes one expansion per byte value and rewrites a block in a single
/// pass. The send direction matches texts against the string left by the lower values and keeps
/// the passes (its strings are short: input line, hotkey and script texts).
///
/// An expansion is capped at kMaxExpansion bytes: a table whose texts nest into each other over
/// many values would otherwise grow without bound (30 characters per level). Tables that stay
/// below the cap give exactly the pass-by-pass result.
///
/// CMainFrame keeps one mapper for the settings record's table and rebuilds it whenever the table
/// changes (settings loaded or imported, the mapping dialog closed with OK); the display, the
/// session and the send host read it by reference.
class CharMapper {
public:
    static constexpr std::size_t kMaxExpansion = 4096;

    CharMapper()
        : CharMapper(CharTextTable {})
    { }
    explicit CharMapper(const CharTextTable& table);

    const CharTextTable& Table() const { return m_table; }

    /// Rewrites `text` in place. `sendDirection` false = byte values become their texts, true =
    /// texts become byte values. `timestampPrefix` is the formatter's timestamp text (beginning
    /// with a line feed) when timestamps are on; it is used in the display direction only. Returns
    /// true only with a prefix and when the text ended with a line feed. The send direction and
    /// the display direction without prefix apply the table whatever its active flag (callers
    /// check it); with a prefix the flag decides whether the texts are applied at all.
    bool Apply(std::string& text, bool sendDirection,
        std::optional<std::string_view> timestampPrefix = std::nullopt) const;

    /// The text a single byte value becomes in the display direction without timestamps.
    const std::string& Expansion(unsigned char value) const { return m_expansion[value]; }
    /// True when some expansion reached kMaxExpansion and was cut.
    bool Truncated() const { return m_truncated; }
    /// The same for the expansions that depend on a timestamp prefix (line feed and the values
    /// below it whose texts reach a line feed).
    bool TruncatedWith(std::string_view timestampPrefix) const;

private:
    using LocalExpansions = std::array<std::string, '\n' + 1>;

    bool BuildLocalExpansions(std::string_view prefix, LocalExpansions& local) const;
    void ExpandDisplay(std::string& text) const;
    void ExpandWithTimestamps(std::string& text, std::string_view prefix) const;

    CharTextTable m_table;
    std::array<std::string, CharTextTable::kSlots> m_expansion;
    std::array<bool, CharTextTable::kSlots> m_changes {}; ///< the expansion is not the byte itself
    std::array<bool, CharTextTable::kSlots> m_changesWithTimestamps {};
    std::bitset<CharTextTable::kSlots> m_reachesLf; ///< values below LF whose expansion meets an LF
    bool m_anyChange = false;
    bool m_truncated = false;
};

/// One-off form for callers without a mapper at hand (builds the expansions each call).
bool ApplyCharMapping(std::string& text, bool sendDirection,
    std::optional<std::string_view> timestampPrefix, const CharTextTable& table);

/// The literal definition: one whole-string replacement per byte value 1 ... 255 in ascending
/// order. Used for the send direction, and as the reference the mapper is checked against.
bool ApplyCharMappingByPasses(std::string& text, bool sendDirection,
    std::optional<std::string_view> timestampPrefix, const CharTextTable& table);

} // namespace ombrel
