/*
 * Draws sample rings as a scrolling plot and turns mouse, wheel and key input into changes of the
 * visible range. Setters and input handlers change view state and call update(); Paint then works
 * out the range, reduces the series to pixel columns and draws axes, series, legend and cursor in
 * that order. A manual X range freezes the view, whether it came from a zoom, a pan, a drag or a
 * pause, and without one the view follows the data on a refresh timer. Painting and range
 * calculations hold the data's lock, which is recursive because they nest. The column buffers are
 * shared scratch space that each call of Decimated() overwrites.
 */
#include "PlotWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ombrel {

namespace {

constexpr int kLegendHeight = 20;
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 12;
constexpr int kBottomMargin = 24;
constexpr int kRefreshMs = 25;
// Compared with the total kept in the rings of the shown series, not with the samples inside the
// visible range.
constexpr std::size_t kSamplesForHelpers = 200'000;

// A step of 1, 2 or 5 times a power of ten that gives about `count` ticks over `span`.
double NiceStep(double span, int count)
{
    // The negated test also catches NaN. A step of 1 keeps the tick loops, which add the step to
    // advance, from standing still.
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    // A span of 1000 with a count of 12 gives a raw step of 83.3, so power is 10 and f is 8.33;
    // that rounds to 10 times 10, a step of 100. The thresholds lie between the neighbouring
    // choices 1, 2, 5 and 10.
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * power;
}

QString TickText(double value, double step)
{
    // Adding steps up can leave a tiny remainder where zero is meant, and std::ceil gives a
    // negative zero for a range that starts just below zero. Both become a plain 0 here.
    if (std::abs(value) < step * 1e-9)
        value = 0;
    return QString::number(value, 'g', 7);
}

} // namespace

// The widget keeps a reference to the data and the bare lock pointer, so both must outlive it.
PlotWidget::PlotWidget(const PlotData& data, std::recursive_mutex* lock, QWidget* parent)
    : QWidget(parent)
    , m_data(data)
    , m_lock(lock)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is down, and the cursor read-out
    // would not follow the mouse.
    setMouseTracking(true);
    setMinimumSize(200, 120);
    // Qt no longer clears the background before a paint, so Paint has to fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_refreshTimer = startTimer(kRefreshMs);
}

QColor PlotWidget::SeriesColour(std::size_t index)
{
    // Ten colours that stay apart from each other on a light background.
    static const QColor colours[] = { QColor(31, 119, 180), QColor(214, 39, 40),
        QColor(44, 160, 44), QColor(255, 127, 14), QColor(148, 103, 189), QColor(140, 86, 75),
        QColor(227, 119, 194), QColor(127, 127, 127), QColor(188, 189, 34), QColor(23, 190, 207) };
    // The index is the position among all series, hidden ones included, so hiding one does not
    // recolour the others. Index 10 gets the colour of index 0 again.
    return colours[index % std::size(colours)];
}

void PlotWidget::SetXAxis(PlotXAxis axis)
{
    if (axis == m_axis)
        return;
    m_axis = axis;
    // A range in samples means nothing in seconds.
    m_manualX.reset();
    // LiveXRange reads m_axis, so the new axis must be stored first. A paused view has to keep a
    // manual range, and it is frozen again from the data as it is now.
    if (m_paused)
        m_manualX = LiveXRange();
    update();
}

// A manual X range takes precedence, so in a zoomed or paused view the new window shows only once
// that range is dropped or taken anew.
void PlotWidget::SetWindow(const PlotWindow& window)
{
    m_window = window;
    update();
}

void PlotWidget::SetFixedRange(const std::optional<PlotRange>& range)
{
    m_fixed = range;
    // A manual Y range wins over the fixed one in Decimated, so it would hide the new setting if
    // it stayed.
    m_manualY.reset();
    update();
}

// Pausing means holding a manual X range: a view already zoomed keeps its own, otherwise the live
// one is frozen. The early return matters, since repeating SetPaused(false) would otherwise throw
// away a zoom made while running. Resuming drops the X zoom but leaves a manual Y range in place.
void PlotWidget::SetPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        if (!m_manualX)
            m_manualX = LiveXRange();
    } else {
        m_manualX.reset();
    }
    update();
}

