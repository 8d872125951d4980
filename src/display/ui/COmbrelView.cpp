/*
 * Draws a terminal display on a fixed grid of character cells and lets the user scroll, select,
 * copy and print it. Incoming bytes go through m_formatter into m_document, which keeps raw bytes;
 * they are decoded with m_charset only when painted, measured, copied or printed. Additions don't
 * paint directly: they call ScheduleUpdate, and FlushPendingUpdates later continues the search,
 * syncs the scroll bars and repaints. Selection and matches are byte offsets into the document,
 * while scrolling counts whole lines and columns. Painting, ColumnOf and OffsetAt must therefore
 * agree on how wide each character is.
 */
#include "COmbrelView.h"

#include "CFindBar.h"
#include "display/hex/ui/CHexInputCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ombrel {

namespace {
// Asks for one family with a typewriter hint, then checks through QFontInfo what the system really
// matched. The size and weight are set last because the fallback assignment replaces the whole
// font object. A size of zero or less is raised to 1, as Qt rejects such pixel sizes.
QFont MakeFixedFont(int pixelSize)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(QFont::Normal);
    return font;
}

// Splits 0xRRGGBB into its channels, so 0xFF8000 gives 255, 128, 0; bits above 24 are masked away.
QColor ToColor(std::uint32_t rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The character drawn for a decoded character: control pictures for the C0 controls, so
// nothing received is invisible.
void AppendShown(QString& out, char32_t code)
{
    // Adding the code to 0x2400 gives its control picture, so 0x07 becomes U+2407. Codes from
    // 0x10000 up do not fit one QChar and go through fromUcs4, which yields a surrogate pair.
    if (code < 0x20)
        out.append(QChar(static_cast<char16_t>(0x2400 + code)));
    else if (code < 0x10000)
        out.append(QChar(static_cast<char16_t>(code)));
    else
        out.append(QString::fromUcs4(&code, 1));
}

// Tabs advance to the next multiple of eight columns; a lone CR kept by the mapping rules
// has no glyph of its own.
QString ToDisplayString(std::string_view bytes, DisplayCharset charset)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    // Each pass removes the bytes of one decoded character, so the loop ends only because c.length
    // is at least 1.
    while (!bytes.empty()) {
        const DecodedChar c = DecodeDisplayChar(bytes, charset);
        bytes.remove_prefix(c.length);
        // The do-while adds at least one space even when already on a stop: a length of 5 grows to
        // 8, and a length of 8 grows to 16.
        if (c.code == '\t') {
            do
                out.append(QLatin1Char(' '));
            while (out.size() % 8 != 0);
        } else if (c.code != '\r') {
            AppendShown(out, c.code);
        }
    }
    return out;
}

// The code drawn for a decoded character: control pictures for the C0 controls.
char32_t ShownCode(char32_t code)
{
    // The same mapping as AppendShown, but for the UTF-32 cells of paintEvent, where one element
    // must stay one cell.
    return code < 0x20 ? 0x2400 + code : code;
}

// Room between the frame and the first column.
constexpr double kLeftMargin = 2;

// Backgrounds of the find highlight: every match, and the current one.
const QColor kMatchBackground(255, 240, 120);
const QColor kCurrentMatchBackground(255, 150, 50);
} // namespace

