#include "PlotFeed.h"

#include <algorithm>
#include <cmath>

namespace ombrel {

PlotFeed::PlotFeed(std::size_t capacity)
    : m_data(capacity)
    , m_start(std::chrono::steady_clock::now())
    , m_wallStart(std::chrono::system_clock::now())
    , m_worker([this] { Work(); })
{ }

PlotFeed::~PlotFeed()
{
    {
        std::lock_guard in(m_inMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void PlotFeed::SetActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // What came while hidden was not read, so a line begun then is not whole.
    ResetLine();
}

bool PlotFeed::Configure(PlotFormat format, const std::string& regex, std::string* error)
{
    // Checked here, so that the caller hears of a bad expression at once; the worker builds
    // its own.
    PlotLineParser check;
    const bool ok = check.Configure(format, regex, error);
    {
        std::lock_guard in(m_inMutex);
        m_configPending = true;
        m_format = format;
        m_regex = regex;
    }
    m_wake.notify_one();
    return ok;
}

void PlotFeed::ResetLine()
{
    {
        std::lock_guard in(m_inMutex);
        m_resetNext = true;
    }
}

double PlotFeed::Seconds() const
{
    std::lock_guard lock(m_dataMutex);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

std::chrono::system_clock::time_point PlotFeed::WallStart() const
{
    std::lock_guard lock(m_dataMutex);
    return m_wallStart;
}

void PlotFeed::Received(std::string_view bytes)
{
    if (!m_active || bytes.empty())
        return;
    // One clock reading per block: the lines of a block arrived together.
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard in(m_inMutex);
        if (m_pending.size() + bytes.size() > kMaxPending) {
            m_dropped += bytes.size();
            m_resetNext = true; // the line that was cut is junk
            return;
        }
        m_pending.append(bytes);
        m_blockEnds.push_back({ m_pending.size(), now, std::exchange(m_resetNext, false) });
    }
    m_wake.notify_one();
}

void PlotFeed::PlotValue(std::string_view series, double value)
{
    // A NaN or an infinity has no place on an axis.
    if (!m_active || !std::isfinite(value))
        return;
    std::lock_guard lock(m_dataMutex);
    m_data.AddValue(series, value, Seconds());
}

void PlotFeed::Clear()
{
    std::lock_guard lock(m_dataMutex);
    m_data.Clear();
    // A CSV header stays known: the device does not send it again.
    m_start = std::chrono::steady_clock::now();
    m_wallStart = std::chrono::system_clock::now();
}

void PlotFeed::Flush()
{
    std::unique_lock in(m_inMutex);
    m_idle.wait(in, [&] { return m_pending.empty() && !m_busy && !m_configPending; });
}

std::int64_t PlotFeed::SampleCount() const
{
    std::lock_guard lock(m_dataMutex);
    return m_data.NextSample();
}

std::uint64_t PlotFeed::DroppedBytes() const
{
    std::lock_guard in(m_inMutex);
    return m_dropped;
}

void PlotFeed::Work()
{
    std::string work;
    std::vector<BlockEnd> ends;
    std::unique_lock in(m_inMutex);
    for (;;) {
        m_wake.wait(in, [&] { return m_stop || !m_pending.empty() || m_configPending; });
        if (m_stop)
            return;
        if (m_configPending) {
            m_configPending = false;
            m_parser.Configure(m_format, m_regex);
        }
        work.clear();
        ends.clear();
        work.swap(m_pending);
        ends.swap(m_blockEnds);
        m_busy = true;
        in.unlock();

        // The lines are read without the samples' lock and go in under it a batch at a time:
        // taking the lock for every line would keep the painter waiting behind the worker.
        std::size_t from = 0;
        for (const BlockEnd& block : ends) {
            if (block.resetBefore)
                m_parser.Reset();
            m_parser.Feed(std::string_view(work).substr(from, block.end - from),
                [&](std::span<const PlotField> fields) { Stage(fields, block.when); });
            from = block.end;
            if (m_staged.size() >= kCommitLines)
                Commit();
        }
        Commit();
        // A large buffer from a flood is not kept for the quiet that follows.
        if (work.capacity() > (1u << 20))
            std::string().swap(work);

        in.lock();
        m_busy = false;
        if (m_pending.empty() && !m_configPending)
            m_idle.notify_all();
    }
}

std::uint32_t PlotFeed::NameIndex(std::string_view name)
{
    const std::size_t count = m_names.size();
    std::size_t i = m_nameHint < count ? m_nameHint : 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (m_names[i] == name) {
            m_nameHint = i + 1;
            return static_cast<std::uint32_t>(i);
        }
        if (++i == count)
            i = 0;
    }
    m_names.emplace_back(name);
    m_nameHint = 0;
    return static_cast<std::uint32_t>(count);
}

void PlotFeed::Stage(std::span<const PlotField> fields, std::chrono::steady_clock::time_point when)
{
    StagedLine line { m_stagedValues.size(), 0, when };
    for (const PlotField& f : fields)
        m_stagedValues.push_back({ NameIndex(f.name), f.value });
    line.end = m_stagedValues.size();
    m_staged.push_back(line);
}

void PlotFeed::Commit()
{
    if (m_staged.empty())
        return;
    std::vector<PlotField> fields;
    {
        std::lock_guard lock(m_dataMutex);
        for (const StagedLine& line : m_staged) {
            fields.clear();
            for (std::size_t i = line.begin; i < line.end; ++i)
                fields.push_back({ m_names[m_stagedValues[i].name], m_stagedValues[i].value });
            // Counted from the start under the lock: a Clear may have moved it, and a line that
            // came before it then counts as at the new start.
            const double seconds = std::chrono::duration<double>(line.when - m_start).count();
            m_data.AddLine(fields, std::max(seconds, 0.0));
        }
    }
    m_staged.clear();
    m_stagedValues.clear();
    // Names the data no longer knows (a Clear) would pile up otherwise.
    if (m_names.size() > 4 * PlotData::kMaxSeries)
        m_names.clear();
}

} // namespace ombrel