// In a paused view this does not resume: it freezes the live range anew, so samples that came
// since the pause move into view.
void PlotWidget::ResetView()
{
    m_manualY.reset();
    m_manualX.reset();
    if (m_paused)
        m_manualX = LiveXRange();
    update();
}

// Hiding goes by name, not by index, and the signal is emitted even when the state was already the
// one asked for.
void PlotWidget::SetSeriesHidden(const std::string& name, bool hidden)
{
    if (hidden)
        m_hidden.insert(name);
    else
        m_hidden.erase(name);
    update();
    emit SeriesVisibilityChanged();
}

QRect PlotWidget::PlotArea(const QSize& size) const
{
    // A widget of 800 by 400 gets an area of 724 by 352 at (64, 24). The minimum of 1 keeps the
    // divisions by width and height elsewhere valid in a tiny widget.
    return QRect(kLeftMargin, kLegendHeight + 4,
        std::max(size.width() - kLeftMargin - kRightMargin, 1),
        std::max(size.height() - kLegendHeight - 4 - kBottomMargin, 1));
}

QRect PlotWidget::LegendRect(const std::string& name) const
{
    for (const auto& [n, rect] : m_legend) {
        if (n == name)
            return rect;
    }
    return {};
}

// Works out the range that follows the newest data. It reads just the first and last sample of
// each ring for the extent, which relies on X rising within a ring. Without samples the result is
// the default range 0 to 1.
PlotWidget::XRange PlotWidget::LiveXRange() const
{
    const auto lock = LockData();
    const auto& all = m_data.AllSeries();
    double first = std::numeric_limits<double>::infinity();
    double last = -std::numeric_limits<double>::infinity();
    for (const auto& s : all) {
        if (s->ring.Size() == 0)
            continue;
        first = std::min(first, s->ring.XAt(0, m_axis));
        last = std::max(last, s->ring.XAt(s->ring.Size() - 1, m_axis));
    }
    if (!std::isfinite(first))
        return {};
    double x0 = first;
    double x1 = last;
    const double length = m_window.length;
    const bool sameUnit
        = (m_window.kind == PlotWindow::Kind::Samples) == (m_axis == PlotXAxis::Sample);
    // N samples span N - 1 steps. A window of 100 with samples 0 to 499 shows 400 to 499; with
    // samples 0 to 29 it shows 0 to 99, leaving room on the right.
    if (m_window.kind != PlotWindow::Kind::All && sameUnit) {
        // A window that is not yet full fills from the left and keeps its width.
        const double span = m_axis == PlotXAxis::Sample ? length - 1 : length;
        x0 = std::max(first, last - span);
        x1 = std::max(last, x0 + span);
    } else if (m_window.kind != PlotWindow::Kind::All) {
        // The window counts in the other unit: start at the X of its oldest sample.
        const PlotXAxis other
            = m_axis == PlotXAxis::Sample ? PlotXAxis::Seconds : PlotXAxis::Sample;
        // For a window of 100 samples on a time axis with NextSample() at 500, from is 400, and x0
        // becomes the earliest time found at or after that sample in the rings. Starting x0 at
        // last covers the case where no ring has such a sample.
        const double from = other == PlotXAxis::Sample
            ? static_cast<double>(m_data.NextSample()) - length
            : m_data.LastSeconds() - length;
        x0 = last;
        for (const auto& s : all) {
            const std::size_t i = s->ring.LowerBound(from, other);
            if (i < s->ring.Size())
                x0 = std::min(x0, s->ring.XAt(i, m_axis));
        }
    }
    // A single sample gives a range of zero width, which would divide by zero when X is mapped to
    // pixels.
    if (!(x1 > x0))
        x1 = x0 + 1;
    return { x0, x1 };
}

PlotWidget::XRange PlotWidget::CurrentXRange()
{
    return m_manualX ? *m_manualX : LiveXRange();
}

// Needs a full decimation, because the automatic Y range comes from the column minima and maxima.
// It therefore also replaces m_columns and m_shown.
PlotWidget::Range PlotWidget::VisibleRange()
{
    return Decimated(PlotArea(size()).width());
}