COmbrelView::COmbrelView(
    DisplayOptions& options, const CharMapper& mapper, int fontSize, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_options(options)
    , m_formatter(m_document, options, mapper)
    , m_font(MakeFixedFont(fontSize))
{
    setFrameShape(QFrame::StyledPanel);
    // With both bars permanently shown, the viewport does not change size when content starts to
    // overflow, so text arriving never alters the number of visible lines.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    setFont(m_font);
    // Line height and character width define the grid used by painting, hit testing and scrolling.
    // Both are kept at 1 or more because they are used as divisors.
    const QFontMetrics fm(m_font);
    m_lineHeight = std::max(1, fm.height());
    // The fractional advance, not the rounded one: at 7.2 pixels a rounded 7 moves column 100
    // by 20 pixels.
    m_charWidth = std::max(1.0, QFontMetricsF(m_font).horizontalAdvance(QLatin1Char('M')));
    m_boldFont = m_font;
    m_boldFont.setWeight(QFont::Bold);
    m_rawFont = QRawFont::fromFont(m_font);
    m_rawBold = QRawFont::fromFont(m_boldFont);
    // Looks up the glyphs of the first 256 codes once for the regular (0) and bold (1) font, so
    // DrawCells needs no font query for them. Glyph 0 means the font has no such character, which
    // sends the cell to the fallback path.
    for (int b = 0; b < 2; ++b) {
        const QRawFont& raw = b ? m_rawBold : m_rawFont;
        for (int c = 0; c < 256; ++c) {
            const QChar ch(static_cast<char16_t>(c));
            int count = 1;
            quint32 glyph = 0;
            if (raw.isValid() && raw.glyphIndexesForChars(&ch, 1, &glyph, &count) && count == 1)
                m_latinGlyphs[static_cast<std::size_t>(b)][static_cast<std::size_t>(c)] = glyph;
        }
    }
    // The formatter calls back while it is adding text, so AutoScroll only moves m_firstLine; the
    // scroll bar follows at the next frame.
    m_formatter.SetAutoScrollHandler([this] { AutoScroll(); });
    // A flood's log costs the file system's work; it is done beside the UI thread.
    m_formatter.Log().UseWriterThread();
}

COmbrelView::~COmbrelView() = default;

// Only changes the document and asks for a frame, so many calls in quick succession share one
// repaint.
void COmbrelView::DisplayText(std::string_view bytes, bool received, int colourIndex)
{
    m_formatter.DisplayText(bytes, received, colourIndex);
    ScheduleUpdate();
}

// The first block after EndReceivedRun opens a run: log writes are batched and, with timestamps
// on, one time is fixed for all blocks of the run. Every run opened here has to be closed by
// EndReceivedRun, which ends the batch and clears that time.
void COmbrelView::ShowReceivedBlock(std::string_view bytes)
{
    if (!m_inReceivedRun) {
        m_inReceivedRun = true;
        m_formatter.Log().BeginBatch();
        if (m_options.timestamps)
            m_formatter.SetRunTime(CurrentLocalTime());
    }
    DisplayText(bytes, true, 1);
}

// Shows consecutive blocks that lie joined in one buffer, with `sizes` giving their lengths in
// order. When the formatter reports that block borders make no difference, the whole buffer goes
// through in one call. Otherwise it is cut up: sizes 3 and 5 give bytes 0-2 and 3-7. The sizes
// must not add up to more than the buffer holds, and bytes beyond their sum are not shown.
void COmbrelView::ShowReceivedBlocks(
    std::string_view bytes, const std::vector<std::uint32_t>& sizes)
{
    if (m_formatter.ShowsJoinedBlocksAlike()) {
        ShowReceivedBlock(bytes);
        return;
    }
    std::size_t at = 0;
    for (const std::uint32_t size : sizes) {
        ShowReceivedBlock(bytes.substr(at, size));
        at += size;
    }
}

// Closes the run, if one is open, and settles what happens to the batched log. With writeLog the
// batch is ended or, without a run, the log is flushed; otherwise the batch may linger. It can be
// called without an open run.
void COmbrelView::EndReceivedRun(bool writeLog)
{
    LogFile& log = m_formatter.Log();
    if (m_inReceivedRun) {
        m_inReceivedRun = false;
        m_formatter.SetRunTime(std::nullopt);
        if (writeLog)
            log.EndBatch();
        else
            log.EndBatchLingering();
    } else if (writeLog) {
        log.Flush();
    }
    // Data left pending gets a delayed flush so it does not wait for the next run. m_logFlushDue
    // keeps this to one timer at a time, and the timer is bound to this view, so it cannot fire
    // after the view is destroyed.
    if (log.HasPending() && !m_logFlushDue) {
        m_logFlushDue = true;
        QTimer::singleShot(LogFile::kLingerAge, this, [this] {
            m_logFlushDue = false;
            m_formatter.Log().Flush();
        });
    }
}

void COmbrelView::ShowNote(std::string_view text)
{
    m_formatter.ShowNote(text);
    ScheduleUpdate();
}

void COmbrelView::AppendFormatted(std::string_view text, int colourIndex)
{
    m_document.Append(text, DisplayColour(colourIndex));
    ScheduleUpdate();
}

// The scroll position and selection refer to the old content, so they are reset together with it
// instead of waiting for the next frame.
void COmbrelView::ClearDisplay()
{
    m_document.Clear();
    m_formatter.OnDisplayCleared();
    m_firstLine = 0;
    m_selAnchor = m_selCursor = 0;
    ScheduleUpdate();
}

// The stored bytes stay as they are; only their decoding changes, so a repaint is enough for the
// text itself.
void COmbrelView::SetCharset(DisplayCharset charset)
{
    if (charset == m_charset)
        return;
    m_charset = charset;
    if (m_findBar && !m_findBar->isHidden())
        OnFindPatternChanged(); // the typed text stands for other bytes now
    viewport()->update();
}

// Tells the formatter about the change of form. The delayed search looks at the find bar again
// because it may have been closed before the timer runs.
void COmbrelView::BeginNewForm(bool hexForm)
{
    m_formatter.OnFormChanged(hexForm);
    ScheduleUpdate();
    // Hex bytes are searched in the form the display shows them; the frame has switched its
    // options once this returns.
    if (m_findBar && !m_findBar->isHidden() && m_findBar->HexBytes())
        QTimer::singleShot(0, this, [this] {
            if (m_findBar && !m_findBar->isHidden())
                OnFindPatternChanged();
        });
}

void COmbrelView::AutoScroll()
{
    // Keep the newest line in view: when the insertion line has moved below the visible lines,
    // scroll so that it becomes the last of them.
    const int insertionLine = static_cast<int>(m_document.LineCount()) - 1;
    if (insertionLine > m_firstLine + m_visibleLines)
        m_firstLine = std::max(0, insertionLine - m_visibleLines);
}

void COmbrelView::ScheduleUpdate()
{
    // At most about 60 repaints a second while data keeps coming.
    if (m_updatePending)
        return;
    // The flag stays set until FlushPendingUpdates has really made a frame, including while it
    // puts one off, so there is never a second timer.
    m_updatePending = true;
    QTimer::singleShot(kFrameTime, this, [this] { FlushPendingUpdates(); });
}

void COmbrelView::FlushPendingUpdates()
{
    // While more than a screen of lines comes between two frames, no frame can be read: then a
    // frame every kFloodFrameTime leaves the UI thread to the data.
    const auto now = std::chrono::steady_clock::now();
    const std::size_t lines = m_document.LineCount();
    // A changed generation or a lower line count counts as replaced at once. Testing the lower
    // count first also keeps the unsigned subtraction from wrapping. With 24 visible lines and 100
    // lines at the last frame, 130 lines mean a replaced screen and 120 do not.
    const bool screenReplaced = m_document.Generation() != m_generationAtFrame
        || lines < m_linesAtFrame
        || lines - m_linesAtFrame > static_cast<std::size_t>(std::max(m_visibleLines, 1));
    if (screenReplaced && now - m_lastFrame < kFloodFrameTime) {
        // Rounding up matters: with 3.2 ms left the timer gets 4 ms, whereas 3 ms could fire too
        // early and need another round.
        const auto wait
            = std::chrono::ceil<std::chrono::milliseconds>(kFloodFrameTime - (now - m_lastFrame));
        QTimer::singleShot(wait, this, [this] { FlushPendingUpdates(); });
        return;
    }
    m_lastFrame = now;
    m_linesAtFrame = lines;
    m_generationAtFrame = m_document.Generation();
    m_updatePending = false;
    // Offsets taken under an earlier generation need not point at the same text any more, so the
    // selection and the current match are dropped before the search and the painting use them.
    if (m_seenGeneration != m_document.Generation()) {
        m_seenGeneration = m_document.Generation();
        m_selAnchor = m_selCursor = 0;
        m_currentMatch = std::string::npos;
    }
    ContinueSearch();
    SyncScrollBars();
    viewport()->update();
}

void COmbrelView::SyncScrollBars()
{
    const int lines = static_cast<int>(m_document.LineCount());
    QScrollBar* v = verticalScrollBar();
    // Without the blocker, setRange or setValue could call scrollContentsBy, which would overwrite
    // m_firstLine with the bar's old value and lose the position AutoScroll chose.
    const QSignalBlocker block(v);
    // Scrolling stops when the last line is the last visible one; with no room for a whole line
    // the newest line may go to the top.
    const int maxFirst = std::max(0, lines - std::max(1, m_visibleLines));
    v->setRange(0, maxFirst);
    v->setPageStep(std::max(1, m_visibleLines));
    m_firstLine = std::clamp(m_firstLine, 0, maxFirst);
    v->setValue(m_firstLine);

    // This bar is not blocked, so a shrinking range may call scrollContentsBy. That does no harm
    // because the vertical bar already holds the final m_firstLine. The length is capped at 1 <<
    // 24 before the conversion to int.
    QScrollBar* h = horizontalScrollBar();
    const int columns
        = static_cast<int>(std::min<std::size_t>(m_document.MaxLineLength(), 1 << 24));
    const int visibleColumns = std::max(1, static_cast<int>(viewport()->width() / m_charWidth));
    // The extra column leaves room after the longest line: 100 columns with 80 visible give a
    // maximum of 21.
    h->setRange(0, std::max(0, columns - visibleColumns + 1));
    h->setPageStep(visibleColumns);
}

// The deltas are ignored because the bars count lines and columns, not pixels. The vertical value
// is read back here and the horizontal one is read directly when cells are placed.
void COmbrelView::scrollContentsBy(int, int)
{
    m_firstLine = verticalScrollBar()->value();
    viewport()->update();
}

void COmbrelView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Height of a line in the display font; one line is kept in reserve.
    const int height = viewport()->height();
    // A viewport 400 pixels high with 16-pixel lines gives 24. The result can be 0 or -1 when
    // hardly a line fits, which is why users of m_visibleLines raise it to at least 1 where they
    // need a step or a page.
    m_visibleLines = height == 0 ? 10 : height / m_lineHeight - 1;
    SyncScrollBars();
    PlaceFindBar();
}

