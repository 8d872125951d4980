/*
 * Moves the display's text to and from document files. Saving turns the coloured segments into
 * runs and writes them as one rich-text stream; opening reads the whole file, replaces the shown
 * text and appends either coloured runs or plain bytes. A file that cannot be opened gives false,
 * with the reason in the error string if the caller passed one.
 */
#include "COmbrelView.h"

#include "display/rtf/RtfStream.h"

#include <QFile>

namespace ombrel {

bool COmbrelView::SaveDocument(const QString& path, QString* error) const
{
    std::vector<ColoredRun> runs;
    for (const auto& seg : m_document.Segments(0, m_document.Length())) {
        std::string text = m_document.Substr(seg.begin, seg.end);
        // The rich-text stream marks line ends itself; a CR in front of an LF is part of it.
        std::string clean;
        clean.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // "a\r\nb" becomes "a\nb"; a CR with no LF after it is kept.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            clean.push_back(text[i]);
        }
        runs.push_back({ std::move(clean), seg.rgb });
    }
    const std::string rtf = WriteRtf(runs, m_font.family().toStdString(), m_font.pixelSize());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const auto written = file.write(rtf.data(), static_cast<qint64>(rtf.size()));
    // A short write counts as failure, and the flush brings out errors of data that was still
    // buffered.
    if (written != static_cast<qint64>(rtf.size()) || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool COmbrelView::OpenDocument(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    // Cleared only after the file has opened, so a wrong path leaves the shown text alone.
    ClearDisplay();
    if (LooksLikeRtf(bytes)) {
        for (const auto& run : ReadRtf(bytes))
            m_document.Append(run.text, run.rgb);
    } else {
        m_document.Append(bytes, 0x000000);
    }
    ScheduleUpdate();
    return true;
}

} // namespace ombrel
