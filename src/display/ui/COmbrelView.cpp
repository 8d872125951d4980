#include "COmbrelView.h"

#include "platform/Windows1252.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace ombrel {

namespace {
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

    QColor ToColor(std::uint32_t rgb)
    {
        return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }

    // Control bytes are drawn as their control pictures so nothing received is invisible;
    // tabs advance to the next multiple of eight columns.
    QString ToDisplayString(std::string_view bytes)
    {
        QString out;
        out.reserve(static_cast<qsizetype>(bytes.size()));
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b == '\t') {
                do
                    out.append(QLatin1Char(' '));
                while (out.size() % 8 != 0);
            } else if (b == '\r') {
                // a lone CR kept by the mapping rules has no glyph of its own
            } else if (b < 0x20) {
                out.append(QChar(static_cast<char16_t>(0x2400 + b)));
            } else {
                out.append(QChar(static_cast<char16_t>(Windows1252ToUnicode(b))));
            }
        }
        return out;
    }
} // namespace

COmbrelView::COmbrelView(DisplayOptions& options, IDisplayHooks& hooks, int fontSize, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_formatter(m_document, options, hooks)
    , m_font(MakeFixedFont(fontSize))
{
    setFrameShape(QFrame::StyledPanel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    setFont(m_font);
    const QFontMetrics fm(m_font);
    m_lineHeight = std::max(1, fm.height());
    m_charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    m_formatter.SetAutoScrollHandler([this] { AutoScroll(); });
}

COmbrelView::~COmbrelView() = default;

void COmbrelView::DisplayText(std::string_view bytes, bool received, int colourIndex)
{
    m_formatter.DisplayText(bytes, received, colourIndex);
    ScheduleUpdate();
}

void COmbrelView::AppendFormatted(std::string_view text, int colourIndex)
{
    m_document.Append(text, DisplayColour(colourIndex));
    ScheduleUpdate();
}

void COmbrelView::ClearDisplay()
{
    m_document.Clear();
    m_formatter.OnDisplayCleared();
    m_firstLine = 0;
    m_selAnchor = m_selCursor = 0;
    ScheduleUpdate();
}

void COmbrelView::BeginNewForm(bool hexForm)
{
    m_formatter.OnFormChanged(hexForm);
    ScheduleUpdate();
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
    m_updatePending = true;
    QTimer::singleShot(16, this, [this] { FlushPendingUpdates(); });
}

void COmbrelView::FlushPendingUpdates()
{
    m_updatePending = false;
    if (m_seenGeneration != m_document.Generation()) {
        m_seenGeneration = m_document.Generation();
        m_selAnchor = m_selCursor = 0;
    }
    SyncScrollBars();
    viewport()->update();
}

void COmbrelView::SyncScrollBars()
{
    const int lines = static_cast<int>(m_document.LineCount());
    QScrollBar* v = verticalScrollBar();
    const QSignalBlocker block(v);
    // Scrolling stops when the last line is the last visible one; with no room for a whole line
    // the newest line may go to the top.
    const int maxFirst = std::max(0, lines - std::max(1, m_visibleLines));
    v->setRange(0, maxFirst);
    v->setPageStep(std::max(1, m_visibleLines));
    m_firstLine = std::clamp(m_firstLine, 0, maxFirst);
    v->setValue(m_firstLine);

    QScrollBar* h = horizontalScrollBar();
    const int columns = static_cast<int>(std::min<std::size_t>(m_document.MaxLineLength(), 1 << 24));
    const int visibleColumns = std::max(1, viewport()->width() / m_charWidth);
    h->setRange(0, std::max(0, columns - visibleColumns + 1));
    h->setPageStep(visibleColumns);
}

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
    m_visibleLines = height == 0 ? 10 : height / m_lineHeight - 1;
    SyncScrollBars();
}

void COmbrelView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(m_font);
    const QFontMetrics fm(m_font);
    // Only the columns in view are converted and drawn, so very long lines cost what shows.
    const int firstColumn = horizontalScrollBar()->value();
    const int lastColumn = firstColumn + viewport()->width() / m_charWidth + 1;
    const int rows = viewport()->height() / m_lineHeight + 1;
    const std::size_t lineCount = m_document.LineCount();
    const std::size_t selBegin = std::min(m_selAnchor, m_selCursor);
    const std::size_t selEnd = std::max(m_selAnchor, m_selCursor);
    const QColor selBackground = palette().color(QPalette::Highlight);
    const QColor selText = palette().color(QPalette::HighlightedText);

    QString run;
    int runColumn = 0;
    std::uint32_t runRgb = 0;
    bool runSelected = false;
    int y = 0;
    auto flush = [&] {
        if (run.isEmpty())
            return;
        const int x = 2 + (runColumn - firstColumn) * m_charWidth;
        if (runSelected) {
            painter.fillRect(x, y, static_cast<int>(run.size()) * m_charWidth, m_lineHeight, selBackground);
            painter.setPen(selText);
        } else {
            painter.setPen(ToColor(runRgb));
        }
        painter.drawText(x, y + fm.ascent(), run);
        run.clear();
    };

    for (int row = 0; row < rows; ++row) {
        const std::size_t line = static_cast<std::size_t>(m_firstLine + row);
        if (line >= lineCount)
            break;
        y = row * m_lineHeight;
        int column = 0;
        for (const auto& seg : m_document.Segments(m_document.LineStart(line), m_document.LineEnd(line))) {
            for (std::size_t i = seg.begin; i < seg.end && column <= lastColumn; ++i) {
                const auto b = static_cast<unsigned char>(m_document.At(i));
                // A lone CR kept by the mapping rules has no glyph; tabs reach the next stop of 8.
                const int width = b == '\t' ? 8 - column % 8 : b == '\r' ? 0 : 1;
                if (width > 0 && column + width > firstColumn) {
                    const bool selected = i >= selBegin && i < selEnd;
                    if (run.isEmpty() || selected != runSelected || seg.rgb != runRgb) {
                        flush();
                        runColumn = std::max(column, firstColumn);
                        runRgb = seg.rgb;
                        runSelected = selected;
                    }
                    if (b == '\t')
                        run.append(QString(column + width - std::max(column, firstColumn), QLatin1Char(' ')));
                    else if (b < 0x20)
                        run.append(QChar(static_cast<char16_t>(0x2400 + b))); // control pictures
                    else
                        run.append(QChar(Windows1252ToUnicode(b)));
                }
                column += width;
            }
        }
        flush();
    }
}