// Left edge of a column in viewport pixels; it is negative for columns scrolled out to the left.
double COmbrelView::CellX(int column) const
{
    return kLeftMargin + (column - horizontalScrollBar()->value()) * m_charWidth;
}

// Draws one run of cells with the painter's current pen, cell k at k times m_charWidth from the
// origin. Placing each glyph by itself keeps the grid exact whatever advance the font reports.
// Glyphs found in the raw font are collected and drawn in one call at the end.
void COmbrelView::DrawCells(
    QPainter& painter, QPointF origin, const std::u32string& cells, bool bold) const
{
    const QRawFont& raw = bold ? m_rawBold : m_rawFont;
    const auto& latin = m_latinGlyphs[bold ? 1 : 0];
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(static_cast<qsizetype>(cells.size()));
    positions.reserve(static_cast<qsizetype>(cells.size()));
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const char32_t c = cells[k];
        // A space needs no glyph, since the caller has already filled the background.
        if (c == U' ')
            continue;
        quint32 glyph = 0;
        if (c < 256) {
            glyph = latin[c];
        } else if (c < 0x10000 && raw.isValid()) {
            const QChar ch(static_cast<char16_t>(c));
            int count = 1;
            if (!raw.glyphIndexesForChars(&ch, 1, &glyph, &count) || count != 1)
                glyph = 0;
        }
        const QPointF cell(static_cast<double>(k) * m_charWidth, 0);
        if (glyph != 0) {
            glyphs.push_back(glyph);
            positions.push_back(cell);
        } else {
            // Not in the display font: the fallback font draws it, alone in its cell.
            painter.setFont(bold ? m_boldFont : m_font);
            painter.drawText(origin + cell, QString::fromUcs4(&c, 1));
        }
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(origin, run);
}

