/*
 * Cuts a byte stream into lines and reads each line's numbers into named fields for a callback.
 * Feed carries an unfinished line from one block to the next and passes each finished one to
 * ParseLine, which picks the reader for the configured format. The header decision, the delimiter
 * and the header names last from line to line until Reset, which Configure also calls. Field names
 * are views into the line or into the parser's own strings, so a callback that keeps them must
 * copy them.
 */
#include "PlotLineParser.h"

#include "PlotNumber.h"

namespace ombrel {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Quotes go only as a pair around the trimmed text; a lone quote stays.
std::string_view Unquote(std::string_view s)
{
    s = Trim(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

// Empty fields are passed on too, so "a,,b" gives three calls and the caller can count columns.
template <typename Fn> void SplitFields(std::string_view line, char delimiter, Fn fn)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(delimiter, start);
        fn(line.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

} // namespace

PlotLineParser::PlotLineParser()
{
    m_fields.reserve(16);
}

bool PlotLineParser::Configure(PlotFormat format, const std::string& regex, std::string* error)
{
    m_format = format;
    // Stays false until the expression has compiled, so after a failure the Regex format yields no
    // fields instead of matching with an unusable expression.
    m_regexValid = false;
    m_groupNames.clear();
    Reset();
    if (format != PlotFormat::Regex)
        return true;
    m_regex = QRegularExpression(QString::fromUtf8(regex));
    if (regex.empty() || !m_regex.isValid()) {
        if (error)
            *error = regex.empty() ? std::string("empty expression")
                                   : m_regex.errorString().toStdString();
        return false;
    }
    m_regex.optimize();
    m_regexValid = true;
    // Named groups name their series; the others are known by their number. An expression
    // without groups plots what it matched as a whole.
    const QStringList names = m_regex.namedCaptureGroups();
    const int groups = m_regex.captureCount();
    // Group 0 is the whole match, so counting starts at 1. In "(?<t>\d+),(\d+)" the series are
    // called "t" and "2".
    for (int i = 1; i <= groups; ++i) {
        const QString name = i < names.size() ? names[i] : QString();
        m_groupNames.push_back(name.isEmpty() ? std::to_string(i) : name.toStdString());
    }
    return true;
}

void PlotLineParser::Reset()
{
    m_partial.clear();
    m_dropping = false;
    m_headerDecided = false;
    m_csv = false;
    // Auto reads CSV with this comma and never picks another; only the Csv format chooses its
    // delimiter from the first line.
    m_delimiter = ',';
    m_header.clear();
}

void PlotLineParser::Feed(std::string_view bytes, const SampleSink& sample)
{
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A plain loop: find_first_of would search the two line ends once per byte.
        std::size_t end = pos;
        const char* const data = bytes.data();
        const std::size_t size = bytes.size();
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        // Reaching the end of the block without a line end means that the line is unfinished.
        if (end == bytes.size())
            end = std::string_view::npos;
        const std::string_view piece
            = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos) {
            // The line goes on in a later block.
            if (!m_dropping && m_partial.size() + piece.size() <= kMaxLine)
                m_partial.append(piece);
            else {
                m_partial.clear();
                // The rest of the overlong line is skipped, across blocks if need be, until its
                // line end; otherwise its tail would be read as a line of its own.
                m_dropping = true;
            }
            return;
        }
        // This line end closes the skipped line, so the next byte starts a fresh one.
        if (m_dropping) {
            m_dropping = false;
        } else if (m_partial.empty()) {
            // The line lies whole within this block and is read in place, without a copy. The
            // length limit applies to lines joined from several blocks.
            ParseLine(piece, sample);
        } else if (m_partial.size() + piece.size() <= kMaxLine) {
            m_partial.append(piece);
            ParseLine(m_partial, sample);
        }
        // Also discards a joined line that was too long. Its end has been seen, so nothing more
        // needs skipping.
        m_partial.clear();
        // CR LF is one line end, but an empty line between yields nothing anyway, so CR and
        // LF each end a line and the empty one after CR is skipped.
        pos = end + 1;
    }
}

void PlotLineParser::ParseLine(std::string_view line, const SampleSink& sample)
{
    // Comes before the header decision, so blank lines ahead of a header do not use up the one
    // chance to take it.
    if (Trim(line).empty())
        return;
    m_fields.clear();
    switch (m_format) {
    case PlotFormat::Regex:
        ParseRegex(line);
        break;
    case PlotFormat::Csv:
        if (!m_headerDecided) {
            // Set before the attempt, because only the first line that is not blank may be a
            // header. If it is refused, the line is read as data and its columns go by number.
            m_headerDecided = true;
            m_csv = true;
            m_delimiter = line.find(',') != std::string_view::npos ? ','
                : line.find(';') != std::string_view::npos         ? ';'
                : line.find('\t') != std::string_view::npos        ? '\t'
                                                                   : ',';
            // A first line of numbers only is data without a header.
            if (TakeHeader(line, m_delimiter, false))
                return;
        }
        ParseCsv(line);
        break;
    case PlotFormat::Auto:
        if (!m_headerDecided) {
            m_headerDecided = true;
            // Only a comma-separated line of names counts as a header, so that a greeting
            // printed before the numbers is not taken for one.
            if (line.find(',') != std::string_view::npos && TakeHeader(line, ',', true)) {
                m_csv = true;
                return;
            }
        }
        if (m_csv)
            ParseCsv(line);
        else
            ParsePlotter(line);
        break;
    case PlotFormat::Plotter:
        ParsePlotter(line);
        break;
    }
    // A line without any number does not reach the callback, so it produces no sample.
    if (!m_fields.empty())
        sample(m_fields);
}

// Takes the line as column names if enough fields look like names: every field with requireAll,
// else at least one. "time,1" is thus a header for Csv, with "1" naming the second column, but not
// for Auto.
bool PlotLineParser::TakeHeader(std::string_view line, char delimiter, bool requireAll)
{
    std::vector<std::string> names;
    bool anyName = false;
    bool allNames = true;
    SplitFields(line, delimiter, [&](std::string_view field) {
        const std::string_view name = Unquote(field);
        // A field with a colon does not count as a name, so in Auto a first line like "a:1,b:2" is
        // left to the plotter reader.
        const bool isName
            = !name.empty() && !ReadPlotNumber(name) && name.find(':') == std::string_view::npos;
        anyName = anyName || isName;
        allNames = allNames && isName;
        names.emplace_back(name);
    });
    if (requireAll ? !allNames : !anyName)
        return false;
    m_header = std::move(names);
    return true;
}

// Positions count from 1; 0 would index before the first name. The names are made on demand and
// kept for later lines.
std::string_view PlotLineParser::PositionName(std::size_t position)
{
    while (m_positionNames.size() < position)
        m_positionNames.push_back(std::to_string(m_positionNames.size() + 1));
    return m_positionNames[position - 1];
}

// For example, "temp: 21.5, hum:40 7" gives temp = 21.5, hum = 40 and "3" = 7, since named values
// count towards the position as well.
void PlotLineParser::ParsePlotter(std::string_view line)
{
    // Tokens split by blanks, tabs and commas; "label:value" names its series, and so does a
    // "label:" standing before its value. Tokens that are no number are skipped.
    std::size_t position = 0;
    std::string_view label;
    std::size_t pos = 0;
    const char* const data = line.data();
    const std::size_t size = line.size();
    while (pos < size) {
        while (pos < size && (IsBlank(data[pos]) || data[pos] == ','))
            ++pos;
        std::size_t end = pos;
        std::size_t colonAt = std::string_view::npos;
        for (; end < size && !IsBlank(data[end]) && data[end] != ','; ++end) {
            // The last colon wins, so "a:b:1" is the value 1 of series "a:b".
            if (data[end] == ':')
                colonAt = end;
        }
        if (end == pos)
            break;
        std::string_view token(data + pos, end - pos);
        const std::size_t colon = colonAt == std::string_view::npos ? colonAt : colonAt - pos;
        pos = end;
        // The token is not empty here, so a missing colon (npos) cannot equal its last index.
        if (colon == token.size() - 1) {
            label = token.substr(0, colon);
            continue;
        }
        std::string_view name = label;
        // A label serves only the very next token, even if that turns out to be no number.
        label = {};
        if (colon != std::string_view::npos) {
            name = token.substr(0, colon);
            token = token.substr(colon + 1);
        }
        const auto value = ReadPlotNumber(token);
        if (!value)
            continue;
        ++position;
        m_fields.push_back({ name.empty() ? PositionName(position) : name, *value });
    }
}

void PlotLineParser::ParseCsv(std::string_view line)
{
    std::size_t column = 0;
    SplitFields(line, m_delimiter, [&](std::string_view field) {
        // Counted before the number is read, so a gap does not shift the names: without a header,
        // "1,,3" fills series "1" and "3". The plotter reader, in contrast, counts only the
        // numbers it finds.
        ++column;
        const auto value = ReadPlotNumber(Unquote(field));
        if (!value)
            return;
        // Columns beyond the header, or with an empty name in it, go by their number.
        const bool named = column <= m_header.size() && !m_header[column - 1].empty();
        m_fields.push_back(
            { named ? std::string_view(m_header[column - 1]) : PositionName(column), *value });
    });
}

void PlotLineParser::ParseRegex(std::string_view line)
{
    if (!m_regexValid)
        return;
    // Bytes as Latin-1: each byte one character, so nothing in a line is lost to decoding.
    const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    // Only the first match in the line is used.
    const QRegularExpressionMatch match = m_regex.match(text);
    if (!match.hasMatch())
        return;
    const auto read = [&](int group, std::string_view name) {
        // Converting back to Latin-1 restores the line's own bytes. The array must outlive the
        // view that the number is read from.
        const QByteArray captured = match.captured(group).toLatin1();
        if (const auto value = ReadPlotNumber(Trim(
                std::string_view(captured.constData(), static_cast<std::size_t>(captured.size())))))
            m_fields.push_back({ name, *value });
    };
    if (m_groupNames.empty()) {
        read(0, PositionName(1));
        return;
    }
    // Entry i belongs to group i + 1, the order in which Configure filled the names. A group that
    // holds no number adds no field, and the others keep their names.
    for (std::size_t i = 0; i < m_groupNames.size(); ++i)
        read(static_cast<int>(i + 1), m_groupNames[i]);
}

} // namespace ombrel
