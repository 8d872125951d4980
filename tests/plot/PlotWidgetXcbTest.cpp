// The plot's mouse and keys on a real X server (xcb): the legend hides and shows a series, the
// wheel zooms, a drag pans, a double click returns to the live view, and the cursor reads the
// values under the mouse.
#include "plot/PlotData.h"
#include "plot/ui/PlotWidget.h"

#include <QPainter>
#include <QtTest>

using namespace ombrel;

namespace {

int CountColour(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

void Wheel(QWidget& w, QPoint at, int steps, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWheelEvent e(at, w.mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

} // namespace

class PlotWidgetXcbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        for (int i = 0; i < 1000; ++i) {
            const PlotField f[] = { { "up", double(i) }, { "down", double(-i) } };
            m_data.AddLine(f, i * 0.01);
        }
    }

    void legendClickHidesAndShowsASeries()
    {
        PlotWidget w(m_data);
        Show(w);
        const QColor down = PlotWidget::SeriesColour(1);
        QVERIFY(CountColour(w.grab().toImage(), down) > 100);
        const QRect entry = w.LegendRect("down");
        QVERIFY(!entry.isEmpty());
        QTest::mouseClick(&w, Qt::LeftButton, {}, entry.center());
        QVERIFY(w.IsSeriesHidden("down"));
        // Only the legend's grey box is left of it; the line is gone.
        QCOMPARE(CountColour(w.grab().toImage(), down), 0);
        QTest::mouseClick(&w, Qt::LeftButton, {}, w.LegendRect("down").center());
        QVERIFY(!w.IsSeriesHidden("down"));
        QVERIFY(CountColour(w.grab().toImage(), down) > 100);
    }

    void wheelZoomsDragPansDoubleClickReturns()
    {
        PlotWidget w(m_data);
        Show(w);
        const QRect area = w.PlotArea(w.size());
        const PlotWidget::Range live = w.VisibleRange();
        QCOMPARE(live.x0, 0.0);
        QCOMPARE(live.x1, 999.0);

        // Zoom in around the middle: the X under the mouse stays where it is.
        Wheel(w, area.center(), 2);
        const PlotWidget::Range zoomed = w.VisibleRange();
        QVERIFY(zoomed.x1 - zoomed.x0 < 0.7 * 999);
        QVERIFY(qAbs((zoomed.x0 + zoomed.x1) / 2 - 499.5) < 2);

        // Dragging 100 pixels to the left shows what lies to the right.
        const QPoint from = area.center();
        QTest::mousePress(&w, Qt::LeftButton, {}, from);
        QTest::mouseMove(&w, from - QPoint(50, 0));
        QTest::mouseMove(&w, from - QPoint(100, 0));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, from - QPoint(100, 0));
        const PlotWidget::Range panned = w.VisibleRange();
        const double expected = 100.0 * (zoomed.x1 - zoomed.x0) / area.width();
        QVERIFY2(qAbs(panned.x0 - zoomed.x0 - expected) < 0.01,
            qPrintable(QString::number(panned.x0 - zoomed.x0)));

        // Ctrl+wheel zooms Y only.
        Wheel(w, area.center(), 1, Qt::ControlModifier);
        const PlotWidget::Range yZoomed = w.VisibleRange();
        QVERIFY(yZoomed.y1 - yZoomed.y0 < panned.y1 - panned.y0);
        QCOMPARE(yZoomed.x0, panned.x0);

        QTest::mouseDClick(&w, Qt::LeftButton, {}, area.center());
        const PlotWidget::Range back = w.VisibleRange();
        QCOMPARE(back.x0, live.x0);
        QCOMPARE(back.x1, live.x1);
        QCOMPARE(back.y0, live.y0);
    }

    void keysZoomAndPan()
    {
        PlotWidget w(m_data);
        Show(w);
        w.setFocus();
        const PlotWidget::Range live = w.VisibleRange();
        QTest::keyClick(&w, Qt::Key_Plus);
        const PlotWidget::Range in = w.VisibleRange();
        QVERIFY(qAbs((in.x1 - in.x0) - 0.8 * (live.x1 - live.x0)) < 1e-6);
        QTest::keyClick(&w, Qt::Key_Right);
        QVERIFY(qAbs(w.VisibleRange().x0 - in.x0 - 0.1 * (in.x1 - in.x0)) < 1e-6);
        QTest::keyClick(&w, Qt::Key_Home);
        QCOMPARE(w.VisibleRange().x1, live.x1);
    }

    void cursorShowsTheValuesUnderTheMouse()
    {
        PlotWidget w(m_data);
        Show(w);
        const QRect area = w.PlotArea(w.size());
        // The pixel column whose middle is nearest to sample 500.
        const int x = area.left() + static_cast<int>(500.0 / 999.0 * area.width());
        QTest::mouseMove(&w, QPoint(x, area.center().y()));
        QTRY_VERIFY(!w.CursorText().isEmpty());
        const QStringList lines = w.CursorText();
        QCOMPARE(lines.size(), 3);
        const int sample = lines[0].split(QLatin1Char(' ')).last().toInt();
        QVERIFY(qAbs(sample - 500) <= 1);
        QCOMPARE(lines[1], QStringLiteral("up: %1").arg(sample));
        QCOMPARE(lines[2], QStringLiteral("down: %1").arg(-sample));
    }

    // Noisy series fill whole columns: the one added later must lie on top of those before it,
    // on screen as in an exported image, wherever they overlap.
    void laterSeriesLieOnTopOfEarlierOnes()
    {
        PlotData data;
        // Enough samples that the series are decimated side by side.
        for (int i = 0; i < 70000; ++i) {
            const double sign = i % 2 ? 1 : -1;
            const PlotField f[]
                = { { "wide", 100 * sign }, { "narrow", 50 * sign }, { "flat", 0 } };
            data.AddLine(f, i * 0.001);
        }
        PlotWidget w(data);
        Show(w);
        const QRect area = w.PlotArea(w.size());
        const PlotWidget::Range r = w.VisibleRange();
        const auto rowOf = [&](double v) {
            return static_cast<int>(
                std::floor(area.bottom() + 1 - (v - r.y0) / (r.y1 - r.y0) * area.height()));
        };
        QImage exported(w.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&exported);
            w.Render(p, w.size());
        }
        for (const QImage& image : { w.grab().toImage(), exported }) {
            for (int x = area.left() + 20; x < area.right() - 20; x += 97) {
                QCOMPARE(image.pixelColor(x, rowOf(80)), PlotWidget::SeriesColour(0));
                QCOMPARE(image.pixelColor(x, rowOf(-80)), PlotWidget::SeriesColour(0));
                QCOMPARE(image.pixelColor(x, rowOf(25)), PlotWidget::SeriesColour(1));
                QCOMPARE(image.pixelColor(x, rowOf(-25)), PlotWidget::SeriesColour(1));
                QCOMPARE(image.pixelColor(x, rowOf(0)), PlotWidget::SeriesColour(2));
            }
        }
    }

private:
    static void Show(PlotWidget& w)
    {
        w.resize(800, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    PlotData m_data;
};

QTEST_MAIN(PlotWidgetXcbTest)
#include "PlotWidgetXcbTest.moc"