void COmbrelView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(m_font);
    const QFontMetricsF fm(m_font);
    const double ascent = fm.ascent();
    const double underlineY = ascent + std::max(1.0, fm.underlinePos());
    const double underlineWidth = std::max(1.0, fm.lineWidth());
    // Only the columns in view are converted and drawn, so very long lines cost what shows.
    const int firstColumn = horizontalScrollBar()->value();
    const int lastColumn = firstColumn + static_cast<int>(viewport()->width() / m_charWidth) + 1;
    // One row more than fits whole, so a partly visible line at the bottom is painted too.
    const int rows = viewport()->height() / m_lineHeight + 1;
    const std::size_t lineCount = m_document.LineCount();
    const std::size_t selBegin = std::min(m_selAnchor, m_selCursor);
    const std::size_t selEnd = std::max(m_selAnchor, m_selCursor);
    const QColor selBackground = palette().color(QPalette::Highlight);
    const QColor selText = palette().color(QPalette::HighlightedText);
    const std::vector<std::size_t>& matches = m_search.Matches();
    const std::size_t patternLength = m_search.PatternLength();

    // Every cell sits at its column of one grid; a run only groups cells of one look so that
    // its background and glyphs go out in one call each.
    // What a character is drawn as: 0 plain, 1 a match, 2 the current match, 3 selected.
    std::u32string run;
    int runColumn = 0;
    const DisplayDocument::Segment* runSeg = nullptr;
    int runState = 0;
    int y = 0;
    // Paints the collected run: background first, then glyphs, then the underline in the same
    // colour. Selection overrides the text colour and any background, and a match overrides the
    // segment's own background. It reads runColumn, runSeg, runState and y, so it must be called
    // before any of these change.
    auto flush = [&] {
        if (run.empty())
            return;
        const QRectF box(
            CellX(runColumn), y, static_cast<double>(run.size()) * m_charWidth, m_lineHeight);
        QColor pen = ToColor(runSeg->rgb);
        if (runState == 3) {
            painter.fillRect(box, selBackground);
            pen = selText;
        } else if (runState != 0) {
            painter.fillRect(box, runState == 2 ? kCurrentMatchBackground : kMatchBackground);
        } else if (runSeg->background != TextStyle::kNoBackground) {
            painter.fillRect(box, ToColor(runSeg->background));
        }
        painter.setPen(pen);
        DrawCells(
            painter, QPointF(box.left(), y + ascent), run, (runSeg->flags & TextStyle::kBold) != 0);
        if (runSeg->flags & TextStyle::kUnderline)
            painter.fillRect(QRectF(box.left(), y + underlineY, box.width(), underlineWidth), pen);
        run.clear();
    };

    for (int row = 0; row < rows; ++row) {
        const std::size_t line = static_cast<std::size_t>(m_firstLine + row);
        if (line >= lineCount)
            break;
        y = row * m_lineHeight;
        const std::size_t lineBegin = m_document.LineStart(line);
        const std::size_t lineEnd = m_document.LineEnd(line);
        // A match may start on an earlier line and reach into this one, so the lookup begins
        // patternLength - 1 bytes before the line. With the line at 100 and a pattern of 4 it
        // starts at 97, whose match covers 97 to 100. An empty pattern starts at the end of the
        // list, so nothing is highlighted.
        std::size_t match = patternLength == 0
            ? matches.size()
            : m_search.FirstAtOrAfter(
                lineBegin >= patternLength ? lineBegin - patternLength + 1 : 0);
        int column = 0;
        const std::vector<DisplayDocument::Segment> segments
            = m_document.Segments(lineBegin, lineEnd);
        for (const auto& seg : segments) {
            std::size_t i = seg.begin;
            while (i < seg.end && column <= lastColumn) {
                const DecodedChar c = DecodeDisplayChar(m_document, i, lineEnd, m_charset);
                // Tabs reach the next stop of 8; a lone CR has no glyph.
                const int width = c.code == '\t' ? 8 - column % 8 : c.code == '\r' ? 0 : 1;
                // Characters left of the view still advance the column but are not drawn. A tab
                // that reaches into the view counts as visible.
                if (width > 0 && column + width > firstColumn) {
                    // The match index only moves forward as the offset grows, so the sorted
                    // matches are passed once per line. A match covers its start up to, but not
                    // including, start plus patternLength.
                    while (match < matches.size() && matches[match] + patternLength <= i)
                        ++match;
                    const bool inMatch = match < matches.size() && matches[match] <= i;
                    const int state = (i >= selBegin && i < selEnd) ? 3
                        : !inMatch                                  ? 0
                        : matches[match] == m_currentMatch          ? 2
                                                                    : 1;
                    if (run.empty() || state != runState || &seg != runSeg) {
                        flush();
                        // A tab cut by the left edge starts at the first visible column: at column
                        // 3 with firstColumn 5 it spans columns 3 to 7, so 3 spaces are added from
                        // column 5.
                        runColumn = std::max(column, firstColumn);
                        runSeg = &seg;
                        runState = state;
                    }
                    if (c.code == '\t')
                        run.append(static_cast<std::size_t>(
                                       column + width - std::max(column, firstColumn)),
                            U' ');
                    else
                        run.push_back(ShownCode(c.code));
                }
                column += width;
                i += c.length;
            }
        }
        // The run must go out before the next row, because runSeg points into this row's segments
        // and y is about to change.
        flush();
    }
}

