/*
 * Turns the kept samples of all series into CSV text, one row per sample number. The rings are
 * walked side by side with one read index each, and a row takes the lowest sample number still
 * unread. Text gathers in one buffer that goes to the caller's callback in large pieces. No lock
 * is taken here, so samples shared with a worker need their lock held for the whole call.
 */
#include "PlotCsv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

namespace ombrel {

namespace {

void AppendNumber(std::string& out, double value)
{
    // The shortest text that reads back as the same double.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc())
        out.append(buf, end);
}

// localtime_r is slow and takes a lock: a run of samples within one second shares its text.
struct TimeCache {
    std::time_t second = -1;
    char text[64] = {};
};

void AppendTime(
    std::string& out, std::chrono::system_clock::time_point start, double seconds, TimeCache& cache)
{
    using namespace std::chrono;
    // Rounded, not cut, so that a product just below a whole microsecond does not lose one.
    const auto at = start + microseconds(std::llround(seconds * 1e6));
    const auto micros = duration_cast<microseconds>(at.time_since_epoch()).count();
    std::time_t whole = static_cast<std::time_t>(micros / 1'000'000);
    long fraction = static_cast<long>(micros % 1'000'000);
    // Division truncates towards zero, so times before the epoch need a borrow: -1250000 gives -1
    // and -250000, which becomes second -2 and fraction 750000.
    if (fraction < 0) {
        fraction += 1'000'000;
        --whole;
    }
    if (whole != cache.second) {
        std::tm tm {};
        localtime_r(&whole, &tm);
        std::snprintf(cache.text, sizeof cache.text, "%04d-%02d-%02dT%02d:%02d:%02d",
            tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        cache.second = whole;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, ".%06ld", fraction);
    out += cache.text;
    out += buf;
}

} // namespace

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside the field is doubled: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool WritePlotCsv(const PlotData& data, std::chrono::system_clock::time_point start,
    const std::function<bool(std::string_view)>& write)
{
    const auto& series = data.AllSeries();
    std::string out = "sample,seconds,time";
    for (const auto& s : series) {
        out += ',';
        out += CsvField(s->name);
    }
    out += "\r\n";

    // A merge over the series by sample number: every ring is in order already.
    std::vector<std::size_t> next(series.size(), 0);
    TimeCache cache;
    constexpr std::size_t kFlushAt = 256 * 1024;
    for (;;) {
        // The maximum stands for "no sample left". With samples 0, 2 in one ring and 1, 2 in
        // another, the rows are 0, 1 and 2, and only the last has both values.
        std::int64_t sample = std::numeric_limits<std::int64_t>::max();
        double seconds = 0;
        for (std::size_t k = 0; k < series.size(); ++k) {
            const SeriesRing& ring = series[k]->ring;
            // Strictly less, so when several series hold the sample, the first of them gives the
            // row its time.
            if (next[k] < ring.Size() && ring.SampleAt(next[k]) < sample) {
                sample = ring.SampleAt(next[k]);
                seconds = ring.SecondsAt(next[k]);
            }
        }
        if (sample == std::numeric_limits<std::int64_t>::max())
            break;
        out += std::to_string(sample);
        out += ',';
        AppendNumber(out, seconds);
        out += ',';
        AppendTime(out, start, seconds, cache);
        for (std::size_t k = 0; k < series.size(); ++k) {
            out += ',';
            const SeriesRing& ring = series[k]->ring;
            // Only a series that has this sample moves on; the others leave an empty field and
            // keep their place.
            if (next[k] < ring.Size() && ring.SampleAt(next[k]) == sample)
                AppendNumber(out, ring.ValueAt(next[k]++));
        }
        out += "\r\n";
        // Checked after whole rows only, so a piece never ends inside a row.
        if (out.size() >= kFlushAt) {
            if (!write(out))
                return false;
            out.clear();
        }
    }
    // Without samples this still writes the header.
    return write(out);
}

} // namespace ombrel
