#include "PlotFeed.h"

#include <cmath>

namespace ombrel {

PlotFeed::PlotFeed(std::size_t capacity)
    : m_data(capacity)
    , m_start(std::chrono::steady_clock::now())
    , m_wallStart(std::chrono::system_clock::now())
{ }

void PlotFeed::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // What came while hidden was not read, so a line begun then is not whole.
    m_parser.Reset();
}

bool PlotFeed::Configure(PlotFormat format, const std::string& regex, std::string* error)
{
    return m_parser.Configure(format, regex, error);
}

double PlotFeed::Seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void PlotFeed::Received(std::string_view bytes)
{
    if (!m_active || bytes.empty())
        return;
    // One clock reading per block: the lines of a block arrived together.
    const double seconds = Seconds();
    m_parser.Feed(
        bytes, [&](std::span<const PlotField> fields) { m_data.AddLine(fields, seconds); });
}

void PlotFeed::PlotValue(std::string_view series, double value)
{
    // A NaN or an infinity has no place on an axis.
    if (m_active && std::isfinite(value))
        m_data.AddValue(series, value, Seconds());
}

void PlotFeed::Clear()
{
    m_data.Clear();
    // A CSV header stays known: the device does not send it again.
    m_start = std::chrono::steady_clock::now();
    m_wallStart = std::chrono::system_clock::now();
}

} // namespace ombrel
