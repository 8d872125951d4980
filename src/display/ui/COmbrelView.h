#pragma once

#include "display/core/DisplayCharset.h"
#include "display/core/DisplayDocument.h"
#include "display/core/DisplaySearch.h"
#include "display/core/TextDisplay.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QRawFont>

#include <array>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

class QPainter;
class QPrinter;
class QTimer;

namespace ombrel {

class CFindBar;

/// The terminal display: a read-only view of a DisplayDocument that paints only the visible lines,
/// so appending a block costs the same whatever the display holds. Repaint and scroll-bar updates
/// are coalesced to once per event-loop pass.
class COmbrelView : public QAbstractScrollArea {
    Q_OBJECT
public:
    COmbrelView(
        DisplayOptions& options, const CharMapper& mapper, int fontSize, QWidget* parent = nullptr);
    ~COmbrelView() override;

    /// The formatter entry point for received data, echo and script output.
    void DisplayText(std::string_view bytes, bool received, int colourIndex);
    /// A note about the connection on a line of its own (TextDisplay::ShowNote).
    void ShowNote(std::string_view text);
    /// Appends already formatted text to the document as it stands: no formatter step, no log
    /// (tests fill the display with it).
    void AppendFormatted(std::string_view text, int colourIndex);
    /// Empties the display (New, Clear display, the script's ClearDisplay).
    void ClearDisplay();
    /// The hex mode was switched: the shown text stays and new data starts on a new line.
    void BeginNewForm(bool hexForm);

    /// One received block from the session's receive pipeline (through FrameTerminalUi), shown
    /// and logged as received data by its own DisplayText call. The log file is written once for
    /// all blocks shown until EndReceivedRun.
    void ShowReceivedBlock(std::string_view bytes);
    /// Neighbouring received blocks, one after the other in `bytes`: in one call where that
    /// shows the same as one call each.
    void ShowReceivedBlocks(std::string_view bytes, const std::vector<std::uint32_t>& sizes);
    /// The run of received blocks ended. What was collected for the log file is written now
    /// with `writeLog` (a listener that may keep the UI thread comes next), otherwise once it
    /// has grown or aged (LogFile::EndBatchLingering), at the latest by a timer.
    void EndReceivedRun(bool writeLog);

    DisplayDocument& Document() { return m_document; }
    const DisplayDocument& Document() const { return m_document; }
    TextDisplay& Formatter() { return m_formatter; }

    /// Text lines that fit in the view (10 until the first resize).
    int VisibleLines() const { return m_visibleLines; }
    int FirstVisibleLine() const { return m_firstLine; }
    const QFont& DisplayFont() const { return m_font; }

    /// The whole text as the display holds it (what "Save as text file" writes).
    std::string PlainText() const { return m_document.Text(); }
    /// The selected bytes; empty when nothing is selected.
    std::string SelectedText() const;
    void Copy() const;
    void SelectAll();

    /// Document files: rich text with the colours, plain text read as such.
    bool SaveDocument(const QString& path, QString* error = nullptr) const;
    bool OpenDocument(const QString& path, QString* error = nullptr);

    /// Renders the display onto a printer with the 750-twip margins.
    void Print(QPrinter* printer) const;

    /// Applies pending scroll-bar and scroll updates now (tests call this instead of waiting).
    void FlushPendingUpdates();

    /// How the bytes are shown as characters; the bytes themselves stay as they are.
    void SetCharset(DisplayCharset charset);
    DisplayCharset Charset() const { return m_charset; }

    // Find: the bar over the display, the search of the whole display in slices between events,
    // every match highlighted and one of them current.
    void OpenFindBar();
    void CloseFindBar();
    /// Goes to the next (or the previous) match, wrapping around at the end; opens the bar
    /// when it is closed. While the search has not got there yet it goes once it has.
    void FindNext(bool backwards = false);
    CFindBar* FindBar() const { return m_findBar; }
    const DisplaySearch& Search() const { return m_search; }
    /// Offset of the current match; npos when there is none.
    std::size_t CurrentMatch() const { return m_currentMatch; }
    /// The column (in characters) at which an offset is shown on its line.
    int ColumnOf(std::size_t offset) const;
    /// The width of one character cell (the font's fractional advance).
    double CellWidth() const { return m_charWidth; }
    /// The left edge of the cell of `column` in the viewport.
    double CellX(int column) const;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AutoScroll();
    void ScheduleUpdate();
    void SyncScrollBars();
    std::size_t OffsetAt(const QPoint& pos) const;
    /// Draws cells on the character grid from `origin` (the baseline of the first cell).
    void DrawCells(QPainter& painter, QPointF origin, const std::u32string& cells, bool bold) const;
    void OnFindPatternChanged();
    void OnSearchStep();
    void ContinueSearch();
    void RunPendingFind();
    void GoToMatch(std::size_t index);
    void ScrollToOffset(std::size_t offset);
    void UpdateFindCount();
    void PlaceFindBar();

    DisplayOptions& m_options;
    DisplayDocument m_document;
    TextDisplay m_formatter;
    QFont m_font;
    QFont m_boldFont;
    // Glyphs are placed by hand on the grid; a character the font lacks is drawn alone.
    QRawFont m_rawFont;
    QRawFont m_rawBold;
    std::array<std::array<quint32, 256>, 2> m_latinGlyphs {};
    int m_lineHeight = 1;
    double m_charWidth = 1; ///< the font's fractional advance: every cell is on this grid
    int m_visibleLines = 10;
    int m_firstLine = 0;
    bool m_updatePending = false;
    static constexpr std::chrono::milliseconds kFrameTime { 16 };
    static constexpr std::chrono::milliseconds kFloodFrameTime { 40 };
    std::chrono::steady_clock::time_point m_lastFrame {}; ///< the last repaint asked for
    std::size_t m_linesAtFrame = 0; ///< the document's lines then
    std::uint64_t m_generationAtFrame = 0;
    bool m_inReceivedRun = false; ///< the log file collects until EndReceivedRun
    bool m_logFlushDue = false; ///< a timer writes what the log file kept after a run
    std::uint64_t m_seenGeneration = 0;
    DisplayCharset m_charset = DisplayCharset::Utf8;
    DisplaySearch m_search { m_document };
    CFindBar* m_findBar = nullptr;
    QTimer* m_searchTimer = nullptr;
    std::size_t m_currentMatch = std::string::npos;
    int m_pendingFind = 0; ///< +1 next, -1 previous, once the search has got to m_pendingFrom
    std::size_t m_pendingFrom = 0;
    std::size_t m_selAnchor = 0;
    std::size_t m_selCursor = 0;
    bool m_selecting = false;
};

} // namespace ombrel
