#pragma once

#include "plot/Decimation.h"
#include "plot/PlotData.h"
#include "plot/PlotSettings.h"
#include "plot/WorkGang.h"

#include <QElapsedTimer>
#include <QImage>
#include <QLineF>
#include <QStringList>
#include <QWidget>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QPainter;

namespace ombrel {

/// Paints the kept samples: one line per series, min/max decimated per pixel column, with a
/// legend (a click hides or shows a series), axes, and a cursor that reads the values under
/// the mouse. Zoom and pan with the wheel, a drag and the keys; a double click or Home returns
/// to the live view. New data is painted at most every 25 ms.
class PlotWidget : public QWidget {
    Q_OBJECT
public:
    /// `lock` guards `data` when another thread writes it (none: only this thread does).
    explicit PlotWidget(
        const PlotData& data, std::recursive_mutex* lock = nullptr, QWidget* parent = nullptr);

    void SetXAxis(PlotXAxis axis);
    [[nodiscard]] PlotXAxis XAxis() const { return m_axis; }
    void SetWindow(const PlotWindow& window);
    /// A fixed Y range, or auto-scaling without one.
    void SetFixedRange(const std::optional<PlotRange>& range);
    /// Paused, the view keeps its range while samples keep coming.
    void SetPaused(bool paused);
    [[nodiscard]] bool IsPaused() const { return m_paused; }
    /// Back to the live view: no zoom, no pan.
    void ResetView();

    void SetSeriesHidden(const std::string& name, bool hidden);
    [[nodiscard]] bool IsSeriesHidden(const std::string& name) const
    {
        return m_hidden.count(name) != 0;
    }

    /// The X and Y range painted now.
    struct Range {
        double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    };
    [[nodiscard]] Range VisibleRange();
    /// Zooms X by `factor` (below 1 zooms in) around the X at pixel `atX`.
    void ZoomX(double factor, double atX);
    void ZoomY(double factor, double atY);
    /// Moves the view by a part of its width (X) or height (Y).
    void Pan(double dxFraction, double dyFraction);

    /// Paints the visible plot into any device (the panel's PNG and SVG export).
    void Render(QPainter& painter, const QSize& size);

    /// The plot area within a widget of `size` (axes and legend outside it).
    [[nodiscard]] QRect PlotArea(const QSize& size) const;
    /// Where the legend entry of a series was painted last (empty when not shown).
    [[nodiscard]] QRect LegendRect(const std::string& name) const;

    /// The lines the cursor showed at the last paint: the X, then each shown series' value.
    [[nodiscard]] QStringList CursorText() const { return m_cursorText; }

    static QColor SeriesColour(std::size_t index);

signals:
    void SeriesVisibilityChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct XRange {
        double x0 = 0, x1 = 1;
    };
    XRange LiveXRange() const;
    XRange CurrentXRange();
    /// The visible range, with every shown series decimated into `columns` pixel columns.
    Range Decimated(int columns);
    void Paint(QPainter& p, const QSize& size, bool withCursor);
    void PaintAxes(QPainter& p, const QRect& area, const Range& r) const;
    void PaintLegend(QPainter& p, const QSize& size);
    void PaintCursor(QPainter& p, const QRect& area, const Range& r);
    /// The rows of one column of the layer that a series covers; top > bottom when none.
    struct ColumnSpan {
        int top = std::numeric_limits<int>::max();
        int bottom = std::numeric_limits<int>::min();
    };
    /// Writes the columns of one series into the layer over those before it.
    void FillLayer(std::size_t series);
    /// Writes the columns of all series into the layer, each pixel once.
    void FillLayerTopFirst();
    /// Freezes the live range into a manual one (the first zoom or pan).
    void TakeManualX();

    /// The data's lock for the paint, or nothing when no other thread writes the data.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockData() const
    {
        return m_lock ? std::unique_lock(*m_lock) : std::unique_lock<std::recursive_mutex>();
    }

    const PlotData& m_data;
    std::recursive_mutex* m_lock;
    PlotXAxis m_axis = PlotXAxis::Sample;
    PlotWindow m_window;
    std::optional<PlotRange> m_fixed;
    bool m_paused = false;
    std::optional<XRange> m_manualX; ///< zoomed, panned or paused
    std::optional<PlotRange> m_manualY; ///< zoomed or panned in Y
    std::set<std::string> m_hidden;
    std::vector<std::pair<std::string, QRect>> m_legend;
    std::optional<QPoint> m_cursor;
    QStringList m_cursorText;
    std::optional<QPoint> m_dragFrom;
    Range m_dragRange;
    std::uint64_t m_paintedGeneration = 0;
    int m_refreshTimer = 0;
    int m_deferredTimer = 0; ///< a paint put off by the throttle, due when it has waited enough
    QElapsedTimer m_paintClock; ///< started at the last paint
    qint64 m_lastPaintNs = 0;
    std::vector<std::vector<PlotColumn>> m_columns; ///< per series, reused between paints
    std::vector<std::size_t> m_shown; ///< the series not hidden, by index
    std::unique_ptr<WorkGang> m_gang; ///< decimates long series side by side; made when needed
    QImage m_layer; ///< the series' pixels of the last raster paint
    std::vector<std::vector<ColumnSpan>> m_spans; ///< per series and column, reused
    std::vector<std::vector<QLineF>> m_joins; ///< per series: lines between columns apart
    std::vector<ColumnSpan> m_taken; ///< per column: the rows already written
};

} // namespace ombrel
