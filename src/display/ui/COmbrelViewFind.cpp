// Find in the display: the bar, the search in slices and the way to a match.
#include "COmbrelView.h"

#include "CFindBar.h"
#include "display/hex/HexBytesText.h"

#include <QScrollBar>
#include <QTimer>

namespace ombrel {

namespace {
// Bytes searched per event-loop pass: a few milliseconds, so a display of 100 MB is
// searched while the window keeps painting and taking input.
constexpr std::size_t kSearchSlice = std::size_t { 4 } << 20;
} // namespace

void COmbrelView::OpenFindBar()
{
    if (!m_findBar) {
        m_findBar = new CFindBar(this);
        m_searchTimer = new QTimer(this);
        m_searchTimer->setSingleShot(true);
        m_searchTimer->setInterval(0);
        connect(m_searchTimer, &QTimer::timeout, this, &COmbrelView::OnSearchStep);
        connect(m_findBar, &CFindBar::patternChanged, this, &COmbrelView::OnFindPatternChanged);
        connect(m_findBar, &CFindBar::nextRequested, this, [this] { FindNext(false); });
        connect(m_findBar, &CFindBar::previousRequested, this, [this] { FindNext(true); });
        connect(m_findBar, &CFindBar::closeRequested, this, &COmbrelView::CloseFindBar);
    }
    const bool wasHidden = m_findBar->isHidden();
    PlaceFindBar();
    m_findBar->show();
    m_findBar->raise();
    m_findBar->FocusText();
    if (wasHidden)
        OnFindPatternChanged(); // the text kept from the last time is searched again
}

void COmbrelView::CloseFindBar()
{
    if (!m_findBar)
        return;
    const bool hadFocus = m_findBar->isAncestorOf(QWidget::focusWidget());
    m_findBar->hide();
    m_searchTimer->stop();
    m_search.Stop();
    m_currentMatch = std::string::npos;
    m_pendingFind = 0;
    viewport()->update();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void COmbrelView::PlaceFindBar()
{
    if (!m_findBar)
        return;
    const QRect area = viewport()->geometry();
    const int width = std::min(m_findBar->sizeHint().width(), std::max(120, area.width() - 4));
    m_findBar->setGeometry(
        area.right() - width - 1, area.top() + 1, width, m_findBar->sizeHint().height());
}

void COmbrelView::OnFindPatternChanged()
{
    m_currentMatch = std::string::npos;
    const QByteArray text = m_findBar->Text().toUtf8();
    const std::string_view typed(text.constData(), static_cast<std::size_t>(text.size()));
    std::string pattern;
    if (m_findBar->HexBytes()) {
        if (const auto bytes = ParseHexBytes(typed)) {
            if (m_options.hexMode) {
                // The display shows the bytes as hex text: find that text ("0D 0A").
                static constexpr char kDigits[] = "0123456789ABCDEF";
                for (const std::uint8_t b : *bytes) {
                    if (!pattern.empty())
                        pattern.push_back(' ');
                    pattern.push_back(kDigits[b >> 4]);
                    pattern.push_back(kDigits[b & 0x0F]);
                }
            } else {
                pattern.assign(bytes->begin(), bytes->end());
            }
        }
    } else {
        pattern = Utf8ToDisplayBytes(typed, m_charset);
    }
    m_search.Start(pattern, m_findBar->MatchCase() || m_findBar->HexBytes(), m_charset);
    // Find as you type: the first match from the top of the view on becomes the current one.
    m_pendingFind = m_search.Active() ? 1 : 0;
    m_pendingFrom = m_document.LineStart(static_cast<std::size_t>(std::max(0, m_firstLine)));
    m_searchTimer->stop();
    OnSearchStep();
    if (m_findBar->HexBytes() && !typed.empty() && !m_search.Active())
        m_findBar->ShowNotHex();
    viewport()->update();
}

void COmbrelView::OnSearchStep()
{
    const bool more = m_search.Step(kSearchSlice);
    RunPendingFind();
    UpdateFindCount();
    viewport()->update();
    if (more)
        m_searchTimer->start();
}

void COmbrelView::ContinueSearch()
{
    // New data while the bar is open: search it too.
    if (m_searchTimer && m_search.Active() && !m_search.Done() && !m_searchTimer->isActive())
        m_searchTimer->start();
}

void COmbrelView::FindNext(bool backwards)
{
    if (!m_findBar || m_findBar->isHidden()) {
        OpenFindBar();
        return;
    }
    if (!m_search.Active())
        return;
    if (m_currentMatch != std::string::npos)
        m_pendingFrom = backwards ? m_currentMatch : m_currentMatch + 1;
    else
        m_pendingFrom = m_document.LineStart(static_cast<std::size_t>(std::max(0, m_firstLine)));
    m_pendingFind = backwards ? -1 : 1;
    RunPendingFind();
    UpdateFindCount();
}

void COmbrelView::RunPendingFind()
{
    if (m_pendingFind == 0)
        return;
    const std::vector<std::size_t>& matches = m_search.Matches();
    const std::size_t index = m_search.FirstAtOrAfter(m_pendingFrom);
    const bool done = m_search.Done();
    if (m_pendingFind > 0) {
        // Matches are found in order: the first one at or after the start is final at once.
        if (index < matches.size())
            GoToMatch(index);
        else if (done && !matches.empty())
            GoToMatch(0);
        else if (!done)
            return;
    } else {
        if (!done && m_search.Scanned() < m_pendingFrom)
            return; // a nearer one may still come
        if (index > 0)
            GoToMatch(index - 1);
        else if (!done)
            return; // wrapping needs the last match
        else if (!matches.empty())
            GoToMatch(matches.size() - 1);
    }
    m_pendingFind = 0;
}

void COmbrelView::GoToMatch(std::size_t index)
{
    m_currentMatch = m_search.Matches()[index];
    ScrollToOffset(m_currentMatch);
    viewport()->update();
}

void COmbrelView::ScrollToOffset(std::size_t offset)
{
    const int line = static_cast<int>(m_document.LineOfOffset(offset));
    const int shown = std::max(1, m_visibleLines);
    if (line < m_firstLine || line >= m_firstLine + shown) {
        m_firstLine = std::max(0, line - shown / 2);
        SyncScrollBars();
        m_firstLine = verticalScrollBar()->value();
    }
    QScrollBar* h = horizontalScrollBar();
    const int column = ColumnOf(offset);
    const int columns = std::max(1, static_cast<int>(viewport()->width() / m_charWidth));
    if (column < h->value()
        || column + static_cast<int>(m_search.PatternLength()) >= h->value() + columns)
        h->setValue(std::max(0, column - columns / 3));
}

void COmbrelView::UpdateFindCount()
{
    if (!m_findBar)
        return;
    const std::vector<std::size_t>& matches = m_search.Matches();
    std::size_t current = 0;
    if (m_currentMatch != std::string::npos) {
        const std::size_t index = m_search.FirstAtOrAfter(m_currentMatch);
        if (index < matches.size() && matches[index] == m_currentMatch)
            current = index + 1;
    }
    m_findBar->ShowCount(current, matches.size(), !m_search.Done(), m_search.Capped());
}

} // namespace ombrel