// Sets the X range first, since the columns depend on it, then derives Y from the columns. For Y a
// manual range wins over a fixed one, and that over the automatic one; with nothing to scale by, Y
// stays 0 to 1.
PlotWidget::Range PlotWidget::Decimated(int columns)
{
    const auto lock = LockData();
    Range r;
    const XRange xr = CurrentXRange();
    r.x0 = xr.x0;
    r.x1 = xr.x1;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    const auto& all = m_data.AllSeries();
    // The entries run parallel to AllSeries(), hidden series having an empty one. The resize has
    // to come before the decimation, whose parallel calls each write to their own entry and must
    // not see the outer vector move.
    m_columns.resize(all.size());
    m_shown.clear();
    std::size_t samples = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (IsSeriesHidden(all[i]->name)) {
            m_columns[i].clear();
            continue;
        }
        m_shown.push_back(i);
        samples += all[i]->ring.Size();
    }
    const auto decimate = [&](std::size_t k) {
        const std::size_t i = m_shown[k];
        Decimate(all[i]->ring, m_axis, r.x0, r.x1, columns, m_columns[i]);
    };
    // Long series are decimated side by side: the paint waits for the slowest one rather than
    // for all in turn. Short ones are not worth waking the helpers for.
    if (samples >= kSamplesForHelpers) {
        if (!m_gang)
            m_gang = std::make_unique<WorkGang>(WorkGang::HelpersForThisMachine(3));
        m_gang->Run(m_shown.size(), decimate);
    } else {
        for (std::size_t k = 0; k < m_shown.size(); ++k)
            decimate(k);
    }
    for (const std::size_t i : m_shown) {
        for (const PlotColumn& c : m_columns[i]) {
            if (c.count) {
                lo = std::min(lo, c.min);
                hi = std::max(hi, c.max);
            }
        }
    }
    if (m_manualY) {
        r.y0 = m_manualY->min;
        r.y1 = m_manualY->max;
    } else if (m_fixed) {
        r.y0 = m_fixed->min;
        r.y1 = m_fixed->max;
    } else if (std::isfinite(lo)) {
        // Values from 0 to 10 are shown as -0.5 to 10.5. A flat line has no height to take 5 % of,
        // so it uses its own value: 100 gives 95 to 105, and 0 gives -1 to 1.
        const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(std::abs(lo) * 0.05, 1.0);
        r.y0 = lo - pad;
        r.y1 = hi + pad;
    }
    return r;
}

void PlotWidget::TakeManualX()
{
    // An existing manual range is kept, so later zooms and pans build on it. Once one is set,
    // timerEvent stops repainting for new data.
    if (!m_manualX)
        m_manualX = LiveXRange();
}

void PlotWidget::ZoomX(double factor, double atX)
{
    TakeManualX();
    const QRect area = PlotArea(size());
    XRange& r = *m_manualX;
    // The clamp makes a pointer over a margin zoom around the nearest edge of the plot.
    const double fraction = std::clamp((atX - area.left()) / area.width(), 0.0, 1.0);
    const double pivot = r.x0 + (r.x1 - r.x0) * fraction;
    double span = (r.x1 - r.x0) * factor;
    span = std::clamp(span, 1e-9, 1e15);
    // Keeps the pivot under the pointer. With a range of 0 to 100, the pointer at a quarter and a
    // factor of 0.8, the pivot is 25 and the span 80, so the range becomes 5 to 85 and 25 is still
    // at a quarter.
    r.x0 = pivot - span * fraction;
    r.x1 = r.x0 + span;
    update();
}

// Starts from the range on view, whether automatic, fixed or manual, and stores the result as
// manual, which ends automatic scaling until the view is reset or a fixed range is set. The
// fraction counts from the bottom because pixel rows grow downwards.
void PlotWidget::ZoomY(double factor, double atY)
{
    const Range now = VisibleRange();
    const QRect area = PlotArea(size());
    const double fraction = std::clamp((area.bottom() - atY) / area.height(), 0.0, 1.0);
    const double pivot = now.y0 + (now.y1 - now.y0) * fraction;
    const double span = std::clamp((now.y1 - now.y0) * factor, 1e-12, 1e300);
    m_manualY = PlotRange { pivot - span * fraction, pivot - span * fraction + span };
    update();
}