// Display column at which the byte at `offset` starts, found by adding up the widths from the
// start of its line. An offset beyond the line's end gives the column of that end.
int COmbrelView::ColumnOf(std::size_t offset) const
{
    const std::size_t line = m_document.LineOfOffset(offset);
    const std::size_t end = std::min(offset, m_document.LineEnd(line));
    int column = 0;
    for (std::size_t i = m_document.LineStart(line); i < end;) {
        const DecodedChar c = DecodeDisplayChar(m_document, i, end, m_charset);
        column += c.code == '\t' ? 8 - column % 8 : c.code == '\r' ? 0 : 1;
        i += c.length;
    }
    return column;
}

// Turns a viewport point into a byte offset between characters. Points above the view use its
// first row, points below the last line give the document's end, and points right of a line give
// that line's end.
std::size_t COmbrelView::OffsetAt(const QPoint& pos) const
{
    const int row = std::max(0, pos.y() / m_lineHeight);
    std::size_t line = static_cast<std::size_t>(m_firstLine + row);
    if (line >= m_document.LineCount())
        return m_document.Length();
    // The nearest cell boundary on the grid the glyphs are drawn on.
    const int column = std::max(0,
        static_cast<int>(std::floor((pos.x() - kLeftMargin) / m_charWidth + 0.5))
            + horizontalScrollBar()->value());
    const std::size_t begin = m_document.LineStart(line);
    const std::size_t end = m_document.LineEnd(line);
    // Walk the line so tabs count as the columns they occupy and a character as its bytes.
    int col = 0;
    for (std::size_t i = begin; i < end;) {
        const DecodedChar c = DecodeDisplayChar(m_document, i, end, m_charset);
        const int width = c.code == '\t' ? 8 - col % 8 : c.code == '\r' ? 0 : 1;
        // The first character reaching past the wanted column is the answer. In "ab", tab, "c" the
        // tab fills columns 2 to 7, so column 5 gives offset 2, just before the tab.
        if (col + width > column)
            return i;
        col += width;
        i += c.length;
    }
    return end;
}

void COmbrelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // Equal anchor and cursor mean no selection, so a plain click removes the old one. Later moves
    // change only the cursor, which may end up before the anchor.
    m_selAnchor = m_selCursor = OffsetAt(event->position().toPoint());
    m_selecting = true;
    viewport()->update();
}

void COmbrelView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting)
        return;
    m_selCursor = OffsetAt(event->position().toPoint());
    viewport()->update();
}

void COmbrelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_selecting) {
        m_selecting = false;
        // Announced once when the button is released, not on each move of a drag.
        emit selectionChanged();
    }
}

// Scrolling keys only set the vertical bar, which clamps the value and reports back through
// scrollContentsBy. Home and End do nothing without Ctrl, yet count as handled.
void COmbrelView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    QScrollBar* v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_findBar && !m_findBar->isHidden()) {
            CloseFindBar();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    case Qt::Key_PageUp:
        v->setValue(v->value() - std::max(1, m_visibleLines));
        return;
    case Qt::Key_PageDown:
        v->setValue(v->value() + std::max(1, m_visibleLines));
        return;
    case Qt::Key_Up:
        v->setValue(v->value() - 1);
        return;
    case Qt::Key_Down:
        v->setValue(v->value() + 1);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            v->setValue(0);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            v->setValue(v->maximum());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// Returns the raw bytes between the two selection ends in either order. Both are limited to the
// document's length because the text may have become shorter since they were set, and they are
// reset only at the next frame.
std::string COmbrelView::SelectedText() const
{
    const std::size_t b = std::min({ m_selAnchor, m_selCursor, m_document.Length() });
    const std::size_t e = std::min(std::max(m_selAnchor, m_selCursor), m_document.Length());
    return m_document.Substr(b, e);
}

// An empty selection leaves the clipboard untouched. The clipboard takes ownership of the
// QMimeData object.
void COmbrelView::Copy() const
{
    const std::string bytes = SelectedText();
    if (bytes.empty())
        return;
    // The text as shown, and the exact bytes for those who read them (the hex input does).
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(DisplayBytesToUtf8(bytes, m_charset)));
    mime->setData(
        QString::fromLatin1(CHexInputCtrl::kBinaryMimeType), QByteArray::fromStdString(bytes));
    QApplication::clipboard()->setMimeData(mime);
}

