#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// Watches received bytes for the twelve hotkeys' receive texts. Each pattern keeps its match
/// position between blocks and finds every occurrence, as a search would: a byte that breaks a
/// partial match falls back to the longest part that still fits (so "AB" is found in "AAB" and
/// "\r\n>" in "\r\r\n>"), and after a match the next one may overlap it ("aa" twice in "aaa").
class CAutoReplyMatcher {
public:
    static constexpr int HotkeyCount = 12;
    static constexpr std::size_t MaxPatternLength = 254;

    /// Sets pattern i (already mapped), cut at its first NUL and to MaxPatternLength, and resets
    /// its position. An empty pattern never matches.
    void SetPattern(int i, std::string_view pattern);
    const std::string& Pattern(int i) const { return m_patterns[Index(i)]; }

    /// Bit i set: hotkey i is sent when its pattern has been received.
    void SetMask(std::uint32_t mask) { m_mask = mask; }
    std::uint32_t Mask() const { return m_mask; }

    /// Resets every match position (Start of the terminal mode).
    void ResetPositions() { m_positions.fill(0); }

    /// Feeds received bytes. `fire(i)` is called for each completed pattern, on the byte that
    /// completed it, in ascending hotkey order for one byte. It may change patterns or the mask.
    void Match(std::string_view bytes, const std::function<void(int)>& fire);

private:
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    std::uint32_t m_mask = 0;
    std::array<std::string, HotkeyCount> m_patterns {};
    std::array<std::size_t, HotkeyCount> m_positions {};
    /// Per pattern, for each matched length n: the longest proper prefix that is also a suffix
    /// of its first n bytes (where the match continues after a mismatch or a completion).
    std::array<std::vector<std::size_t>, HotkeyCount> m_fallback {};
};

} // namespace ombrel