void PlotWidget::Pan(double dxFraction, double dyFraction)
{
    if (dxFraction != 0) {
        TakeManualX();
        const double shift = (m_manualX->x1 - m_manualX->x0) * dxFraction;
        m_manualX->x0 += shift;
        m_manualX->x1 += shift;
    }
    // The test for zero keeps a purely horizontal pan from turning automatic Y scaling into a
    // manual range.
    if (dyFraction != 0) {
        const Range now = VisibleRange();
        const double shift = (now.y1 - now.y0) * dyFraction;
        m_manualY = PlotRange { now.y0 + shift, now.y1 + shift };
    }
    update();
}

// Draws without the cursor, so the text returned by CursorText() stays that of the last paint on
// screen.
void PlotWidget::Render(QPainter& painter, const QSize& size)
{
    Paint(painter, size, false);
}

void PlotWidget::paintEvent(QPaintEvent*)
{
    // The clock starts before the lock is taken, so waiting for the data counts as paint time. It
    // runs on afterwards, and timerEvent measures its pause from this start.
    m_paintClock.start();
    QPainter p(this);
    Paint(p, size(), true);
    m_lastPaintNs = m_paintClock.nsecsElapsed();
}

void PlotWidget::Paint(QPainter& p, const QSize& size, bool withCursor)
{
    // The columns, the legend and the cursor read the rings: the worker waits meanwhile.
    const auto lock = LockData();
    // Noted under the lock, so samples written after this paint give a different generation and
    // lead to another one.
    m_paintedGeneration = m_data.Generation();
    p.fillRect(QRect(QPoint(0, 0), size), palette().base());
    const QRect area = PlotArea(size);
    // Decimated for the size painted: an export may be larger than the widget.
    const Range r = Decimated(area.width());
    PaintAxes(p, area, r);

    p.save();
    p.setClipRect(area);
    const auto& all = m_data.AllSeries();
    const double yScale = area.height() / (r.y1 - r.y0);
    const auto toY = [&](double v) {
        // QRect::bottom() is the last row inside the area, so the lower edge, where r.y0 belongs,
        // is one further down. The clamp below keeps values far outside the range from overflowing
        // when rows are converted to int.
        const double y = area.bottom() + 1 - (v - r.y0) * yScale;
        return std::clamp(y, area.top() - 1e4, area.bottom() + 1e4);
    };
    // On screen and into images the columns go straight into the pixels of a layer; other
    // devices (SVG) get the same shapes as lines.
    const bool raster = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster
        && p.deviceTransform().isIdentity();
    // Layer pixels map one to one onto the device, which is why a painter with a transform goes
    // the way of lines. The image is allocated again only when the area changes size, and cleared
    // to transparent so that the grid shows through.
    if (raster) {
        if (m_layer.size() != area.size())
            m_layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        m_layer.fill(Qt::transparent);
    }
    const std::size_t count = std::min(all.size(), m_columns.size());
    m_spans.resize(count);
    m_joins.resize(count);
    bool anyJoins = false;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& columns = m_columns[i];
        auto& spans = m_spans[i];
        auto& lines = m_joins[i];
        // A default span has top > bottom, so columns without samples write nothing.
        spans.assign(columns.size(), ColumnSpan {});
        lines.clear();
        // One vertical line per column from its minimum to its maximum, stretched to the last
        // value of the column before, so that it also joins that one; columns apart are joined
        // by a line of their own.
        std::size_t previous = columns.size();
        double previousX = 0;
        double previousLast = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const PlotColumn& col = columns[c];
            if (!col.count)
                continue;
            const double x = area.left() + static_cast<double>(c) + 0.5;
            double lo = col.min;
            double hi = col.max;
            // A column from 7 to 9 after one that ended on 5 is stretched to 5 to 9, which closes
            // the gap. The first filled column matches neither branch, as previous still holds
            // columns.size(), an index no column has.
            if (previous + 1 == c) {
                lo = std::min(lo, previousLast);
                hi = std::max(hi, previousLast);
            } else if (previous < columns.size()) {
                lines.emplace_back(previousX, toY(previousLast), x, toY(col.first));
            }
            const double top = toY(hi);
            const double bottom = toY(lo);
            if (raster) {
                // FillColumn checks no bounds, so the rows are clamped to the layer here. A span
                // wholly above or below the area ends up with top > bottom and is skipped.
                spans[c].top = std::max(static_cast<int>(std::floor(top)) - area.top(), 0);
                spans[c].bottom = std::min(
                    static_cast<int>(std::floor(bottom)) - area.top(), area.height() - 1);
            } else if (bottom - top < 1) {
                // A vertical line shorter than a pixel could vanish, so a flat column becomes a
                // dash one column wide.
                lines.emplace_back(x - 0.5, top, x + 0.5, top);
            } else {
                lines.emplace_back(x, top, x, bottom);
            }
            previous = c;
            previousX = x;
            previousLast = col.last;
        }
        anyJoins = anyJoins || (raster && !lines.empty());
    }
    // Filling from the top series down works only when there are columns alone. Joins have to lie
    // over their own series' columns and under the next series, so with joins the series go in
    // from the bottom up.
    if (raster && !anyJoins) {
        FillLayerTopFirst();
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const auto& lines = m_joins[i];
            // A cosmetic pen one pixel wide: the raster engine draws it without stroking a path.
            QPen pen(SeriesColour(i), 0);
            pen.setCosmetic(true);
            if (!raster) {
                p.setPen(pen);
                p.drawLines(lines.data(), static_cast<int>(lines.size()));
                continue;
            }
            // Zoomed in far: each series' joins between columns apart go into the layer after
            // its columns, as the series before it lie below.
            FillLayer(i);
            // The lines are in widget coordinates while the layer starts at the corner of the
            // area, hence the translation. The painter ends with each pass, before FillLayer takes
            // the pixels for the next series.
            QPainter layer(&m_layer);
            layer.translate(-area.topLeft());
            layer.setPen(pen);
            layer.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
    }
    if (raster)
        p.drawImage(area.topLeft(), m_layer);
    // Lifts the clip to the plot area; the legend lies outside it and would not appear otherwise.
    p.restore();

    PaintLegend(p, size);
    if (withCursor)
        PaintCursor(p, area, r);
}