void COmbrelView::SelectAll()
{
    m_selAnchor = 0;
    m_selCursor = m_document.Length();
    viewport()->update();
    emit selectionChanged();
}

// Prints the whole document, whatever is selected or scrolled, using each segment's text colour
// but not its background, bold or underline.
void COmbrelView::Print(QPrinter* printer) const
{
    // 750 twips on every side (1440 twips to the inch).
    constexpr double kMarginInch = 750.0 / 1440.0;
    printer->setPageMargins(
        QMarginsF(kMarginInch * 25.4, kMarginInch * 25.4, kMarginInch * 25.4, kMarginInch * 25.4),
        QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(printer))
        return;
    QFont font = m_font;
    // Screen pixels are taken as 96 to the inch, so a 12-pixel font becomes 75 pixels at 600 dots
    // per inch.
    font.setPixelSize(std::max(1, m_font.pixelSize() * printer->resolution() / 96));
    painter.setFont(font);
    const QFontMetrics fm(font, printer);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int lineHeight = std::max(1, fm.height());
    // The fractional advance, as on screen, so a colour change does not shift what follows.
    const double charWidth
        = std::max(1.0, QFontMetricsF(font, printer).horizontalAdvance(QLatin1Char('M')));
    const int columns = std::max(1, static_cast<int>(page.width() / charWidth));
    const int rowsPerPage = std::max(1, page.height() / lineHeight);
    int row = 0;
    for (std::size_t line = 0; line < m_document.LineCount(); ++line) {
        const std::size_t begin = m_document.LineStart(line);
        const std::size_t end = m_document.LineEnd(line);
        int column = 0;
        const auto segments = m_document.Segments(begin, end);
        for (const auto& seg : segments) {
            QString text = ToDisplayString(m_document.Substr(seg.begin, seg.end), m_charset);
            painter.setPen(ToColor(seg.rgb));
            // Long lines wrap at the page width.
            while (!text.isEmpty()) {
                // The page break waits until there is text to draw, so empty lines at the end of
                // the document do not produce a blank page.
                if (row >= rowsPerPage) {
                    printer->newPage();
                    row = 0;
                }
                // If the previous segment ended exactly at the page width, nothing is taken in
                // this pass; the check below then starts a new row and the next pass draws the
                // text.
                const int take = std::min<int>(static_cast<int>(text.size()), columns - column);
                painter.drawText(
                    QPointF(column * charWidth, row * lineHeight + fm.ascent()), text.left(take));
                text.remove(0, take);
                column += take;
                if (column >= columns && !text.isEmpty()) {
                    column = 0;
                    ++row;
                }
            }
        }
        // Runs for empty lines as well, which keeps them as blank rows.
        ++row;
    }
    painter.end();
}

} // namespace ombrel
