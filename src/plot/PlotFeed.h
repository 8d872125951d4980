#pragma once

#include "PlotData.h"
#include "PlotLineParser.h"

#include <chrono>
#include <string>
#include <string_view>

namespace ombrel {

/// The plot's end of the receive road: while active it reads the numbers of every received
/// block into the kept samples, and takes the values scripts plot. Inactive (the plot hidden)
/// it does no work at all. Times count from the start or the last Clear.
class PlotFeed {
public:
    explicit PlotFeed(std::size_t capacity = PlotData::kDefaultCapacity);

    void SetActive(bool active);
    [[nodiscard]] bool IsActive() const { return m_active; }

    /// The line format; false with a reason for a regular expression that does not compile.
    bool Configure(PlotFormat format, const std::string& regex, std::string* error = nullptr);

    /// A received block, in order.
    void Received(std::string_view bytes);
    /// A value a script plots.
    void PlotValue(std::string_view series, double value);
    /// Forgets all samples; the sample numbers and the seconds start again.
    void Clear();
    /// A new connection: a line begun on the old one does not join the new one.
    void ResetLine() { m_parser.Reset(); }

    [[nodiscard]] PlotData& Data() { return m_data; }
    [[nodiscard]] const PlotData& Data() const { return m_data; }
    [[nodiscard]] std::chrono::system_clock::time_point WallStart() const { return m_wallStart; }
    /// Seconds since the start, now.
    [[nodiscard]] double Seconds() const;

private:
    PlotData m_data;
    PlotLineParser m_parser;
    bool m_active = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::system_clock::time_point m_wallStart;
};

} // namespace ombrel