namespace {

/// Writes rows [from, to] of pixel column c of a layer (nothing when from > to).
void FillColumn(uchar* bits, qsizetype stride, std::size_t c, int from, int to, QRgb rgb)
{
    if (from > to)
        return;
    // The stride is in bytes and may exceed the width times the pixel size, so rows are stepped by
    // it. The caller must keep c and the rows inside the layer.
    uchar* pixel = bits + from * stride + c * sizeof(QRgb);
    for (int y = from; y <= to; ++y, pixel += stride)
        *reinterpret_cast<QRgb*>(pixel) = rgb;
}

} // namespace

void PlotWidget::FillLayer(std::size_t series)
{
    // scanLine() checks for a shared image each call: take the pixels once.
    uchar* const bits = m_layer.bits();
    const qsizetype stride = m_layer.bytesPerLine();
    // QColor::rgb() has full alpha, so the value can go into a premultiplied image unchanged.
    const QRgb rgb = SeriesColour(series).rgb();
    const auto& spans = m_spans[series];
    for (std::size_t c = 0; c < spans.size(); ++c)
        FillColumn(bits, stride, c, spans[c].top, spans[c].bottom, rgb);
}

void PlotWidget::FillLayerTopFirst()
{
    // The series painted last lies on top. Painted from the top down, a pixel is written once:
    // each column keeps the rows already taken, as one run (a series beside it, not touching it,
    // is written whole and leaves the run as it was). Noisy signals that fill most of a column
    // cost one column's pixels instead of one per series.
    uchar* const bits = m_layer.bits();
    const qsizetype stride = m_layer.bytesPerLine();
    const std::size_t width = static_cast<std::size_t>(m_layer.width());
    m_taken.assign(width, ColumnSpan {});
    const auto fill = [&](std::size_t c, int from, int to, QRgb rgb) {
        FillColumn(bits, stride, c, from, to, rgb);
    };
    for (std::size_t i = m_spans.size(); i-- > 0;) {
        const QRgb rgb = SeriesColour(i).rgb();
        const auto& spans = m_spans[i];
        for (std::size_t c = 0; c < spans.size() && c < width; ++c) {
            const ColumnSpan s = spans[c];
            if (s.top > s.bottom)
                continue;
            ColumnSpan& taken = m_taken[c];
            // With no rows taken yet, both partial fills below would write the whole span, so the
            // first span of a column is written here once.
            if (taken.top > taken.bottom) {
                fill(c, s.top, s.bottom, rgb);
                taken = s;
                continue;
            }
            // With rows 10 to 20 taken, a span of 5 to 25 writes 5 to 9 here and 21 to 25 below. A
            // span of 12 to 18 gives two empty runs, which FillColumn ignores.
            fill(c, s.top, std::min(s.bottom, taken.top - 1), rgb);
            fill(c, std::max(s.top, taken.bottom + 1), s.bottom, rgb);
            if (s.top <= taken.bottom + 1 && s.bottom >= taken.top - 1)
                taken = { std::min(s.top, taken.top), std::max(s.bottom, taken.bottom) };
        }
    }
}