std::size_t COmbrelView::OffsetAt(const QPoint& pos) const
{
    const int row = std::max(0, pos.y() / m_lineHeight);
    std::size_t line = static_cast<std::size_t>(m_firstLine + row);
    if (line >= m_document.LineCount())
        return m_document.Length();
    const int column = std::max(0, (pos.x() - 2 + m_charWidth / 2) / m_charWidth
            + horizontalScrollBar()->value());
    const std::size_t begin = m_document.LineStart(line);
    const std::size_t end = m_document.LineEnd(line);
    // Walk the line so tabs count as the columns they occupy.
    int col = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const int width = m_document.At(i) == '\t' ? 8 - col % 8 : 1;
        if (col + width > column)
            return i;
        col += width;
    }
    return end;
}

void COmbrelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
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
        emit selectionChanged();
    }
}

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

std::string COmbrelView::SelectedText() const
{
    const std::size_t b = std::min({ m_selAnchor, m_selCursor, m_document.Length() });
    const std::size_t e = std::min(std::max(m_selAnchor, m_selCursor), m_document.Length());
    return m_document.Substr(b, e);
}

void COmbrelView::Copy() const
{
    const std::string bytes = SelectedText();
    if (bytes.empty())
        return;
    const std::u16string text = Windows1252ToUtf16(bytes);
    QApplication::clipboard()->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void COmbrelView::SelectAll()
{
    m_selAnchor = 0;
    m_selCursor = m_document.Length();
    viewport()->update();
    emit selectionChanged();
}

void COmbrelView::Print(QPrinter* printer) const
{
    // 750 twips on every side (1440 twips to the inch).
    constexpr double kMarginInch = 750.0 / 1440.0;
    printer->setPageMargins(QMarginsF(kMarginInch * 25.4, kMarginInch * 25.4, kMarginInch * 25.4,
                                kMarginInch * 25.4),
        QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(printer))
        return;
    QFont font = m_font;
    font.setPixelSize(std::max(1, m_font.pixelSize() * printer->resolution() / 96));
    painter.setFont(font);
    const QFontMetrics fm(font, printer);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int lineHeight = std::max(1, fm.height());
    const int charWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    const int columns = std::max(1, page.width() / charWidth);
    const int rowsPerPage = std::max(1, page.height() / lineHeight);
    int row = 0;
    for (std::size_t line = 0; line < m_document.LineCount(); ++line) {
        const std::size_t begin = m_document.LineStart(line);
        const std::size_t end = m_document.LineEnd(line);
        int column = 0;
        const auto segments = m_document.Segments(begin, end);
        for (const auto& seg : segments) {
            QString text = ToDisplayString(m_document.Substr(seg.begin, seg.end));
            painter.setPen(ToColor(seg.rgb));
            // Long lines wrap at the page width.
            while (!text.isEmpty()) {
                if (row >= rowsPerPage) {
                    printer->newPage();
                    row = 0;
                }
                const int take = std::min<int>(static_cast<int>(text.size()), columns - column);
                painter.drawText(column * charWidth, row * lineHeight + fm.ascent(), text.left(take));
                text.remove(0, take);
                column += take;
                if (column >= columns && !text.isEmpty()) {
                    column = 0;
                    ++row;
                }
            }
        }
        ++row;
    }
    painter.end();
}

} // namespace ombrel
