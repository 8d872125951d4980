#pragma once

#include <QRegularExpression>

#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel {

/// How received text lines carry their numbers ("Plot"/"Format").
enum class PlotFormat {
    Auto = 0, ///< the plotter form, or CSV when the first line is a comma-separated header
    Plotter = 1, ///< values split by blanks, tabs or commas, optionally as label:value
    Csv = 2, ///< the first line names the series, each further line holds their values
    Regex = 3, ///< a regular expression whose capture groups are the series
};

/// One number of a line and the series it belongs to. The name is valid during the callback.
struct PlotField {
    std::string_view name;
    double value = 0;
};

/// Cuts received bytes into lines (CR, LF or CR LF end one; a line may span blocks) and reads
/// the numbers of each line in the chosen format. A line without a number gives no sample.
class PlotLineParser {
public:
    using SampleSink = std::function<void(std::span<const PlotField>)>;

    /// A longer line than this is junk (a binary stream, a missing line end): it is dropped
    /// whole rather than kept growing.
    static constexpr std::size_t kMaxLine = 64 * 1024;

    PlotLineParser();

    /// Sets the format; for Regex also the expression. False with a reason when the expression
    /// does not compile: the parser then reads no numbers until configured again.
    bool Configure(PlotFormat format, const std::string& regex, std::string* error = nullptr);
    [[nodiscard]] PlotFormat Format() const { return m_format; }

    /// Calls `sample` once for every complete line that holds a number, in order.
    void Feed(std::string_view bytes, const SampleSink& sample);
    /// Forgets the partial line and the CSV header (a new connection, a cleared plot).
    void Reset();

private:
    void ParseLine(std::string_view line, const SampleSink& sample);
    void ParsePlotter(std::string_view line);
    void ParseCsv(std::string_view line);
    void ParseRegex(std::string_view line);
    bool TakeHeader(std::string_view line, char delimiter, bool requireAll);
    std::string_view PositionName(std::size_t position);

    PlotFormat m_format = PlotFormat::Auto;
    QRegularExpression m_regex;
    bool m_regexValid = false;
    std::vector<std::string> m_groupNames; ///< series name of each capture group (1..n)
    std::string m_partial; ///< the line begun in an earlier block
    bool m_dropping = false; ///< the line grew past kMaxLine: skip to its end
    bool m_headerDecided = false; ///< CSV/Auto: the first line has been looked at
    bool m_csv = false; ///< Auto found a header: read as CSV
    char m_delimiter = ',';
    std::vector<std::string> m_header;
    /// "1", "2", ... for unnamed values; a deque, so that growing it keeps the names where they
    /// are (the fields of a line point into them).
    std::deque<std::string> m_positionNames;
    std::vector<PlotField> m_fields;
};

} // namespace ombrel