void PlotWidget::PaintAxes(QPainter& p, const QRect& area, const Range& r) const
{
    const QColor grid = palette().color(QPalette::Mid);
    const QColor text = palette().color(QPalette::Text);
    p.setPen(QPen(grid, 0, Qt::DotLine));
    const QFontMetrics fm(font());
    // Aims at a tick about every 40 pixels. For a height of 352 and a range of -0.5 to 10.5 that
    // is 8 ticks, a raw step of 1.375 and a rounded step of 1, so the loop labels 0 to 10. Its
    // start is the first multiple of the step inside the range.
    const double yStep = NiceStep(r.y1 - r.y0, std::max(area.height() / 40, 2));
    for (double v = std::ceil(r.y0 / yStep) * yStep; v <= r.y1; v += yStep) {
        const int y = area.bottom() - static_cast<int>((v - r.y0) / (r.y1 - r.y0) * area.height());
        p.setPen(QPen(grid, 0, Qt::DotLine));
        p.drawLine(area.left(), y, area.right(), y);
        p.setPen(text);
        p.drawText(QRect(0, y - fm.height() / 2, kLeftMargin - 6, fm.height()),
            Qt::AlignRight | Qt::AlignVCenter, TickText(v, yStep));
    }
    const double xStep = NiceStep(r.x1 - r.x0, std::max(area.width() / 90, 2));
    for (double v = std::ceil(r.x0 / xStep) * xStep; v <= r.x1; v += xStep) {
        const int x = area.left() + static_cast<int>((v - r.x0) / (r.x1 - r.x0) * area.width());
        p.setPen(QPen(grid, 0, Qt::DotLine));
        p.drawLine(x, area.top(), x, area.bottom());
        p.setPen(text);
        p.drawText(QRect(x - 50, area.bottom() + 4, 100, fm.height()), Qt::AlignHCenter,
            TickText(v, xStep));
    }
    p.setPen(text);
    // drawRect with a thin pen covers one pixel more than the rectangle's width and height, so it
    // is shrunk by one to stay within the area.
    p.drawRect(area.adjusted(0, 0, -1, -1));
    const QString unit = m_axis == PlotXAxis::Sample ? tr("sample") : tr("s");
    p.drawText(QRect(area.right() - 60, area.bottom() + 4, 60 + kRightMargin, fm.height()),
        Qt::AlignRight, unit);
}

// Also rebuilds m_legend, the rectangles that mousePressEvent tests for clicks. Hidden series keep
// a greyed, struck-out entry so that a click can bring them back. Entries that would start beyond
// the right edge are left out and have no rectangle.
void PlotWidget::PaintLegend(QPainter& p, const QSize& size)
{
    m_legend.clear();
    const QFontMetrics fm(font());
    int x = kLeftMargin;
    const auto& all = m_data.AllSeries();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString name = QString::fromUtf8(all[i]->name.c_str());
        const int w = 14 + fm.horizontalAdvance(name) + 12;
        const QRect rect(x, 2, w, kLegendHeight - 2);
        if (x >= size.width())
            break;
        const bool hidden = IsSeriesHidden(all[i]->name);
        const QColor colour = hidden ? palette().color(QPalette::Mid) : SeriesColour(i);
        p.fillRect(QRect(x, 2 + (kLegendHeight - 12) / 2, 10, 10), colour);
        QFont f = font();
        f.setStrikeOut(hidden);
        p.setFont(f);
        p.setPen(hidden ? palette().color(QPalette::Mid) : palette().color(QPalette::Text));
        p.drawText(
            QRect(x + 14, 2, w - 14, kLegendHeight - 2), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.setFont(font());
        m_legend.emplace_back(all[i]->name, rect);
        x += w;
    }
}

void PlotWidget::PaintCursor(QPainter& p, const QRect& area, const Range& r)
{
    // Cleared before the early return, so that no old values remain once the mouse is outside the
    // plot area.
    m_cursorText.clear();
    if (!m_cursor || !area.contains(*m_cursor))
        return;
    const int cx = m_cursor->x();
    p.setPen(QPen(palette().color(QPalette::Text), 0, Qt::DashLine));
    p.drawLine(cx, area.top(), cx, area.bottom());
    // Takes the centre of the pixel: 50 pixels into an area 100 wide showing 0 to 200 reads 101.
    const double x = r.x0 + (cx - area.left() + 0.5) / area.width() * (r.x1 - r.x0);
    QStringList lines;
    std::vector<QColor> colours;
    lines << (m_axis == PlotXAxis::Sample ? tr("Sample %1").arg(std::llround(x))
                                          : tr("%1 s").arg(x, 0, 'f', 3));
    colours.push_back(palette().color(QPalette::Text));
    const auto& all = m_data.AllSeries();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SeriesRing& ring = all[i]->ring;
        if (IsSeriesHidden(all[i]->name) || ring.Size() == 0)
            continue;
        std::size_t k = ring.LowerBound(x, m_axis);
        // Picks the nearer neighbour. With samples at 10 and 14, x = 11 finds 14 first and steps
        // back to 10; at x = 12 the distances are equal and 14 stays.
        if (k == ring.Size() || (k > 0 && x - ring.XAt(k - 1, m_axis) < ring.XAt(k, m_axis) - x))
            k = k == 0 ? 0 : k - 1;
        const double sx = ring.XAt(k, m_axis);
        // The nearest sample can lie off screen, and its series then gets neither a marker nor a
        // line of text.
        if (sx < r.x0 || sx > r.x1)
            continue;
        const double v = ring.ValueAt(k);
        lines << QStringLiteral("%1: %2")
                     .arg(QString::fromUtf8(all[i]->name.c_str()))
                     .arg(v, 0, 'g', 10);
        // One colour is added per text line, since the drawing loop at the end uses the same index
        // for both.
        colours.push_back(SeriesColour(i));
        const double py = area.bottom() + 1 - (v - r.y0) / (r.y1 - r.y0) * area.height();
        const double px = area.left() + (sx - r.x0) / (r.x1 - r.x0) * area.width();
        p.setBrush(SeriesColour(i));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(px, py), 3, 3);
        p.setBrush(Qt::NoBrush);
    }
    m_cursorText = lines;
    const QFontMetrics fm(font());
    int width = 0;
    for (const QString& l : lines)
        width = std::max(width, fm.horizontalAdvance(l));
    QRect box(cx + 10, area.top() + 6, width + 12, lines.size() * fm.height() + 8);
    // The box normally sits to the right of the cursor and flips to its left where it would run
    // past the area.
    if (box.right() > area.right())
        box.moveRight(cx - 10);
    QColor back = palette().color(QPalette::ToolTipBase);
    back.setAlpha(230);
    p.fillRect(box, back);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(box);
    for (int i = 0; i < lines.size(); ++i) {
        p.setPen(colours[static_cast<std::size_t>(i)]);
        p.drawText(box.left() + 6, box.top() + 4 + fm.ascent() + i * fm.height(), lines[i]);
    }
}

void PlotWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_deferredTimer) {
        // Qt timers repeat until killed, and this one is meant to fire once. The zero marks that
        // none is pending.
        killTimer(m_deferredTimer);
        m_deferredTimer = 0;
    } else if (event->timerId() != m_refreshTimer) {
        return QWidget::timerEvent(event);
    }
    // Paint what came, at most once a refresh; a frozen view changes only with its ring. A
    // paint that takes long (a huge window on a slow machine) waits twice as long as it took,
    // so that painting never takes more than a third of the UI thread. The wait ends when it is
    // over rather than at the next refresh, which would halve the frame rate.
    if (m_data.Generation() == m_paintedGeneration || m_manualX || !isVisible())
        return;
    if (m_paintClock.isValid()) {
        // A paint that took 20 ms, looked at 25 ms after its start, leaves 35 ms to wait. One of 5
        // ms has nothing left to wait for and update() follows at once.
        const qint64 waitNs = 3 * m_lastPaintNs - m_paintClock.nsecsElapsed();
        if (waitNs > 0) {
            // Refresh ticks keep coming during the wait and must not start a second timer. The
            // added millisecond makes up for the division rounding down, which could end the wait
            // too early.
            if (!m_deferredTimer)
                m_deferredTimer
                    = startTimer(static_cast<int>(waitNs / 1'000'000) + 1, Qt::PreciseTimer);
            return;
        }
    }
    update();
}

void PlotWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    for (const auto& [name, rect] : m_legend) {
        if (rect.contains(event->position().toPoint())) {
            SetSeriesHidden(name, !IsSeriesHidden(name));
            return;
        }
    }
    m_dragFrom = event->position().toPoint();
    // The range at the press is the base for the whole drag. Each move is computed from it, not
    // from the previous move, so rounding does not add up.
    m_dragRange = VisibleRange();
}

void PlotWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_cursor = event->position().toPoint();
    if (m_dragFrom && (event->buttons() & Qt::LeftButton)) {
        const QRect area = PlotArea(size());
        // Start minus current position, so the content follows the pointer: 50 pixels to the right
        // in an area 500 wide showing 0 to 100 gives dx = -10 and a range of -10 to 90. Y has the
        // opposite sign because rows grow downwards.
        const QPoint d = *m_dragFrom - event->position().toPoint();
        const double dx = d.x() * (m_dragRange.x1 - m_dragRange.x0) / area.width();
        m_manualX = XRange { m_dragRange.x0 + dx, m_dragRange.x1 + dx };
        // Y follows the drag once it is no longer scaled automatically.
        if (m_manualY || m_fixed) {
            const double dy = -d.y() * (m_dragRange.y1 - m_dragRange.y0) / area.height();
            m_manualY = PlotRange { m_dragRange.y0 + dy, m_dragRange.y1 + dy };
        }
    }
    update();
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragFrom.reset();
    QWidget::mouseReleaseEvent(event);
}

// Qt sends this in place of the second press, so no new drag begins and moving with the button
// still down does not pan the view just reset.
void PlotWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ResetView();
}

void PlotWidget::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    // Two notches up give 0.64 and one notch down gives 1.25, so turning back by the same amount
    // restores the width.
    const double factor = std::pow(0.8, steps);
    if (event->modifiers() & Qt::ControlModifier)
        ZoomY(factor, event->position().y());
    else
        ZoomX(factor, event->position().x());
    event->accept();
}

void PlotWidget::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const QRect area = PlotArea(size());
    const double midX = area.center().x();
    const double midY = area.center().y();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ctrl ? ZoomY(0.8, midY) : ZoomX(0.8, midX);
        break;
    case Qt::Key_Minus:
        // 1.25 is the inverse of 0.8, so minus undoes plus.
        ctrl ? ZoomY(1.25, midY) : ZoomX(1.25, midX);
        break;
    case Qt::Key_Left:
        Pan(-0.1, 0);
        break;
    case Qt::Key_Right:
        Pan(0.1, 0);
        break;
    case Qt::Key_Up:
        Pan(0, 0.1);
        break;
    case Qt::Key_Down:
        Pan(0, -0.1);
        break;
    case Qt::Key_Home:
    case Qt::Key_0:
        ResetView();
        break;
    default:
        // The base class ignores keys it does not handle, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
    }
}

void PlotWidget::leaveEvent(QEvent* event)
{
    m_cursor.reset();
    update();
    QWidget::leaveEvent(event);
}

} // namespace ombrel
